#pragma once
#include <QSqlDatabase>
#include <QStringList>

// "impressoesproducao": the production tickets on their way through a print system, one row per
// sale line the ticket carries (the line's id is the row's key, so a line belongs to one ticket
// at a time, whichever program sends it). A row is the print system's fact, not the sale's: the
// cloud sync neither sends nor receives it, and it is gone once its line is marked printed.
// The row follows its line through the database's triggers, whichever writer changes the line:
// gone when the line is removed, deleted or printed, moved with it to another sale.

// Creates the table, its index and its triggers when missing. Failures are ignored; what failed is tried
// again at the next start. tabelas: the database's tables as the caller read them (read here
// when not given).
void verificarImpressoesProducao(QSqlDatabase db, const QStringList* tabelas = nullptr);
