/*
 * Supplies the service screen with the open sales and carries out the commands that open or cancel
 * them. The list function only builds the statement and its values; the caller runs it. Opening a
 * sale on every card and cancelling a list of sales each use one transaction whose block may run
 * more than once, so each block first resets its count or list. Taking back a single sale decides
 * from its status, payments and invoice whether it may go, and then passes it to the cancelling of
 * lists.
 */
#include "sales/comandas/funcaoComandasAtendimento.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/text/codigos/funcaoUUID.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/comandas/funcaoComandas.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/impressao/funcaoCupomTexto.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>


ConsultaSQL consultaComandasAbertas(const QString& empresaId, OrdemComandas ordem)
{
    // Refreshed every few seconds: only the columns a card and the filter use, and the names
    // and card barcodes joined once instead of looked up row by row. A sale's lines are looked
    // at through their sale's index, and only for the open sales.
    const ConsultaSQL novas = linhasProducaoNovasSQL();
    ConsultaSQL c;
    // The text from linhasProducaoNovasSQL continues a SELECT 1 and is extended with AND, so it
    // has to bring its own FROM and WHERE and the alias ci. The cards are grouped by number before
    // the join: two active cards with the same number would otherwise show their sale twice.
    c.texto = "SELECT c.\"id\", c.\"id\" AS \"comercioid\", c.\"comanda\", c.\"identificacao\", c.\"abertura\", "
              "c.\"abertura\" AS \"tempo\", c.\"fechamento\", c.\"total\", pc.\"nome\" AS \"pessoanome\", "
              "f.\"nome\" AS \"funcionarionome\", k.\"barras\" AS \"comandabarras\", "
              "CASE WHEN EXISTS (SELECT 1 " + novas.texto + " AND ci.\"comercioid\" = c.\"id\" AND ci.\"origem\" = ? "
              "AND ci.\"datainclusao\" < ?) OR EXISTS (SELECT 1 FROM \"impressoesproducao\" ip WHERE ip.\"comercioid\" = c.\"id\" "
              "AND ip.\"falha\" <> '') THEN 1 ELSE 0 END AS \"naoimpresso\" "
              "FROM \"comercios\" c "
              "LEFT JOIN \"pessoas\" pc ON pc.\"id\" = c.\"pessoaid\" AND pc.\"status\" = 1 "
              "LEFT JOIN \"pessoas\" f ON f.\"id\" = c.\"funcionarioid\" AND f.\"status\" = 1 "
              "LEFT JOIN (SELECT \"numero\", MAX(\"barras\") AS \"barras\" FROM \"comandas\" WHERE \"empresaid\" = ? "
              "AND \"status\" = 1 GROUP BY \"numero\") k ON k.\"numero\" = c.\"comanda\" "
              "WHERE c.\"status\" = ? AND c.\"tipo\" = ? AND c.\"empresaid\" = ?";
    // By tab, the sales of one tab come newest first; by opening, the newest sale comes first and
    // the tab only breaks ties.
    c.texto += ordem == OrdemComandas::Comanda ? QStringLiteral(" ORDER BY c.\"comanda\", c.\"abertura\" DESC")
                                               : QStringLiteral(" ORDER BY c.\"abertura\" DESC, c.\"comanda\"");
    // Placeholders are filled by position, so the values follow the text: those of the production
    // fragment, the origin and time limit, the company of the card join, and last the status, type
    // and company of the WHERE. A placeholder added to the text needs its value at the same place
    // here.
    c.valores = novas.valores;
    c.valores << QString::fromLatin1(kOrigemDocumentoMovel)
              << QDateTime::currentDateTime().addSecs(-kSegundosProducaoNaoImpressa) << empresaId << kStatusComercioAberto
              << kTipoComercioVenda << empresaId;
    return c;
}

QString comercioAbertoNaComanda(const QSqlDatabase& db, const QString& empresaId, int comanda, QString* erro,
                                bool qualquerTipo)
{
    QString sql = QStringLiteral("SELECT \"id\" FROM \"comercios\" WHERE \"status\" = ? AND \"empresaid\" = ? ");
    QVariantList valores{kStatusComercioAberto, empresaId};
    if (!qualquerTipo) {
        sql += QStringLiteral("AND \"tipo\" = ? ");
        valores << kTipoComercioVenda;
    }
    // Should a tab have more than one open sale, the oldest is taken, with the id breaking ties,
    // so repeated calls agree on the same one.
    sql += QStringLiteral("AND \"comanda\" = ? ORDER BY \"abertura\", \"id\"");
    valores << comanda;
    QSqlQuery q(db);
    if (!executarSQL(q, sql, valores, erro) || !q.next()) return {};
    return q.value(0).toString();
}

// Gaps are not reused: with tabs 3 and 12 open the answer is 13. MAX without matching rows still
// returns one row holding NULL, which is why the null test is needed to reach 1.
int proximaComanda(const QSqlDatabase& db, const QString& empresaId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT MAX(\"comanda\") FROM \"comercios\" WHERE \"status\" = ? AND \"tipo\" = ? "
                             "AND \"empresaid\" = ?"));
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(kTipoComercioVenda);
    q.addBindValue(empresaId);
    if (!q.exec() || !q.next() || q.value(0).isNull()) return 1;
    return q.value(0).toInt() + 1;
}

