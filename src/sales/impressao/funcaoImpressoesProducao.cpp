/*
 * Keeps the sending state of production tickets in database rows, one row per sale line, grouped
 * by a reservation code. A sender first reserves the lines, then notes the job number under the
 * same reservation, and finally records the outcome, which removes the lines from sending, keeps
 * them held or frees them for another attempt. The pair "trabalho" and "falha" carries the state
 * between these steps, so the functions must change the two consistently. Reservation takes the
 * sale line's own row with a lock before it looks at the ticket row, which makes competing
 * programs take turns.
 */
#include "sales/impressao/funcaoImpressoesProducao.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/reconexaoBanco.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
#include "platform/impressao/filaImpressao.h"
#include "sales/impressao/funcaoCupomTexto.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <csignal>
#include <cerrno>

// Builds the title from the first five characters of the order id and the first eight of the
// reservation, in upper case: "ab12cd34" and "9f8e7d6c5b" give "Pedido #AB12C-9F8E7D6C". Jobs are
// looked up by this text, so a change to the cut or the case keeps jobs queued under the former
// title from being matched.
QString tituloTicketProducao(const QString& comercioId, const QString& reserva)
{
    return "Pedido #" + comercioId.left(5).toUpper() + "-" + reserva.left(8).toUpper();
}

// Folds the line rows into tickets. The shared fields come from the first row of a reservation,
// which works because the functions here write them alike to all rows of a reservation; later rows
// only add their id to linhas.
bool ticketsProducaoDaVenda(const QSqlDatabase& db, const QString& comercioId, QList<TicketProducao>* tickets, QString* erro)
{
    tickets->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSQL(q,
                     QStringLiteral("SELECT \"reserva\", \"localid\", \"sistema\", \"processo\", \"fila\", \"trabalho\", "
                                    "\"falha\", \"id\" FROM \"impressoesproducao\" WHERE \"comercioid\" = ? "
                                    "ORDER BY \"reserva\", \"id\""),
                     {comercioId}, erro))
        return false;
    // Holds positions in the list and not pointers, because append may move the elements. Rows
    // (r1, a), (r1, b), (r2, c) become ticket r1 with lines a and b, and ticket r2 with line c.
    QHash<QString, int> posicao;
    while (q.next()) {
        const QString reserva = q.value(0).toString();
        if (!posicao.contains(reserva)) {
            TicketProducao t;
            t.reserva = reserva;
            t.localId = q.value(1).toString();
            t.sistema = q.value(2).toString();
            t.processo = q.value(3).toLongLong();
            t.fila = q.value(4).toString();
            t.trabalho = q.value(5).toInt();
            t.falha = q.value(6).toString().trimmed();
            posicao.insert(reserva, int(tickets->size()));
            tickets->append(t);
        }
        (*tickets)[posicao.value(reserva)].linhas << q.value(7).toString();
    }
    return true;
}

