#pragma once
#include <QSqlDatabase>
#include <QString>

// The balance of every cash register since its latest opening or closing, kept by the database
// itself so that the closing window reads a few rows instead of summing every entry of the
// period (Firebird only).
//
// "caixassaldosperiodo" holds per register the instant its period starts (its latest active
// opening or closing, entries at that instant excluded) and the latest entry instant it has
// counted; "caixassaldos" the sums of the period per register, grouping (F: payment form, C:
// category) and group, with the number of entries behind them. A trigger on "lancamentos"
// writes them in the transaction of every entry: an entry adds to or takes out of its
// register's groups, a transfer also out of the register it came from, and an opening or
// closing that comes, goes or changes has its register worked out again from the entries. A
// killed transaction takes its rows with it.
//
// The tables are derived data, not part of the schema's list: the cloud sync neither sends nor
// receives them.

// Creates what is missing and, when the rows were not built from the entries yet, rebuilds
// them in one transaction and marks them as built. Failures are ignored; what failed is tried
// again at the next start, and until then the balances are summed.
void verificarSaldosCaixa(QSqlDatabase db);

// True when the kept register balances can be trusted: built, with the trigger active.
bool saldosCaixaDisponiveis(QSqlDatabase db);

// Rebuilds every kept row from the entries, in one transaction. False with the reason.
bool repararSaldosCaixa(QSqlDatabase db, QString* erro = nullptr);

// The kept groups of one register: values in the order grouping ("F" or "C"), register.
// Columns: built with the trigger active (1 or 0), period start, latest entry counted, then
// group, credito, debito, receber, pagar, transferencia; one row per group with entries
// (ordered by group), or one row with NULL group columns when there is none; no row when the
// register was never seen.
QString consultaSaldosCaixa();
