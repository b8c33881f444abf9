#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Tasks (tarefas): one unit of work of a service order, a contract, a project, a ticket, an
// appointment, an occupation or a handling, or standing alone; the people linked to them
// (tarefasvinculos of tipo "pessoas") and the history of the actions done (tarefashistoricos,
// newest first, its newest part also in the task's obs).

inline constexpr int kTarefaPendente = 0;
inline constexpr int kTarefaConcluida = 1;
inline constexpr int kTarefaCancelada = -1;
inline constexpr int kTarefaRemovida = -2;

inline constexpr int kVinculoAguardando = 0;
inline constexpr int kVinculoAtendido = 1;
inline constexpr int kVinculoCancelado = -1;
inline constexpr int kVinculoRemovido = -2;

// 'Pendente', 'Concluída', 'Cancelada', else 'Desconhecido': the status text of a task as an
// SQL expression over the column given ("t.status").
QString expressaoStatusTarefa(const QString& coluna);

// What an opener presets for a new task.
struct PredefinicoesTarefa
{
    QString osid, responsavelid, descricao, equipamentoid, contratoid, projetoid, comercioid, servicoid, localid,
        imovelid, chamadoid;
};
// The columns a new task starts with: a task without a service order is its own (osid = id).
QVariantMap valoresNovaTarefa(const QString& id, const PredefinicoesTarefa& p, const QString& empresaId,
                              const QDateTime& agora);

// The checks of a save, in this order.
enum class CampoTarefa { Nenhum, Inicio, Descricao };
struct RecusaTarefa
{
    QString mensagem;
    CampoTarefa campo = CampoTarefa::Nenhum;
    bool recusada() const { return campo != CampoTarefa::Nenhum; }
};
RecusaTarefa validarTarefa(const QVariant& inicio, const QString& descricao);

// One history entry: "<date> <time> | <user>", the action trimmed and "--", each line ended by
// a carriage return.
QString entradaHistoricoTarefa(const QDateTime& quando, const QString& usuarioNome, const QString& acao);

// Records an entry in the task's history inside the caller's transaction: the history the task
// held before its entries were kept apart (obsAnterior, on the first entry) and the entry
// become rows; *obs receives the whole history, newest first, cut to what the task's obs keeps.
bool registrarHistoricoTarefa(QSqlDatabase& db, const QString& tarefaId, const QString& empresaId,
                              const QString& usuarioId, const QDateTime& quando, const QString& entrada,
                              const QString& obsAnterior, QString* obs, QString* erro);
// The whole history of a task, newest first; obs when none of it was kept apart yet.
QString historicoTarefa(const QSqlDatabase& db, const QString& tarefaId, const QString& obs, QString* erro = nullptr);

// The people linked to a task, by name: pessoanome and statusnome; status -2 never, status
// (when given) only that one.
ConsultaSQL consultaPessoasTarefa(const QString& tarefaId, const QVariant& status = QVariant());

enum class ResultadoVinculo { Adicionado, JaAdicionado, Falhou };
// Links the person to the task (waiting, now), unless a link not removed is there already.
ResultadoVinculo adicionarPessoaTarefa(const QSqlDatabase& db, const QString& tarefaId, const QString& pessoaId,
                                       const QDateTime& agora, QString* erro = nullptr);

// Entries with operacaonome, pessoanome and valorquitado (what the active entries settling each
// one add up to), over the entries aliased "l", filtered by the caller, by due date.
ConsultaSQL consultaLancamentosVinculados(const FiltroSQL& filtro);
// Every entry booked on the task (comercioid = the task), whatever its status.
ConsultaSQL consultaFinanceiroTarefa(const QString& tarefaId);

// What the task search lists.
struct FiltroTarefas
{
    QDate inicio, fim;  // of the start, whole days
    int status = kTarefaPendente;
    QString empresaId;  // its own and the shared tasks; empty: every company's
    QString responsavelid, pessoaid, equipamentoid, servicoid, localid, imovelid, contratoid;
};
// The tasks with responsavelnome, clientenome (the client of the task's service order),
// itemnome, comodonome, imovelnome and statusnome, newest start first.
ConsultaSQL consultaTarefas(const FiltroTarefas& f);
