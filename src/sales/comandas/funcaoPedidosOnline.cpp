#include "sales/comandas/funcaoPedidosOnline.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/ganchosVendas.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/documento/funcaoComerciosPesquisa.h"
#include "sales/impressao/funcaoCupomTexto.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

ConsultaSQL consultaPedidosAguardando()
{
    return {QStringLiteral("SELECT c.*, (SELECT MAX(p.\"nome\") FROM \"pessoas\" p WHERE p.\"id\" = c.\"pessoaid\") "
                           "AS \"pessoanome\" FROM \"comercios\" c WHERE c.\"status\" = ? ORDER BY c.\"abertura\" DESC, c.\"id\""),
            {kStatusComercioAguardando}};
}

namespace {
// An accepted order of a table's tab joins the sale already open on that tab (the tab is one
// bill); without one it is that open sale itself. vendaAceita: where its lines are now.
bool juntarNaComanda(QSqlDatabase& db, const QString& comercioId, QString* vendaAceita, QString* erro)
{
    *vendaAceita = comercioId;
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT \"empresaid\", \"comanda\", \"tipo\" FROM \"comercios\" WHERE \"id\" = ?"),
                    {comercioId}, erro))
        return false;
    if (!q.next()) return true;
    const QString empresa = q.value(0).toString();
    const int comanda = q.value(1).toInt(), tipo = q.value(2).toInt();
    q.finish();
    // Accepted, the order is an open sale on its tab unless the tab has one: the tab's rule
    // decides, on the tab's row, as every opening on a tab does.
    QString aberta;
    if (tipo == kTipoComercioVenda && !outraVendaNaComanda(db, empresa, comanda, comercioId, &aberta, erro)) return false;
    if (aberta.isEmpty()) return true;
    QVariantMap carimbo;
    carimbarLinha(carimbo, db);
    ConsultaPreparada mover(db);
    if (!mover.executar(QStringLiteral("UPDATE \"comerciositens\" SET \"comercioid\" = ?, \"dataupdate\" = ?, \"sincronizado\" = ? "
                                       "WHERE \"comercioid\" = ?"),
                        {aberta, carimbo.value("dataupdate"), carimbo.value("sincronizado"), comercioId}, erro))
        return false;
    // The emptied order is removed, not cancelled: no empty cancelled sale among the day's
    // sales; its row stays so that the cloud and the customer's page learn where it went. Its
    // totals are stored from the lines it kept (none) while it is still open, as every other.
    if (!gravarTotaisComercio(db, comercioId, {}, erro) ||
        !atualizarLinha(db, QStringLiteral("comercios"), comercioId,
                        {{"status", kStatusComercioRemovido},
                         {"obs", QStringLiteral("Aceito na venda #%1 da comanda.").arg(aberta.left(5).toUpper())}},
                        erro))
        return false;
    GravacaoTotaisComercio g;
    g.taxaAtual = true;
    bool aberto = true;
    if (!gravarTotaisComercio(db, aberta, g, erro, nullptr, &aberto) || !aberto) return false;
    *vendaAceita = aberta;
    return true;
}
}

DecisaoPedido decidirPedidoOnline(const QSqlDatabase& db, const QString& comercioId, int novoStatus, QString* empresaId,
                                  QString* erro, const QString& motivo, QString* vendaAceita)
{
    DecisaoPedido decisao = DecisaoPedido::Gravada;
    QString aceita, empresa;
    const bool ok = Transacao{.ocupada = mensagemVendaOcupada()}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            decisao = DecisaoPedido::Gravada;
            aceita.clear();
            // The status is tested in the update itself: whoever decides second finds it
            // decided, whatever their list still shows (a decision still being written
            // conflicts, and the run again finds it stored).
            QVariantMap campos{{"status", novoStatus}};
            if (novoStatus == kStatusComercioCancelado && !motivo.trimmed().isEmpty())
                campos.insert("obs", QStringLiteral("Recusado: ") + motivo.trimmed().left(2400));
            const int n = atualizarLinhaSe(t, QStringLiteral("comercios"), comercioId, campos, {{"status", kStatusComercioAguardando}}, e);
            if (n < 0) return false;
            if (n == 0) {
                decisao = DecisaoPedido::JaDecidido;
                return true;
            }
            ConsultaPreparada q(t);
            if (!q.executar(QStringLiteral("SELECT \"empresaid\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}, e)) return false;
            empresa = q.next() ? q.value(0).toString() : QString();
            q.finish();
            return novoStatus != kStatusComercioAberto || juntarNaComanda(t, comercioId, &aceita, e);
        },
        erro);
    if (!ok) return DecisaoPedido::Falhou;
    if (decisao == DecisaoPedido::Gravada) {
        if (empresaId) *empresaId = empresa;
        if (vendaAceita) *vendaAceita = aceita;
    }
    return decisao;
}

bool comerciosComProducaoPendente(const QSqlDatabase& db, const QStringList& empresas, QStringList* ids, QString* erro)
{
    ids->clear();
    QStringList unicas;
    for (const QString& e : empresas)
        if (!e.isEmpty() && !unicas.contains(e)) unicas << e;
    if (unicas.isEmpty()) return true;
    QStringList marcas;
    for (qsizetype i = 0; i < unicas.size(); ++i) marcas << QStringLiteral("?");
    QSqlQuery q(db);
    // Only a line a production ticket prints waits (as the ticket reads them). Ingredient lines
    // and lines of items without a place are never printed, and counting them would print (and
    // read) their sales at every tick for as long as they stay open.
    const ConsultaSQL novas = linhasProducaoNovasSQL();
    q.prepare(QStringLiteral("SELECT c.\"id\" FROM \"comercios\" c WHERE c.\"status\" = ? AND c.\"empresaid\" IN (") + marcas.join(',')
              + ") AND EXISTS (SELECT 1 " + novas.texto + QStringLiteral(" AND ci.\"comercioid\" = c.\"id\") ORDER BY c.\"abertura\", c.\"id\""));
    q.addBindValue(kStatusComercioAberto);
    for (const QString& e : unicas) q.addBindValue(e);
    for (const QVariant& v : novas.valores) q.addBindValue(v);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    while (q.next()) *ids << q.value(0).toString();
    return true;
}

bool imprimirProducaoPendente(const QSqlDatabase& db, const QStringList& empresas, bool modoDev,
                              const std::function<void(const QString&)>& registrar)
{
    QStringList ids;
    QString erro;
    if (!comerciosComProducaoPendente(db, empresas, &ids, &erro)) {
        registrar(QStringLiteral("Erro ao Imprimir: ") + erro);
        return false;
    }
    if (ids.isEmpty()) {
        if (modoDev) registrar(QStringLiteral(" - Modo DEV - Sem pedidos para impressão no momento!"));
        return true;
    }
    bool tudo = true;
    for (const QString& id : ids) {
        registrar(QStringLiteral(" - Acionando a impressão do pedido #") + id);
        QString falha;
        if (!ganchosVendas().imprimirProducaoAutomatica(id, &falha)) {
            tudo = false;
            registrar(QStringLiteral("Erro ao Imprimir: ") +
                      (falha.isEmpty() ? QStringLiteral("a impressão de produção não está disponível.") : falha));
        }
    }
    return tudo;
}

int intervaloRecebimentoSegundos(int digitado, bool producao)
{
    int s = digitado < 5 ? 5 : digitado;
    if (producao && s < 60) s = 60;
    return s;
}
