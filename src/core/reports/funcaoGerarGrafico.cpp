/*
 * Builds a chart page from report rows and remembers the chart type chosen. funcaoGerarGrafico
 * makes a data object that does not depend on the type; montarPaginaGrafico applies the type and
 * fills the template, so one data object can be drawn again as another type. gerarPaginaGrafico
 * finds the template and the library before it writes. The chosen type is stored as a position in
 * tiposGrafico.
 */
#include "core/reports/funcaoGerarGrafico.h"

#include "core/reports/funcaoRelatorio.h"
#include "core/settings/funcaoConfigINI.h"
#include "platform/pastaPrograma.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>

namespace {
const QString kArquivoConfig = kArquivoConfigLocal;
const QString kSecaoGraficos = QStringLiteral("Graficos");

// Each chart has its own key in the shared section: the id "vendas" is kept under "vendasIndex".
QString chaveIndice(const QString& idgrafico) { return idgrafico + QStringLiteral("Index"); }

void substituirTodos(QString& texto, const QString& marca, const QString& valor)
{
    texto.replace(marca, valor, Qt::CaseInsensitive);
}
}

const QList<TipoGrafico>& tiposGrafico()
{
    // The position in this list is what gravarIndiceGrafico stores, so reordering or inserting in
    // the middle changes which type a saved choice means. Entries without a third value keep
    // kEspessuraBordaPadrao.
    static const QList<TipoGrafico> tipos{
        {QStringLiteral("Barra"), QStringLiteral("bar"), 3},
        {QStringLiteral("Rosca"), QStringLiteral("doughnut"), 0},
        {QStringLiteral("Pizza"), QStringLiteral("pie"), 0},
        {QStringLiteral("Linha"), QStringLiteral("line")},
        {QStringLiteral("Espalhar"), QStringLiteral("scatter")},
        {QStringLiteral("Área Polar"), QStringLiteral("polarArea"), 0},
        {QStringLiteral("Radar"), QStringLiteral("radar")},
        {QStringLiteral("Bolha"), QStringLiteral("bubble")},
    };
    return tipos;
}

QJsonObject funcaoGerarGrafico(const FonteRelatorio& dados, const QString& campoRotulo, const QString& campoValor,
                               const QString& campoRotulo2, const QString& rotuloDataset, int maximoLinhas)
{
    QJsonArray rotulos;
    QJsonArray valores;
    // A negative maximum counts as zero and gives empty arrays, not an error.
    const int n = qMin(dados.linhas(), qMax(0, maximoLinhas));
    for (int i = 0; i < n; ++i) {
        QString rotulo = dados.texto(i, campoRotulo).trimmed();
        // The outer trim drops the joining blank when either part is empty: "Ana" with an empty
        // second field stays "Ana".
        if (!campoRotulo2.isEmpty()) rotulo = (rotulo + u' ' + dados.texto(i, campoRotulo2).trimmed()).trimmed();
        rotulos.append(rotulo);
        // A value that does not convert to a number becomes 0, so labels and values keep the same
        // length.
        valores.append(dados.valor(i, campoValor).toDouble());
    }
    const QJsonObject dataset{{"label", rotuloDataset}, {"data", valores}, {"borderWidth", kEspessuraBordaPadrao}};
    return QJsonObject{{"labels", rotulos}, {"datasets", QJsonArray{dataset}}};
}

QString jsonParaPagina(const QJsonValue& valor)
{
    // QJsonDocument takes only an object or an array at its top, hence the three cases.
    QByteArray json;
    if (valor.isObject()) json = QJsonDocument(valor.toObject()).toJson(QJsonDocument::Compact);
    else if (valor.isArray()) json = QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A lone value: written inside an array, the brackets taken off again.
        json = QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact);
        // For the text bar the array is ["bar"], 7 bytes; taking 5 from position 1 leaves "bar"
        // with its quotes.
        json = json.mid(1, json.size() - 2);
    }
    // Outside strings JSON has none of these characters, so escaping them changes no value.
    QString texto = QString::fromUtf8(json);
    // The escapes contain none of the three characters, so no replacement touches the result of an
    // earlier one.
    texto.replace(u'&', QStringLiteral("\\u0026"));
    texto.replace(u'<', QStringLiteral("\\u003c"));
    texto.replace(u'>', QStringLiteral("\\u003e"));
    return texto;
}

QString montarPaginaGrafico(const QString& modelo, const QJsonObject& data, const TipoGrafico& tipo,
                            const QString& urlBiblioteca)
{
    QJsonObject d = data;
    // Barra turns the default 6 into 3 and Rosca into 0, while Linha skips this block and keeps
    // the 6 already in the data.
    if (tipo.espessuraBorda != kEspessuraBordaPadrao) {
        QJsonArray conjuntos = d.value("datasets").toArray();
        for (qsizetype i = 0; i < conjuntos.size(); ++i) {
            QJsonObject c = conjuntos[i].toObject();
            c.insert("borderWidth", tipo.espessuraBorda);
            // toObject gives a copy, so the changed dataset has to be put back in the array, and
            // the array back in d below.
            conjuntos[i] = c;
        }
        d.insert("datasets", conjuntos);
    }
    QString pagina = modelo;
    // The escaped JSON holds no "<", so a value never becomes a placeholder of the next step.
    substituirTodos(pagina, QStringLiteral("<bibliotecaGrafico>"), urlBiblioteca.toHtmlEscaped());
    // jsonParaPagina supplies the quotes, so the template must not put its own around this
    // placeholder.
    substituirTodos(pagina, QStringLiteral("<tipoGrafico>"), jsonParaPagina(tipo.tipo));
    substituirTodos(pagina, QStringLiteral("<data>"), jsonParaPagina(d));
    return pagina;
}

bool gerarPaginaGrafico(const QJsonObject& data, const TipoGrafico& tipo, QString* caminho, QString* erro)
{
    QString modelo;
    if (!lerModeloRelatorio(QString::fromLatin1(kModeloGrafico), &modelo, erro)) return false;
    const QString biblioteca = caminhoModeloRelatorio(QString::fromLatin1(kBibliotecaGrafico));
    if (biblioteca.isEmpty()) {
        if (erro) *erro = QStringLiteral("Biblioteca de gráficos não encontrada: relatorios/") + kBibliotecaGrafico;
        return false;
    }
    // The library is addressed by a percent-encoded file URL, so blanks or accents in the folder's
    // path do not break the address.
    const QString pagina =
        montarPaginaGrafico(modelo, data, tipo, QUrl::fromLocalFile(biblioteca).toString(QUrl::FullyEncoded));
    // The name is fixed, so each new chart replaces the page of the one before.
    const QString destino = caminhoPrograma(QString::fromLatin1(kPaginaGrafico));
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly) || f.write(pagina.toUtf8()) < 0 || !f.commit()) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar ") + destino + QStringLiteral(": ") + f.errorString();
        return false;
    }
    if (caminho) *caminho = destino;
    return true;
}

int lerIndiceGrafico(const QString& idgrafico)
{
    const int i = lerINIInteger(kSecaoGraficos, chaveIndice(idgrafico), kArquivoConfig, 0);
    // The stored number may come from a hand-edited file or a longer list, so it is checked before
    // use as an index; 8 or -1 gives 0.
    return i >= 0 && i < tiposGrafico().size() ? i : 0;
}

bool gravarIndiceGrafico(const QString& idgrafico, int indice)
{
    return gravarINIInteger(kSecaoGraficos, chaveIndice(idgrafico), indice, kArquivoConfig);
}
