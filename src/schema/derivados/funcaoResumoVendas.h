#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The quantities and totals sold per price, kept by the database itself so that a ranking over
// a year does not read every line of that year (Firebird only).
//
// A line counts when it is active (status 1), is not an ingredient consumption (tipo 3), has a
// price and an inclusion time, and its document is a finalised sale (status 1, tipo 0). Two
// triggers, one on the lines and one on the documents, write every change of what counts as a
// signed row into "resumovendaspendentes": a finalised sale adds its lines, a reopened or
// cancelled one takes them back out, a changed or moved line takes out its old figures and
// adds its new ones. Those rows are only ever inserted, so two registers finalising sales of
// the same item at the same time never wait for or conflict with each other.
//
// compactarResumoVendas folds the pending rows into one row per company, price and day
// ("resumovendasdia") and one per company, price and month ("resumovendasmes"). A period reads
// whole months from the monthly rows, the days at its ends from the daily rows, and the
// pending rows of the whole period: the sums are right whether or not a compaction ran. The
// largest single line quantity is kept as the largest ever counted: a line that goes out does
// not lower it (reading it again from the lines would cost an index on every line written at
// the counter, for a figure the ranking's window does not show).
//
// The tables are not part of the schema's list: they are derived data that the cloud sync
// neither sends nor receives.

// Creates what is missing: the three tables, their indexes, the two triggers. When the summary
// was not built from the lines yet (a new or older database, or triggers that were missing),
// it is rebuilt from every line in one transaction and marked as built. Failures are ignored;
// what failed is tried again at the next start, and until then the summary is not used.
void verificarResumoVendas(QSqlDatabase db);

// True when the summary can be trusted: built, with both triggers active.
bool resumoVendasDisponivel(QSqlDatabase db);

// Folds the pending rows into the daily and monthly rows, in one transaction. Exactly the rows
// read are removed, so rows written meanwhile by other workstations stay pending. False with
// the reason when it failed (for example another workstation compacting at the same time);
// the summary stays right either way.
bool compactarResumoVendas(QSqlDatabase db, QString* erro = nullptr);

// The union of summary rows of a period (whole days, both ends included) as a derived table
// with the columns precoid, quantidade, compratotal, vendatotal, lucro, maiorquantidade and
// linhas (each row signed); empresaId empty means every company. The values are to be bound
// in the order given.
ConsultaSQL consultaResumoVendas(const QDate& inicio, const QDate& fim, const QString& empresaId);
