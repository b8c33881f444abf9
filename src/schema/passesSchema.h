#pragma once
#include "schema/tabelas/tabelasSchema.h"

#include <QSqlDatabase>

// The passes of every start, in their order: tables, columns (lines into log), indexes, then
// the sales summary kept by the database (its triggers, and its first build), the kept balances,
// the invoices' numbering tables and the trigrams of the typed searches.
// False, with the reason in erro, when the column completion could not read the catalogue;
// the index pass runs all the same.
bool executarPassesSchema(QSqlDatabase db, const EscritorLog& log, QString* erro = nullptr);
