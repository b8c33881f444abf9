/*
 * Follows a chart from report rows to a page on disk. funcaoGerarGrafico turns a row source into a
 * JSON object with labels and datasets, montarPaginaGrafico puts that object and a chart type into
 * an HTML template, and gerarPaginaGrafico writes the finished page to a file. The rows come from
 * a small in-memory source. The page is checked by cutting its JSON elements out and parsing them,
 * so escaping is judged by what comes back, not by how it is spelled. The last test covers the
 * chart type remembered per summary in the settings file.
 */
#include "core/reports/funcaoGerarGrafico.h"
#include "core/reports/funcaoRelatorio.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {
// A row is a plain list of values, tied to its column names by position alone, so both lists must
// keep the same order. The unnamed namespace keeps this class apart from the one of the same name
// in the report template tests, whose texto() formats values differently.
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
    QString texto(int l, const QString& c) const override { return valor(l, c).toString(); }
    // An unknown field gives indexOf() -1, and value(-1) returns an invalid QVariant instead of
    // failing. The row number has no such guard: it must lie from 0 to linhas() - 1.
    QVariant valor(int l, const QString& c) const override { return m_linhas[l].value(m_campos.indexOf(c)); }

private:
    QStringList m_campos;
    QList<QVariantList> m_linhas;
};

// The JSON of a <script type="application/json" id="..."> element of the page, parsed back as
// the browser's JSON.parse would read it (the \u escapes are plain JSON).
QJsonValue jsonDaPagina(const QString& pagina, const QString& id)
{
    // The id goes into the pattern unescaped, so it must hold no regex characters. The lazy group
    // stops at the first closing tag, as a browser does: a label with a raw closing tag would cut
    // the JSON short and make the parse below fail.
    const QRegularExpression re("<script type=\"application/json\" id=\"" + id + "\">(.*?)</script>",
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(pagina);
    if (!m.hasMatch()) return QJsonValue::Undefined;
    // The chart type is a bare string such as "bar", which is neither an object nor an array.
    // Wrapped as ["bar"] it parses as a document, and at(0) takes it out again.
    const QByteArray json = "[" + m.captured(1).toUtf8() + "]";
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(json, &e);
    if (e.error != QJsonParseError::NoError) return QJsonValue::Undefined;
    return d.array().at(0);
}

QStringList textos(const QJsonArray& a)
{
    QStringList t;
    for (const QJsonValue& v : a) t << v.toString();
    return t;
}

class GerarGrafico : public PastaTesteFixture
{
};
}

// Labels trimmed (or two columns joined), values as numbers, from the first row up to the
// limit.
TEST(DadosGrafico, RotulosValoresELimite)
{
    // Blanks around the texts, an empty category and a number held as text each take their own
    // path: " Crédito " with " VENDAS " joins to "Crédito VENDAS", "Débito" with "" gets no
    // trailing blank, and "7.25" becomes 7.25.
    const Linhas dados({"operacao", "categoria", "valor"}, {{" Crédito ", " VENDAS ", 150.5},
                                                            {"Débito", "", -20},
                                                            {"Transferência", "TROCO", "7.25"}});
    struct Caso
    {
        QString segundo;
        // The limit counts rows from the first; 0 means no rows, not "no limit".
        int maximo;
        QStringList rotulos;
        QList<double> valores;
    } casos[] = {
        {"", 1000, {"Crédito", "Débito", "Transferência"}, {150.5, -20, 7.25}},
        {"categoria", 1000, {"Crédito VENDAS", "Débito", "Transferência TROCO"}, {150.5, -20, 7.25}},
        {"", 2, {"Crédito", "Débito"}, {150.5, -20}},
        {"", 0, {}, {}},
    };
    for (const Caso& c : casos) {
        const QJsonObject d = funcaoGerarGrafico(dados, "operacao", "valor", c.segundo, "Balanço Financeiro", c.maximo);
        EXPECT_EQ(textos(d["labels"].toArray()), c.rotulos) << c.segundo.toStdString() << c.maximo;
        const QJsonArray conjuntos = d["datasets"].toArray();
        // Holds for the limit 0 too: the dataset is still there, with an empty data list.
        ASSERT_EQ(conjuntos.size(), 1);
        EXPECT_EQ(conjuntos[0]["label"].toString(), "Balanço Financeiro");
        EXPECT_EQ(conjuntos[0]["borderWidth"].toInt(), kEspessuraBordaPadrao);
        QList<double> valores;
        for (const QJsonValue& v : conjuntos[0]["data"].toArray()) valores << v.toDouble();
        EXPECT_EQ(valores, c.valores) << c.segundo.toStdString() << c.maximo;
    }
}

