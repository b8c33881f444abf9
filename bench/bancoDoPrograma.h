#pragma once
// A benchmark's database as the program makes one at its start: every schema pass in its order
// (tables, columns, indexes, the sums the database keeps, the program's own tables beside the
// schema's, the typed searches' trigrams), so that what a benchmark runs meets the tables and
// triggers a shop's database has.
#include "schema/passesSchema.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdio>

// False, with the reason on stderr, when a pass could not run.
inline bool criarBancoDoPrograma(QSqlDatabase db)
{
    QString erro;
    if (executarPassesSchema(db, {}, &erro)) return true;
    std::fprintf(stderr, "os passes do esquema falharam: %s\n", qPrintable(erro));
    return false;
}
