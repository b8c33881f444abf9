/*
 * Builds the query behind the list of sale documents and the footer of its printed report, and
 * takes a cancelled document out of that list by changing its status rather than deleting the row.
 * The query joins one fixed select text to conditions gathered from the filter, and its values are
 * bound in the order of the placeholders. The footer sums columns by the names that select gives
 * them, so the two texts have to change together. The removal checks the document once before
 * asking the user and again inside the transaction that writes the document, its stock and its
 * entries.
 */
#include "sales/documento/funcaoComerciosPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/mensagens.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// TRIM: the server answers a CASE of literals as blank-padded CHAR.
const QString& selectComercios()
{
    // The three placeholders of the status caption are bound by consultaComercios as cancelled,
    // open, finalised, ahead of the filter's values; another placeholder here, or a different
    // order, would shift each value after it. The people come through left joins, so a document
    // without a customer, courier or employee still gets its row, with that name null.
    static const QString s = QStringLiteral(
        // The columns the list, its callers and its report use: the long notes would make the
        // server send a few rows per round trip.
        "SELECT c.\"id\", c.\"empresaid\", c.\"imovelid\", c.\"identificacao\", c.\"numero\", c.\"pessoaid\", "
        "c.\"tipo\", c.\"subtipo\", c.\"comanda\", c.\"origem\", c.\"abertura\", c.\"fechamento\", c.\"subtotal\", "
        "c.\"desconto\", c.\"acrescimo\", c.\"servico\", c.\"frete\", c.\"total\", c.\"status\", "
        "c.\"entregastatus\", c.\"entregatipo\", c.\"totalpessoas\", c.\"chavenfe\", c.\"numeronfe\", "
        "c.\"contratoid\", c.\"projetoid\", c.\"entregadorid\", c.\"funcionarioid\", c.\"dataupdate\", "
        "p.\"nome\" AS \"pessoanome\", e.\"nome\" AS \"entregadornome\", f.\"nome\" AS \"funcionarionome\", "
        "TRIM(CASE c.\"status\" WHEN ? THEN 'Cancelada' WHEN ? THEN 'Pedente' WHEN ? THEN 'Concluída' ELSE ' ' END) "
        "AS \"statusnome\", "
        "TRIM(CASE c.\"entregastatus\" WHEN 0 THEN '- Sem Entrega' WHEN 1 THEN 'Iniciada' WHEN 2 THEN 'Em trânsito' "
        "WHEN 3 THEN 'Concluída' ELSE ' ' END) AS \"entregastatusnome\", "
        "TRIM(CASE c.\"entregatipo\" WHEN 0 THEN 'Endereço' WHEN 1 THEN 'Retirada' WHEN 2 THEN 'Consumo' ELSE ' ' END) "
        "AS \"entregatiponome\" "
        "FROM \"comercios\" c "
        "LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\" "
        "LEFT JOIN \"pessoas\" e ON e.\"id\" = c.\"entregadorid\" "
        "LEFT JOIN \"pessoas\" f ON f.\"id\" = c.\"funcionarioid\"");
    return s;
}
}

ConsultaSQL consultaComercios(const FiltroComercios& f)
{
    FiltroSQL w;
    // Both days count whole: a filter from the 1st to the 2nd runs from the 1st at 00:00:00.000 to
    // the 2nd at 23:59:59.999.
    w.igual("c.tipo", f.tipo)
        .maiorOuIgual("c.abertura", QDateTime(f.inicio, QTime(0, 0, 0)))
        .menorOuIgual("c.abertura", QDateTime(f.fim, QTime(23, 59, 59, 999)))
        // "<>", not ">": no index walk over every status of every year.
        .diferente("c.status", kStatusComercioRemovido);
    if (!f.empresaId.isEmpty()) w.igual("c.empresaid", f.empresaId);
    if (!f.imovelId.isEmpty()) w.igual("c.imovelid", f.imovelId);
    const QString codigo = f.codigo.trimmed();
    // A typed code drops the status condition but not the others: type, period, people and
    // delivery still narrow the search, and removed documents stay out. A code of blanks alone is
    // trimmed to nothing and counts as no code.
    if (codigo.isEmpty()) w.igual("c.status", f.status);
    if (!f.pessoaid.isEmpty()) w.igual("c.pessoaid", f.pessoaid);
    if (!f.entregadorid.isEmpty()) w.igual("c.entregadorid", f.entregadorid);
    if (!f.funcionarioid.isEmpty()) w.igual("c.funcionarioid", f.funcionarioid);
    // Zero is a real choice in both delivery fields (no delivery, delivery to an address), so a
    // negative number stands for no condition.
    if (f.entregaStatus >= 0) w.igual("c.entregastatus", f.entregaStatus);
    if (f.entregaTipo >= 0) w.igual("c.entregatipo", f.entregaTipo);
    if (f.notaFiscal == FiltroNotaFiscal::ComNota) w.diferente("c.chavenfe", QString(""));
    // Without an invoice: an empty key or none at all.
    if (f.notaFiscal == FiltroNotaFiscal::SemNota) w.igualOuVazio("c.chavenfe", QString(""));
    if (!codigo.isEmpty())
        w.algum({FiltroSQL().contemExato({QStringLiteral("c.identificacao"), QStringLiteral("c.comanda"),
                                          QStringLiteral("c.numeronfe")},
                                         codigo),
                 FiltroSQL().igual("c.chavenfe", codigo), FiltroSQL().comecaCom("c.id", codigo.toLower())});
    // The order follows the chosen status even when a code has lifted the status condition, so
    // such a search on the finalised list still sorts by closing.
    ConsultaSQL c = w.montar(selectComercios(), f.status == kStatusComercioFinalizado
                                                    ? QStringLiteral(" ORDER BY c.\"fechamento\" DESC")
                                                    : QStringLiteral(" ORDER BY c.\"abertura\""));
    // The status caption's values come first: they stand in the select list.
    c.valores = QVariantList{kStatusComercioCancelado, kStatusComercioAberto, kStatusComercioFinalizado} + c.valores;
    return c;
}

