/*
 * Estimates the server's time from the station's clock plus a difference kept per thread.
 * medirDesvio stores that difference from one server query; agoraDoBanco then adds it to each new
 * station reading, or zero while none is stored. The station shift is shared by all threads.
 */
#include "core/data/conexao/relogioServidor.h"
#include "core/data/conexao/bancoInterno.h"
#include "core/data/conexao/reconexaoBanco.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {
std::atomic<qint64> desvioEstacaoMs{0};
// Server minus station clock, measured when this thread's main connection opened.
thread_local std::optional<qint64> desvioServidorDaThread;
}

namespace bancoInterno {
void medirDesvio(const QSqlDatabase& db)
{
    const QDateTime antes = agoraEstacao();
    const std::optional<QDateTime> servidor = horaDoServidor(db);
    const QDateTime depois = agoraEstacao();
    // A failed reading leaves the thread's earlier difference in place.
    if (!servidor) return;
    // The server answered somewhere between the two readings: its middle.
    const QDateTime meio = antes.addMSecs(antes.msecsTo(depois) / 2);
    // Readings at 0 and 200 ms with the server at 5100 give 5100 - 100 = 5000; positive means the
    // server is ahead.
    desvioServidorDaThread = meio.msecsTo(*servidor);
}
}

using namespace bancoInterno;

QDateTime agoraEstacao() { return QDateTime::currentDateTime().addMSecs(desvioEstacaoMs.load()); }
// A shift set after the measurement leaves the stored difference as it was, so agoraDoBanco moves
// by the shift until medirDesvio succeeds again.
void definirDesvioRelogioEstacao(qint64 desvioMs) { desvioEstacaoMs = desvioMs; }

std::optional<QDateTime> horaDoServidor(const QSqlDatabase& db, QString* erro)
{
    if (!ehFirebird(db)) return agoraEstacao();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")) || !q.next()) {
        if (erro) *erro = textoErroBanco(db, q.lastError());
        return std::nullopt;
    }
    return q.value(0).toDateTime();
}

QDateTime agoraDoBanco()
{
    return agoraEstacao().addMSecs(diferencaRelogioServidorMs().value_or(0));
}

std::optional<qint64> diferencaRelogioServidorMs()
{
    // Comes before the read because opening this thread's connection is what takes the
    // measurement.
    formBanco().Banco();
    return desvioServidorDaThread;
}
