/*
 * Covers the way from a report template to printable HTML. montarModeloGenerico first writes the
 * chosen columns into a generic template, expandirModeloRelatorio then fills variables, rows and
 * sums and splits the result into header, body and footer, and substituirPaginas puts in the page
 * numbers last. Because the output of one step is the input of the next, titles and values must
 * not look like marks to the step after. The remaining tests cover window titles turned into
 * report titles and the display text of times, money, dates and numbers.
 */
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/reports/funcaoRelatorio.h"

#include <QRegularExpression>
#include <limits>

#include <gtest/gtest.h>

namespace {
// Rows in memory for the template tests.
class Linhas final : public FonteRelatorio
{
public:
    Linhas(QStringList campos, QList<QVariantList> linhas)
        : m_campos(std::move(campos))
        , m_linhas(std::move(linhas))
    {
    }
    int linhas() const override { return static_cast<int>(m_linhas.size()); }
    bool temCampo(const QString& c) const override { return m_campos.contains(c); }
    // Goes through the standard display text and not toString(), so numbers get a decimal comma:
    // 1000.5 reads "1000,5".
    QString texto(int l, const QString& c) const override { return textoPadraoCampo(valor(l, c)); }
    // An unknown field gives position -1, for which value() returns an invalid QVariant. The row
    // number must be in range.
    QVariant valor(int l, const QString& c) const override { return m_linhas[l].value(m_campos.indexOf(c)); }

private:
    QStringList m_campos;
    QList<QVariantList> m_linhas;
};
}

// Values are escaped and never read again as template text; the band repeats per row; the
// header and footer are cut out for every page, page numbers left for the renderer.
TEST(ModeloRelatorio, BandasVariaveisEPartes)
{
    const QString modelo = "<html><head><meta name=\"qv-pagina\" content=\"A4 paisagem\"><meta name=\"qv-margens\" "
                           "content=\"7\"><style>td{}</style></head><body>"
                           "<!--cabecalho--><p>{{titulorelatorio}} {{pagina}}/{{paginas}}</p><!--/cabecalho-->"
                           "<table><!--dados--><tr><td>{{nome}}</td><td>{{valor}}</td></tr><!--/dados--></table>"
                           "<p>Total {{soma:valor}} {{naoexiste}}</p><!--rodape-->{{data}}<!--/rodape--></body></html>";
    // The second name is itself a variable mark and must come out as typed. The missing value
    // prints as an empty cell and adds nothing to the sum: 1000.5 + 234.06 = 1234.56, shown as
    // "1.234,56". Cells get no thousands separator, the sum does.
    const Linhas dados({"nome", "valor"}, {{"A & <B>", 1000.5}, {"{{titulorelatorio}}", 234.06}, {"x\ny", QVariant()}});
    const RelatorioPronto r = expandirModeloRelatorio(modelo, {{"titulorelatorio", "T\"1"}, {"data", "01/02/2026"}}, &dados);
    EXPECT_TRUE(r.paisagem);
    EXPECT_DOUBLE_EQ(r.margemMm, 7);
    EXPECT_TRUE(r.estilo.contains("<style>td{}</style>"));
    EXPECT_EQ(r.cabecalho.toStdString(), "<p>T&quot;1 {{pagina}}/{{paginas}}</p>");
    EXPECT_EQ(r.rodape.toStdString(), "01/02/2026");
    // The head, the header, the footer and the band marks are all gone from the body. The unknown
    // {{naoexiste}} leaves nothing but the blank before it.
    EXPECT_EQ(r.corpo.toStdString(), "<html><body><table>"
                                     "<tr><td>A &amp; &lt;B&gt;</td><td>1000,5</td></tr>"
                                     "<tr><td>{{titulorelatorio}}</td><td>234,06</td></tr>"
                                     "<tr><td>x<br>y</td><td></td></tr>"
                                     "</table><p>Total 1.234,56 </p></body></html>");
    // The header is expanded once and keeps its page marks, so the same text can be filled again
    // for another page, here page 2 of 5.
    EXPECT_EQ(substituirPaginas(r.cabecalho, 2, 5).toStdString(), "<p>T&quot;1 2/5</p>");
}

