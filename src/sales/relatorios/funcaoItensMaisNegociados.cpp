/*
 * Builds the ranking of the most sold prices, and the limit choices, search and footer that go
 * with it. Sums per price come from a subquery that reads either the sales summary or the lines
 * themselves. Both routes put that subquery between the same column list and the same joins, so
 * they return the same columns. Markers are positional, and values whose markers come earlier in
 * the text are prepended at the end.
 */
#include "sales/relatorios/funcaoItensMaisNegociados.h"

#include "core/data/statusComercio.h"
#include "core/text/formato/formatoRegional.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "schema/derivados/funcaoResumoVendas.h"

#include <QDateTime>

namespace {
// The sums per price joined to the price, its item and category; the most sold first.
QString colunasRanking(const QString& primeiros)
{
    // The text stops at FROM, so the caller must follow it with a subquery that yields precoid,
    // quantidade, quantidadevendida, compratotal, vendatotal and lucro. The row limit in primeiros
    // has to stand right after SELECT.
    return QStringLiteral("SELECT ") + primeiros +
           QStringLiteral(
               "s.\"precoid\", ca.\"nome\" AS \"categorianome\", it.\"nome\" AS \"itemnome\", it.\"barras\" AS \"itembarras\", "
               "it.\"fabricante\" AS \"fabricante\", ip.\"nome\" AS \"preconome\", s.\"quantidade\", s.\"quantidadevendida\", "
               "s.\"compratotal\", s.\"vendatotal\", s.\"lucro\", ip.\"compra\" AS \"compraatual\", "
               "ip.\"venda\" AS \"vendaatual\" FROM ");
}

// Begins with the alias s that colunasRanking uses for the subquery. Compra and venda are read
// from the price record, so they are current prices, while the totals come from the sums.
const QString kJuncoesRanking = QStringLiteral(
    " s INNER JOIN \"itensprecos\" ip ON ip.\"id\" = s.\"precoid\" "
    "INNER JOIN \"itens\" it ON it.\"id\" = ip.\"itemid\" "
    "INNER JOIN \"categorias\" ca ON ca.\"id\" = it.\"categoriaid\" "
    "ORDER BY s.\"quantidadevendida\" DESC");

// From the sales summary: only the company and the period can filter it.
ConsultaSQL consultaPeloResumo(const FiltroItensMaisNegociados& f, const QString& primeiros)
{
    const ConsultaSQL partes = consultaResumoVendas(f.inicio, f.fim, f.empresaId);
    ConsultaSQL c;
    // The largest of the partial maxima is the largest single line, while the other figures are
    // added up. HAVING drops prices whose summed linhas is not above zero.
    c.texto = colunasRanking(primeiros) +
              QStringLiteral("(SELECT r.\"precoid\" AS \"precoid\", MAX(r.\"maiorquantidade\") AS \"quantidade\", "
                             "SUM(r.\"quantidade\") AS \"quantidadevendida\", SUM(r.\"compratotal\") AS \"compratotal\", "
                             "SUM(r.\"vendatotal\") AS \"vendatotal\", SUM(r.\"lucro\") AS \"lucro\" FROM ") +
              partes.texto +
              QStringLiteral(" r GROUP BY r.\"precoid\" HAVING SUM(r.\"linhas\") > 0)") + kJuncoesRanking;
    c.valores = partes.valores;
    // The limit's marker is the first in the text, ahead of those of the summary's own query.
    if (f.limite > 0) c.valores.prepend(f.limite);
    return c;
}
}

