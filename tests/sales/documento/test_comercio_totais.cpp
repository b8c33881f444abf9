#include "core/text/formato/funcaoMoeda.h"
#include "sales/comercioDeTeste.h"

namespace {
class Totais : public ComercioFixture
{
protected:
    // The fee rule is read from the settings by a totals write whose sale has a fee.
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"configuracoes"});
    }
};
}

// The fee base takes the cover off unless the cover is larger than the subtotal; the order-tab
// kinds only count on a tab; any other kind is no fee. The fee is rounded to the cent.
TEST_F(Totais, TaxaDeServico)
{
    const struct Caso
    {
        const char* tipo;
        int comanda;
        double valor, subtotal, couvert, taxa;
    } casos[] = {
        {"porcentagem", 0, 10, 100, 0, 10},
        {"porcentagem", 0, 10, 100, 15, 8.5},
        {"porcentagem", 0, 10, 100, 120, 10},
        {"porcentagem", 0, 10, 15, 15, 0},
        {"fixo", 0, 5, 15, 15, 5},
        {"fixocomandas", 0, 5, 100, 0, 0},
        {"fixocomandas", 12, 5, 100, 0, 5},
        {"porcentagemcomandas", 0, 10, 100, 0, 0},
        {"porcentagemcomandas", 3, 10, 100, 20, 8},
        {"porcentagem", 3, 10, 50, 0, 5},
        {"outra", 3, 10, 100, 0, 0},
        {"", 0, 10, 100, 0, 0},
        // On the decimal figures, half up, never on the binary product.
        {"porcentagem", 0, 10, 225.75, 0, 22.58},
        {"porcentagem", 0, 12.5, 110.5, 0, 13.81},
        {"porcentagemcomandas", 4, 10, 0.05, 0, 0.01},
    };
    for (const Caso& c : casos) {
        SessaoGlobal.taxaServicoCouvert = c.couvert;
        EXPECT_DOUBLE_EQ(calcularTaxaServico(c.tipo, c.comanda, c.valor, c.subtotal), c.taxa)
            << c.tipo << " comanda " << c.comanda << " subtotal " << c.subtotal << " couvert " << c.couvert;
    }
}

// Only confirmed entries that settle nothing else count; the sign follows the document kind.
TEST_F(Totais, TotalLancado)
{
    const QList<LancamentoComercio> venda = {
        {kOperacaoContasReceber, 1, {}, 40}, // confirmed receivable counts as paid
        {kOperacaoCredito, 1, {}, 25},
        {kOperacaoCredito, 0, {}, 100},  // pending
        {kOperacaoCredito, -1, {}, 100}, // cancelled
        {kOperacaoCredito, 1, "Q1", 100}, // settles another entry
        {kOperacaoDebito, 1, {}, 5},      // change given back
        {0, 1, {}, 100},                  // transfer
        {3, 1, {}, 100},                  // register closing
        {6, 1, {}, 100},                  // balance credit
    };
    EXPECT_DOUBLE_EQ(comercioTotalLancado(kTipoComercioVenda, venda), 60);
    EXPECT_DOUBLE_EQ(comercioTotalLancado(kTipoComercioOrcamento, venda), 60);
    const QList<LancamentoComercio> compra = {{kOperacaoDebito, 1, {}, 30}, {kOperacaoCredito, 1, {}, 10}};
    EXPECT_DOUBLE_EQ(comercioTotalLancado(kTipoComercioCompra, compra), 20);
    EXPECT_DOUBLE_EQ(comercioTotalLancado(kTipoComercioPedidoCompra, compra), 20);
    EXPECT_DOUBLE_EQ(comercioTotalLancado(kTipoComercioConsumo, compra), 0);
    EXPECT_DOUBLE_EQ(comercioTotalLancado(kTipoComercioVenda, {}), 0);
}

