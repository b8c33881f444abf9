#pragma once
#include "finance/pagamentos/funcaoPix.h"

#include <QImage>
#include <QString>

// The QR code as a picture: one pixel per module, black on white, with a quiet zone of
// margem modules around it; a label scales it (without smoothing) to its area. A null image
// for an empty matrix.
QImage imagemQRCode(const MatrizQR& matriz, int margem = 1);

// The QR code of a printed document: a PNG of escala pixels per module (sharp when the page
// scales it), with a quiet zone of four modules, as a data address an <img> of a report
// template shows ("data:image/png;base64,..."); empty for an empty matrix.
QString enderecoImagemQRCode(const MatrizQR& matriz, int escala = 4);