ConsultaSQL consultaItensMaisNegociados(const FiltroItensMaisNegociados& f)
{
    // Without a limit neither the marker nor its value is added; the two tests on f.limite must
    // stay in agreement.
    const QString primeiros = f.limite > 0 ? QStringLiteral("FIRST (?) ") : QString();
    // One property, person or employee id is enough to send the query to the lines, even when
    // usarResumo is set.
    if (f.usarResumo && f.imovelid.isEmpty() && f.pessoaid.isEmpty() && f.funcionarioid.isEmpty())
        return consultaPeloResumo(f, primeiros);

    FiltroSQL w;
    w.maiorOuIgual("i.datainclusao", QDateTime(f.inicio, QTime(0, 0, 0)))
        .menorOuIgual("i.datainclusao", QDateTime(f.fim, QTime(23, 59, 59, 999)))
        .igual("i.status", 1)
        .diferente("i.tipo", kTipoLinhaInsumo);
    if (!f.empresaId.isEmpty()) w.igual("c.empresaid", f.empresaId);
    if (!f.imovelid.isEmpty()) w.igual("c.imovelid", f.imovelid);
    if (!f.pessoaid.isEmpty()) w.igual("c.pessoaid", f.pessoaid);
    // This is the employee of the document, not the one of the line.
    if (!f.funcionarioid.isEmpty()) w.igual("c.funcionarioid", f.funcionarioid);
    // The lines are summed per price first; only the few prices sold are then joined to their
    // item and category, instead of every line.
    ConsultaSQL c = w.montar(
        colunasRanking(primeiros) +
            QStringLiteral(
                "(SELECT i.\"precoid\" AS \"precoid\", MAX(i.\"quantidade\") AS \"quantidade\", "
                "SUM(i.\"quantidade\") AS \"quantidadevendida\", SUM(i.\"compratotal\") AS \"compratotal\", "
                "SUM(i.\"vendatotal\") AS \"vendatotal\", SUM(i.\"vendatotal\" - i.\"compratotal\") AS \"lucro\" "
                "FROM \"comerciositens\" i INNER JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" "
                // "+ 0": the document's status and type are checked on each line's document
                // (found by its key) rather than through their indexes, so the period's lines
                // drive the query instead of every finalised sale of every year.
                "AND c.\"status\" + 0 = ? AND c.\"tipo\" + 0 = ?"),
        QStringLiteral(" GROUP BY i.\"precoid\")") + kJuncoesRanking);
    // The status and type markers sit in the join, before the WHERE clause, so their values go
    // ahead of the filter's. With a limit of 10 the list starts 10, status, type, and the filter's
    // values follow.
    c.valores = QVariantList{kStatusComercioFinalizado, kTipoComercioVenda} + c.valores;
    if (f.limite > 0) c.valores.prepend(f.limite);
    return c;
}

bool prepararResumoMaisNegociados(QSqlDatabase db)
{
    // The answer depends only on whether the summary is available, not on how the compaction went.
    if (!resumoVendasDisponivel(db)) return false;
    compactarResumoVendas(db);
    return true;
}

int limiteItensMaisNegociados(int escolha)
{
    static const int limites[] = {0, 10, 20, 50, 100};
    // Choice 3 gives 50. An index outside the table gives 0, which means no limit.
    return escolha >= 0 && escolha < 5 ? limites[escolha] : 0;
}

QString tituloGraficoMaisNegociados(int escolha)
{
    // Choice 2 gives "Top 20 Itens Mais Vendidos"; choice 0 or one out of range gives the title
    // without a number.
    const int n = limiteItensMaisNegociados(escolha);
    return n > 0 ? QStringLiteral("Top %1 Itens Mais Vendidos").arg(n) : QStringLiteral("Top Itens Mais Vendidos");
}

bool passaPesquisaMaisNegociados(const QString& categorianome, const QString& itemnome, const QString& itembarras,
                                 const QString& fabricanteLinha, const QString& categoria, const QString& pesquisa,
                                 const QString& fabricante)
{
    if (itemnome.trimmed().isEmpty()) return false;
    // Only the searched text is trimmed, and a blank one matches every value.
    const auto contem = [](const QString& valor, const QString& texto) {
        const QString t = texto.trimmed();
        return t.isEmpty() || valor.contains(t, Qt::CaseInsensitive);
    };
    if (!contem(categorianome, categoria)) return false;
    // A match in either field is enough: digits typed from a barcode find the row even when the
    // name lacks them.
    if (!pesquisa.trimmed().isEmpty() && !contem(itemnome, pesquisa) && !contem(itembarras, pesquisa)) return false;
    return contem(fabricanteLinha, fabricante);
}

QString rodapeItensMaisNegociados(double quantidade, double compra, double venda, double lucro)
{
    // Quantity takes three decimals and money two. The profit is printed as received, not worked
    // out from the two totals above it.
    const QLocale& br = localeBR();
    return QStringLiteral("<p align=\"right\" style=\"font-family: Arial\">Quantidade: %1<br>Total Compra: R$ %2<br>"
                          "Total Venda: R$ %3<br>Lucro Bruto: R$ %4</p>")
        .arg(br.toString(quantidade, 'f', 3), br.toString(compra, 'f', 2), br.toString(venda, 'f', 2),
             br.toString(lucro, 'f', 2));
}
