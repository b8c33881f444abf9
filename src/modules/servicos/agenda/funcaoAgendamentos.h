#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Appointments (agendamentos): a professional's service booked for a user over a time range,
// with optional links to a service, equipment, animal, room, contract and property. Confirming
// an appointment gives it a service order and a task under its own id, so opening either again
// reaches the same row.

inline constexpr int kAgendamentoPendente = 0;
inline constexpr int kAgendamentoConfirmado = 1;
inline constexpr int kAgendamentoExecutado = 2;
inline constexpr int kAgendamentoCancelado = -1;
inline constexpr int kAgendamentoExcluido = -2;

// 'Pendente', 'Confirmado', 'Executado', 'Cancelado', else 'Desconhecido': the status text as
// an SQL expression over the column given.
QString expressaoStatusAgendamento(const QString& coluna);

// The columns a new appointment starts with: pending, of the professional given (the logged
// employee when none) and the session's company.
QVariantMap valoresNovoAgendamento(const QString& responsavelid, const QString& usuarioId, const QString& empresaId);

// The checks of a save, in this order. The end is not compared with the start.
enum class CampoAgendamento { Nenhum, Descricao, DataInicial, DataFinal, Status };
struct RecusaAgendamento
{
    QString mensagem;
    CampoAgendamento campo = CampoAgendamento::Nenhum;
    bool recusada() const { return campo != CampoAgendamento::Nenhum; }
};
RecusaAgendamento validarAgendamento(const QString& descricao, const QVariant& datainicial, const QVariant& datafinal,
                                     const QVariant& status);

// Inside the caller's transaction, after the confirmed appointment was written: its service
// order (the user as client, its description, the appointment's company and professional) and
// its task (the description and the professional), both under the appointment's id, the task
// in that order. A row already there is left as it is.
struct AgendamentoConfirmado
{
    QString id, empresaid, responsavelid, usuarioid, descricao;
};
bool criarOsETarefaDoAgendamento(const QSqlDatabase& db, const AgendamentoConfirmado& a, const QString& usuarioId,
                                 const QDateTime& agora, QString* erro = nullptr);

// What the appointment search lists.
struct FiltroAgendamentos
{
    QDate inicio, fim;              // of the start, whole days
    QString empresaId;              // only that company's appointments
    std::optional<int> status;      // none: every status but removed
    QString responsavelid, usuarioid, servicoid, equipamentoid, localid, contratoid, imovelid, animalid;
    QString texto;                  // found in the description
};
// The appointments with statusnome, responsavelnome and clientenome, newest start first.
ConsultaSQL consultaAgendamentos(const FiltroAgendamentos& f);
