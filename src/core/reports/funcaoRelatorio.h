#pragma once
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <optional>

class ModeloConsulta;

// Report templates: HTML files in the folder "relatorios" (beside the programs; a file of the
// same name in the program's folder takes precedence, so a shop may change its copy). The
// window library renders them with QTextDocument, previews, prints and saves them as PDF.
//
// What a template may hold beyond plain HTML:
//   {{nome}}            a variable (titulorelatorio, sistema_site, data, hora, or the
//                       caller's); inside a data band, a field of the current row
//   {{soma:campo}}      the sum of a field over all rows, as money with grouping (1.234,56)
//   {{linhas}}          the number of rows
//   <!--dados--> ... <!--/dados-->          data band: repeated once per row
//   <!--cabecalho--> ... <!--/cabecalho-->  page header, printed on every page
//   <!--rodape--> ... <!--/rodape-->        page footer, printed on every page
//   {{pagina}} {{paginas}}                  page number and count (header and footer)
//   <meta name="qv-pagina" content="A4 paisagem">  page size (A4, A5, Carta or a paper of its
//                                                  own, "80x60mm") and orientation
//   <meta name="qv-margens" content="10">          margins in millimetres
// Values are HTML-escaped; a value is never read again as template text. The rows of a
// table inside <thead> repeat on every page.

// Where the rows of a report come from.
class FonteRelatorio
{
public:
    virtual ~FonteRelatorio() = default;
    virtual int linhas() const = 0;
    virtual bool temCampo(const QString& campo) const = 0;
    virtual QString texto(int linha, const QString& campo) const = 0;
    virtual QVariant valor(int linha, const QString& campo) const = 0;
};

// The rows of a search grid's model (every row is read first), shown as the grid shows them.
// With linhasMostradas, only those rows of the model, in that order.
class FonteModeloConsulta final : public FonteRelatorio
{
public:
    explicit FonteModeloConsulta(ModeloConsulta& modelo, std::optional<QList<int>> linhasMostradas = std::nullopt);
    int linhas() const override;
    bool temCampo(const QString& campo) const override;
    QString texto(int linha, const QString& campo) const override;
    QVariant valor(int linha, const QString& campo) const override;

private:
    int linhaDoModelo(int linha) const { return m_mostradas ? m_mostradas->value(linha, -1) : linha; }

    ModeloConsulta& m_modelo;
    std::optional<QList<int>> m_mostradas;
};

// A report ready to render: the template's style, the three parts with their values, and the
// page set-up.
struct RelatorioPronto
{
    QString estilo;    // the content of the template's <head>
    QString cabecalho; // may still hold {{pagina}} / {{paginas}}
    QString corpo;
    QString rodape;
    QString tamanhoPagina = QStringLiteral("A4"); // A4, A5, Carta or "<width>x<height>mm"
    bool paisagem = false;
    double margemMm = 10;
};

// The size in millimetres of a paper of its own ("80x60mm"); empty for the named sizes.
QSizeF tamanhoPaginaPropria(const QString& tamanhoPagina);

// Full path of a template, empty when it exists in neither place.
QString caminhoModeloRelatorio(const QString& nome);
// Reads a template (UTF-8). False with a message in Portuguese in erro.
bool lerModeloRelatorio(const QString& nome, QString* texto, QString* erro);

// title (without a window title's ".:: ... ::." around it), site of the branding, today's
// date and the time.
QMap<QString, QString> variaveisPadraoRelatorio(const QString& titulo);
// A window title as a printed title: ".:: Categorias - Pesquisa ::." -> "Categorias - Pesquisa".
QString tituloSemDecoracao(const QString& titulo);

RelatorioPronto expandirModeloRelatorio(const QString& modelo, const QMap<QString, QString>& variaveis,
                                        const FonteRelatorio* dados);
// {{pagina}} and {{paginas}} of a header or footer.
QString substituirPaginas(QString parte, int pagina, int paginas);

// --- The generic report of the search windows: one column per grid column the user kept.
struct ColunaRelatorio
{
    QString campo;
    QString titulo;
    int largura = 0; // pixels at 96 dpi; 0 leaves the column out
    bool imprimir = true; // unticked in the column chooser: left out
};

inline constexpr const char* kModeloGenerico = "modeloGenerico.html";
inline constexpr const char* kModeloGenericoGerado = "modeloGenericoGerado.html";
// The three elements of the generic template that montarModeloGenerico replaces (each
// everywhere, without regard to case): a column title, its data cell, and the totals place.
inline constexpr const char* kModeloTituloColuna = "<th width=\"110\">Nome</th>";
inline constexpr const char* kModeloDadoColuna = "<td width=\"110\">{{nome}}</td>";
inline constexpr const char* kModeloRodapeDados = "<!--totais-->";

// The printable width of the template's page (its qv-pagina and qv-margens), in pixels at
// 96 dpi, rounded down: 1046 for A4 landscape with 10 mm margins.
int larguraUtilModeloRelatorio(const QString& modelo);

// Patches the generic template for the columns: title and data cells side by side, each as
// wide as its column. Columns wider together than the page are narrowed in proportion, and
// their text made smaller in the same proportion (down to 6 pt), so that nothing is cut at the
// page's edge. With campoTotalMoeda the totals place gets "Total: R$ <sum>" aligned right;
// otherwise conteudoRodape (HTML of the caller's code), when given.
QString montarModeloGenerico(const QString& modelo, const QList<ColunaRelatorio>& colunas,
                             const QString& conteudoRodape, const QString& campoTotalMoeda);