// Width 0 leaves a column out; kept columns sit side by side with their own widths; titles
// with & or a quote stay valid HTML and are not read as marks.
TEST(ModeloGenerico, ColunasLarguraETitulos)
{
    // The data column mark passes through toUpper() while {{nome}} is put back in lower case, so
    // finding the mark must not depend on case.
    const QString modelo = QString("<table><thead><tr>") + kModeloTituloColuna + "</tr></thead><!--dados--><tr>"
                           + QString(kModeloDadoColuna).toUpper().replace("{{NOME}}", "{{nome}}") + "</tr><!--/dados--></table>"
                           + kModeloRodapeDados;
    // The field "mal}}" is left out although its width is 50: its braces would close the {{...}}
    // mark early and spill into the page.
    const QList<ColunaRelatorio> colunas{
        {"nome", "Nome & \"Apelido\" {{x}}", 120}, {"oculta", "Oculta", 0}, {"valor", "Valor", 80}, {"mal}}", "X", 50}};
    const QString g = montarModeloGenerico(modelo, colunas, QString(), QString());
    // Braces in a title become &#123; and &#125;, so the {{x}} typed there is not taken for a
    // variable when the template is expanded.
    EXPECT_EQ(g.toStdString(), "<table><thead><tr><th width=\"120\">Nome &amp; &quot;Apelido&quot; &#123;&#123;x&#125;&#125;</th>\n"
                 "<th width=\"80\">Valor</th></tr></thead><!--dados--><tr><td width=\"120\">{{nome}}</td>\n"
                 "<td width=\"80\">{{valor}}</td></tr><!--/dados--></table><!--totais-->");

    // With a total field given, the footer text is dropped. No rows are known at this step; the
    // sum 1000 + 234.56 is made when the template is expanded.
    const QString comTotal = montarModeloGenerico(modelo, colunas, "<p>ignorado</p>", "valor");
    const Linhas dados({"nome", "valor"}, {{"a", 1000.0}, {"b", 234.56}});
    const RelatorioPronto r = expandirModeloRelatorio(comTotal, {}, &dados);
    EXPECT_TRUE(r.corpo.contains("Total: R$ 1.234,56</p>")) << r.corpo.toStdString();
    EXPECT_FALSE(r.corpo.contains("ignorado"));
    EXPECT_TRUE(montarModeloGenerico(modelo, colunas, "<p>rodapé</p>", QString()).endsWith("<p>rodapé</p>"));
}

// Columns wider together than the page keep their shares of it and get a smaller text; an
// unticked column is left out; columns that fit stay as they are.
TEST(ModeloGenerico, ColunasCabemNaPagina)
{
    const QString modelo = QString("<head><meta name=\"qv-pagina\" content=\"A4 paisagem\"><meta name=\"qv-margens\" "
                                   "content=\"10\"><style>body { font-size: 10pt; }</style></head><table><tr>")
                           + kModeloTituloColuna + "</tr><!--dados--><tr>" + kModeloDadoColuna + "</tr><!--/dados--></table>";
    EXPECT_EQ(larguraUtilModeloRelatorio(modelo), 1046); // 277 mm at 96 dpi, rounded down
    // With no page settings the template counts as A4 portrait with 10 mm margins: (210 - 20) /
    // 25.4 * 96 = 718.1, cut to 718.
    EXPECT_EQ(larguraUtilModeloRelatorio("<p></p>"), 718); // A4 portrait, 10 mm

    QList<ColunaRelatorio> colunas;
    // The widths add up to 400 + 9 * 200 = 2200. Without the unticked c3, 2000 are left to share
    // the 1046 available.
    for (int i = 0; i < 10; ++i) colunas << ColunaRelatorio{QString("c%1").arg(i), QString("C%1").arg(i), i == 0 ? 400 : 200};
    colunas[3].imprimir = false;
    const QString g = montarModeloGenerico(modelo, colunas, QString(), QString());
    static const QRegularExpression reLargura("<td width=\"([0-9]+)\" style=\"font-size: ([0-9.]+)pt\">\\{\\{(c[0-9])\\}\\}");
    int soma = 0;
    QStringList campos;
    for (auto it = reLargura.globalMatch(g); it.hasNext();) {
        const auto m = it.next();
        soma += m.captured(1).toInt();
        campos << m.captured(3);
        EXPECT_EQ(m.captured(2), "6"); // 10 pt * 1046/2000 is below the smallest size
    }
    EXPECT_EQ(campos, QStringList({"c0", "c1", "c2", "c4", "c5", "c6", "c7", "c8", "c9"})) << g.toStdString();
    // Each share is rounded down, so the sum can fall short but must not pass the page: 400 gives
    // 209 and 200 gives 104, together 209 + 8 * 104 = 1041.
    EXPECT_LE(soma, 1046);
    EXPECT_GE(soma, 1040);
    EXPECT_TRUE(g.contains("<th width=\"209\" style=\"font-size: 6pt\">C0</th>")) << g.toStdString(); // 400 of 2000
    EXPECT_FALSE(g.contains("C3"));

    // A little too wide: a little smaller, in half points (10 pt * 1046/1300 = 8.05).
    const QString pouco = montarModeloGenerico(
        modelo, {{"a", "A", 400}, {"b", "B", 400}, {"c", "C", 500}}, QString(), QString());
    // The share of the third column is 500 * 1046 / 1300 = 402.3, cut to 402.
    EXPECT_TRUE(pouco.contains("<td width=\"402\" style=\"font-size: 8pt\">{{c}}</td>")) << pouco.toStdString();
    // Fitting columns keep their widths and the template's text size.
    const QString estreito = montarModeloGenerico(modelo, colunas.mid(0, 3), QString(), QString());
    // The first three columns need 400 + 200 + 200 = 800, which fits in 1046, so no style
    // attribute is added.
    EXPECT_TRUE(estreito.contains("<td width=\"400\">{{c0}}</td>")) << estreito.toStdString();
}

