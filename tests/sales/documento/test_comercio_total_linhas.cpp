// A sale's stored totals are its lines, whatever wrote them: every writer of a sale's lines,
// adjustments or fee stores subtotal, fee and total through the one totals writer, in the
// transaction of its change.
#include "core/ganchos.h"
#include "sales/balcao/funcaoPDV.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioMesclar.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComercioTaxaServico.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/documento/pagamento/funcaoComercioQuitacao.h"
#include "core/text/formato/funcaoMoeda.h"

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Fixture whose check adds up the line rows again instead of calling the code under test, so a
// writer that changes lines but leaves the stored amounts behind fails the comparison.
class TotalLinhas : public ComercioFixture
{
protected:
    // The base runs first because the extra tables go into its database. Product 1 supplies the
    // "p1" and "i1" that the lines below refer to.
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"configuracoes", "itensinsumos"});
        produto("1");
    }
    // What the sale's stored amounts must add up to: its active lines (no ingredient use) and
    // the adjustments on top.
    void conferir(const QString& id)
    {
        const QVariantMap d = doc(id);
        // Both COALESCE calls matter: a sale with no active line sums to 0 instead of NULL, and a
        // line whose tipo is NULL still counts, since NULL <> ? would drop it.
        const double linhas = valor("SELECT COALESCE(SUM(\"vendatotal\"), 0) FROM \"comerciositens\" WHERE \"comercioid\" = ? "
                                    "AND \"status\" = 1 AND COALESCE(\"tipo\", 0) <> ?",
                                    {id, kTipoLinhaInsumo})
                                  .toDouble();
        EXPECT_DOUBLE_EQ(d["subtotal"].toDouble(), arredondarDinheiro(linhas)) << id.toStdString();
        // Discount, surcharge, freight and fee are taken as stored, so this proves that the
        // columns agree with each other, not what the fee should be. Rounding happens once, on the
        // final sum.
        EXPECT_DOUBLE_EQ(d["total"].toDouble(),
                         arredondarDinheiro(linhas - d["desconto"].toDouble() + d["acrescimo"].toDouble() +
                                            d["frete"].toDouble() + d["servico"].toDouble()))
            << id.toStdString();
    }
};
}

