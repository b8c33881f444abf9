/*
 * Draws a QR matrix as a greyscale image, and wraps an enlarged PNG of it in a data address for
 * reports.
 */
#include "finance/pagamentos/windows/imagemPix.h"

#include <QBuffer>

QImage imagemQRCode(const MatrizQR& matriz, int margem)
{
    if (matriz.vazia()) return {};
    margem = qMax(0, margem);
    // The margin counts on both sides: 21 modules with a margin of 4 give 29 pixels.
    const int lado = matriz.lado + 2 * margem;
    QImage imagem(lado, lado, QImage::Format_Grayscale8);
    // A new QImage is uninitialised; the fill makes the quiet zone and light modules, leaving the
    // loop to write the dark ones.
    imagem.fill(255);
    for (int y = 0; y < matriz.lado; ++y) {
        // Fetched row by row because QImage pads its rows to four bytes.
        uchar* linha = imagem.scanLine(y + margem);
        for (int x = 0; x < matriz.lado; ++x)
            if (matriz.escuro(x, y)) linha[x + margem] = 0;
    }
    return imagem;
}

QString enderecoImagemQRCode(const MatrizQR& matriz, int escala)
{
    const QImage base = imagemQRCode(matriz, 4);
    if (base.isNull()) return {};
    escala = qMax(1, escala);
    // Fast scaling repeats pixels, where smoothing would blur module edges with grey: 29 at scale
    // 4 becomes 116.
    const QImage imagem = base.scaled(base.width() * escala, base.height() * escala, Qt::IgnoreAspectRatio,
                                      Qt::FastTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!imagem.save(&buffer, "PNG")) return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}