TEST(ModeloRelatorio, TituloSemDecoracaoDeJanela)
{
    // The window marks go only from the two ends, with the blanks around them; one in the middle,
    // as in "A .:: B", is part of the title. A title made of marks alone becomes empty.
    struct Caso { const char* titulo; const char* impresso; };
    const Caso casos[] = {
        {".:: Categorias - Pesquisa ::.", "Categorias - Pesquisa"},
        {"  .::LOJA - RELATÓRIO::.  ", "LOJA - RELATÓRIO"},
        {"LOJA - RELATÓRIO DE CLIENTES", "LOJA - RELATÓRIO DE CLIENTES"},
        {"A .:: B", "A .:: B"},
        {".:: ::.", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(tituloSemDecoracao(QString::fromUtf8(c.titulo)), QString::fromUtf8(c.impresso)) << c.titulo;
        EXPECT_EQ(variaveisPadraoRelatorio(QString::fromUtf8(c.titulo)).value("titulorelatorio"), QString::fromUtf8(c.impresso));
    }
}

TEST(TextoCampos, TempoEMoeda)
{
    // The present moment is passed in, so the results do not depend on the clock of the machine.
    const QDateTime agora(QDate(2026, 3, 10), QTime(12, 0));
    // Whole days are not shown: 25 hours wrap past 24 and read 01:00.
    EXPECT_EQ(textoCampoTempo(agora.addSecs(-25 * 3600), agora), "Tempo: 01:00");
    EXPECT_EQ(textoCampoTempo(agora.addSecs(-(2 * 3600 + 5 * 60)), agora), "Tempo: 02:05");
    EXPECT_EQ(textoCampoTempo(QVariant(), agora), "");
    EXPECT_EQ(textoCampoMoeda(1234.5), "R$ 1234,50");
    EXPECT_EQ(textoCampoMoeda(QVariant()), "");
    EXPECT_EQ(textoCampoMoeda("abc"), "abc");
    // A value with no money text shows as it is.
    EXPECT_EQ(textoCampoMoeda(std::numeric_limits<double>::max()), QVariant(std::numeric_limits<double>::max()).toString());
    // The regional form groups thousands, while textoCampoMoeda above writes the same 1234.5
    // without a separator.
    EXPECT_EQ(textoMoedaRegional(1234.5), "R$ 1.234,50");
    EXPECT_EQ(textoPadraoCampo(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), "02/01/2026 03:04:05");
    EXPECT_EQ(textoPadraoCampo(1234567.25), "1234567,25");
}
