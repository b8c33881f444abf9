/*
 * Creates row ids from random GUIDs and checks that form by length and characters alone, not by
 * GUID version.
 */
#include "core/text/codigos/funcaoUUID.h"

#include <QUuid>

#include <algorithm>

QString novoId()
{
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
}

bool formaDeId(const QString& texto)
{
    if (texto.size() != 32) return false;
    return std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}
