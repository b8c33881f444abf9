#pragma once
#include "sales/comandas/funcaoPedidoComanda.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QSqlDatabase>
#include <QString>

// The two steps the order saving of the waiters' pages (pedidoMovel.h) takes from the one order
// entry of sales (sales/comandas/funcaoPedidoComanda.h), under the names the pages know them by.

// The open sale of the tab in the selected company, any type, the first opened; created when
// there is none (origin "MOVEL", the station's property, the waiter). Its identification follows
// the order's. id and base (what its totals start from) answered. Inside db's transaction, under
// the tab's lock the caller holds; false with erro, the caller rolls back.
bool movelAbrirVendaComanda(QSqlDatabase& db, int comanda, const QString& identificacao, const QString& funcionario,
                            QString* id, BaseTotaisComercio* base, QString* erro = nullptr);

// A price's purchase and sale values, its item's commission and type; an unknown id gives
// zeros. nullopt with erro on a database error.
std::optional<PrecoPedido> movelPrecoItem(const QSqlDatabase& db, const QString& precoId, QString* erro = nullptr);
