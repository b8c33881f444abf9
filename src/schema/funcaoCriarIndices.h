#pragma once
#include <QSqlDatabase>

// Makes sure the indexes of the schema exist (Firebird only: SQLite work files get none), then
// fills two columns of "complementos" that older rows left empty: "quantidade" 1 and
// "preconovo" 0 where they are NULL. Every failure is ignored, index by index and statement by
// statement; what fails is tried again at the next start.
void verificarIndices(QSqlDatabase db);
