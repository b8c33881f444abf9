/*
 * Gives the contract and project windows starting values, save checks, status changes and list
 * queries. Nothing here reaches the database: the query functions return a ConsultaSQL for the
 * caller to run. Deletion takes two steps, cancelling first and removing on a second request. The
 * lists by link column share doVinculo for their conditions, while the finance filter works on
 * single entries already loaded.
 */
#include "modules/servicos/contratos/funcaoContratos.h"

#include "finance/lancamentos/funcaoLancamentos.h"
#include "modules/servicos/tarefas/funcaoTarefas.h"

const QList<int>& statusEscolhiveisContrato()
{
    // Built once and kept for the whole run, so the returned reference stays valid.
    // kContratoExcluido is left out, which makes validarContrato refuse a removed status.
    static const QList<int> s = {kContratoAtivo, kContratoInativo, kContratoCancelado};
    return s;
}

QVariantMap valoresNovoContrato(const QString& empresaId, const QString& projetoId)
{
    QVariantMap v{{QStringLiteral("empresaid"), empresaId}, {QStringLiteral("status"), kContratoAtivo}};
    // Without a project the key is left out altogether, so the column is not given an empty id.
    if (!projetoId.isEmpty()) v.insert(QStringLiteral("projetoid"), projetoId);
    return v;
}

RecusaContrato validarContrato(const QString& nome, const QVariant& datainicial, const QVariant& status)
{
    if (nome.trimmed().isEmpty())
        return {QStringLiteral("Informe o \"Nome do Contrato\", assim será possível localizá-lo futuramente!"),
                CampoContrato::Nome};
    // The second test catches a value that is present but does not convert to a date.
    if (datainicial.isNull() || !datainicial.toDate().isValid())
        return {QStringLiteral("Informe a \"Data Inicial\" do Contrato."), CampoContrato::DataInicial};
    // The null test must come first: a null variant converts to 0, which is kContratoInativo and
    // would pass as a chosen status.
    if (status.isNull() || !statusEscolhiveisContrato().contains(status.toInt()))
        return {QStringLiteral("Informe o \"Status\" deste contrato."), CampoContrato::Status};
    return {};
}

QString nomeAutomaticoContrato(const QString& numero, const QString& pessoa)
{
    return QStringLiteral("CONTRATO N°") + numero + QStringLiteral(" COM ") + pessoa;
}

QString pessoaDoLancamentoContrato(int operacao, const QString& contratanteId, const QString& contratadoId)
{
    // The two comparisons are joined before the choice is made, so a payable or a debit gives
    // contratadoId and every other operation, transfers included, gives contratanteId.
    return operacao == kOperacaoPagar || operacao == kOperacaoDebito ? contratadoId : contratanteId;
}

int statusRemocaoOperacional(int statusContrato)
{
    // The argument is the contract's status, not that of the task or order: under an active
    // contract (1) the item gets -1, under a cancelled one (-1) it gets -2.
    return statusContrato == kContratoCancelado ? kContratoExcluido : kContratoCancelado;
}

int statusExclusaoContrato(int statusAtual)
{
    // Here the contract's own status moves: an active (1) or inactive (0) contract goes to -1, and
    // a second call turns that into -2.
    return statusAtual == kContratoCancelado ? kContratoExcluido : kContratoCancelado;
}

QString verboExclusaoContrato(int statusAtual)
{
    // Must test the same condition as statusExclusaoContrato, or the user would be asked about one
    // action and get the other.
    return statusAtual == kContratoCancelado ? QStringLiteral("excluir") : QStringLiteral("cancelar");
}

namespace {
FiltroSQL doVinculo(const QString& alias, const QString& coluna, const QString& id, bool somenteAtivas)
{
    FiltroSQL f;
    // The alias has to be the one the caller's SELECT gives its table: "o" with "contratoid"
    // filters on o.contratoid.
    f.igual(alias + QLatin1Char('.') + coluna, id);
    // Cancelled and removed rows have negative statuses, so 0 and above keeps the rest.
    if (somenteAtivas) f.maiorOuIgual(alias + QStringLiteral(".status"), 0);
    return f;
}
}

ConsultaSQL consultaOsDoVinculo(const QString& coluna, const QString& id, bool somenteAtivas)
{
    // The LEFT JOIN keeps orders without a matching person, with pessoanome null.
    return doVinculo(QStringLiteral("o"), coluna, id, somenteAtivas)
        .montar(QStringLiteral("SELECT o.*, p.\"nome\" AS \"pessoanome\" FROM \"os\" o "
                               "LEFT JOIN \"pessoas\" p ON p.\"id\" = o.\"pessoaid\""),
                QStringLiteral(" ORDER BY o.\"abertura\" DESC"));
}

