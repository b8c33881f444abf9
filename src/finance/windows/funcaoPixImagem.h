#pragma once
#include "finance/funcaoPix.h"

#include <QImage>

// The QR code as a picture: one pixel per module, black on white, with a quiet zone of
// margem modules around it; a label scales it (without smoothing) to its area. A null image
// for an empty matrix.
QImage imagemQRCode(const MatrizQR& matriz, int margem = 1);
