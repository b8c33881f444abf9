/*
 * Expands HTML report templates into a header, a footer, a body and page settings. partir splits
 * template text into literals and marks, and Expansor fills the marks from the current row, the
 * variables or the whole data source. montarModeloGenerico works one step earlier: it writes the
 * column titles and cell marks into a generic template, and its result is still a template that
 * expandirModeloRelatorio has to expand. Page number marks survive the expansion and are filled by
 * substituirPaginas, once the page count is known.
 */
#include "core/reports/funcaoRelatorio.h"

#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/records/modeloConsulta.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
const QString kPastaRelatorios = QStringLiteral("relatorios/");

// Escaping comes first, or the break tags added afterwards would be escaped too. CR LF is replaced
// before the single characters, so a Windows line end gives one break and not two.
QString escapar(const QString& t)
{
    QString r = t.toHtmlEscaped();
    r.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    r.replace(u'\r', QLatin1String("<br>"));
    r.replace(u'\n', QLatin1String("<br>"));
    return r;
}

// Blanks are accepted just inside the braces but not around the colon. Group 2 is empty for a
// plain name and holds the argument of a function such as {{soma:valor}}.
const QRegularExpression& reMarca()
{
    static const QRegularExpression re(QStringLiteral("\\{\\{\\s*([A-Za-z0-9_]+)(?::([A-Za-z0-9_]+))?\\s*\\}\\}"));
    return re;
}

// A stretch of template text: literal, or a mark {{nome}} / {{funcao:argumento}}.
struct Trecho
{
    QString literal;
    QString nome;
    QString argumento;
    bool marca = false;
};

// Splits without losing text: "Total {{soma:valor}} fim" gives the literal "Total ", a mark with
// nome soma and argumento valor, and the literal " fim". Braces that do not form a mark stay in
// the literals.
QList<Trecho> partir(const QString& texto)
{
    QList<Trecho> r;
    qsizetype pos = 0;
    auto it = reMarca().globalMatch(texto);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > pos) r << Trecho{texto.mid(pos, m.capturedStart() - pos), {}, {}, false};
        Trecho t;
        t.marca = true;
        if (m.captured(2).isEmpty()) {
            t.nome = m.captured(1);
        } else {
            // Function names ignore case, so {{SOMA:valor}} works; plain names keep theirs, and
            // variables are looked up exactly as written.
            t.nome = m.captured(1).toLower();
            t.argumento = m.captured(2);
        }
        // The mark's own text is kept because expandir puts page marks back unchanged.
        t.literal = m.captured(0);
        r << t;
        pos = m.capturedEnd();
    }
    if (pos < texto.size()) r << Trecho{texto.mid(pos), {}, {}, false};
    return r;
}

// Keeps a reference to the variables and a pointer to the data, so both must outlive it. The data
// may be null: sums and row counts are then 0 and only variables give text.
class Expansor
{
public:
    Expansor(const QMap<QString, QString>& variaveis, const FonteRelatorio* dados)
        : m_variaveis(variaveis)
        , m_dados(dados)
    {
    }