ConsultaSQL consultaTarefasDoVinculo(const QString& coluna, const QString& id, bool somenteAtivas)
{
    // The status text comes from the tasks module's own SQL expression, so the names are not
    // repeated here.
    return doVinculo(QStringLiteral("t"), coluna, id, somenteAtivas)
        .montar(QStringLiteral("SELECT t.*, ") + expressaoStatusTarefa(QStringLiteral("t.\"status\"")) +
                    QStringLiteral(" AS \"statusnome\" FROM \"tarefas\" t"),
                QStringLiteral(" ORDER BY t.\"inicio\" DESC"));
}

ConsultaSQL consultaNegociacoesDoVinculo(const QString& coluna, const QString& id)
{
    // TRIM: the server answers a CASE of literals as blank-padded CHAR.
    return doVinculo(QStringLiteral("c"), coluna, id, false)
        .montar(QStringLiteral("SELECT c.*, p.\"nome\" AS \"pessoanome\", TRIM(CASE c.\"tipo\" WHEN 0 THEN 'Vendas' "
                               "WHEN 1 THEN 'Compras' WHEN 2 THEN 'Orçamento' WHEN 3 THEN 'Solicitação' "
                               "WHEN 4 THEN 'Saída de Itens' WHEN 5 THEN 'Produção de Itens' ELSE 'Desconhecido' END) "
                               "AS \"tiponome\" FROM \"comercios\" c LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\""),
                QStringLiteral(" ORDER BY c.\"abertura\" DESC"));
}

bool FiltroFinanceiroContrato::passa(int operacao, double valor, double valorQuitado) const
{
    // The flags can only hide: an operation absent from this table falls through to the settlement
    // test. With the defaults a credit is refused here, while a receivable goes on and the
    // quitacao choice decides.
    const std::pair<int, bool> marcadas[] = {{kOperacaoReceber, receber},
                                             {kOperacaoPagar, pagar},
                                             {kOperacaoCredito, creditos},
                                             {kOperacaoDebito, debitos},
                                             {kOperacaoTransferencia, transferencias}};
    for (const auto& [op, mostrar] : marcadas)
        if (operacao == op && !mostrar) return false;
    return passaFiltroQuitacao(quitacao, operacao, valor, valorQuitado);
}

ConsultaSQL consultaContratos(const FiltroContratos& f)
{
    FiltroSQL w;
    // Above -2 keeps cancelled (-1), inactive (0) and active (1) contracts, whatever else is
    // filtered.
    w.maior(QStringLiteral("c.status"), kContratoExcluido);
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("c.empresaid"), f.empresaId);
    // Tests whether a status was chosen, not its value, so 0 (inactive) still filters. The value
    // limits below work alike: a minimum of 0 is a condition.
    if (f.status) w.igual(QStringLiteral("c.status"), *f.status);
    w.contem({QStringLiteral("c.numero")}, f.numero);
    w.contem({QStringLiteral("c.nome"), QStringLiteral("c.descricao")}, f.texto);
    if (f.valorMinimo) w.maiorOuIgual(QStringLiteral("c.valor"), *f.valorMinimo);
    if (f.valorMaximo) w.menorOuIgual(QStringLiteral("c.valor"), *f.valorMaximo);
    // Looking for a person's contracts finds them whenever they ran.
    if (f.contratadoid.isEmpty() && f.contratanteid.isEmpty())
        w.algum({FiltroSQL().maiorOuIgual(QStringLiteral("c.datainicial"), f.inicio).menorOuIgual(QStringLiteral("c.datainicial"), f.fim),
                 FiltroSQL().maiorOuIgual(QStringLiteral("c.datafinal"), f.inicio).menorOuIgual(QStringLiteral("c.datafinal"), f.fim)});
    // Holds pointers to the filter's own strings, which outlive this array; an empty one adds no
    // condition.
    const std::pair<const char*, const QString*> vinculos[] = {
        {"c.contratadoid", &f.contratadoid}, {"c.contratanteid", &f.contratanteid}, {"c.imovelid", &f.imovelid},
        {"c.localid", &f.localid},           {"c.servicoid", &f.servicoid},         {"c.equipamentoid", &f.equipamentoid}};
    for (const auto& [coluna, valor] : vinculos)
        if (!valor->isEmpty()) w.igual(QString::fromLatin1(coluna), *valor);
    // The alias is spelled contrantante, and whoever reads the column must use that exact
    // spelling.
    return w.montar(QStringLiteral("SELECT c.*, p.\"nome\" AS \"contrantante\" FROM \"contratos\" c "
                                   "LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"contratanteid\""),
                    QStringLiteral(" ORDER BY c.\"datainicial\" DESC"));
}
