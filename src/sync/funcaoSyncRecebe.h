#pragma once
#include "sync/contextoSync.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The pull: per table, the cloud documents written since the table's watermarks in sync.ini,
// in pages, each written into the local row of the same id by the conflict rule
// (FirebaseToDb), which compares the edits' own times, so the later edit wins everywhere.
//
// Documents are selected by when the store accepted them, not by when they were edited: an
// edit pushed an hour late (a PC offline, a push still waiting for its ten minutes) is later
// than any watermark taken before it reached the store. Two passes per table:
// - by the store's time of the write (kCampoDataNuvem, set by every push of ours), key
//   "ultimonuvem_<table>", the query starting kJanelaNuvemMs behind the watermark;
// - by the edit's dataupdate, key "ultimosync_<table>", for the documents no push of ours
//   wrote (an older version, the shop's web app and the relays writing in the cloud): it reads
//   only the two times of each document and fetches whole the ones without the store's time;
//   the query starts kJanelaRelogioMs behind the watermark, for a writer whose clock ran behind.
//
// What keeps a document from being skipped:
// - the page cursor is the last document's time and name together, so documents that share
//   the time at a page boundary all arrive;
// - the watermark moves only over documents that were handled: it stops before the first one
//   that failed to save, which the next pull fetches again; after kTentativasDocumento pulls
//   that met the same failure it is logged and passed over, so one document that can never be
//   saved does not hold its table for good (key "falha_<watermark key>": its name and count).
//
// The watermarks: the cloud form, default 2000-01-01T01:00:00.000Z, never in the future, they
// only grow; read and written under a lock file shared by every program of the folder. The
// companies table always starts from 2022-01-01T15:15:15.000Z.
//
// The rows new to the local database are written many to a statement; a document among them
// that cannot be written ends as it would alone, and the others still arrive.
//
// Every table on the PC that hosts the database; elsewhere only "empresas". Runs on one
// database are serialised with the push (TravaSync). The outcome of each table, with the
// reason of a failure, is recorded for the status screens (estadoSync.h).

inline constexpr qint64 kJanelaRelogioMs = 5 * 60 * 1000;
inline constexpr qint64 kJanelaNuvemMs = 60 * 1000;
inline constexpr int kTentativasDocumento = 3;
// Pages written in one transaction, about so many documents (the watermark moves at each commit).
// A commit writes every page its transaction touched, each write synchronous; the pages of the
// people's search trigrams (some sixty rows a person, spread over the whole index) are touched
// again by every transaction, so a few large commits cost far less than many small ones.
inline constexpr int kDocumentosPorTransacao = 10000;

// The pull's page size: ContextoSync::paginaRecebe when set (at most 1000); otherwise 500 for
// the maker's query function, as it has always been asked, and 1000 for the store's own
// run-query, where every page is one more round trip (and, on the emulator, one more reading
// of the whole collection).
int paginaRecebimento(const ContextoSync& c);

// The conflict rule, for one received document's fields (the row writer of the pull, of the
// per-sale refresh and of the servers' web API). The document's edit time is its dataupdate,
// but never later than its datanuvem (dataupdateEfetivaDocumento): a PC whose clock runs ahead
// cannot win every conflict. The local row of that id:
// - missing: inserted from the document;
// - with the same dataupdate, to the millisecond: the store's copy wins (it is the one the
//   store received last) unless the row was not sent yet (then it is the later one), so that
//   every installation ends with the same copy;
// - with a later dataupdate: left, and marked for upload (sincronizado 0) so that it wins;
// - with an earlier one: overwritten column by column (columns the document lacks keep their
//   value), sincronizado = sinc; a dataupdate later than the store's time is written as that
//   time.
// False when the document has no id or could not be written; erro then receives the database's
// text when a statement failed (empty otherwise). On db's open transaction when there is one.
bool FirebaseToDb(const QSqlDatabase& db, const QString& tabela, const QJsonObject& campos, int sinc, QString* erro = nullptr);

// The structured query of one page: documents whose campoData is later than desde, ordered by
// it and then by document name, after the cursor (the last document's time and name); only
// the fields of projecao when it is given.
QString syncMontarConsulta(const QString& tabela, const QString& desde, int pagina, const QString& cursorData = {},
                           const QString& cursorNome = {}, const QString& campoData = QStringLiteral("dataupdate"),
                           const QStringList& projecao = {});
// A page of documents matching filtro, ordered by campoData and then by document name, after
// the cursor when one is given. The pull and the manual recovery page through the store with it.
QString syncConsultaPaginada(const QString& tabela, const QJsonObject& filtro, int pagina, const QString& cursorData = {},
                             const QString& cursorNome = {}, const QString& campoData = QStringLiteral("dataupdate"),
                             const QStringList& projecao = {});
// Runs a structured query over the account's documents: through the maker's query function
// when UrlConsulta is set, else the store's own :runQuery under dados/<account>. The answer
// array, or nothing on any failure (logged; the reason in motivo).
std::optional<QJsonArray> syncExecutarConsulta(const ContextoSync& c, const QString& tabela, const QString& consulta,
                                               QString* motivo = nullptr);

// The watermark by the edit's time (nuvem false) or by the store's time of the write.
QString lerUltimoSync(const ContextoSync& c, const QString& tabela, bool nuvem = false);
// Moves the watermark to texto unless it is already later. False on error.
bool gravarUltimoSync(const ContextoSync& c, const QString& tabela, const QString& texto, bool nuvem = false);
// Moves both watermarks back to texto (a repair that must fetch again what changed since
// then); a watermark already earlier stays, so a reset never makes a pull skip documents.
// False on error.
bool recuarUltimoSync(const ContextoSync& c, const QString& tabela, const QString& texto);
// Forgets every watermark of this account (its section of sync.ini, under the shared lock), so
// that the next pull fetches the whole account again; other accounts' sections stay.
bool apagarMarcasSync(const ContextoSync& c);
// The text unchanged when it is not in the future, else now (UTC) in the cloud form; throws
// ErroConversao for a text that is not a date-time.
QString limitarDataSync(const QString& texto);

// One table; answers the documents written or checked, -1 when the pull failed (the cloud out
// of reach or refusing, a time-out, documents that could not be written).
int SyncRecebe(const ContextoSync& c, const QString& tabela);
void SyncRecebe(const QString& tabela);
// Every table of the catalogue that the schema knows (on the database's PC).
void syncReceberTodasTabelas(const ContextoSync& c);
void syncReceberTodasTabelas();

// The entries of one sale document from the cloud (what a payment relay recorded there), written
// by the conflict rule. Answers how many the store holds, all of them handled here; -1 when
// the query failed or one of them could not be written.
int syncReceberLancamentosComercio(const ContextoSync& c, const QString& comercioId);
