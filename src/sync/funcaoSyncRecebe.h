#pragma once
#include "sync/contextoSync.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The pull: per table, the cloud documents changed since the table's watermark in sync.ini,
// in pages ordered by dataupdate and then by document name, each written into the local row
// of the same id by the conflict rule (FirebaseToDb).
//
// What keeps a document from being skipped:
// - the page cursor is the last document's dataupdate and name together, so documents that
//   share the dataupdate at a page boundary all arrive;
// - the query starts kJanelaRelogioMs behind the watermark, so a document stamped by a PC
//   whose clock ran behind still arrives; the conflict rule drops what is already here;
// - the watermark moves only over documents that were handled: it stops before the first one
//   that failed to save, which the next pull fetches again.
//
// sync.ini, section "sync<uid>", key "ultimosync_<table>": the cloud form of the watermark;
// default 2000-01-01T01:00:00.000Z; never in the future; it only grows. It is read and written
// under a lock file shared by every program of the folder. The companies table always starts
// from 2022-01-01T15:15:15.000Z.
//
// Every table on the PC that hosts the database; elsewhere only "empresas". Runs on one
// database are serialised. Errors go to the logs outside production mode.

inline constexpr qint64 kJanelaRelogioMs = 5 * 60 * 1000;

// The conflict rule, for one received document's fields (the row writer of the pull, of the
// per-sale refresh and of the servers' web API). The local row of that id:
// - missing: inserted from the document;
// - with the same dataupdate, to the millisecond: left as it is;
// - with a later dataupdate: left, and marked for upload (sincronizado 0) so that it wins;
// - with an earlier one: overwritten column by column (columns the document lacks keep their
//   value), sincronizado = sinc.
// False when the document has no id or could not be written; erro then receives the database's
// text when a statement failed (empty otherwise). On db's open transaction when there is one.
bool FirebaseToDb(const QSqlDatabase& db, const QString& tabela, const QJsonObject& campos, int sinc, QString* erro = nullptr);

// The structured query of one page (cursor: the last document's dataupdate and name).
QString syncMontarConsulta(const QString& tabela, const QString& desde, int pagina, const QString& cursorData = {},
                           const QString& cursorNome = {});
// A page of documents matching filtro, ordered by dataupdate and then by document name, after
// the cursor (the last document's dataupdate and name) when one is given. The pull and the
// manual recovery page through the store with it.
QString syncConsultaPaginada(const QString& tabela, const QJsonObject& filtro, int pagina, const QString& cursorData = {},
                             const QString& cursorNome = {});
// Posts a query to the query service; the answer array, or nothing on any failure (logged).
std::optional<QJsonArray> syncExecutarConsulta(const ContextoSync& c, const QString& tabela, const QString& consulta);

QString lerUltimoSync(const ContextoSync& c, const QString& tabela);
// Moves the watermark to texto unless it is already later. False on error.
bool gravarUltimoSync(const ContextoSync& c, const QString& tabela, const QString& texto);
// Moves the watermark back to texto (a repair that must fetch again what changed since then);
// a watermark already earlier stays, so a reset never makes a pull skip documents. False on
// error.
bool recuarUltimoSync(const ContextoSync& c, const QString& tabela, const QString& texto);
// Forgets every watermark of this account (its section of sync.ini, under the shared lock), so
// that the next pull fetches the whole account again; other accounts' sections stay.
bool apagarMarcasSync(const ContextoSync& c);
// The text unchanged when it is not in the future, else now (UTC) in the cloud form; throws
// ErroConversao for a text that is not a date-time.
QString limitarDataSync(const QString& texto);

// One table; answers the documents written or checked, -1 when the table could not be pulled.
int SyncRecebe(const ContextoSync& c, const QString& tabela);
void SyncRecebe(const QString& tabela);
// Every table of the catalogue that the schema knows (on the database's PC).
void syncReceberTodasTabelas(const ContextoSync& c);
void syncReceberTodasTabelas();

// The entries of one sale document from the cloud (what a payment relay recorded there), written
// by the conflict rule. Answers how many the store holds, all of them handled here; -1 when
// the query failed or one of them could not be written.
int syncReceberLancamentosComercio(const ContextoSync& c, const QString& comercioId);
