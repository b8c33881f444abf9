/*
 * Builds the search over document lines and the titles and footer that go with it. The query
 * gathers its conditions in one filter, leaving out the optional ids that are empty, and joins
 * each line to its document, the document's person and the line's employee. The type titles also
 * form the names of the search rights.
 */
#include "sales/relatorios/funcaoItensNegociados.h"

#include "core/data/statusComercio.h"
#include "core/text/formato/formatoRegional.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QDateTime>

ConsultaSQL consultaItensNegociados(const FiltroItensNegociados& f)
{
    FiltroSQL w;
    w.maiorOuIgual("i.datainclusao", QDateTime(f.inicio, QTime(0, 0, 0)))
        .menorOuIgual("i.datainclusao", QDateTime(f.fim, QTime(23, 59, 59, 999)));
    // algum joins its alternatives with OR, so open and finalised documents both pass.
    if (f.incluirPendentes)
        w.algum({FiltroSQL().igual("c.status", kStatusComercioFinalizado), FiltroSQL().igual("c.status", kStatusComercioAberto)});
    else
        w.igual("c.status", kStatusComercioFinalizado);
    w.diferente("i.tipo", kTipoLinhaInsumo);
    // Removed lines carry status -1; they replace the active ones in the list rather than joining
    // them.
    w.igual("i.status", f.somenteExcluidos ? -1 : 1);
    if (!f.empresaId.isEmpty()) w.igualOuVazio("c.empresaid", f.empresaId);
    // From 0 up, tipo selects that type alone; tiposPermitidos is read only when tipo is negative.
    if (f.tipo >= 0) {
        w.igual("c.tipo", f.tipo);
    } else {
        QList<FiltroSQL> tipos;
        // Permitted types 0 and 1 become two alternatives, so a document of either one passes.
        for (int t : f.tiposPermitidos) tipos << FiltroSQL().igual("c.tipo", t);
        // No type allowed: no row, rather than every type.
        if (tipos.isEmpty()) tipos << FiltroSQL().igual("c.tipo", -999);
        w.algum(tipos);
    }
    if (!f.imovelid.isEmpty()) w.igual("c.imovelid", f.imovelid);
    if (!f.pessoaid.isEmpty()) w.igual("c.pessoaid", f.pessoaid);
    // Filters by the employee of the line, the same one shown as funcionarionome.
    if (!f.funcionarioid.isEmpty()) w.igual("i.funcionarioid", f.funcionarioid);
    if (!f.precoid.isEmpty()) w.igual("i.precoid", f.precoid);
    w.contem({QStringLiteral("i.descricao")}, f.descricao);
    // The LEFT JOINs keep lines whose document has no person or which have no employee; those
    // names come back null.
    return w.montar(QStringLiteral("SELECT p.\"nome\" AS \"pessoanome\", fu.\"nome\" AS \"funcionarionome\", i.*, c.*, "
                                   "c.\"tipo\" AS \"comerciotipo\", c.\"subtipo\" AS \"comerciosubtipo\" "
                                   "FROM \"comerciositens\" i "
                                   "INNER JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" "
                                   "LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\" "
                                   "LEFT JOIN \"pessoas\" fu ON fu.\"id\" = i.\"funcionarioid\""),
                    QStringLiteral(" ORDER BY i.\"dataupdate\" DESC"));
}

// The right's name is built from the title, so rewording a title also renames the right.
QString permissaoPesquisarTipo(int tipo) { return QStringLiteral("Pesquisar ") + tituloPluralComercio(tipo); }

QString tituloPluralComercio(int tipo)
{
    switch (tipo) {
    case kTipoComercioCompra: return QStringLiteral("Compras");
    case kTipoComercioOrcamento: return QStringLiteral("Orçamentos");
    case kTipoComercioPedidoCompra: return QStringLiteral("Solicitações de Compras");
    case kTipoComercioConsumo: return QStringLiteral("Saídas de Itens");
    case kTipoComercioProducao: return QStringLiteral("Produções de Itens");
    // Sales and any type not listed above share this title.
    default: return QStringLiteral("Vendas");
    }
}

QString rodapeItensNegociados(double quantidade, double compra, double venda, double comissao)
{
    const QLocale& br = localeBR();
    // Two decimals for the three money totals; the quantity below takes three.
    auto dinheiro = [&br](double v) { return br.toString(v, 'f', 2); };
    return QStringLiteral("<p align=\"right\" style=\"font-family: Arial\">Quantidade Total: %1<br>"
                          "Compra Total: R$ %2<br>Venda Total: R$ %3<br>Comissão Total: R$ %4</p>")
        .arg(br.toString(quantidade, 'f', 3), dinheiro(compra), dinheiro(venda), dinheiro(comissao));
}
