#pragma once
#include "core/data/filtroSQL.h"

#include <QString>
#include <QVariant>

// The condition "the column contains the typed text", case and accents ignored on both sides
// ("pao" finds "PÃO"), the text bound as a value: the SQL text with one "?" and the value to
// bind. coluna is a checked, quoted reference; texto is at most a thousand characters.
// Neither dialect can use an index for it, so its cost is one comparison per row: each letter
// becomes the class of its forms ("[aAãÃ...]"), with SIMILAR TO on Firebird and GLOB on SQLite;
// a text without letters is compared as it is.
struct CondicaoTexto
{
    QString sql;
    QVariant valor;
};
CondicaoTexto condicaoContem(DialetoSQL dialeto, const QString& coluna, const QString& texto);
// The same with nothing ignored: the column contains the text exactly as given.
CondicaoTexto condicaoContemExato(DialetoSQL dialeto, const QString& coluna, const QString& texto);
