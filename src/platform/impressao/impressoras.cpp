/*
 * Prints text by laying it out on a page sized to fit it, rendering that to a PDF and giving the
 * file to CUPS as one job. Saving a PDF and printing text share the same layout code, so both give
 * the same page. The printing paths check the queue before submitting and return the job number
 * only when CUPS accepts the file.
 */
#include "platform/impressao/impressoras.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>

namespace {
// Blank border around the text, in points.
constexpr double kBordaPt = 4;
// The tallest page a job is given; a longer text continues on further pages of the same job.
constexpr double kAlturaMaximaPt = 14000;

// "\r\n" comes first in the pattern so that a Windows line end counts as one break: "a\r\nb" gives
// two lines, not three. An empty text still gives one empty line, and so one page.
QStringList linhasDoTexto(const QString& texto)
{
    static const QRegularExpression fim(QStringLiteral("\r\n|\n|\r"));
    return texto.split(fim);
}

// Lays the text out on a roll page of its own size and paints it.
bool desenharRolo(QPrinter& p, const QString& texto, const QFont& fonte, QString* erro)
{
    const QStringList linhas = linhasDoTexto(texto);
    // Measured against the printer, so widths and heights come in its own dots, not in screen
    // pixels; porPonto converts them to points.
    const QFontMetricsF medida(fonte, &p);
    const double porPonto = p.resolution() / 72.0;
    double largura = 0;
    for (const QString& l : linhas) largura = std::max(largura, medida.horizontalAdvance(l));
    const double alturaLinha = medida.lineSpacing();
    // At 1200 dpi a point is about 16.67 dots, so a longest line of 3000 dots is 180 points and
    // the page 188 with both borders. Neither side goes below 72 points, and the height is capped.
    const double larguraPt = std::max(72.0, largura / porPonto + 2 * kBordaPt);
    const double alturaPt = std::min(kAlturaMaximaPt, std::max(72.0, linhas.size() * alturaLinha / porPonto + 2 * kBordaPt));
    // The page size must be set before painting begins for the first page to take it.
    p.setPageLayout(QPageLayout(QPageSize(QSizeF(larguraPt, alturaPt), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter pintor;
    if (!pintor.begin(&p)) {
        if (erro) *erro = QStringLiteral("Não foi possível abrir a impressora.");
        return false;
    }
    pintor.setFont(fonte);
    const double borda = kBordaPt * porPonto;
    const double alturaPagina = alturaPt * porPonto;
    double y = borda;
    for (const QString& l : linhas) {
        // The half dot absorbs rounding, as the page is made to hold its lines exactly and the
        // last one could otherwise spill onto a new page. Requiring y > borda lets the first line
        // of a page be drawn even if it is too tall, instead of leaving a blank page before it.
        if (y + alturaLinha > alturaPagina - borda + 0.5 && y > borda) {
            p.newPage();
            y = borda;
        }
        // drawText places the baseline at y, so the ascent is added to keep the line's top at y.
        pintor.drawText(QPointF(borda, y + medida.ascent()), l);
        y += alturaLinha;
    }
    return pintor.end();
}

QString erroCups() { return QString::fromUtf8(cupsLastErrorString()); }
}

QStringList listarImpressoras() { return QPrinterInfo::availablePrinterNames(); }

QString impressoraPadraoSistema() { return QPrinterInfo::defaultPrinterName(); }

bool imprimirArquivoImpressora(const QString& impressora, const QString& arquivo, const QString& titulo, QString* erro,
                               int* numero)
{
    if (numero) *numero = 0;
    QString motivo;
    if (!impressoraDisponivel(impressora, &motivo)) {
        if (erro) *erro = motivo;
        return false;
    }
    // No format is named, so CUPS recognises the file's type itself. The call returns 0 on
    // failure, and its error is read before any other CUPS call.
    const int trabalho = cupsPrintFile2(CUPS_HTTP_DEFAULT, impressora.toUtf8().constData(), arquivo.toUtf8().constData(),
                                        (titulo.isEmpty() ? QStringLiteral("Quorvel") : titulo).toUtf8().constData(), 0,
                                        nullptr);
    if (trabalho <= 0) {
        if (erro) *erro = "A impressora " + impressora + " recusou a impressão: " + erroCups();
        return false;
    }
    if (numero) *numero = trabalho;
    return true;
}

bool salvarTextoPDFRolo(const QString& caminho, const QString& texto, const QFont& fonte, QString* erro)
{
    QPrinter p(QPrinter::HighResolution);
    // Set explicitly so that the output is a PDF whatever the extension of caminho.
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(caminho);
    return desenharRolo(p, texto, fonte, erro);
}

bool imprimirTextoImpressora(const QString& impressora, const QString& texto, const QFont& fonte,
                             const QString& titulo, QString* erro, int* trabalho)
{
    if (trabalho) *trabalho = 0;
    if (impressora.trimmed().isEmpty()) {
        if (erro) *erro = QStringLiteral("Nenhuma impressora escolhida.");
        return false;
    }
    QString motivo;
    // Checked before the work of rendering; imprimirArquivoImpressora checks again, which catches
    // a queue that stopped meanwhile.
    if (!impressoraDisponivel(impressora, &motivo)) {
        if (erro) *erro = motivo;
        return false;
    }
    // Rendered aside, then handed over whole: the print system's answer is the job's answer.
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        if (erro) *erro = QStringLiteral("Não foi possível preparar a impressão.");
        return false;
    }
    const QString arquivo = pasta.filePath(QStringLiteral("impressao.pdf"));
    if (!salvarTextoPDFRolo(arquivo, texto, fonte, erro)) return false;
    // The file is sent to CUPS within this call, so the temporary folder can be removed when the
    // function returns.
    return imprimirArquivoImpressora(impressora, arquivo, titulo, erro, trabalho);
}
