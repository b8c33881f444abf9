#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>

class FonteRelatorio;

// Charts of a summary (a balance, a closing, a sales report), drawn in the system's browser.
//
// The chart's data object ({labels: [...], datasets: [{label, data: [...], borderWidth}]}) is
// built as JSON and written into the page from the template relatorios/graficomodelo.html only
// as JSON inside <script type="application/json"> elements, which the page parses; no text of
// the data is ever read as script. The template's placeholders: "<data>" (the data object),
// "<tipoGrafico>" (the chart type's name, as a JSON string) and "<bibliotecaGrafico>" (the
// address of the chart library shipped beside the program, relatorios/chart.min.js, so
// nothing is loaded from the internet). The page is written as graficogerado.html in the
// program's folder.

inline constexpr const char* kModeloGrafico = "graficomodelo.html";
inline constexpr const char* kPaginaGrafico = "graficogerado.html";
inline constexpr const char* kBibliotecaGrafico = "chart.min.js";
// The width every data builder gives the datasets' borders; some types draw another.
inline constexpr int kEspessuraBordaPadrao = 6;

struct TipoGrafico
{
    QString nome; // as the chooser lists it
    QString tipo; // the chart library's type
    int espessuraBorda = kEspessuraBordaPadrao;
};
// The eight types in the chooser's order: "Barra" first.
const QList<TipoGrafico>& tiposGrafico();

// The data object of one dataset: from the first row on, at most maximoLinhas rows; a row's
// label is the trimmed text of campoRotulo or, with campoRotulo2, the trimmed join of both
// with one blank; its value is campoValor as a number.
QJsonObject funcaoGerarGrafico(const FonteRelatorio& dados, const QString& campoRotulo, const QString& campoValor,
                               const QString& campoRotulo2, const QString& rotuloDataset, int maximoLinhas);

// A JSON value as text that may stand inside a <script> element: "<", ">" and "&" are
// written as \u escapes, so no value can end the element or read as a placeholder.
QString jsonParaPagina(const QJsonValue& valor);

// The page from the template's text: every placeholder replaced (without regard to case),
// each dataset's border width set by the type.
QString montarPaginaGrafico(const QString& modelo, const QJsonObject& data, const TipoGrafico& tipo,
                            const QString& urlBiblioteca);

// Reads the template, writes the page beside the program and answers its path. False with a
// message in Portuguese in erro (no template, no library, the file not written): no page
// is written then.
bool gerarPaginaGrafico(const QJsonObject& data, const TipoGrafico& tipo, QString* caminho, QString* erro);

// config-local.ini [Graficos] idgrafico + "Index": the type chosen last under that key (0 when
// none, or out of the list).
int lerIndiceGrafico(const QString& idgrafico);
bool gravarIndiceGrafico(const QString& idgrafico, int indice);
