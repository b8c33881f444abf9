#pragma once
#include <QDateTime>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// What one installation's push and pull work with: its database connection, its cloud
// account, the addresses of the document store and of the query service, and its sync.ini.
// The programs build it from the session and the settings (contextoSyncSessao); a test builds
// two to play two installations of one account.
//
// Settings in config-local.ini, section "Nuvem" (defaults = the real services):
//   UrlDocumentos  the document store's REST base, https://firestore.googleapis.com/
//   UrlConsulta    base of the maker's query service (sincronizacao_api/firestoreRunQuery
//                  under it); empty (the default): the queries go to the document store's own
//                  :runQuery under the account's document, so a shop's own cloud project works
//   LoteEnvio      rows per batch write of the push, 200 (the store takes up to 500)
// The field of every document the push writes that the store itself sets, in the same
// commit, to the time it accepted the write (a field transform to its request time). The pull
// selects by it: an edit that reaches the store late, after another installation's watermark
// went past the edit's own time, is still later than that watermark in this field. No table
// has a column of this name, so it never reaches a row.
inline const QString kCampoDataNuvem = QStringLiteral("datanuvem");
// The pushing installation's own clock when it sent the document. Beside datanuvem it tells
// how far that clock ran from the store's: the edit's dataupdate, on that clock, is read on
// the store's (dataupdateEfetivaDocumento). No table has a column of this name either.
inline const QString kCampoDataEnvio = QStringLiteral("dataenvio");
// A clock this close to the store's is taken as right: the conflict rule reads its stamps as
// they are, to the millisecond.
inline constexpr qint64 kToleranciaRelogioMs = 60 * 1000;

struct ContextoSync
{
    QSqlDatabase db;
    QString projeto; // cloud project id
    QString localId; // the account's id at the identity service
    QString uid;     // lower-case MD5 of localId: the sync.ini section
    QString urlDocumentos; // ends with '/'
    QString urlConsulta;   // ends with '/'; empty: the store's own :runQuery
    // sync.ini: a name beside the program or an absolute path.
    QString arquivoSync = QStringLiteral("sync.ini");
    int loteEnvio = 200;
    // Documents per page of the pull; 0: the page size of where the query goes (paginaRecebimento).
    int paginaRecebe = 0;
    // Time-outs of every request to the cloud: to connect, and for each read or write. A
    // request that gets no answer within them fails as "tempo esgotado".
    int tempoConexaoMs = 15000;
    int tempoLeituraMs = 60000;
    // The id token for the next request (the programs renew it first); empty: no cloud access.
    std::function<QString()> token;
    // Set by a program that is ending: every request to the cloud in flight ends at once and
    // the steps that look at it stop between documents (may be empty).
    std::shared_ptr<const std::atomic<bool>> cancelado;
    // Told after the store confirmed each batch of the push, before its rows are marked
    // (a progress display; may be empty).
    std::function<void(const QString& tabela, int linhas)> aoConfirmarLote;
    // This installation's clock, UTC (empty: the system's); a test plays a PC whose clock runs
    // behind or ahead with it.
    std::function<QDateTime()> relogio;
};

// Now on the installation's clock.
QDateTime agoraSync(const ContextoSync& c);

// Whether the program asked the run to stop (ContextoSync::cancelado).
inline bool syncCancelado(const ContextoSync& c) { return c.cancelado && c.cancelado->load(); }

// From the session (account, token guard) and this thread's main connection.
ContextoSync contextoSyncSessao();

// The push and the pull of every table run only on the PC that hosts the database.
bool ehServidorBanco(const QSqlDatabase& db);

// One run at a time on one database, push and pull alike: a pull that overwrote a row the
// push had already read would leave the store with the older copy and the row marked in sync.
// The lock is held by every thread of the process (re-entrant on one thread) and, through a
// lock file beside sync.ini, by the other programs of the folder (Quorvel and the order-tab
// server sync the same database); a lock file left by a killed program is taken over. When
// another run holds it past the wait, ok() is false and the run must not go on.
class TravaSync
{
public:
    explicit TravaSync(const QSqlDatabase& db, const QString& arquivoSync = QStringLiteral("sync.ini"), int esperaMs = 600000);
    explicit TravaSync(const ContextoSync& c, int esperaMs = 600000)
        : TravaSync(c.db, c.arquivoSync, esperaMs)
    {
    }
    ~TravaSync();
    TravaSync(const TravaSync&) = delete;
    TravaSync& operator=(const TravaSync&) = delete;
    bool ok() const { return m_ok; }

private:
    struct Estado;
    Estado* m_estado = nullptr;
    bool m_travado = false; // this object holds the process's lock
    bool m_ok = false;
};
inline const QString kMotivoSyncOcupado = QStringLiteral("outra sincronização deste banco não terminou");

// The lock beside sync.ini that every program of the folder takes around a read-and-write of
// the file (watermarks, the state of the runs): the INI helpers save the whole file.
class TravaSyncIni
{
public:
    explicit TravaSyncIni(const ContextoSync& c);
    ~TravaSyncIni();
    TravaSyncIni(const TravaSyncIni&) = delete;
    TravaSyncIni& operator=(const TravaSyncIni&) = delete;
    bool ok() const { return m_ok; }

private:
    void* m_trava = nullptr; // QLockFile
    bool m_ok = false;
};

// A log file name made from received text (ids, table names): only letters, digits and
// "_-@." survive, so a name can never reach another folder.
QString nomeLogSync(const QString& nome);
// gravarLog outside production mode only.
void logSync(const QString& texto, const QString& nome, const QString& pasta);
