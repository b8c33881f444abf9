#pragma once
#include <QSqlDatabase>
#include <QString>

// The stock balance of every price, kept by the database itself so that the counter reads one
// row instead of summing every movement since the last count (Firebird only).
//
// Rows of "estoquessaldos" per price and company of the movements (an empty company for the
// rows of none): part 0 holds the latest active count of those movements (its instant, id and
// quantity) and the signed sum of their active entries and exits at or after it when it was
// worked out; parts 1 to 16 hold what each station's connection added since, so that two
// stations moving one price never wait on one row. The balance is their sum. A trigger on
// "estoques" writes it in the transaction of every movement, whoever writes the movement (the
// sale pass, the manual and maintenance windows, the cloud sync): an entry or exit adds or
// takes out its quantity, a count that comes, goes or changes has the row worked out again
// from the movements, through the stock index. A killed transaction takes its rows with it.
//
// The table is derived data, not part of the schema's list: the cloud sync neither sends nor
// receives it.

// Creates what is missing: the table, the routine that works a row out, the trigger. When the
// rows were not built from the movements yet (a new or older database, or a trigger that was
// missing), they are rebuilt in one transaction and marked as built. Failures are ignored;
// what failed is tried again at the next start, and until then the balances are summed.
void verificarSaldosEstoque(QSqlDatabase db);

// True when the kept balances can be trusted: built, with the trigger active.
bool saldosEstoqueDisponiveis(QSqlDatabase db);

// Rebuilds every kept row from the movements, in one transaction. False with the reason.
bool repararSaldosEstoque(QSqlDatabase db, QString* erro = nullptr);

// The read of the kept rows of one price for one company: values in the order price, company,
// price, bound by the caller after those of antes (columns put first, for the caller's own use).
// Columns after antes: the trigger is active and the rows built (1 or 0), then for the
// company's own row and for the row of no company, each: count instant, count id, count
// quantity, movements since; NULLs for a row that does not exist.
QString consultaSaldosEstoque(const QString& antes = QString());
