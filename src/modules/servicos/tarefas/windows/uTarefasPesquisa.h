#pragma once
#include "core/windows/base/uPesquisaBase.h"

class CampoVinculo;
class QButtonGroup;
class QDateEdit;

// The tasks of the selected company (and the shared ones) started in a period, by status and
// links; opens the task record, cancels and removes tasks, prints the list. An employee without
// the right to every professional's tasks sees only those he is responsible for, and cannot
// change that filter.
class TformTarefasPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformTarefasPesquisa(QWidget* pai = nullptr);

    // The picked ids (empty: no filter).
    QString responsavelid, pessoaid, equipamentoid, servicoid, localid, imovelid, contratoid;

    QDateEdit* datainicial;
    QDateEdit* datafinal;
    QButtonGroup* rgStatus; // ids: 0 Pendente, 1 Concluída, 2 Cancelada
    CampoVinculo* edResponsavel;
    CampoVinculo* edCliente;
    CampoVinculo* edEquipamento;
    CampoVinculo* edServico;
    CampoVinculo* edComodo;
    CampoVinculo* edImovel;
    CampoVinculo* edContrato;

    void btnFiltrarClick() { filtrar(); }
    // The person picker (tests replace it).
    std::function<QString(QWidget*)> escolherPessoa;

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;

private:
    void escolher(CampoVinculo* campo, QString* alvo, const QString& tabela, const std::function<QString()>& picker,
                  const QString& textoCancelado);
    int statusEscolhido() const;
};
