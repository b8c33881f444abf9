#pragma once
#include "core/data/conexao/transacaoBanco.h"
#include "servers/comum/travasChave.h"

#include <QSqlDatabase>
#include <QString>

// The writes of one name (a tab) under its lock, those that come while one is being written
// stored together: the writer that takes the lock also writes the work of the writers waiting
// right behind it, each in a savepoint of its own, and commits them all at once. A busy tab's
// phones then wait for one commit, not for one commit each; with the database's writes
// synchronous, the commit is most of an order's time.
//
// Each writer learns what became of its own work only: stored, or not with its reason (its
// steps' own, or the transaction's); one writer's failed steps store nothing of its own and
// undo nothing of the others'. A writer that waits for the name without work of its own (a
// payment of the tab) is never passed: the work of those behind it waits for it.
//
// The steps run on the thread of whichever writer took the lock, on that thread's connection
// (given to the steps): they must not rely on their own thread. At most kMaximoAgrupado go in
// one transaction.
inline constexpr int kMaximoAgrupado = 8;
bool gravarAgrupado(TravasPorChave& travas, const QString& chave, QSqlDatabase db, const PassosTransacao& passos, QString* erro = nullptr);