    // linha < 0: outside a data band.
    QString expandir(const QList<Trecho>& trechos, int linha) const
    {
        QString r;
        for (const Trecho& t : trechos) {
            if (!t.marca) {
                r += t.literal;
                continue;
            }
            // The order of these tests decides who wins when names collide: functions, page marks,
            // the row count, a field of the current row, and last a variable. A variable called
            // pagina or linhas is therefore not reached.
            if (!t.argumento.isEmpty()) {
                r += funcao(t);
                continue;
            }
            if (t.nome == QLatin1String("pagina") || t.nome == QLatin1String("paginas")) {
                r += t.literal; // the renderer fills them per page
                continue;
            }
            // Inside a band, a real field called linhas takes precedence over the row count.
            if (t.nome == QLatin1String("linhas") && !(linha >= 0 && m_dados && m_dados->temCampo(t.nome))) {
                r += QString::number(m_dados ? m_dados->linhas() : 0);
                continue;
            }
            // Outside a band there is no current row, so a field's name falls through to the
            // variables there.
            if (linha >= 0 && m_dados && m_dados->temCampo(t.nome)) {
                r += escapar(m_dados->texto(linha, t.nome));
                continue;
            }
            // An unknown name gives an empty text, so a misspelt mark disappears from the report
            // without an error.
            r += escapar(m_variaveis.value(t.nome));
        }
        return r;
    }

private:
    // Sums over all rows of the source wherever the mark stands, even inside a band, where the
    // full sum is computed again for each row. An unknown function gives an empty text.
    QString funcao(const Trecho& t) const
    {
        if (t.nome == QLatin1String("soma")) {
            double soma = 0;
            // A field the source does not have leaves the sum at 0, which is still printed as an
            // amount.
            if (m_dados && m_dados->temCampo(t.argumento))
                for (int i = 0; i < m_dados->linhas(); ++i) soma += m_dados->valor(i, t.argumento).toDouble();
            return escapar(numeroMoedaRegional(soma));
        }
        return QString();
    }

    const QMap<QString, QString>& m_variaveis;
    const FonteRelatorio* m_dados;
};

// Cuts the part between the two markers out of texto; empty when absent.
QString recortar(QString& texto, const QString& abre, const QString& fecha)
{
    // Both markers are removed with the part. When the closing one is absent, texto is left as it
    // was and the result is empty.
    const qsizetype a = texto.indexOf(abre, 0, Qt::CaseInsensitive);
    if (a < 0) return QString();
    const qsizetype f = texto.indexOf(fecha, a + abre.size(), Qt::CaseInsensitive);
    if (f < 0) return QString();
    const QString parte = texto.mid(a + abre.size(), f - a - abre.size());
    texto.remove(a, f + fecha.size() - a);
    return parte;
}

// The tag must have name before content, both in double quotes. Without a match the captured text
// is empty, which callers take as not stated.
QString meta(const QString& modelo, const QString& nome)
{
    const QRegularExpression re("<meta\\s+name=\"" + QRegularExpression::escape(nome) + "\"\\s+content=\"([^\"]*)\"",
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(modelo).captured(1);
}

// Page size, orientation and margins of a template.
void lerPagina(const QString& modelo, RelatorioPronto& r)
{
    // Words are searched anywhere in the lower-cased content, so "A5 paisagem" sets both size and
    // orientation. A setting the template does not state keeps the default of RelatorioPronto.
    const QString pagina = meta(modelo, QStringLiteral("qv-pagina")).toLower();
    r.paisagem = pagina.contains(QLatin1String("paisagem"));
    if (pagina.contains(QLatin1String("a5"))) r.tamanhoPagina = QStringLiteral("A5");
    if (pagina.contains(QLatin1String("carta"))) r.tamanhoPagina = QStringLiteral("Carta");
    // A paper of its own (tickets, labels): width x height in millimetres.
    static const QRegularExpression medida(QStringLiteral("(\\d+(?:[.,]\\d+)?)\\s*x\\s*(\\d+(?:[.,]\\d+)?)\\s*mm"));
    const QRegularExpressionMatch m = medida.match(pagina);
    // Tested last, so a measure overrides a named size. "80 x 200,5 mm" becomes "80x200.5mm", the
    // exact form tamanhoPaginaPropria reads back.
    if (m.hasMatch()) r.tamanhoPagina = m.captured(1).replace(u',', u'.') + "x" + m.captured(2).replace(u',', u'.') + "mm";
    bool ok = false;
    const double margem = meta(modelo, QStringLiteral("qv-margens")).replace(u',', u'.').toDouble(&ok);
    // A missing margin is an empty text, which fails to convert and leaves the default in place.
    if (ok && margem >= 0 && margem < 100) r.margemMm = margem;
}

// The text size of the template's body rule, in points (10 when it states none).
double tamanhoFonteModelo(const QString& modelo)
{
    // The search stops at the closing brace of the body rule, so a size in a later rule is not
    // taken. Only points match; a size in px gives the 10 below.
    static const QRegularExpression re(QStringLiteral("body\\s*\\{[^}]*font-size:\\s*([0-9]+(?:\\.[0-9]+)?)pt"),
                                       QRegularExpression::CaseInsensitiveOption);
    bool ok = false;
    const double t = re.match(modelo).captured(1).toDouble(&ok);
    return ok && t > 0 ? t : 10.0;
}
}