// Each name after "soma:" is a column of selectComercios.
QString rodapeRelatorioComercios()
{
    return QStringLiteral("<p align=\"right\">Qtd.: {{linhas}}<br>"
                          "Subtotais: R$ {{soma:subtotal}}<br>"
                          "Descontos: R$ {{soma:desconto}}<br>"
                          "Acréscimos: R$ {{soma:acrescimo}}<br>"
                          "Serviços: R$ {{soma:servico}}<br>"
                          "Fretes: R$ {{soma:frete}}<br>"
                          "Totais: R$ {{soma:total}}</p>");
}

ResultadoComercio removerComercioCancelado(const QString& id)
{
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    // A first look without taking the row: it spares the user a question about a document that is
    // missing or not cancelled. It decides nothing final, as the transaction below checks again.
    q.prepare(QStringLiteral("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao excluir Registro."), q.lastError().text()));
        return ResultadoComercio::Falhou;
    }
    if (!q.next()) {
        mensagens().avisar(QStringLiteral("AVISO: O Registro não foi localizado no banco de dados."));
        return ResultadoComercio::Falhou;
    }
    // Only a cancelled document leaves the cancelled list; anything else is cancelled first.
    if (q.value(0).toInt() != kStatusComercioCancelado) return ResultadoComercio::Ignorado;
    // Ends the read before the dialogs, which may stay open as long as the user likes.
    q.finish();
    if (!verificarPermissao(QStringLiteral("Cancelar Negociação"), true)) return ResultadoComercio::Recusado;
    if (!mensagens().confirmar(QStringLiteral("Tem certeza que deseja excluir Registro?"))) return ResultadoComercio::Recusado;

    // Two separate outcomes leave the transaction: erro holds a database failure, recusa the
    // reason the document may no longer be removed.
    QString erro, recusa;
    // The body can run again after a conflict, so it asks the user nothing and sets recusa afresh
    // on each run.
    const bool ok = Transacao{.ocupada = mensagemVendaOcupada()}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            // Still cancelled as the question saw it, on the row taken here: another station may
            // have reopened it meanwhile.
            ComercioTomado c;
            if (!tomarComercio(t, id, &c, e)) return false;
            recusa = comercioMudouDesde(c, {kStatusComercioCancelado, std::nullopt});
            // Nothing has been written yet, so this ends the transaction as a success; the caller
            // tells it from a removal by recusa not being empty.
            if (!recusa.isEmpty()) return true;
            if (!atualizarLinha(t, QStringLiteral("comercios"), id, {{"status", kStatusComercioRemovido}}, e) ||
                !processarEstoqueNaTransacao(t, id, kStatusMovimentoCancelado, e))
                return false;
            // Entries still active on a document cancelled before its entries were voided.
            QSqlQuery l(t);
            l.prepare(QStringLiteral("SELECT \"id\" FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" = ?"));
            l.addBindValue(id);
            l.addBindValue(kStatusLancamentoAtivo);
            if (!l.exec()) {
                *e = l.lastError().text();
                return false;
            }
            // The ids are gathered first, because the updates change the very status this query
            // selects on.
            QStringList ativos;
            while (l.next()) ativos << l.value(0).toString();
            for (const QString& lancamento : ativos)
                if (!atualizarLinha(t, QStringLiteral("lancamentos"), lancamento, {{"status", kStatusLancamentoRemovido}}, e))
                    return false;
            return true;
        },
        &erro);
    // Failure is tested before recusa, which means something only when the transaction went
    // through.
    if (!ok) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao excluir Registro."), erro));
        return ResultadoComercio::Falhou;
    }
    if (!recusa.isEmpty()) {
        // recusa is set in the middle of this sentence, so its text has to read on from "a
        // negociação".
        mensagens().avisar(QStringLiteral("O Registro não foi excluído, pois a negociação ") + recusa +
                           QStringLiteral(" depois da pergunta."));
        return ResultadoComercio::Ignorado;
    }
    return ResultadoComercio::Concluido;
}
