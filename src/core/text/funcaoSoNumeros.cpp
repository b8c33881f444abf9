/*
 * Copies the ASCII digits into a new string, skipping the rest.
 */
#include "core/text/funcaoSoNumeros.h"

QString soNumeros(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}
