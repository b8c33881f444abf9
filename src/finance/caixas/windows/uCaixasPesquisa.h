#pragma once
#include "core/windows/base/uPesquisaBase.h"

class CampoPesquisa;
class QPushButton;

// The registers the user may work with: register, edit, remove, print, the statement of a
// register and its opening or closing. In picker mode the chosen register is the answer.
class TformCaixasPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformCaixasPesquisa(QWidget* pai = nullptr);

    QPushButton* btnExtrato;
    QPushButton* btnAbrirFechar;
    CampoPesquisa* edEmpresa;

    // "Abrir / Fechar Caixa" on the current row; the list closes afterwards.
    void abrirFecharCaixa();

protected:
    void legendarEmpresa();
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    // A closed register is marked removed; an open one is refused.
    void excluir() override;
};