// The document's totals by kind, with the amounts on top and the automatic fee on or off.
TEST_F(Totais, TotaisDoDocumento)
{
    SessaoGlobal.taxaServicoTipo = "porcentagem";
    SessaoGlobal.taxaServicoValor = 10;
    SessaoGlobal.taxaServicoCouvert = 0;
    const QList<LinhaTotalComercio> linhas = {{60, 20}, {40, 10}};
    const struct Caso
    {
        const char* nome;
        int tipo;
        bool automatica;
        QList<LinhaTotalComercio> linhas;
        double desconto, acrescimo, frete, servico;
        double subtotal, servicoFinal, total;
    } casos[] = {
        {"venda com taxa automática", kTipoComercioVenda, true, linhas, 5, 2, 3, 99, 100, 10, 110},
        {"venda com taxa digitada", kTipoComercioVenda, false, linhas, 5, 2, 3, 7, 100, 7, 107},
        {"orçamento sem taxa automática, a preço de venda", kTipoComercioOrcamento, true, linhas, 0, 0, 0, 0, 100, 0, 100},
        {"compra a preço de compra", kTipoComercioCompra, true, linhas, 1, 0, 0, 0, 30, 0, 29},
        {"saída de itens a preço de compra", kTipoComercioConsumo, false, linhas, 0, 0, 0, 0, 30, 0, 30},
        {"produção a preço de compra", kTipoComercioProducao, false, linhas, 0, 0, 0, 0, 30, 0, 30},
        {"sem linhas", kTipoComercioVenda, false, {}, 4, 1, 2, 3, 0, 3, 2},
        {"taxa de 10% sobre 33,33 arredondada ao gravar", kTipoComercioVenda, true, {{33.33, 0}}, 0, 0, 0, 0, 33.33,
         3.33, 36.66},
    };
    for (const Caso& c : casos) {
        EntradaTotaisComercio e;
        e.tipo = c.tipo;
        e.taxaAutomatica = c.automatica;
        e.linhas = c.linhas;
        e.desconto = c.desconto;
        e.acrescimo = c.acrescimo;
        e.frete = c.frete;
        e.servico = c.servico;
        const TotaisComercio t = calcularTotaisComercio(e);
        EXPECT_TRUE(dinheiroIgual(t.subtotal, c.subtotal)) << c.nome << " subtotal " << t.subtotal;
        EXPECT_TRUE(dinheiroIgual(t.servico, c.servicoFinal)) << c.nome << " serviço " << t.servico;
        EXPECT_TRUE(dinheiroIgual(t.total, c.total)) << c.nome << " total " << t.total;
    }
    // Switched off by a fee value of 0: the typed fee stays.
    SessaoGlobal.taxaServicoValor = 0;
    EntradaTotaisComercio e;
    e.taxaAutomatica = true;
    e.servico = 4;
    e.linhas = linhas;
    EXPECT_DOUBLE_EQ(calcularTotaisComercio(e).servico, 4);
}

