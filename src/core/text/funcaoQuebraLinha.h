#pragma once
#include <QString>
#include <QStringList>

// Fixed-width layout for receipts and tickets on narrow printers. Widths count UTF-16 code
// units (an accented letter is one); the line break is CR LF.

// The text cut hard into lines of largura characters (below 1 counts as 1), joined by CR LF
// with no break after the last. modo 0: all lines; 1: all but the first (the result then
// begins with CR LF when there is more than one line); 2: the first line only.
QString quebrarLinha(int largura, const QString& texto, int modo = 0);
// The text wrapped at blanks into lines of at most largura characters, joined by CR LF: each
// line ends before the last blank that fits, the blanks at a break are dropped, and a word
// longer than largura is cut hard. Line ends of the text are kept (each piece wrapped on its
// own); blanks leading the text stay. A no-break space (U+00A0) never breaks, so a currency
// symbol stays with its amount; it comes out as an ordinary blank.
QString quebrarLinhaPalavras(int largura, const QString& texto);
// The text with its blanks made no-break spaces, for quebrarLinhaPalavras.
QString semQuebra(const QString& texto);
// Every line of the list cut by quebrarLinha (modo 0), each block followed by CR LF.
QString quebrarLinhasLista(int largura, const QStringList& linhas);
// The text filled with blanks up to largura: on the right when direita (text left-aligned),
// on the left otherwise. A text as long as largura or longer comes back unchanged.
QString completarEspacos(int largura, const QString& texto, bool direita);
// The text with (largura - length) / 2 copies of preenchimento on each side; a text as long as
// largura or longer comes back unchanged. An odd difference leaves the line one short.
QString centralizarTexto(int largura, const QString& texto, const QString& preenchimento);
// Every line of the text (CR LF between them) centred on its own with blanks.
QString centralizarLinhas(int largura, const QString& texto);
// The text repeated quantidade times; empty for 0 or less.
QString repetirTexto(int quantidade, const QString& texto);
