/*
 * Builds an HTML table from the XML files of one folder and writes it as a single page. Each file
 * is read into a summary, turned into a row and added to a running total, and the page is written
 * only after the last file. A file that cannot be read is reported and skipped without stopping
 * the rest. Authorisation is not checked, so a document without a protocol also gets a row and
 * counts in the total.
 */
#include "fiscal/arquivo/funcaoGerarRelatorioXMLs.h"

#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "fiscal/arquivo/notaXML.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "platform/pastaPrograma.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

namespace {
QString celula(const QString& valor) { return QStringLiteral("<td>") + valor.toHtmlEscaped() + QStringLiteral("</td>\n"); }

// The shop's short date and long time; the text as written when it is no date.
QString dataEmissao(const QString& texto)
{
    // "2024-05-10T14:30:00-03:00" becomes "10/05/2024 14:30:00", the time as written in its own
    // offset. If the time part cannot be parsed, the first ten characters still give the date,
    // shown with 00:00:00.
    QDateTime d = QDateTime::fromString(texto, Qt::ISODate);
    if (!d.isValid()) d = QDateTime::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : texto;
}
}

QString caminhoRelatorioXMLs() { return caminhoPrograma(QStringLiteral("relatorionotas.html")); }

// relatorio and linhas must not be null. Both are touched only after the file was read, so a
// failure leaves them as they were.
bool relatorioXMLAdicionarLinha(const QString& caminhoXml, RelatorioXMLs* relatorio, QString* linhas, QString* erro)
{
    ResumoNotaXML r;
    if (!lerResumoNotaXML(caminhoXml, &r, erro)) return false;
    // A cancelled document is shown so and is no part of the total.
    *linhas = (r.cancelada ? QStringLiteral("<tr class=\"cancelada\">\n") : QStringLiteral("<tr>\n")) +
              celula(dataEmissao(r.emissao)) + celula(r.chave) + celula(r.numero) + celula(r.destNome) +
              celula(r.destCNPJCPF) +
              celula(r.cancelada ? floatParaMoeda(r.total) + QStringLiteral(" - CANCELADA") : floatParaMoeda(r.total)) +
              QStringLiteral("</tr>\n");
    // Rounding after each addition keeps binary remainders, as in 0.1 + 0.2 = 0.30000000000000004,
    // from building up over many rows. A cancelled row still counts in linhas.
    if (!r.cancelada) relatorio->total = arredondarDinheiro(relatorio->total + arredondarDinheiro(r.total));
    ++relatorio->linhas;
    return true;
}

bool gerarRelatorioXMLs(const QString& pasta, RelatorioXMLs* resultado)
{
    mensagens().informar(QStringLiteral("Inciando o processo no diretório: ") + QDir::toNativeSeparators(pasta));
    RelatorioXMLs rel;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>Notas Fiscais - Relatórios dos XMLs</title>\n"
                                  "<style>tr.cancelada td { color: red; text-decoration: line-through; }</style>\n"
                                  "</head>\n<body>\n<table border=\"1\">\n<tr>\n<td>Emissão</td>\n<td>Chave NFe</td>\n"
                                  "<td>Número NF</td>\n<td>Nome Destinatário</td>\n<td>Documento Fiscal Destinatário</td>\n"
                                  "<td>Valor Total</td>\n</tr>\n");
    const QDir d(pasta);
    // A missing folder gives an empty list, and the report is still written with its heading and a
    // zero total.
    for (const QString& nome : d.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        const QString caminho = d.filePath(nome);
        QString linhas, erro;
        if (relatorioXMLAdicionarLinha(caminho, &rel, &linhas, &erro)) html += linhas;
        else mensagens().avisar(QStringLiteral("Erro no arquivo: ") + caminho + QLatin1Char(' ') + erro);
    }
    html += QStringLiteral("</table>\n<h3>Total Geral: ") + floatParaMoeda(rel.total) +
            QStringLiteral("</h3>\n</body>\n</html>\n");
    QString erro;
    // The bytes are UTF-8 and the page's meta tag says so; the two must change together, or
    // accented names would be shown wrongly.
    if (!gravarArquivoInteiro(caminhoRelatorioXMLs(), html.toUtf8(), &erro)) {
        mensagens().erro(QStringLiteral("Não foi possível gravar o relatório: ") + erro);
        return false;
    }
    if (resultado) *resultado = rel;
    return true;
}