// The stored totals read only the open document's active lines (no ingredient use),
// keeps the stored fee, stores rounded amounts stamped, and leaves closed documents alone.
TEST_F(Totais, RecalculoGravado)
{
    documento("c1", kTipoComercioVenda);
    executar("UPDATE \"comercios\" SET \"desconto\" = 2.5, \"servico\" = 1, \"frete\" = 4 WHERE \"id\" = 'c1'");
    linhaDoc("l1", "c1", "p1", 1, 60.004);
    linhaDoc("l2", "c1", "p1", 1, 40);
    linhaDoc("l3", "c1", "p1", 1, 500, 0, -1);                 // removed line
    linhaDoc("l4", "c1", "p1", 1, 500, 0, 1, kTipoLinhaInsumo); // ingredient consumption
    SessaoGlobal.taxaServicoTipo = "porcentagem";
    SessaoGlobal.taxaServicoValor = 10;

    double total = 0;
    ASSERT_TRUE(gravarTotaisComercio(banco(), "c1", {}, nullptr, &total));
    EXPECT_TRUE(dinheiroIgual(total, 102.5));
    const QVariantMap d = doc("c1");
    EXPECT_DOUBLE_EQ(d["subtotal"].toDouble(), 100);
    EXPECT_DOUBLE_EQ(d["servico"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(d["total"].toDouble(), 102.5);
    EXPECT_EQ(d["sincronizado"].toInt(), 0);
    EXPECT_FALSE(d["dataupdate"].isNull());

    documento("c2", kTipoComercioVenda, kStatusComercioFinalizado);
    executar("UPDATE \"comercios\" SET \"total\" = 7 WHERE \"id\" = 'c2'");
    linhaDoc("l5", "c2", "p1", 1, 60);
    bool aberto = true;
    EXPECT_TRUE(gravarTotaisComercio(banco(), "c2", {}, nullptr, nullptr, &aberto));
    EXPECT_FALSE(aberto);
    EXPECT_DOUBLE_EQ(doc("c2")["total"].toDouble(), 7);
    EXPECT_EQ(doc("c2")["sincronizado"].toInt(), 1);
    EXPECT_TRUE(gravarTotaisComercio(banco(), "nenhum", {}, nullptr, nullptr, &aberto));
    EXPECT_FALSE(aberto);
}

// Lines added on top of the stored subtotal give what reading every line gives, for a sale
// with amounts and the automatic fee and for a purchase; the base a writer read from the row
// gives the same. A subtotal never stored has the lines read; a closed document answers false.
TEST_F(Totais, AcrescimoIgualAoRecalculo)
{
    SessaoGlobal.taxaServicoTipo = "porcentagem";
    SessaoGlobal.taxaServicoValor = 10;
    SessaoGlobal.taxaServicoCouvert = 0;
    const struct Caso
    {
        const char* id;
        int tipo;
        QList<LinhaTotalComercio> novas;
    } casos[] = {
        {"venda", kTipoComercioVenda, {{12.35, 4}, {0.1, 0.05}, {0.2, 0}}},
        {"compra", kTipoComercioCompra, {{99, 7.77}}},
        {"venda sem linhas novas", kTipoComercioVenda, {}},
    };
    int n = 0;
    for (const Caso& c : casos) {
        documento(c.id, c.tipo);
        executar("UPDATE \"comercios\" SET \"comanda\" = 7, \"desconto\" = 1.5, \"acrescimo\" = 2, \"frete\" = 3, \"servico\" = 0.4 "
                 "WHERE \"id\" = ?",
                 {c.id});
        linhaDoc(QString("a%1").arg(n), c.id, "p1", 1, 60.1, 20.3);
        linhaDoc(QString("b%1").arg(n), c.id, "p1", 1, 500, 500, 1, kTipoLinhaInsumo);
        gravarTotaisComercio(banco(), c.id);
        // The order's lines, then written to the document as the servers write them.
        for (const LinhaTotalComercio& l : c.novas) linhaDoc(QString("n%1").arg(++n), c.id, "p1", 1, l.vendatotal, l.compratotal);

        EntradaTotaisComercio lida, acrescida, comBase;
        ASSERT_TRUE(lerTotaisComercio(banco(), c.id, &lida)) << c.id;
        ASSERT_TRUE(lerTotaisComercioAcrescido(banco(), c.id, c.novas, &acrescida)) << c.id;
        ConsultaPreparada q(banco());
        ASSERT_TRUE(q.executar("SELECT " + colunasBaseTotaisComercio("c.") + " FROM \"comercios\" c WHERE c.\"id\" = ?", {c.id}));
        ASSERT_TRUE(q.next());
        ASSERT_TRUE(lerTotaisComercioAcrescido(banco(), c.id, c.novas, &comBase, nullptr, lerBaseTotaisComercio(q, 0)));
        q.finish();
        for (EntradaTotaisComercio* e : {&lida, &acrescida, &comBase}) e->taxaAutomatica = true;
        const TotaisComercio esperado = calcularTotaisComercio(lida);
        for (const EntradaTotaisComercio* e : {&acrescida, &comBase}) {
            EXPECT_EQ(e->comanda, 7) << c.id;
            const TotaisComercio t = calcularTotaisComercio(*e);
            EXPECT_TRUE(dinheiroIgual(t.subtotal, esperado.subtotal)) << c.id << " subtotal " << t.subtotal;
            EXPECT_TRUE(dinheiroIgual(t.servico, esperado.servico)) << c.id << " serviço " << t.servico;
            EXPECT_TRUE(dinheiroIgual(t.total, esperado.total)) << c.id << " total " << t.total;
        }
    }

    documento("antigo", kTipoComercioVenda);
    executar("UPDATE \"comercios\" SET \"subtotal\" = NULL WHERE \"id\" = 'antigo'");
    linhaDoc("v1", "antigo", "p1", 1, 30);
    EntradaTotaisComercio e;
    ASSERT_TRUE(lerTotaisComercioAcrescido(banco(), "antigo", {{30, 0}}, &e));
    EXPECT_TRUE(dinheiroIgual(calcularTotaisComercio(e).subtotal, 30));

    documento("fechado", kTipoComercioVenda, kStatusComercioFinalizado);
    QString erro = "x";
    EXPECT_FALSE(lerTotaisComercioAcrescido(banco(), "fechado", {{1, 1}}, &e, &erro));
    EXPECT_TRUE(erro.isEmpty());
}
