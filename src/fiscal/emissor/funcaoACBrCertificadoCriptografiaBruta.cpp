#include "fiscal/emissor/funcaoACBrCertificadoCriptografiaBruta.h"

#include <QByteArray>

namespace {
// Each byte of the UTF-8 text is shifted by the table's byte at its place (cycling), and the
// result written as hexadecimal digits after a marker.
constexpr unsigned char kTabela[] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x4B, 0xE8, 0x06, 0x7D, 0xB2, 0x3F, 0xA4};
constexpr int kTamanho = int(sizeof kTabela);
const QByteArray kMarcador = QByteArrayLiteral("Q1:");
}

QString criptografarSenhaCertificado(const QString& senha)
{
    QByteArray b = senha.toUtf8();
    for (int i = 0; i < b.size(); ++i) b[i] = char((static_cast<unsigned char>(b[i]) + kTabela[i % kTamanho]) & 0xFF);
    return QString::fromLatin1(kMarcador + b.toHex().toUpper());
}

QString descriptografarSenhaCertificado(const QString& guardada)
{
    const QByteArray t = guardada.trimmed().toLatin1();
    if (!t.startsWith(kMarcador)) return {};
    const QByteArray hex = t.mid(kMarcador.size());
    QByteArray b = QByteArray::fromHex(hex);
    if (b.toHex().toUpper() != hex.toUpper()) return {};
    for (int i = 0; i < b.size(); ++i) b[i] = char((static_cast<unsigned char>(b[i]) - kTabela[i % kTamanho]) & 0xFF);
    return QString::fromUtf8(b);
}
