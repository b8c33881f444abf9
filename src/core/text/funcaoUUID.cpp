/*
 * Writes the 16 bytes of a new QUuid as hexadecimal text.
 */
#include "core/text/funcaoUUID.h"

#include <QUuid>

QString novoId()
{
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
}
