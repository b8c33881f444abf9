/*
 * Prints vouchers by expanding the sale rows to one per unit, filling the report template from
 * them and sending each page as its own job. The rows reach the template through a read-only
 * source that formats money, dates and quantities. The page count is measured first, since nothing
 * is asked or printed for zero pages; then each page is drawn to a temporary PDF and handed to the
 * printer, stopping at the first failure.
 */
#include "sales/impressao/windows/imprimirValeFicha.h"

#include "core/reports/funcaoRelatorio.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/relatorios/imprimirRelatorio.h"
#include "platform/impressao/impressoras.h"
#include "sales/impressao/funcaoValeFicha.h"
#include "sales/impressao/windows/impressaoTexto.h"

#include <QPrinter>
#include <QTemporaryDir>

namespace {
// The voucher rows as the template shows them.
class FonteVales final : public FonteRelatorio
{
public:
    explicit FonteVales(QList<QVariantMap> linhas) : m_linhas(std::move(linhas)) {}
    int linhas() const override { return int(m_linhas.size()); }
    bool temCampo(const QString& campo) const override
    {
        // pedido is not looked up as a column: valor makes it from comercioid, so it is announced
        // even with no rows. The other names are judged by the first row alone.
        return campo == QLatin1String("pedido") || (!m_linhas.isEmpty() && m_linhas.first().contains(campo));
    }
    QVariant valor(int linha, const QString& campo) const override
    {
        if (campo == QLatin1String("pedido")) return m_linhas.value(linha).value("comercioid").toString().left(5).toUpper();
        return m_linhas.value(linha).value(campo);
    }
    QString texto(int linha, const QString& campo) const override
    {
        const QVariant v = valor(linha, campo);
        if (campo == QLatin1String("vendatotal")) return floatParaMoeda(arredondarDinheiro(v.toDouble()));
        if (campo == QLatin1String("datainclusao"))
            return localeBR().toString(v.toDateTime(), QStringLiteral("dd/MM hh:mm"));
        if (kCamposQuantidade.contains(campo)) {
            // 2.5 becomes 2.500, then 2.5; 3 becomes 3.000, then "3." and then 3. Three decimals
            // are always written, so the zeros cut are decimals, and 100 keeps its own.
            QString t = QString::number(lerQuantidadeCampo(v), 'f', 3);
            while (t.endsWith('0')) t.chop(1);
            if (t.endsWith('.')) t.chop(1);
            return t.replace('.', localeBR().decimalPoint());
        }
        return v.toString();
    }

private:
    QList<QVariantMap> m_linhas;
};
}

bool imprimirValeFicha(const QList<QVariantMap>& linhas, const QString& impressora, QWidget* pai, QString* erro,
                       int* paginas)
{
    if (paginas) *paginas = 0;
    QString modelo, falha;
    if (!lerModeloRelatorio(kModeloValeFicha, &modelo, &falha)) return true;
    const FonteVales fonte(expandirValesPorQuantidade(linhas));
    const RelatorioPronto r = expandirModeloRelatorio(modelo, variaveisPadraoRelatorio(QStringLiteral("Vale")), &fonte);

    // The folder and the PDFs in it are removed when pasta goes out of scope, on every return
    // below.
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        if (erro) *erro = QStringLiteral("Não foi possível preparar a impressão.");
        return false;
    }
    const auto pdf = [&](int primeira, int ultima, const QString& arquivo) {
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(arquivo);
        configurarPaginaRelatorio(r, &p);
        return desenharRelatorio(r, &p, primeira, ultima);
    };
    // Measured with the same resolution and page setup as pdf() uses, so that page i here is page
    // i there.
    QPrinter medida(QPrinter::HighResolution);
    medida.setOutputFormat(QPrinter::PdfFormat);
    configurarPaginaRelatorio(r, &medida);
    const int total = fonte.linhas() == 0 ? 0 : contarPaginasRelatorio(r, &medida);
    if (total <= 0) return true;

    QString nome = impressora;
    if (nome.trimmed().isEmpty()) {
        int indice = -1;
        if (!escolherImpressoraDialogo(pai, QString(), &nome, &indice)) return true;
    }
    for (int i = 1; i <= total; ++i) {
        const QString arquivo = pasta.filePath(QStringLiteral("vale-%1.pdf").arg(i));
        if (!pdf(i, i, arquivo)) {
            if (erro) *erro = QStringLiteral("Não foi possível preparar a impressão do vale.");
            return false;
        }
        if (!imprimirArquivoImpressora(nome, arquivo, QStringLiteral("Vale %1").arg(i), erro)) return false;
        if (paginas) ++*paginas;
    }
    return true;
}
