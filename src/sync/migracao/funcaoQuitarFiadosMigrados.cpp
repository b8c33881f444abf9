/*
 * Settles the loose credit-sale payments that a migration leaves behind, working down from the
 * active people to one person's payments and then to a single payment. The two upper levels read
 * their whole list before they hand an entry down, and the first false that comes back ends the
 * run with the reason in erro. Progress is kept in the payment's own status: it is picked up at 1
 * and drops out of the selection once marked, so a run that stopped halfway can be started again.
 */
#include "sync/migracao/funcaoQuitarFiadosMigrados.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/fiados/funcaoFiados.h"
#include "sync/migracao/funcaoMigracaoLegado.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
bool falhar(QString* erro, const QString& t)
{
    if (erro) *erro = t;
    return false;
}

void escrever(const std::function<void(const QString&)>& log, const QString& t)
{
    if (log) log(t);
}

const QString kEmMigracao = QStringLiteral("Aguarde o fim da migração para quitar os fiados.");
} // namespace

bool quitarFiadosTodos(const std::function<void(const QString&)>& log, QString* erro)
{
    if (migracaoEmAndamento()) return falhar(erro, kEmMigracao);
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"id\", \"nome\" FROM \"pessoas\" WHERE \"status\" = 1 ORDER BY \"nome\""));
    if (!q.exec()) return falhar(erro, q.lastError().text());
    // The list is filled and the query finished first, because the settlement below writes over
    // the same connection.
    QList<std::pair<QString, QString>> pessoas;
    while (q.next()) pessoas.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    if (!pessoas.isEmpty()) escrever(log, QString::fromUtf8("***** Iniciando a Quitação de todos os Clientes *****"));
    for (const auto& [id, nome] : pessoas) {
        if (!quitarFiadosPagamentos(id, log, erro)) return false;
        escrever(log, "Quitando pessoa #" + id + " " + nome);
    }
    escrever(log, QString::fromUtf8("***** Finalizado a Quitação de todos os Clientes *****"));
    return true;
}

bool quitarFiadosPagamentos(const QString& pessoaId, const std::function<void(const QString&)>& log, QString* erro)
{
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    // In the three link columns NULL and an empty string both count as absent. Status 1 leaves out
    // cancelled rows (-1) and processed payments (-12), and the order by emissao lets an older
    // payment reach the open debts before a newer one.
    q.prepare(QStringLiteral(
        "SELECT \"id\", \"emissao\", \"valor\" FROM \"lancamentos\" WHERE \"pessoaid\" = ? AND \"operacao\" = 1 AND "
        "\"status\" = 1 AND (\"quitacaoid\" IS NULL OR \"quitacaoid\" = '') AND \"categoria\" = ? AND "
        "(\"comercioid\" IS NULL OR \"comercioid\" = '') AND (\"parcela\" IS NULL OR \"parcela\" = '') "
        "ORDER BY \"emissao\""));
    q.addBindValue(pessoaId);
    q.addBindValue(QStringLiteral("VENDAS A PRAZO"));
    if (!q.exec()) return falhar(erro, q.lastError().text());
    struct Pagamento
    {
        QString id;
        QDateTime emissao;
        double valor;
    };
    QList<Pagamento> pagamentos;
    while (q.next()) pagamentos.append({q.value(0).toString(), q.value(1).toDateTime(), q.value(2).toDouble()});
    q.finish();
    if (pagamentos.isEmpty()) escrever(log, "- PessoaID #" + pessoaId + " sem PAGAMENTOS");
    for (const Pagamento& p : pagamentos)
        if (!quitarFiadoPagamento(pessoaId, p.id, p.emissao, p.valor, log, erro)) return false;
    return true;
}

bool quitarFiadoPagamento(const QString& pessoaId, const QString& pagamentoId, const QDateTime& emissao, double valor,
                          const std::function<void(const QString&)>& log, QString* erro)
{
    const QSqlDatabase db = formBanco().Banco();
    QVariantMap carimbo;
    carimbarLinha(carimbo, db);
    QSqlQuery q(db);
    // Has to run before the settlement: rows with this origemid come from an attempt that ended
    // before the final mark, and leaving them active would count the payment twice. The stamp is
    // bound by hand because this is a plain UPDATE.
    q.prepare(QStringLiteral("UPDATE \"lancamentos\" SET \"status\" = -1, \"sincronizado\" = ?, \"dataupdate\" = ? "
                             "WHERE \"origemid\" = ?"));
    q.addBindValue(carimbo.value(QStringLiteral("sincronizado")));
    q.addBindValue(carimbo.value(QStringLiteral("dataupdate")));
    q.addBindValue(pagamentoId);
    if (!q.exec()) return falhar(erro, q.lastError().text());
    const double quantia = floatLimitarCasas(2, valor);
    escrever(log,
             "PessoaID: #" + pessoaId + " |  Lançamento ID: #" + pagamentoId + " | Valor: " + floatParaMoeda(quantia));
    // A payment of nothing settles nothing; it is only marked.
    if (quantia > 0 && !quitarFiadosPessoa(pessoaId, 2, pagamentoId, quantia, emissao, erro)) return false;
    escrever(log, "Este lançamento #" + pagamentoId + " foi processado!");
    // The mark comes last, so a failure above leaves the payment at status 1 and the next run
    // takes it again.
    return atualizarLinha(db, QStringLiteral("lancamentos"), pagamentoId, {{"status", kStatusPagamentoProcessado}},
                          erro);
}
