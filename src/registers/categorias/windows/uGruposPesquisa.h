#pragma once
#include "core/windows/base/uPesquisaBase.h"

class CampoPesquisa;

// The groups of one kind (tipo: common groups or the administrative structure) of the
// selected company; the group picker.
class TformGruposPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformGruposPesquisa(QWidget* pai = nullptr);

    int tipo = 0;
    QString titulo; // "Grupos de Pessoas" or "Estrutura Administrativa"

    CampoPesquisa* edEmpresa;

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    void editar() override;
    QString tituloRelatorio() const override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
};
