#pragma once
#include <QSqlDatabase>
#include <QStringList>

// "pedidostokens": one row per order token (the prefix of an order's line ids) that was written
// or was told "not arrived". The order's write adds its token's row in its own transaction, and
// the phone's question "did it arrive?" adds the same key in its own: whichever commits first
// decides, so an order still being written holds the key (the question waits for it), and an
// order answered "not arrived" can no longer be written. It holds no fact of the shop: the
// cloud sync neither sends nor receives it, and old rows are dropped (funcaoPedidoComanda.h).

// Creates the table and its index when missing. Failures are ignored; what failed is tried again
// at the next start. tabelas: the database's tables as the caller read them (read here when not
// given).
void verificarPedidosTokens(QSqlDatabase db, const QStringList* tabelas = nullptr);
