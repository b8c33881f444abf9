#pragma once
#include "core/windows/base/uFormularioBase.h"

#include <QHash>

#include <functional>

class CampoVinculo;
class QButtonGroup;
class QDateTimeEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The picker of an appointment's link column (responsavelid, usuarioid, servicoid,
// equipamentoid, animalid, localid, contratoid, imovelid), for the record and its search; the
// picked id, empty when closed without a pick or for another column.
QString escolherVinculoAgendamento(QWidget* pai, const QString& coluna);

// The record of one appointment: the professional, the user served, the service, the time
// range, the description and the status, and its links (animal, equipment, room, contract,
// property). "Salvar [F4]" checks, stores and closes; "Acessar Ordem de Serviço..." and
// "Acessar Tarefa..." confirm the appointment and store it together with its service order and
// task, both under the appointment's id, then open the one asked and close. The opener sets id
// and, for a new appointment, the professional (empty: the logged employee).
class TformAgendaFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformAgendaFormulario(QWidget* pai = nullptr);

    QString responsavelid;

    QTabWidget* abas;
    CampoVinculo* edPrestador;
    CampoVinculo* edUsuario;
    CampoVinculo* edServico;
    CampoVinculo* edAnimal;
    CampoVinculo* edEquipamento;
    CampoVinculo* edComodo;
    CampoVinculo* edContrato;
    CampoVinculo* edImovel;
    QDateTimeEdit* edDataInicial;
    QDateTimeEdit* edDataFinal;
    QPushButton* lbDataInicial;
    QPushButton* lbDataFinal;
    QButtonGroup* grupoStatus;
    QPlainTextEdit* edDescricao;
    QPushButton* btnCriarTarefa;
    QPushButton* btnAcessarOs;

    // "Acessar Tarefa..." / "Acessar Ordem de Serviço...".
    void acessarTarefa();
    void acessarOs();

    // The pickers by the column they fill (tests replace it); the picked id, empty when the
    // picker was closed without a pick.
    std::function<QString(const QString& coluna)> escolherVinculo;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    bool gravarRegistro(QString* erro) override;

private:
    struct Vinculo
    {
        CampoVinculo* campo;
        QString tabela;      // where its name is read
        QString semEscolha;  // shown when the picker is closed without a pick
    };
    QString coluna(const QString& nome) const;
    void escolher(const QString& coluna);
    void mostrarNomes();
    // Confirms, stores with the order and the task, and tells whether it was stored.
    bool confirmar();

    QHash<QString, Vinculo> m_vinculos;
    bool m_confirmando = false;
};
