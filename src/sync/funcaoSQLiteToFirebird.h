#pragma once
#include <QString>

#include <functional>

// Conversion of an older installation's local database: a SQLite file beside the program,
// named after the account (<firebaseLocalUID>.db), whose tables and columns carry the names of
// the main database's. Every legacy row not yet handled is copied into the main database and
// then marked in the legacy file (sincronizado = 99); a row whose id the main database already
// has is left to the main row and only marked. The file moves to
// backups/<firebaseLocalUID>_<yyyy-mm-dd>.db once every table is done.
//
// What keeps data from being lost:
// - a row the main database refuses stays unmarked, so the next run tries it again;
// - a row whose sincronizado is NULL counts as not handled, like any value but 99;
// - the file is archived only when no table of the main database has a pending row left
//   (legacy tables the main database does not have are not converted and do not hold it back);
// - a plain legacy password (pessoas.senha) is stored as its hash, and no logged line carries
//   the value of a senha column.
//
// Logs: with modoProducao 0, logs/log_migracao_<table>.txt per table (rewritten each run) and the
// copy pass through gravarLog ("logsqlitetofirebird"); the archive step always through gravarLog
// ("renomeando_sqlite"), which writes only while logging is on.

struct ResultadoConversaoLegado
{
    // False when nothing ran: no legacy file, no account, or a run already going on.
    bool executou = false;
    int inseridas = 0;
    int existentes = 0; // already in the main database: left as they are, marked
    int recusadas = 0;  // refused by the main database: left for the next run
    bool arquivado = false;
    // Why the run stopped before its end (the legacy file or the main database could not be
    // opened); empty otherwise.
    QString erro;
};

// Path of the legacy file of the session's account beside the program; empty without account.
QString arquivoBancoLegado();

// Start-up entry, on the GUI thread: when the legacy file exists, starts the conversion as a
// task of the thread pool and returns at once (true). aoTerminar, when given, is called on the
// GUI thread with the outcome.
bool SQLiteToFirebird(std::function<void(const ResultadoConversaoLegado&)> aoTerminar = {});

// The task body: the whole run on the calling thread, with connections of its own (the legacy
// file's and this thread's main connection). Only one run at a time in the process; the busy
// flag is cleared however the run ends.
ResultadoConversaoLegado sqliteToFirebirdExecutar();
