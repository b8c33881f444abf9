#pragma once
#include "core/windows/base/uPesquisaBase.h"

#include <functional>

class CampoPesquisa;
class CampoVinculo;
class QButtonGroup;
class QDateEdit;

// The support tickets of the selected company (and those without one) opened in a period, by
// status, responsible person, requester and department: opens, creates, removes and prints
// them. An employee without the right to every professional's tickets sees only those he is
// responsible for, and cannot change that filter.
class TformChamadosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformChamadosPesquisa(QWidget* pai = nullptr);

    // The picked ids (empty: no filter).
    QString responsavelid, solicitanteid, departamentoid;

    CampoPesquisa* edEmpresa;
    QDateEdit* datainicial;
    QDateEdit* datafinal;
    CampoVinculo* edResponsavel;
    CampoVinculo* edSolicitante;
    CampoVinculo* edDepartamento;
    QButtonGroup* rgStatus; // ids: 0 Aberto, 1 Fechado, 2 Cancelado

    // The pickers (tests replace them).
    std::function<QString(QWidget*)> escolherPessoa;
    std::function<QString(QWidget*)> escolherDepartamento;

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;

private:
    int statusEscolhido() const;
};
