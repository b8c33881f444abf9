#pragma once
#include "schema/tabelasSchema.h"

#include <QSqlDatabase>

// The three passes of every start, in their order: tables, columns (lines into log), indexes.
// False, with the reason in erro, when the column completion could not read the catalogue;
// the index pass runs all the same.
bool executarPassesSchema(QSqlDatabase db, const EscritorLog& log, QString* erro = nullptr);
