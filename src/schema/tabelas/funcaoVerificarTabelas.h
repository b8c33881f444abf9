#pragma once
#include <QSqlDatabase>

// Creates each table of the schema that the database lacks and never changes a table that
// exists; missing columns are the column completion's business. The connection must be open.
// Reports nothing: a table whose creation fails is noticed by the column completion.
void verificarTabelas(QSqlDatabase db);
