#pragma once
#include "core/windows/base/uPesquisaBase.h"

class CampoPesquisa;
class CampoVinculo;
class QButtonGroup;
class QDateEdit;

// The service orders of the selected company (and the shared ones) opened in a period, by
// status, client and description: opens, creates, removes and prints them. An employee without
// the right to every professional's orders sees only those he created.
class TformOsPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformOsPesquisa(QWidget* pai = nullptr);

    QString pessoaid;      // the client filter
    QString funcionarioid; // the creator filter (the logged employee without the right to all)

    CampoPesquisa* edEmpresa;
    QDateEdit* datainicial;
    QDateEdit* datafinal;
    CampoVinculo* edCliente;
    QButtonGroup* rgStatus; // ids: 0 Aberta, 1 Fechada, 2 Cancelada, 3 Todas

    // The person picker (tests replace it).
    std::function<QString(QWidget*)> escolherPessoa;

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;
    void teclaF3() override { editar(); }
};
