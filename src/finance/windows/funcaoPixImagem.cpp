/*
 * Draws a QR matrix into an 8-bit grey image, starting all white and blackening the dark modules.
 */
#include "finance/windows/funcaoPixImagem.h"

QImage imagemQRCode(const MatrizQR& matriz, int margem)
{
    if (matriz.vazia()) return {};
    margem = qMax(0, margem);
    // The margin counts on both sides: 21 modules with margem 1 give 23 pixels.
    const int lado = matriz.lado + 2 * margem;
    QImage imagem(lado, lado, QImage::Format_Grayscale8);
    imagem.fill(255);
    for (int y = 0; y < matriz.lado; ++y) {
        uchar* linha = imagem.scanLine(y + margem);
        for (int x = 0; x < matriz.lado; ++x)
            if (matriz.escuro(x, y)) linha[x + margem] = 0;
    }
    return imagem;
}