// Without linhasMostradas every row of the model is printed; with it, only those listed. A list
// that is present but empty means a report with no rows, not all of them.
FonteModeloConsulta::FonteModeloConsulta(ModeloConsulta& modelo, std::optional<QList<int>> linhasMostradas)
    : m_modelo(modelo)
    , m_mostradas(std::move(linhasMostradas))
{
    m_modelo.buscarTodas();
}

int FonteModeloConsulta::linhas() const { return m_mostradas ? int(m_mostradas->size()) : m_modelo.linhas(); }
bool FonteModeloConsulta::temCampo(const QString& campo) const { return m_modelo.indiceCampo(campo) >= 0; }
// linha counts within the printed rows, so it goes through linhaDoModelo before the model is
// asked.
QString FonteModeloConsulta::texto(int linha, const QString& campo) const
{
    return m_modelo.texto(linhaDoModelo(linha), campo);
}
QVariant FonteModeloConsulta::valor(int linha, const QString& campo) const
{
    return m_modelo.valor(linhaDoModelo(linha), campo);
}

QString caminhoModeloRelatorio(const QString& nome)
{
    // Only a bare file name is accepted, so the result stays inside the relatorios folder.
    if (nome.isEmpty() || nome.contains(u'/') || nome.contains(u'\\') || nome.contains(QLatin1String(".."))) return {};
    // The first folder holding the file wins: a template in pastaPrograma is used before one of
    // the same name in pastaExecutaveis. Both paths must end in a separator, since the folder name
    // is appended directly.
    for (const QString& pasta : {pastaPrograma(), pastaExecutaveis()}) {
        const QString c = pasta + kPastaRelatorios + nome;
        if (QFileInfo::exists(c)) return c;
    }
    return QString();
}

// texto is required and is set only on success, while erro may be null.
bool lerModeloRelatorio(const QString& nome, QString* texto, QString* erro)
{
    const QString c = caminhoModeloRelatorio(nome);
    if (c.isEmpty()) {
        if (erro) *erro = "Modelo de relatório não encontrado: relatorios/" + nome;
        return false;
    }
    QFile f(c);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = "Não foi possível ler o modelo de relatório " + c + ": " + f.errorString();
        return false;
    }
    *texto = QString::fromUtf8(f.readAll());
    return true;
}

// Takes one decoration off each end: ".:: Vendas ::." gives "Vendas". The second trim removes the
// blanks that stood between the decoration and the title.
QString tituloSemDecoracao(const QString& titulo)
{
    QString t = titulo.trimmed();
    if (t.startsWith(QLatin1String(".::"))) t.remove(0, 3);
    if (t.endsWith(QLatin1String("::."))) t.chop(3);
    return t.trimmed();
}

QMap<QString, QString> variaveisPadraoRelatorio(const QString& titulo)
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const QDateTime agora = QDateTime::currentDateTime();
    return {
        {QStringLiteral("titulorelatorio"), tituloSemDecoracao(titulo)},
        {QStringLiteral("sistema_site"), lerSessao(&TSessaoGlobal::sistemaSite).trimmed()},
        {QStringLiteral("data"), agora.toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("hora"), agora.toString(QStringLiteral("hh:mm:ss"))},
    };
}