// The border width follows the type; the placeholders are replaced whatever their case.
TEST(DadosGrafico, EspessuraDaBordaPorTipo)
{
    // The width 6 going in differs from the 3 and 0 expected for some types, so those can only
    // come from the type. Two datasets show that the change is not limited to the first.
    const QJsonObject data{{"labels", QJsonArray{"A"}},
                           {"datasets", QJsonArray{QJsonObject{{"data", QJsonArray{1}}, {"borderWidth", 6}},
                                                   QJsonObject{{"data", QJsonArray{2}}, {"borderWidth", 6}}}}};
    const QString modelo = "<script type=\"application/json\" id=\"d\"><DATA></script>"
                           "<script type=\"application/json\" id=\"t\"><TipoGrafico></script>";
    const QHash<QString, QPair<QString, int>> esperado{
        {"Barra", {"bar", 3}},       {"Rosca", {"doughnut", 0}}, {"Pizza", {"pie", 0}},      {"Linha", {"line", 6}},
        {"Espalhar", {"scatter", 6}}, {"Área Polar", {"polarArea", 0}}, {"Radar", {"radar", 6}}, {"Bolha", {"bubble", 6}},
    };
    // The equal count catches a type added or dropped. A renamed one fails in the loop, where
    // value() gives an empty pair for an unknown name.
    ASSERT_EQ(tiposGrafico().size(), esperado.size());
    EXPECT_EQ(tiposGrafico().first().nome, "Barra");
    for (const TipoGrafico& t : tiposGrafico()) {
        const QString pagina = montarPaginaGrafico(modelo, data, t, "file:///x/chart.min.js");
        EXPECT_EQ(jsonDaPagina(pagina, "t").toString(), esperado.value(t.nome).first) << t.nome.toStdString();
        for (const QJsonValue& c : jsonDaPagina(pagina, "d")["datasets"].toArray())
            EXPECT_EQ(c["borderWidth"].toInt(), esperado.value(t.nome).second) << t.nome.toStdString();
    }
}

