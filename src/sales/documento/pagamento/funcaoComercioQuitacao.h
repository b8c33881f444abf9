#pragma once
#include <QSqlDatabase>
#include <QString>

// The closing of a sale its payments have paid, for the payments booked from the order
// servers (the web app's and the waiters' pages).
//
// A sale closes when what its settled entries add up to reaches its total less the caller's
// tolerance. A remainder within that tolerance is booked as the sale's rounding (added to its
// discount, so the stored total equals what was received and the register balances); an
// overpayment closes it as it is. Closing sets status 1 and fechamento and writes its stock
// movements. A sale that is not open, or not paid, stays as it is: its stock is never
// written again.

enum class FechamentoVendaPaga { Fechada, Pendente, NaoAberta };

// Inside db's transaction; false with erro on a database error.
bool fecharVendaPagaNaTransacao(QSqlDatabase& db, const QString& comercioId, double tolerancia, FechamentoVendaPaga* r,
                                QString* erro);
