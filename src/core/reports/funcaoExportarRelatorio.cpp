/*
 * Turns a report into something other programs can open. tabelaRelatorio builds the rows that
 * salvarTabelaTexto and a spreadsheet writer take, while salvarRelatorioHTML works on a report
 * already expanded. Both savers build the whole content in memory and hand UTF-8 bytes to
 * gravarArquivo.
 */
#include "core/reports/funcaoExportarRelatorio.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace {
bool gravarArquivo(const QString& caminho, const QByteArray& dados, QString* erro)
{
    // QSaveFile writes to a temporary file that replaces the target at commit, so on a failed step
    // an existing file keeps its old content.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit()) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo ") + caminho + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}
}

GravarPlanilha& gravadorPlanilhaRelatorio()
{
    static GravarPlanilha g{"relatorios.gravarPlanilha"};
    return g;
}

QList<QStringList> tabelaRelatorio(const FonteRelatorio& fonte, const QList<ColunaRelatorio>& colunas)
{
    QList<ColunaRelatorio> impressas;
    // Titles and cells both come from this one list, so they stay aligned. A width of zero hides a
    // column just as imprimir does.
    for (const ColunaRelatorio& c : colunas)
        if (c.imprimir && c.largura > 0 && fonte.temCampo(c.campo)) impressas << c;
    QList<QStringList> r;
    QStringList titulos;
    for (const ColunaRelatorio& c : impressas) titulos << c.titulo;
    r << titulos;
    for (int l = 0; l < fonte.linhas(); ++l) {
        QStringList linha;
        for (const ColunaRelatorio& c : impressas) linha << fonte.texto(l, c.campo);
        r << linha;
    }
    return r;
}

bool salvarRelatorioHTML(const RelatorioPronto& r, const QString& caminho, QString* erro)
{
    // A page of its own has no page numbers to show.
    static const QRegularExpression paginas(QStringLiteral("\\{\\{paginas?\\}\\}"));
    QString cabecalho = r.cabecalho;
    cabecalho.replace(paginas, QStringLiteral("1"));
    QString rodape = r.rodape;
    rodape.replace(paginas, QStringLiteral("1"));
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n") + r.estilo +
                         QStringLiteral("\n</head>\n<body>\n") + cabecalho + r.corpo + rodape +
                         QStringLiteral("\n</body>\n</html>\n");
    return gravarArquivo(caminho, html.toUtf8(), erro);
}

bool salvarTabelaTexto(const QList<QStringList>& linhas, const QString& caminho, QString* erro)
{
    // A run counts as one separator: a cell with CR, LF and a tab between two words gets a single
    // blank.
    static const QRegularExpression separadores(QStringLiteral("[\\t\\r\\n]+"));
    QString texto;
    for (const QStringList& linha : linhas) {
        QStringList celulas;
        for (QString c : linha) celulas << c.replace(separadores, QStringLiteral(" "));
        texto += celulas.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return gravarArquivo(caminho, texto.toUtf8(), erro);
}