int iniciarTodasComandas(const QSqlDatabase& banco, const QString& empresaId, const QString& funcionarioId,
                         const QString& imovelId, QString* erro)
{
    int iniciadas = 0;
    // Run again from the start when another station opened a tab meanwhile: it finds that sale.
    const bool ok = Transacao{}.executar(banco, [&](QSqlDatabase& db, QString* motivo) {
        iniciadas = 0;
        QSqlQuery cartoes(db);
        cartoes.prepare(QStringLiteral("SELECT DISTINCT \"numero\" FROM \"comandas\" WHERE \"status\" = ? AND \"empresaid\" = ? "
                                       "AND \"numero\" IS NOT NULL ORDER BY \"numero\""));
        cartoes.addBindValue(kStatusComandaAtiva);
        cartoes.addBindValue(empresaId);
        if (!cartoes.exec()) {
            *motivo = cartoes.lastError().text();
            return false;
        }
        // The numbers are read to the end before the first sale is opened, so no write happens
        // while the card query is still being walked.
        QList<int> numeros;
        while (cartoes.next()) numeros << cartoes.value(0).toInt();
        for (int numero : numeros) {
            AberturaDocumento a;
            a.comanda = numero;
            a.empresaId = empresaId;
            a.imovelId = imovelId;
            a.funcionarioId = funcionarioId;
            QString jaAberta;
            // An id means a sale was opened and counts. No id but jaAberta filled means the card
            // already has its sale, neither counted nor an error. Both empty is a real failure and
            // undoes the whole run. With 10 cards, 3 of them in use, the answer is 7.
            if (!abrirDocumento(db, a, motivo, &jaAberta).isEmpty()) ++iniciadas;
            else if (jaAberta.isEmpty()) return false;
            else motivo->clear(); // that card's sale was opened meanwhile: it keeps it
        }
        return true;
    }, erro);
    return ok ? iniciadas : -1;
}

bool cancelarComerciosComLancamentos(const QSqlDatabase& banco, const QStringList& ids, QString* erro, QStringList* mantidas)
{
    if (mantidas) mantidas->clear();
    if (ids.isEmpty()) return true;
    return Transacao{.ocupada = mensagemVendaOcupada()}.executar(banco, [&](QSqlDatabase& db, QString* motivo) {
        if (mantidas) mantidas->clear();
        for (const QString& id : ids) {
            // Only a tab still open on its row taken here: one another station finished, invoiced
            // or cancelled since the list was read stays as it is.
            ComercioTomado c;
            // The row is taken before its status is judged, so no other station can finish the
            // sale between the check and the writes below.
            if (!tomarComercio(db, id, &c, motivo)) return false;
            const QString mudou = comercioMudouDesde(c, {kStatusComercioAberto, std::nullopt});
            if (!mudou.isEmpty()) {
                if (mantidas)
                    *mantidas << (c.comanda > 0 ? QStringLiteral("Comanda %1: ").arg(c.comanda) : QString()) + mudou;
                continue;
            }
            if (!atualizarLinha(db, QStringLiteral("comercios"), id, {{"status", kStatusComercioCancelado}}, motivo))
                return false;
            // The financial entries and the stock follow the sale's status in the same
            // transaction; a failure in either returns false, which also undoes the sales
            // cancelled earlier in the list.
            if (!cancelarLancamentosDoComercio(db, id, motivo)) return false;
            if (!processarEstoqueNaTransacao(db, id, kStatusMovimentoCancelado, motivo)) return false;
        }
        return true;
    }, erro);
}

// Reads first and writes only in the last step. The tests run from the plainest case on: no row,
// already cancelled, then the three reasons to keep the sale.
ResultadoSemRegistro encerrarVendaSemRegistro(const QSqlDatabase& db, const QString& comercioId, QString* motivo)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"status\", \"chavenfe\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(comercioId);
    if (!q.exec()) {
        if (motivo) *motivo = q.lastError().text();
        return ResultadoSemRegistro::Falhou;
    }
    if (!q.next()) return ResultadoSemRegistro::Descartada;
    const int status = q.value(0).toInt();
    const bool comNota = !q.value(1).toString().trimmed().isEmpty();
    q.finish();
    if (status == kStatusComercioCancelado) return ResultadoSemRegistro::Cancelada;
    QSqlQuery pagos(db);
    // Only entries with status 1 count as payments, so a sale whose entries were all cancelled can
    // still be taken back.
    pagos.prepare(QStringLiteral("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" = 1"));
    pagos.addBindValue(comercioId);
    if (!pagos.exec() || !pagos.next()) {
        if (motivo) *motivo = pagos.lastError().text();
        return ResultadoSemRegistro::Falhou;
    }
    const bool pago = pagos.value(0).toInt() > 0;
    if (status == kStatusComercioFinalizado || pago || comNota) {
        // When several reasons hold at once the invoice is named first, then the finished status,
        // then the payments.
        if (motivo)
            *motivo = comNota ? QStringLiteral("Esta venda tem nota fiscal emitida")
                      : status == kStatusComercioFinalizado ? QStringLiteral("Esta venda foi finalizada")
                                                            : QStringLiteral("Esta venda tem pagamentos lançados");
        return ResultadoSemRegistro::Mantida;
    }
    return cancelarComerciosComLancamentos(db, {comercioId}, motivo) ? ResultadoSemRegistro::Cancelada
                                                                     : ResultadoSemRegistro::Falhou;
}