// Each path starts on a tab of R$ 40,00 (two lines) with R$ 3,00 of freight whose totals were
// stored, and leaves the stored subtotal, fee and total on the lines it committed with.
TEST_F(TotalLinhas, TodoEscritorGuardaOTotalDasLinhas)
{
    // Saved before any sale exists, so the starting total already carries the fee: 40,00 of lines
    // + 3,00 of freight + 10% of 40,00 = 47,00.
    ASSERT_TRUE(gravarTaxaServico({false, true, "10", ""}));
    // A path only writes to the sale whose id it gets; the loop at the end prepares that sale and
    // checks it before and after.
    const struct Caminho
    {
        const char* nome;
        std::function<void(const QString&)> escrever;
    } caminhos[] = {
        {"linha lida no balcão ou na janela",
         [&](const QString& id) {
             QString erro;
             EXPECT_EQ(comercioIncluirLinha({.comercioId = id, .itemId = "i1", .quantidade = 3}, &erro), ResultadoLinha::Gravada)
                 << erro.toStdString();
         }},
        {"linha removida",
         [&](const QString& id) {
             QString erro;
             // The line id + "a" is the one of 15,00 that the loop inserts, so 25,00 of lines must
             // remain.
             EXPECT_EQ(removerLinhaComercio(id, id + "a", &erro), ResultadoLinha::Gravada) << erro.toStdString();
         }},
        {"pedido de um celular", [&](const QString& id) { pedidoDoCelular(id, 12.34); }},
        {"pedido sobre o subtotal gravado (comandas grandes)",
         [&](const QString& id) {
             ValoresLinhaComercio v;
             v.comercioId = id;
             v.precoId = "p1";
             v.descricao = "PEDIDO";
             v.quantidade = 2;
             v.vendaUnitario = 7.25;
             QString erro;
             // The stored base is read and the lines are added inside one transaction, so the new
             // subtotal builds on the amount that this transaction saw: 40,00 + 2 x 7,25 = 54,50.
             EXPECT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* m) {
                 ConsultaPreparada q(t);
                 if (!q.executar("SELECT " + colunasBaseTotaisComercio() + " FROM \"comercios\" WHERE \"id\" = ?", {id}, m) ||
                     !q.next())
                     return false;
                 OpcoesLinhasDocumento o;
                 // The 0 is the position of the first base column, so colunasBaseTotaisComercio()
                 // has to open the SELECT list.
                 o.base = lerBaseTotaisComercio(q, 0);
                 o.taxaAtual = true;
                 // The base is copied out before the query ends, and the query ends before the
                 // same connection writes the lines.
                 q.finish();
                 return adicionarLinhasDocumento(t, id, {LinhaDocumento{montarLinhaComercio(t, v)}}, o, m);
             }, &erro)) << erro.toStdString();
         }},
        {"ajustes do balcão",
         [&](const QString& id) {
             QString erro;
             // No line changes here: the subtotal must stay at 40,00 while the total follows the
             // adjustments.
             EXPECT_TRUE(pdvGravarAjustes(id, 1.5, 2, 0, 4, &erro)) << erro.toStdString();
         }},
        {"totais do balcão",
         [&](const QString& id) {
             // A line that arrived with totals left behind (an old station's write).
             linhaDoc(id + "x", id, "p1", 1, 9.9);
             bool ok = false;
             // The inserted row did not touch the stored subtotal of 40,00, so 15 + 25 + 9,90 =
             // 49,90 only comes out if the lines are summed again.
             EXPECT_DOUBLE_EQ(pdvCalcularTotais(id, true, &ok).subtotal, 49.9);
             EXPECT_TRUE(ok);
         }},
        {"outra venda unida a esta",
         [&](const QString& id) {
             documento(id + "o", kTipoComercioVenda);
             linhaDoc(id + "o1", id + "o", "p1", 1, 8);
             QString erro;
             // The first sale is merged into the second, which must end with 40,00 + 8,00 = 48,00
             // of lines.
             EXPECT_TRUE(comercioMesclar(id + "o", id, &erro)) << erro.toStdString();
         }},
        {"pedido online aceito na comanda",
         [&](const QString& id) {
             documento(id + "w", kTipoComercioVenda, kStatusComercioAguardando);
             // The waiting order takes the tab's comanda number, which ties it to the open sale;
             // acceptance then reports the tab's id in aceita, not the order's own.
             executar("UPDATE \"comercios\" SET \"comanda\" = (SELECT \"comanda\" FROM \"comercios\" WHERE \"id\" = ?) "
                      "WHERE \"id\" = ?",
                      {id, id + "w"});
             linhaDoc(id + "w1", id + "w", "p1", 1, 6);
             QString aceita;
             EXPECT_EQ(decidirPedidoOnline(banco(), id + "w", kStatusComercioAberto, nullptr, nullptr, {}, &aceita),
                       DecisaoPedido::Gravada);
             EXPECT_EQ(aceita, id);
             // Acceptance concerns two sales and the loop checks only the tab, so the order is
             // checked here.
             conferir(id + "w");
         }},
        {"pagamento que fecha com centavos abatidos",
         [&](const QString& id) {
             // The sale is worth 47,00, so this payment is 0,05 short. Closing within the
             // tolerance brings the total down to 46,95, and the final check requires the stored
             // adjustments to explain those cents.
             lancamento(id + "f", id, kOperacaoCredito, 46.95);
             // Starts on another result, so Fechada can only come from the call.
             FechamentoVendaPaga r = FechamentoVendaPaga::NaoAberta;
             QString erro;
             EXPECT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* m) {
                 return fecharVendaPagaNaTransacao(t, id, kToleranciaQuitacaoBalcao, &r, m);
             }, &erro)) << erro.toStdString();
             EXPECT_EQ(r, FechamentoVendaPaga::Fechada);
             EXPECT_DOUBLE_EQ(doc(id)["total"].toDouble(), 46.95);
         }},
        {"taxa de serviço alterada",
         [&](const QString&) { ASSERT_TRUE(gravarTaxaServico({false, true, "12,5", ""})); }},
    };
    int n = 0;
    // All paths share one database and one fee setting. The path that changes the fee stays last,
    // because the payment path counts on 10%.
    for (const Caminho& c : caminhos) {
        SCOPED_TRACE(c.nome);
        // The counter names the sale and is also its comanda number, so each path has its own tab
        // and the online order of v8 can only match v8.
        const QString id = QString("v%1").arg(++n);
        documento(id, kTipoComercioVenda);
        executar("UPDATE \"comercios\" SET \"comanda\" = ?, \"frete\" = 3 WHERE \"id\" = ?", {n, id});
        linhaDoc(id + "a", id, "p1", 1, 15);
        linhaDoc(id + "b", id, "p1", 1, 25);
        // The lines were inserted directly, without totals. An order worth nothing makes the
        // totals get stored while the lines stay at 40,00, and the check after it confirms the
        // starting point.
        pedidoDoCelular(id, 0.0);
        conferir(id);
        c.escrever(id);
        msgs->verificarConsumidas();
        conferir(id);
    }
}
