#pragma once
#include "fiscal/documento/numeracaoFiscal.h"
#include <QDateTime>
#include <functional>
#include <QFuture>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A finished sale whose invoice was asked for and is not authorised yet: refused, failed, or
// interrupted by the program's end. The sale stays finished with its stock moved; the mark lets
// the sale window and the register offer "emitir novamente" and lets the register's closing
// list what is still missing. It is set before the emission starts and cleared in the same
// transaction that stores the authorisation. A sale has one mark per model: the mark is
// written with the sale's row taken, so two stations marking one sale leave one mark.

bool marcarNotaPendente(QSqlDatabase db, const QString& comercioid, int modelo, const QString& motivo = {},
                        QString* erro = nullptr);
// Updates the reason shown (the last failure) of a marked sale; nothing when not marked.
void motivoNotaPendente(QSqlDatabase db, const QString& comercioid, int modelo, const QString& motivo);
// The model of the sale's pending invoice, 0 when none.
int modeloNotaPendente(QSqlDatabase db, const QString& comercioid);

struct VendaNotaPendente
{
    QString comercioid;
    int modelo = 0;
    QDateTime fechamento;
    double total = 0;
    QString motivo;
};
// The finished sales of a register (caixaid; empty: every register) with a pending invoice,
// and the sales of any status that did not take their authorised document, oldest first.
QList<VendaNotaPendente> vendasComNotaPendente(QSqlDatabase db, const QString& caixaid, QString* erro = nullptr);

// At start: every pending attempt whose document the emitter authorised meanwhile (the
// program ended after the command was written) is recorded on its sale. Both models. The
// emitter's Logs folder settles what it shows; each attempt still pending is then consulted
// by its key (a re-issue overwrites the Logs file, and an answer may come after the program
// ended), each consultation waiting up to prazoConsultaMs. When the emitter is not installed,
// or it does not answer, the rest stays pending: the sale's next emission consults it first.
// Runs on the calling thread with that thread's connection, waiting for the emitter.
struct ResumoPendenciasFiscais
{
    int registradas = 0; // authorised documents recorded on their sales by the consultation
    int pendentes = 0;   // attempts still pending for want of an answer
    QStringList avisos;  // authorised documents their sales did not take (they changed since), each told
};
ResumoPendenciasFiscais concluirPendenciasFiscaisAoIniciar(int prazoConsultaMs = 20000);
// The same on a task of the pool (its own connection), so that the window stays free while
// the emitter is waited for (up to some 20 s when it does not answer); the future ends with
// the summary.
QFuture<ResumoPendenciasFiscais> concluirPendenciasFiscaisEmTarefa(int prazoConsultaMs = 20000);
// What the operator is told of it; empty when there is nothing to tell.
QString textoPendenciasFiscais(const ResumoPendenciasFiscais& r);

// Each authorised document its sale did not take (tentativasSemVenda) shown to the operator
// with its model, number and key and what became of the sale, and offered what the authority
// allows: registered on the sale when the sale stands again as the document describes it, else
// cancelled (cancelarNaSefaz: the cancellation event, true once the authority confirmed it).
// Settled either way (assentarNotaSemVenda), it leaves every pending list; one the operator
// leaves stays listed for the next time. Answers how many were settled.
int resolverNotasSemVenda(const std::function<bool(const TentativaFiscal&)>& cancelarNaSefaz);

// The sale that holds the document's key, empty when none (erro set when it could not be read).
QString vendaDaNotaFiscal(QSqlDatabase db, const QString& chave, QString* erro = nullptr);
// A sale whose document was cancelled stays finished (its stock and cash stand); for a new
// document the cancelled one's key and numbers leave the sale (stamped) and the sale is marked
// pending for that model, in one transaction: a sale is never left without its document and
// without the mark that says so. The number stays spent by the cancelled document.
bool desvincularNotaCancelada(QSqlDatabase db, const QString& comercioid, int modelo, QString* erro = nullptr);
