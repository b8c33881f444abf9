/*
 * Hashes a text with MD5 after turning it into ASCII bytes, so texts differing only in non-ASCII
 * characters can share a digest.
 */
#include "core/text/codigos/funcaoMD5.h"

#include <QCryptographicHash>

QString gerarMD5(const QString& texto, int minusculo)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const QChar c : texto)
        bytes.append(c.unicode() <= 0x7F ? char(c.unicode()) : '?');
    const QString hex = QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    return minusculo == 1 ? hex : hex.toUpper();
}