RelatorioPronto expandirModeloRelatorio(const QString& modelo, const QMap<QString, QString>& variaveis,
                                        const FonteRelatorio* dados)
{
    RelatorioPronto r;
    lerPagina(modelo, r);

    QString corpo = modelo;
    const QRegularExpression reHead(QStringLiteral("<head[^>]*>(.*)</head>"),
                                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto mh = reHead.match(corpo);
    if (mh.hasMatch()) {
        // The head's content goes into estilo as it is, without expansion, so marks written there
        // are not filled. Removing it from corpo keeps it from appearing again in the body.
        r.estilo = mh.captured(1);
        corpo.remove(mh.capturedStart(), mh.capturedLength());
    }
    const Expansor e(variaveis, dados);
    // Header and footer are cut out of corpo before the body is scanned, or they would also be
    // printed among the rows. With line -1 they can use variables, sums and the row count, but no
    // field of a row.
    r.cabecalho = e.expandir(partir(recortar(corpo, "<!--cabecalho-->", "<!--/cabecalho-->")), -1);
    r.rodape = e.expandir(partir(recortar(corpo, "<!--rodape-->", "<!--/rodape-->")), -1);

    // The body: literal stretches and data bands, each expanded once.
    const QString abre = QStringLiteral("<!--dados-->");
    const QString fecha = QStringLiteral("<!--/dados-->");
    qsizetype pos = 0;
    while (pos < corpo.size()) {
        const qsizetype a = corpo.indexOf(abre, pos, Qt::CaseInsensitive);
        const qsizetype f = a < 0 ? -1 : corpo.indexOf(fecha, a + abre.size(), Qt::CaseInsensitive);
        // An opening marker without its closing one does not start a band: the rest is expanded
        // once as ordinary text and the loop ends.
        if (a < 0 || f < 0) {
            r.corpo += e.expandir(partir(corpo.mid(pos)), -1);
            break;
        }
        r.corpo += e.expandir(partir(corpo.mid(pos, a - pos)), -1);
        // The band is split once and reused for each row. With no rows, or no data, it adds
        // nothing, and the text around it is still printed.
        const QList<Trecho> banda = partir(corpo.mid(a + abre.size(), f - a - abre.size()));
        const int n = dados ? dados->linhas() : 0;
        for (int i = 0; i < n; ++i) r.corpo += e.expandir(banda, i);
        // Scanning resumes after the closing marker, so a template may hold several bands, each
        // going through all the rows again.
        pos = f + fecha.size();
    }
    return r;
}

// parte is a copy, so the same header or footer can be filled anew for each page. Each pattern
// requires the braces right after the word and optional blanks, so the one for pagina does not
// match paginas.
QString substituirPaginas(QString parte, int pagina, int paginas)
{
    static const QRegularExpression rePagina(QStringLiteral("\\{\\{\\s*pagina\\s*\\}\\}"));
    static const QRegularExpression rePaginas(QStringLiteral("\\{\\{\\s*paginas\\s*\\}\\}"));
    parte.replace(rePagina, QString::number(pagina));
    parte.replace(rePaginas, QString::number(paginas));
    return parte;
}

// "80x200.5mm" gives 80 by 200.5; a named size such as "A5" gives an empty size, by which the
// caller knows it is not a custom paper.
QSizeF tamanhoPaginaPropria(const QString& tamanhoPagina)
{
    static const QRegularExpression medida(QStringLiteral("^(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)mm$"));
    const QRegularExpressionMatch m = medida.match(tamanhoPagina);
    if (!m.hasMatch()) return {};
    const double l = m.captured(1).toDouble(), a = m.captured(2).toDouble();
    // Width must be 10 to 2000 mm and height 10 to 5000 mm; anything outside counts as no custom
    // paper.
    return l >= 10 && a >= 10 && l <= 2000 && a <= 5000 ? QSizeF(l, a) : QSizeF();
}

// The width between the margins in pixels at 96 per inch, the unit the column widths are compared
// in. A4 upright with 10 mm margins: (210 - 20) / 25.4 * 96 = 718.1, so 718.
int larguraUtilModeloRelatorio(const QString& modelo)
{
    RelatorioPronto r;
    lerPagina(modelo, r);
    double mm = 210; // A4
    if (r.tamanhoPagina == QLatin1String("A5")) mm = r.paisagem ? 210 : 148;
    else if (r.tamanhoPagina == QLatin1String("Carta")) mm = r.paisagem ? 279.4 : 215.9;
    else if (const QSizeF p = tamanhoPaginaPropria(r.tamanhoPagina); !p.isEmpty()) mm = r.paisagem ? p.height() : p.width();
    else if (r.paisagem) mm = 297;
    return int((mm - 2 * r.margemMm) / 25.4 * 96);
}

QString montarModeloGenerico(const QString& modelo, const QList<ColunaRelatorio>& colunas,
                             const QString& conteudoRodape, const QString& campoTotalMoeda)
{
    // The same characters reMarca accepts in a name: a column with any other would produce a mark
    // that expansion does not recognise, so it is left out.
    static const QRegularExpression reCampo(QStringLiteral("^[A-Za-z0-9_]+$"));
    QList<ColunaRelatorio> impressas;
    int total = 0;
    for (const ColunaRelatorio& c : colunas) {
        if (!c.imprimir || c.largura <= 0 || !reCampo.match(c.campo).hasMatch()) continue;
        impressas << c;
        total += c.largura;
    }
    // Too wide for the page: each column keeps its share of the width, and the text shrinks
    // with the columns so that about as much of it fits on a line.
    const int util = larguraUtilModeloRelatorio(modelo);
    QString estiloCelula;
    if (total > util) {
        // With 1000 pixels of columns on 718 usable, the factor is 0.718: a column of 200 becomes
        // 143, and 10 pt text becomes 7.18, rounded down to 7.
        const double fator = double(util) / total;
        for (ColunaRelatorio& c : impressas) c.largura = std::max(1, int(c.largura * fator));
        // Rounds down to half points and stops at 6, so on very wide reports the text no longer
        // shrinks along with the columns.
        const double pontos = std::max(6.0, std::floor(tamanhoFonteModelo(modelo) * fator * 2) / 2);
        estiloCelula = QStringLiteral(" style=\"font-size: %1pt\"").arg(pontos);
    }
    QStringList titulos, dados;
    for (const ColunaRelatorio& c : impressas) {
        QString titulo = c.titulo.toHtmlEscaped();
        // The result is expanded later, so braces in a title are written as entities; otherwise a
        // title containing a mark would be replaced by its value.
        titulo.replace(u'{', QLatin1String("&#123;"));
        titulo.replace(u'}', QLatin1String("&#125;"));
        // Style and title are filled in one call, so a title containing "%2" or "%3" is not taken
        // for a placeholder.
        titulos << QStringLiteral("<th width=\"%1\"%2>%3</th>").arg(c.largura).arg(estiloCelula, titulo);
        // The cell holds a mark, not a value: the column valor gives {{valor}}, filled for each
        // row when the band is expanded.
        dados << QStringLiteral("<td width=\"%1\"%2>{{%3}}</td>").arg(c.largura).arg(estiloCelula, c.campo);
    }
    QString r = modelo;
    r.replace(QLatin1String(kModeloDadoColuna), dados.join(u'\n'), Qt::CaseInsensitive);
    QString rodape = conteudoRodape;
    // A valid total field replaces conteudoRodape altogether. The sum is written as a mark too, so
    // it is computed from the data at expansion.
    if (!campoTotalMoeda.isEmpty() && reCampo.match(campoTotalMoeda).hasMatch())
        rodape = "<p class=\"total\" align=\"right\">Total: " + simboloMoeda().toHtmlEscaped() + " {{soma:" + campoTotalMoeda
                 + "}}</p>";
    // With neither a footer nor a total, the placeholder stays in the template as it stands.
    if (!rodape.isEmpty()) r.replace(QLatin1String(kModeloRodapeDados), rodape, Qt::CaseInsensitive);
    // Titles go in last, so the two replacements above do not search their text.
    r.replace(QLatin1String(kModeloTituloColuna), titulos.join(u'\n'), Qt::CaseInsensitive);
    return r;
}
