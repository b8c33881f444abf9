/*
 * Lays a finished report out as rich text for a given printer, then counts its pages or paints
 * them to a PDF file or a chosen printer. Header, body and footer are separate HTML documents
 * sharing one style; paginar measures the first and last, and gives the body the height left
 * between them. Counting and drawing both go through paginar, so they agree on the page breaks.
 * The printer's page layout must be set beforehand, because all measures are read from it.
 */
#include "core/windows/relatorios/imprimirRelatorio.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {
// Space between the page header, the body and the page footer, in millimetres.
constexpr double kEspacoMm = 2.0;

QString html(const RelatorioPronto& r, const QString& parte)
{
    return "<html><head>" + r.estilo + "</head><body>" + parte + "</body></html>";
}

std::unique_ptr<QTextDocument> documento(const RelatorioPronto& r, const QString& parte, QPrinter* p, double largura)
{
    auto d = std::make_unique<QTextDocument>();
    // Laid out for the printer: point sizes and pixel widths become the printer's pixels.
    d->documentLayout()->setPaintDevice(p);
    d->setDocumentMargin(0);
    d->setHtml(html(r, parte));
    // A page break before the very first text (a template that starts every row on a page of
    // its own) would only leave the first page empty.
    QTextBlock primeiro = d->firstBlock();
    // The format is copied, changed and written back whole, so the block's other properties and a
    // break after it survive.
    QTextBlockFormat f = primeiro.blockFormat();
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(primeiro).setBlockFormat(f);
    }
    // Fixing the width wraps the text, and the document's height follows from that. Measuring and
    // drawing must therefore use the same width.
    d->setTextWidth(largura);
    return d;
}

// Page measures are in printer pixels. A header or footer height of 0 means there is none;
// otherwise it already includes espaco. The page size of corpo is in its own units, before escala
// is applied.
struct Paginacao
{
    QRectF pagina;
    double espaco = 0;
    double alturaCabecalho = 0;
    double alturaRodape = 0;
    // Below 1 when the body is wider than the page even after wrapping: it is drawn that much
    // smaller rather than cut at the edge.
    double escala = 1;
    std::unique_ptr<QTextDocument> corpo;
};

double larguraOcupada(QTextDocument& d)
{
    return d.documentLayout()->documentSize().width();
}

Paginacao paginar(const RelatorioPronto& r, QPrinter* p)
{
    Paginacao g;
    // The paint rectangle leaves out the margins. It is moved to 0,0 because the painter's origin
    // is already the corner inside them.
    g.pagina = p->pageLayout().paintRectPixels(p->resolution());
    g.pagina.moveTo(0, 0);
    // Millimetres to pixels: at 600 dpi, 2 / 25.4 * 600 is about 47.
    g.espaco = kEspacoMm / 25.4 * p->resolution();
    const double largura = g.pagina.width();
    // Page numbers of two digits stand for the real ones while measuring.
    if (!r.cabecalho.trimmed().isEmpty())
        g.alturaCabecalho = documento(r, substituirPaginas(r.cabecalho, 88, 88), p, largura)->size().height() + g.espaco;
    if (!r.rodape.trimmed().isEmpty())
        g.alturaRodape = documento(r, substituirPaginas(r.rodape, 88, 88), p, largura)->size().height() + g.espaco;
    // A tall header and footer cannot take the body's height below a quarter of the page, so it
    // stays positive for the page division.
    const double alturaCorpo = std::max(g.pagina.height() / 4, g.pagina.height() - g.alturaCabecalho - g.alturaRodape);
    g.corpo = documento(r, r.corpo, p, largura);
    const double ocupada = larguraOcupada(*g.corpo);
    // Half a pixel of excess is taken as rounding. With a page 1000 wide and a body of 1250,
    // escala is 0.8; a body height of 800 then becomes a document page of 1250 by 1000, which
    // shrinks back to 1000 by 800 when drawn.
    if (ocupada > largura + 0.5) g.escala = largura / ocupada;
    g.corpo->setPageSize(QSizeF(largura / g.escala, alturaCorpo / g.escala));
    return g;
}
}