// Walks the ids one by one inside a single transaction and skips those it can't take, so a true
// result may come with fewer ids than were asked for, or none. The caller must print only what is
// in reservadas. A database error on one id fails the whole reservation.
bool reservarTicketProducao(const QSqlDatabase& db, const QString& comercioId, const QString& localId, const QStringList& ids,
                            const QString& fila, const QString& reserva, QStringList* reservadas, QString* erro)
{
    reservadas->clear();
    if (ids.isEmpty()) return true;
    const QString sistema = sistemaImpressao();
    // Stored with the print system so that another program can ask processoVivo whether the sender
    // of an unfinished ticket still runs.
    const qint64 processo = QCoreApplication::applicationPid();
    QStringList tomadas;
    const bool ok = Transacao{}.executar(db, [&](QSqlDatabase& t, QString* motivo) {
        // The body can run more than once, so each run starts from an empty list; otherwise ids
        // taken by an attempt that was rolled back would be reported as reserved.
        tomadas.clear();
        const QDateTime agora = QDateTime::currentDateTime();
        for (const QString& id : ids) {
            // The line's row taken, as it stands now: another sender's reservation or print of it
            // (the counter's, a server's) is waited for, and one that ended after this
            // transaction began runs it again on what that sender left. Printed meanwhile or
            // removed, it is not this ticket's.
            QSqlQuery l(t);
            l.setForwardOnly(true);
            if (!executarSQL(l,
                             QStringLiteral("SELECT COALESCE(\"impresso\", 0), \"status\" FROM \"comerciositens\" WHERE \"id\" = ? "
                                            "WITH LOCK"),
                             {id}, motivo))
                return false;
            const bool existe = l.next();
            // Through the Qt driver the row is taken as it is fetched: a hold met there is the
            // fetch's failure.
            if (const QSqlError e = l.lastError(); e.isValid()) {
                if (motivo) *motivo = textoConflitoParaUsuario(textoErroBanco(t, e));
                return false;
            }
            if (!existe || l.value(0).toInt() != 0 || l.value(1).toInt() != 1) continue;
            QSqlQuery r(t);
            r.setForwardOnly(true);
            if (!executarSQL(r, QStringLiteral("SELECT \"trabalho\", \"falha\" FROM \"impressoesproducao\" WHERE \"id\" = ?"), {id},
                             motivo))
                return false;
            QSqlQuery w(t);
            // No ticket row means the line was never reserved or its row has been removed. The new
            // row gets job 0 and an empty reason, the pair that TicketProducao::enviando() reads
            // as being sent.
            if (!r.next()) {
                if (!executarSQL(w,
                                 QStringLiteral("INSERT INTO \"impressoesproducao\" (\"id\", \"comercioid\", \"localid\", \"reserva\", "
                                                "\"sistema\", \"processo\", \"fila\", \"trabalho\", \"falha\", \"datahora\") "
                                                "VALUES (?, ?, ?, ?, ?, ?, ?, 0, '', ?)"),
                                 {id, comercioId, localId, reserva, sistema, processo, fila, agora}, motivo))
                    return false;
                tomadas << id;
                continue;
            }
            // Another ticket sends it or a print system holds it: not sent twice.
            if (r.value(0).toInt() != 0 || r.value(1).toString().trimmed().isEmpty()) continue;
            // Takes over a failed row: clearing the reason while the job number stays 0 turns it
            // back into one being sent, now under this reservation. The WHERE repeats the test
            // made above, so a row that no longer qualifies is left alone.
            if (!executarSQL(w,
                             QStringLiteral("UPDATE \"impressoesproducao\" SET \"comercioid\" = ?, \"localid\" = ?, \"reserva\" = ?, "
                                            "\"sistema\" = ?, \"processo\" = ?, \"fila\" = ?, \"falha\" = '', \"datahora\" = ? "
                                            "WHERE \"id\" = ? AND \"trabalho\" = 0 AND \"falha\" <> ''"),
                             {comercioId, localId, reserva, sistema, processo, fila, agora, id}, motivo))
                return false;
            // Zero rows changed means the takeover did not happen, and the line must not be
            // printed under this reservation.
            if (w.numRowsAffected() == 1) tomadas << id;
        }
        return true;
    }, erro);
    // The ids are handed over only after the transaction has succeeded; on failure reservadas
    // stays empty as set at the start.
    if (ok) *reservadas = tomadas;
    // The line's row decides who reserves it; should the key still meet another reservation,
    // the cashier reads what happened, not the database's words.
    else if (erro && falhaDoServidor(*erro).chaveDuplicada)
        *erro = QStringLiteral("Outro programa reservou estes itens para impressão ao mesmo tempo; eles não foram impressos de novo. "
                               "Tente imprimir de novo em instantes.");
    return ok;
}

// Moves all rows of the reservation from being sent to held. The number must be above 0, since 0
// would leave the ticket reading as still being sent.
bool anotarTrabalhoProducao(const QSqlDatabase& db, const QString& reserva, int trabalho, QString* erro)
{
    return Transacao{}.executar(db, [&](QSqlDatabase& t, QString* motivo) {
        QSqlQuery q(t);
        return executarSQL(q, QStringLiteral("UPDATE \"impressoesproducao\" SET \"trabalho\" = ? WHERE \"reserva\" = ?"),
                           {trabalho, reserva}, motivo);
    }, erro);
}

// For a printed ticket only ticket.linhas matters and motivo is ignored; the other two outcomes
// find their rows by ticket.reserva. A blank reason is replaced by a fixed text and a long one is
// cut to 500 characters.
bool concluirTicketProducao(const QSqlDatabase& db, const TicketProducao& ticket, DestinoTicketProducao destino,
                            const QString& motivo, QString* erro)
{
    if (destino == DestinoTicketProducao::Impresso) return marcarItensImpressos(db, ticket.linhas, erro);
    // A reason is what tells a held or failed ticket from one being sent.
    const QString falha = (motivo.trimmed().isEmpty() ? QStringLiteral("a impressora não respondeu") : motivo.trimmed()).left(500);
    return Transacao{}.executar(db, [&](QSqlDatabase& t, QString* e) {
        QSqlQuery q(t);
        // The job number is left as it is, so it must have been noted before: a reason beside job
        // 0 would read as a failed ticket, which another sender may reserve.
        if (destino == DestinoTicketProducao::Retido)
            return executarSQL(q, QStringLiteral("UPDATE \"impressoesproducao\" SET \"falha\" = ? WHERE \"reserva\" = ?"),
                               {falha, ticket.reserva}, e);
        // Job 0 together with a reason is exactly the state that reservarTicketProducao accepts
        // for a takeover.
        return executarSQL(q,
                           QStringLiteral("UPDATE \"impressoesproducao\" SET \"falha\" = ?, \"trabalho\" = 0 WHERE \"reserva\" = ?"),
                           {falha, ticket.reserva}, e);
    }, erro);
}

bool processoVivo(qint64 processo)
{
    // kill gives 0 and negative numbers a meaning of their own, process groups, so they can't be
    // used to ask about one process.
    if (processo <= 0) return false;
    // Signal 0 delivers nothing and only checks that the process can be signalled. EPERM means
    // that it exists but belongs to another user, so it counts as running.
    return ::kill(pid_t(processo), 0) == 0 || errno == EPERM;
}