// Labels that would end the script element or read as script or as a placeholder come back
// from the page exactly as they were; the page loads the library shipped beside the program
// and nothing from the internet.
TEST_F(GerarGrafico, PaginaGuardaOsDadosComoJSON)
{
    const QStringList rotulos{"D'ÁGUA \"BOA\"", "</script><script>alert('x')</script>", "<data> & <tipoGrafico>",
                              "a', 1]}); alert(1); //"};
    QList<QVariantList> linhas;
    // The values run 0.5, 1.5, 2.5, 3.5, so the one read back at position 3 also proves the order.
    for (int i = 0; i < rotulos.size(); ++i) linhas << QVariantList{rotulos[i], i + 0.5};
    const Linhas dados({"rotulo", "valor"}, linhas);
    const QJsonObject data = funcaoGerarGrafico(dados, "rotulo", "valor", "", "Vendas 'do' </script> mês", 1000);

    QString arquivo, erro;
    ASSERT_TRUE(gerarPaginaGrafico(data, tiposGrafico()[2], &arquivo, &erro)) << erro.toStdString();
    EXPECT_EQ(arquivo, caminho(kPaginaGrafico));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(f.readAll());

    const QJsonObject lido = jsonDaPagina(pagina, "dadosGrafico").toObject();
    EXPECT_EQ(textos(lido["labels"].toArray()), rotulos);
    const QJsonObject conjunto = lido["datasets"].toArray().at(0).toObject();
    EXPECT_EQ(conjunto["label"].toString(), "Vendas 'do' </script> mês");
    EXPECT_DOUBLE_EQ(conjunto["data"].toArray().at(3).toDouble(), 3.5);
    EXPECT_EQ(conjunto["borderWidth"].toInt(), 0); // "Pizza"
    EXPECT_EQ(jsonDaPagina(pagina, "tipoGrafico").toString(), "pie");
    // The third label contains both placeholder texts, so these two checks cover the labels as
    // well as the template: the raw "<" must not appear even there.
    EXPECT_FALSE(pagina.contains("<data>", Qt::CaseInsensitive));
    EXPECT_FALSE(pagina.contains("<tipoGrafico>", Qt::CaseInsensitive));
    EXPECT_FALSE(pagina.contains("<script>alert")); // only inside JSON, its "<" escaped
    EXPECT_TRUE(pagina.contains("<title>Quorvel - Graficos</title>"));

    const QRegularExpressionMatch src = QRegularExpression("<script src=\"([^\"]*)\"").match(pagina);
    ASSERT_TRUE(src.hasMatch());
    // The address is read as a URL and turned back into a path, so characters encoded in the
    // folder name do not disturb the file checks.
    const QUrl biblioteca(src.captured(1));
    EXPECT_TRUE(biblioteca.isLocalFile());
    EXPECT_EQ(QFileInfo(biblioteca.toLocalFile()).fileName(), kBibliotecaGrafico);
    EXPECT_TRUE(QFileInfo::exists(biblioteca.toLocalFile()));
    EXPECT_FALSE(pagina.contains(QRegularExpression("src=\"(https?:)?//")));
}

// A page that cannot be written is told, and no page is left behind.
TEST_F(GerarGrafico, FalhaAoGravarNaoDeixaPagina)
{
    // A folder cannot be opened as a file for writing whatever the user's rights, so the failure
    // also happens when the tests run as root.
    ASSERT_TRUE(QDir().mkpath(caminho(kPaginaGrafico))); // a folder where the file would go
    QString caminhoPagina, erro;
    EXPECT_FALSE(gerarPaginaGrafico(QJsonObject{}, tiposGrafico()[0], &caminhoPagina, &erro));
    EXPECT_TRUE(erro.startsWith("Não foi possível gravar")) << erro.toStdString();
    // The path stays empty on failure, so a caller has no page name to open by mistake.
    EXPECT_TRUE(caminhoPagina.isEmpty());
    EXPECT_TRUE(QFileInfo(caminho(kPaginaGrafico)).isDir());
}

// Each summary remembers its own type; a position outside the list starts at "Barra".
TEST_F(GerarGrafico, TipoLembradoPorIdentificador)
{
    EXPECT_EQ(lerIndiceGrafico(".:: LOJA A: Financeiro - Balanço ::."), 0);
    ASSERT_TRUE(gravarIndiceGrafico(".:: LOJA A: Financeiro - Balanço ::.", 5));
    EXPECT_EQ(lerIndiceGrafico(".:: LOJA A: Financeiro - Balanço ::."), 5);
    EXPECT_EQ(lerIndiceGrafico(".:: LOJA B: Financeiro - Balanço ::."), 0);
    // Writing accepts the 99 and reports success; the range is checked on reading, where a
    // position past the end of the list falls back to 0.
    ASSERT_TRUE(gravarIndiceGrafico("vendas", 99));
    EXPECT_EQ(lerIndiceGrafico("vendas"), 0);
    // The raw file is read to pin the stored form: the identifier followed by "Index" is the key,
    // with its colons, blanks and accents kept as UTF-8 text. Another form would lose the choices
    // already saved.
    QFile ini(caminho("config-local.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(texto.contains("[Graficos]"));
    EXPECT_TRUE(texto.contains(".:: LOJA A: Financeiro - Balanço ::.Index"));
}