void configurarPaginaRelatorio(const RelatorioPronto& r, QPrinter* p)
{
    // A4 stands for any name not matched below, unless tamanhoPaginaPropria returns a size, which
    // wins over the named ones.
    QPageSize::PageSizeId id = QPageSize::A4;
    if (r.tamanhoPagina == QLatin1String("A5")) id = QPageSize::A5;
    if (r.tamanhoPagina == QLatin1String("Carta")) id = QPageSize::Letter;
    const QSizeF propria = tamanhoPaginaPropria(r.tamanhoPagina);
    // ExactMatch keeps the custom measures from being replaced by a standard size close to them.
    const QPageSize tamanho = propria.isEmpty() ? QPageSize(id)
                                                : QPageSize(propria, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const QPageLayout layout(tamanho, r.paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(r.margemMm, r.margemMm, r.margemMm, r.margemMm), QPageLayout::Millimeter);
    p->setPageLayout(layout);
}

int contarPaginasRelatorio(const RelatorioPronto& r, QPrinter* p)
{
    return paginar(r, p).corpo->pageCount();
}

double larguraCorpoRelatorio(const RelatorioPronto& r, QPrinter* p)
{
    // Measured at the plain page width, before any shrinking: a result above that width is what
    // makes paginar reduce the body.
    QRectF pagina = p->pageLayout().paintRectPixels(p->resolution());
    return larguraOcupada(*documento(r, r.corpo, p, pagina.width()));
}

bool desenharRelatorio(const RelatorioPronto& r, QPrinter* p) { return desenharRelatorio(r, p, 1, 0); }

// Pages count from 1 and both ends are included; an ultima of 0 or less means the last page. Page
// numbers and the total still refer to the whole report: page 3 of 10 printed alone reads 3 and
// 10.
bool desenharRelatorio(const RelatorioPronto& r, QPrinter* p, int primeira, int ultima)
{
    Paginacao g = paginar(r, p);
    const int paginas = g.corpo->pageCount();
    primeira = std::max(1, primeira);
    ultima = ultima <= 0 ? paginas : std::min(ultima, paginas);
    const double alturaCorpo = g.corpo->pageSize().height();
    const double larguraCorpo = g.corpo->pageSize().width();
    QPainter pintor;
    if (!pintor.begin(p)) return false;
    for (int i = primeira - 1; i < ultima; ++i) {
        // Starting the painter already opens the first sheet, so a new one is asked for only from
        // the second page drawn.
        if (i > primeira - 1 && !p->newPage()) break;
        if (g.alturaCabecalho > 0) {
            auto cab = documento(r, substituirPaginas(r.cabecalho, i + 1, paginas), p, g.pagina.width());
            cab->drawContents(&pintor);
        }
        pintor.save();
        // Order matters: move below the header, shrink, then shift up in the document's own units.
        // For i = 2 and a body height of 1000, the strip from 2000 to 3000 lands just under the
        // header, and the rectangle passed to drawContents keeps the neighbouring pages out.
        pintor.translate(0, g.alturaCabecalho);
        pintor.scale(g.escala, g.escala);
        pintor.translate(0, -i * alturaCorpo);
        g.corpo->drawContents(&pintor, QRectF(0, i * alturaCorpo, larguraCorpo, alturaCorpo));
        pintor.restore();
        if (g.alturaRodape > 0) {
            auto rod = documento(r, substituirPaginas(r.rodape, i + 1, paginas), p, g.pagina.width());
            pintor.save();
            // Placed by its own height against the bottom edge, which leaves the spacing above the
            // footer.
            pintor.translate(0, g.pagina.height() - rod->size().height());
            rod->drawContents(&pintor);
            pintor.restore();
        }
    }
    return pintor.end();
}

bool salvarRelatorioPDF(const RelatorioPronto& r, const QString& caminho, QString* erro)
{
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(caminho);
    configurarPaginaRelatorio(r, &p);
    // The file is also checked on disk, so a missing or empty one counts as a failure. erro may be
    // null and is written only on failure.
    if (!desenharRelatorio(r, &p) || !QFileInfo(caminho).isFile() || QFileInfo(caminho).size() == 0) {
        if (erro) *erro = "Não foi possível gravar o arquivo PDF " + caminho;
        return false;
    }
    return true;
}

bool imprimirRelatorio(const RelatorioPronto& r, QWidget* pai)
{
    QPrinter p(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts from the report's paper; pagination runs
    // afterwards, on the printer as the dialog left it.
    configurarPaginaRelatorio(r, &p);
    QPrintDialog dialogo(&p, pai);
    if (dialogo.exec() != QDialog::Accepted) return false;
    return desenharRelatorio(r, &p);
}
