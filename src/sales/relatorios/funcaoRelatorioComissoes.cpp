/*
 * Builds the three commission reports per employee, from financial entries, from sale lines and
 * from service fees, and the title of each. Every query filters by period and optionally by
 * company, then groups by employee id and orders by name. The item and fee reports share the same
 * line filter and joins, while the entries report has its own.
 */
#include "sales/relatorios/funcaoRelatorioComissoes.h"

#include "core/data/statusComercio.h"
#include "core/text/formato/formatoRegional.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QDateTime>

namespace {
QDateTime inicioDoDia(const QDate& d) { return QDateTime(d, QTime(0, 0, 0)); }
QDateTime fimDoDia(const QDate& d) { return QDateTime(d, QTime(23, 59, 59)); }

// The lines of finalised sales in the period launched by a known employee.
FiltroSQL linhasDeVendas(const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    // These conditions use the aliases i, c and p, so the filter only works together with
    // kJuncaoLinhas.
    FiltroSQL w;
    w.igual("i.status", 1)
        .igual("c.status", kStatusComercioFinalizado)
        .igual("c.tipo", kTipoComercioVenda)
        .diferente("p.id", QStringLiteral(""))
        .maiorOuIgual("i.datainclusao", inicioDoDia(inicio))
        .menorOuIgual("i.datainclusao", fimDoDia(fim));
    // An empty company adds no condition, so sales of every company count.
    if (!empresaId.isEmpty()) w.igual("c.empresaid", empresaId);
    return w;
}

// The inner join on the line's employee leaves out lines whose employee has no record.
const QString kJuncaoLinhas = QStringLiteral(" FROM \"comerciositens\" i "
                                             "JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" "
                                             "JOIN \"pessoas\" p ON p.\"id\" = i.\"funcionarioid\"");
}

ConsultaSQL consultaComissoesLancamentos(const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    FiltroSQL w;
    // Here the period is the entry's issue date, and only active credit entries count.
    w.igual("l.status", kStatusLancamentoAtivo)
        .diferente("p.id", QStringLiteral(""))
        .igual("l.operacao", kOperacaoCredito)
        .maiorOuIgual("l.emissao", inicioDoDia(inicio))
        .menorOuIgual("l.emissao", fimDoDia(fim));
    if (!empresaId.isEmpty()) w.igual("l.empresaid", empresaId);
    // Grouping is by id, so the name needs MAX, and people with equal names stay apart. ORDER BY 2
    // sorts by that name.
    return w.montar(QStringLiteral("SELECT l.\"funcionarioid\" AS \"funcionarioid\", MAX(p.\"nome\") AS \"nome\", "
                                   "SUM(l.\"comissao\") AS \"comissao\" FROM \"lancamentos\" l "
                                   "JOIN \"pessoas\" p ON p.\"id\" = l.\"funcionarioid\""),
                    QStringLiteral(" GROUP BY l.\"funcionarioid\" ORDER BY 2"));
}

ConsultaSQL consultaComissoesItens(const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    // Adds up the commission stored on each line; nothing is recalculated from the sale values.
    return linhasDeVendas(inicio, fim, empresaId)
        .montar(QStringLiteral("SELECT i.\"funcionarioid\" AS \"funcionarioid\", MAX(p.\"nome\") AS \"nome\", "
                               "SUM(i.\"comissao\") AS \"comissao\"") +
                    kJuncaoLinhas,
                QStringLiteral(" GROUP BY i.\"funcionarioid\" ORDER BY 2"));
}

ConsultaSQL consultaComissoesTaxaServico(const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    FiltroSQL w = linhasDeVendas(inicio, fim, empresaId);
    // The subtotal is the divisor below, so sales where it is zero have to be left out. A sale
    // with a fee of 10 and a subtotal of 100 gives 6 to the employee of a line of 60 and 4 to that
    // of a line of 40. The share goes to the employee of the line, not of the sale.
    w.diferente("c.funcionarioid", QStringLiteral("")).diferente("c.subtotal", 0);
    // Each line's share of its sale's fee, in double precision so that no decimal scale of
    // the server cuts the quotient.
    return w.montar(QStringLiteral("SELECT i.\"funcionarioid\" AS \"funcionarioid\", MAX(p.\"nome\") AS \"funcionarionome\", "
                                   "SUM(CAST(c.\"servico\" AS DOUBLE PRECISION) * i.\"vendatotal\" / c.\"subtotal\") "
                                   "AS \"servicosporitens\"") +
                        kJuncaoLinhas,
                    QStringLiteral(" GROUP BY i.\"funcionarioid\" ORDER BY 2"));
}

QString tituloRelatorioComissoes(PaginaComissoes pagina, const QString& empresaNome, const QDate& inicio, const QDate& fim)
{
    // Stays empty for a value outside the enum, leaving the title without a report name.
    QString nome;
    switch (pagina) {
    case PaginaComissoes::Lancamentos: nome = QStringLiteral("Comissões por Lancamentos"); break;
    case PaginaComissoes::Itens: nome = QStringLiteral("Comissões por Itens"); break;
    case PaginaComissoes::TaxasServicos: nome = QStringLiteral("Comissões por Taxas de Serviços"); break;
    }
    // The capitals apply to the whole title, the company name included. The dates are written day
    // first.
    return (empresaNome + QStringLiteral(" - ") + nome + QStringLiteral(" de ") +
            localeBR().toString(inicio, QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" até ") +
            localeBR().toString(fim, QStringLiteral("dd/MM/yyyy")))
        .toUpper();
}
