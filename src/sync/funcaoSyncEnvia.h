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
// Every document written carries the store's own time of the write (kCampoDataNuvem), by which
// the other installations pull it.
//
// Only on the PC that hosts the database (the connection's host is 127.0.0.1). Runs on one
// database are serialised with the pull (TravaSync). A batch without an answer ends the
// table's push (the rest waits for the next one); a refused batch goes row by row. The outcome
// of each table, with the reason of a failure (no login, the store unreachable, a time-out, a
// refusal), is recorded for the status screens (estadoSync.h) and logged outside production
// mode.

// Rows confirmed by the store since the counter was last reset (the status screen).
qint64 contadorSyncEnvio();
void zerarContadorSyncEnvio();

// Every table of the catalogue that the schema knows, in catalogue order. Answers the rows
// confirmed, -1 when some table's push failed (the others still went).
int SyncEnvia(const ContextoSync& c);
void SyncEnvia();
// One table; answers the rows confirmed (0: nothing to send), -1 when the push failed: no
// login, the table could not be read, or some rows were not stored (they stay pending).
int syncEnviarTabela(const ContextoSync& c, const QString& tabela);
