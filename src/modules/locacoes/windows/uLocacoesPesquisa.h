#pragma once
#include "core/windows/base/uPesquisaBase.h"

#include <functional>

class CampoVinculo;
class QButtonGroup;
class QDateEdit;

// The rentals of a period by status, due date and payment, person and item: opens, creates,
// cancels, removes and prints them.
class TformLocacoesPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformLocacoesPesquisa(QWidget* pai = nullptr);

    QString pessoaid, itemid; // the filters; empty: none

    QDateEdit* datainicial;
    QDateEdit* datafinal;
    CampoVinculo* edEmpresa;
    CampoVinculo* edPessoa;
    CampoVinculo* edItem;
    QButtonGroup* grupoStatus;    // 0 Pendente, 1 Devolvido, 2 Cancelado
    QButtonGroup* grupoPrazo;     // 0 Todos, 1 Atrasados, 2 No Prazo
    QButtonGroup* grupoPagamento; // 0 Todos, 1 Em Débito, 2 Pagos
    QPushButton* btnPesquisar;

    std::function<QString(QWidget*)> escolherPessoa, escolherItem;

protected:
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;

private:
    int statusListado() const;
};
