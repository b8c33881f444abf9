#pragma once
#include "sync/contextoSync.h"

#include <QString>

// The push: every row waiting for upload ("sincronizado" not 1, or NULL) of every table of
// the schema goes to the cloud document store, and is marked in sync once the store stored it.
//
// A row keeps the dataupdate of its edit: the document carries the time the row was changed,
// not the time it was pushed, so the later edit wins the conflict rule everywhere. Rows go up
// in batch writes (documents:commit) of ContextoSync::loteEnvio rows; a batch the store refuses
// is sent again one row per request, so one bad row cannot hold the others back, and each row
// is marked by its own outcome. A row is marked in sync only when it still has the dataupdate
// that was sent (the update names it): a row edited while its push was in flight stays
// pending and goes up again with the edit. Marking follows the store's confirmation, so a
// push killed at any point leaves no row marked that the store did not keep.
//
// Only on the PC that hosts the database (the connection's host is 127.0.0.1); nothing
// without an id token. Runs on one database are serialised. Errors are logged (outside
// production mode) and the push goes on with the next batch or table; the user sees nothing.

// Rows confirmed by the store since the counter was last reset (the status screen).
qint64 contadorSyncEnvio();
void zerarContadorSyncEnvio();

// Every table of the catalogue that the schema knows, in catalogue order. Answers the rows
// confirmed.
int SyncEnvia(const ContextoSync& c);
void SyncEnvia();
// One table; answers the rows confirmed, -1 when the table could not be read.
int syncEnviarTabela(const ContextoSync& c, const QString& tabela);
