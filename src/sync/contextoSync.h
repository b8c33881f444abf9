#pragma once
#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// What one installation's push and pull work with: its database connection, its cloud
// account, the addresses of the document store and of the query service, and its sync.ini.
// The programs build it from the session and the settings (contextoSyncSessao); a test builds
// two to play two installations of one account.
//
// Settings in config-local.ini, section "Nuvem" (defaults = the real services):
//   UrlDocumentos  the document store's REST base, https://firestore.googleapis.com/
//   UrlConsulta    base of the maker's query service (sincronizacao_api/firestoreRunQuery
//                  under it), https://us-central1-<ProjetoId>.cloudfunctions.net/
//   LoteEnvio      rows per batch write of the push, 200 (the store takes up to 500)
struct ContextoSync
{
    QSqlDatabase db;
    QString projeto; // cloud project id
    QString localId; // the account's id at the identity service
    QString uid;     // lower-case MD5 of localId: the sync.ini section
    QString urlDocumentos; // ends with '/'
    QString urlConsulta;   // ends with '/'
    // sync.ini: a name beside the program or an absolute path.
    QString arquivoSync = QStringLiteral("sync.ini");
    int loteEnvio = 200;
    int paginaRecebe = 500;
    // The id token for the next request (the programs renew it first); empty: no cloud access.
    std::function<QString()> token;
    // Told after the store confirmed each batch of the push, before its rows are marked
    // (a progress display; may be empty).
    std::function<void(const QString& tabela, int linhas)> aoConfirmarLote;
};

// From the session (account, token guard) and this thread's main connection.
ContextoSync contextoSyncSessao();

// The push and the pull of every table run only on the PC that hosts the database.
bool ehServidorBanco(const QSqlDatabase& db);

// Runs of the push, and of the pull, on one database never overlap: one lock per database per
// kind of run, shared by every thread of the process.
QMutex& travaSync(const QSqlDatabase& db, bool envio);

// A log file name made from received text (ids, table names): only letters, digits and
// "_-@." survive, so a name can never reach another folder.
QString nomeLogSync(const QString& nome);
// gravarLog outside production mode only.
void logSync(const QString& texto, const QString& nome, const QString& pasta);
