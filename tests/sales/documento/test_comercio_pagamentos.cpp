#include "support/casosPagamento.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/fiados/funcaoSaldoPessoa.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "finance/lancamentos/funcaoLancamentosGerar.h"
#include "core/text/codigos/funcaoUUID.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/funcaoComercioTaxaServico.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QSqlError>

#include <thread>

namespace {
// A sale of 80,00 (one line) in company E1 with the open register C1 as the working one.
class Pagamentos : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"caixas"});
        caixa("C1", kStatusCaixaAberto);
        SessaoGlobal.caixaId = "C1";
        documento("v1", kTipoComercioVenda);
        linhaDoc("l1", "v1", "p1", 1, 80);
        executar("UPDATE \"comercios\" SET \"subtotal\" = 80, \"total\" = 80 WHERE \"id\" = 'v1'");
    }
    void caixa(const QString& id, int status, const QVariant& empresa = "E1", const QString& tipo = "1")
    {
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES (?, ?, ?, ?, ?)",
                 {id, empresa, tipo, "CAIXA " + id, status});
    }
    PagamentoComercio pagamento(const QString& forma, double valor, std::optional<double> notas = std::nullopt)
    {
        PagamentoComercio p;
        p.comercioid = "v1";
        const PredefinicaoPagamento pre = predefinicaoPagamento(kTipoComercioVenda, forma);
        p.categoria = pre.categoria;
        p.operacao = pre.operacao;
        p.formadepagamento = forma;
        p.descricao = descricaoPagamento(forma, "v1", "CAIXA-01");
        p.caixaid = "C1";
        p.valor = valor;
        p.comissao = 1.5;
        p.notas = notas;
        return p;
    }
    // The entries as the sale window lists them, oldest first: operation, category, form, value.
    QStringList entradas()
    {
        QSqlQuery q(banco());
        q.exec("SELECT \"operacao\", \"categoria\", \"formadepagamento\", \"valor\", \"caixaid\", \"comissao\", "
               "\"status\", \"sincronizado\" FROM \"lancamentos\" WHERE \"comercioid\" = 'v1' ORDER BY \"emissao\", "
               "\"valor\" DESC");
        QStringList r;
        while (q.next()) {
            EXPECT_EQ(q.value(4).toString(), "C1");
            EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 1.5);
            EXPECT_EQ(q.value(6).toInt(), 1);
            EXPECT_EQ(q.value(7).toInt(), 0);
            r << QString("%1 %2 %3 %4").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString(),
                                                                    QString::number(q.value(3).toDouble(), 'f', 2));
        }
        return r;
    }
    // What is still to receive of the sale.
    double restante()
    {
        bool ok = false;
        const double lancado = comercioTotalLancado(kTipoComercioVenda, lerLancamentosComercio(banco(), "v1", &ok));
        EXPECT_TRUE(ok);
        return arredondarDinheiro(doc("v1")["total"].toDouble() - lancado);
    }
};
}

TEST(PagamentosComercio, TrocoSugeridoParaOEntregador)
{
    struct Caso
    {
        double restante;
        std::optional<double> troco;
    };
    const Caso casos[] = {
        {80, 20},    {60, 40},    {50, std::nullopt}, {10, std::nullopt}, {100, std::nullopt}, {150, std::nullopt},
        {5, 5},      {49.99, 0.01}, {10.01, 39.99},   {99.5, 0.5},
        // A paid sale needs no change; an overpaid one owes its surplus.
        {0, std::nullopt}, {0.004, std::nullopt}, {-5, 5}, {-0.3, 0.3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.restante);
        const std::optional<double> t = trocoSugerido(c.restante);
        ASSERT_EQ(t.has_value(), c.troco.has_value());
        if (t) EXPECT_TRUE(dinheiroIgual(*t, *c.troco)) << *t;
    }
}

TEST(PagamentosComercio, CategoriaEOperacaoPorTipo)
{
    struct Caso
    {
        int tipo;
        const char* forma;
        bool definida;
        const char* categoria;
        int operacao;
    };
    const Caso casos[] = {
        {kTipoComercioVenda, "PIX", true, "VENDAS PIX", kOperacaoCredito},
        {kTipoComercioOrcamento, "A PRAZO", true, "VENDAS A PRAZO", kOperacaoReceber},
        {kTipoComercioCompra, "DINHEIRO", true, "COMPRAS DINHEIRO", kOperacaoDebito},
        {kTipoComercioPedidoCompra, "A PRAZO", true, "COMPRAS A PRAZO", kOperacaoPagar},
        {kTipoComercioConsumo, "DINHEIRO", false, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        const PredefinicaoPagamento p = predefinicaoPagamento(c.tipo, c.forma);
        EXPECT_EQ(p.definida, c.definida);
        EXPECT_EQ(p.categoria, c.categoria);
        EXPECT_EQ(p.operacao, c.operacao);
    }
    EXPECT_EQ(predefinicaoOutros(kTipoComercioCompra).categoria, "COMPRAS OUTROS");
    EXPECT_EQ(descricaoPagamento("PIX", "abcdef0123", "CAIXA-01"), "Pagamento via PIX do pedido #ABCDE no Desktop: CAIXA-01.");
    EXPECT_EQ(descricaoTroco("abcdef0123", "CX"), "Saída do Caixa para troco no pedido #ABCDE no Desktop: CX.");
    for (auto [v, t] : {std::pair{80.0, "80"}, std::pair{80.5, "80,5"}, std::pair{0.0, "0"}, std::pair{-5.25, "-5,25"}})
        EXPECT_EQ(textoValorDigitado(v), t);
}

// Cash with notes handed over: the payment holds the notes and the change goes back as a
// "TROCO" debit with the same register and commission; the sale is then settled.
TEST_F(Pagamentos, DinheiroComTroco)
{
    struct Caso
    {
        std::optional<double> notas;
        QStringList linhas;
        double restante;
    };
    const Caso casos[] = {
        {100.0, {"1 VENDAS DINHEIRO DINHEIRO 100.00", "-1 TROCO DINHEIRO 20.00"}, 0},
        {80.0, {"1 VENDAS DINHEIRO DINHEIRO 80.00"}, 0},
        {50.0, {"1 VENDAS DINHEIRO DINHEIRO 50.00"}, 30},
        {std::nullopt, {"1 VENDAS DINHEIRO DINHEIRO 80.00"}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.notas.value_or(-1));
        executar("DELETE FROM \"lancamentos\"");
        QString erro;
        ASSERT_TRUE(gravarPagamento(pagamento("DINHEIRO", 80, c.notas), &erro)) << erro.toStdString();
        EXPECT_EQ(entradas(), c.linhas);
        EXPECT_DOUBLE_EQ(restante(), c.restante);
    }
}

// The payment is checked against the sale as its own transaction reads it: offered for the
// R$ 80,00 left, it is refused when another station took a line of R$ 30,00 off meanwhile and
// the amount is above what is owed now; a smaller amount, or a total that did not change, goes in.
// What an NF-e charges on top of the sale (its ST) counts as it was offered.
TEST_F(Pagamentos, PagamentoConfereOTotalNaSuaTransacao)
{
    linhaDoc("l2", "v1", "p1", 1, 30);
    executar("UPDATE \"comercios\" SET \"subtotal\" = 110, \"total\" = 110 WHERE \"id\" = 'v1'");
    const struct Caso
    {
        const char* nome;
        double visto, valor;
        bool removida, gravado;
        double acrescimo = 0; // an NF-e's ST offered on top of the sale's total
        const char* falta = "agora falta R$ 80,00";
    } casos[] = {
        {"o total mudou e o valor passa do que falta", 110, 110, true, false},
        {"o total mudou e o valor cabe no que falta", 110, 80, true, true},
        {"o total não mudou", 110, 110, false, true},
        {"o total da nota, com o ST, não mudou", 115.6, 115.6, false, true, 5.6},
        {"o total da nota mudou com a linha", 115.6, 115.6, true, false, 5.6, "agora falta R$ 85,60"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar("DELETE FROM \"lancamentos\"");
        executar("UPDATE \"comerciositens\" SET \"status\" = ? WHERE \"id\" = 'l2'", {c.removida ? -1 : 1});
        PagamentoComercio p = pagamento("PIX", c.valor);
        p.restanteVisto = c.visto;
        p.acrescimoNota = c.acrescimo;
        QString erro;
        EXPECT_EQ(gravarPagamento(p, &erro), c.gravado) << erro.toStdString();
        EXPECT_EQ(entradas().size(), c.gravado ? 1 : 0);
        if (!c.gravado) EXPECT_TRUE(erro.contains(c.falta)) << erro.toStdString();
        // Refused, nothing is written; paid, its totals are those the check read.
        if (c.gravado) EXPECT_DOUBLE_EQ(doc("v1")["total"].toDouble(), c.removida ? 80 : 110);
    }
}

// A card (plain), a PIX and several forms one after the other, until the sale is paid; a
// receivable carries its due date and settles the sale as well.
TEST_F(Pagamentos, VariasFormasAteQuitar)
{
    ASSERT_TRUE(gravarPagamento(pagamento("CARTÃO DE CRÉDITO", 30)));
    EXPECT_DOUBLE_EQ(restante(), 50);
    ASSERT_TRUE(gravarPagamento(pagamento("PIX", 25.5)));
    EXPECT_DOUBLE_EQ(restante(), 24.5);
    ASSERT_TRUE(gravarPagamento(pagamento("DINHEIRO", 20, 20.0)));
    EXPECT_DOUBLE_EQ(restante(), 4.5);
    PagamentoComercio prazo = pagamento("A PRAZO", 4.5);
    prazo.pessoaid = "P1";
    prazo.vencimento = QDate(2031, 5, 10);
    ASSERT_TRUE(gravarPagamento(prazo));
    EXPECT_DOUBLE_EQ(restante(), 0);
    EXPECT_EQ(entradas(), QStringList({"1 VENDAS CARTÃO DE CRÉDITO CARTÃO DE CRÉDITO 30.00", "1 VENDAS PIX PIX 25.50",
                                       "1 VENDAS DINHEIRO DINHEIRO 20.00", "2 VENDAS A PRAZO A PRAZO 4.50"}));
    EXPECT_EQ(valor("SELECT \"vencimento\" FROM \"lancamentos\" WHERE \"operacao\" = 2").toDate(), QDate(2031, 5, 10));
    EXPECT_EQ(valor("SELECT \"pessoaid\" FROM \"lancamentos\" WHERE \"operacao\" = 2").toString(), "P1");
}

// The payment and its change are one document: the change failing leaves no payment behind;
// a closed register takes nothing.
TEST_F(Pagamentos, FalhaNoTrocoNaoDeixaOPagamento)
{
    executar("CREATE EXCEPTION troco_recusado 'troco recusado'");
    executar("CREATE TRIGGER recusar_troco FOR \"lancamentos\" BEFORE INSERT AS BEGIN "
             "IF (NEW.\"categoria\" = 'TROCO') THEN EXCEPTION troco_recusado; END");
    QString erro;
    EXPECT_FALSE(gravarPagamento(pagamento("DINHEIRO", 80, 100.0), &erro));
    EXPECT_TRUE(erro.contains("troco recusado")) << erro.toStdString();
    EXPECT_TRUE(entradas().isEmpty());
    // Without change the same payment goes through.
    EXPECT_TRUE(gravarPagamento(pagamento("DINHEIRO", 80, 80.0), &erro)) << erro.toStdString();
    EXPECT_EQ(entradas().size(), 1);

    executar("DELETE FROM \"lancamentos\"");
    executar("UPDATE \"caixas\" SET \"status\" = 1");
    EXPECT_FALSE(gravarPagamento(pagamento("PIX", 80), &erro));
    EXPECT_TRUE(erro.contains("fechado")) << erro.toStdString();
    EXPECT_TRUE(entradas().isEmpty());
}

TEST_F(Pagamentos, CaixaDestino)
{
    caixa("FECHADO", kStatusCaixaFechado);
    caixa("RETIRADA", kStatusCaixaAberto, "E1", "4");
    caixa("OUTRA", kStatusCaixaAberto, "E2");
    caixa("GERAL", kStatusCaixaAberto, QVariant(QMetaType(QMetaType::QString)));
    caixa("REMOVIDO", kStatusCaixaRemovido);
    struct Caso
    {
        const char* preset;
        const char* sessao;
        const char* destino;
    };
    const Caso casos[] = {
        {"", "C1", "C1"},          {"", "FECHADO", ""},     {"", "RETIRADA", ""},   {"", "OUTRA", ""},
        {"", "GERAL", "GERAL"},    {"", "REMOVIDO", ""},    {"", "", ""},           {"", "NAOEXISTE", ""},
        {"FECHADO", "C1", "FECHADO"}, {"RETIRADA", "C1", ""}, {"OUTRA", "C1", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.preset) + "/" + c.sessao);
        EXPECT_EQ(caixaDestinoPagamento(c.preset, c.sessao), c.destino);
    }
}

// Three people split a bill of 100: each marks his lines and pays; the marks never touch the
// production state, so the kitchen still sees the lines it has to make.
TEST_F(Pagamentos, DivisaoDaContaEntreTres)
{
    executar("DELETE FROM \"comerciositens\"");
    executar("UPDATE \"comercios\" SET \"subtotal\" = 100, \"total\" = 100 WHERE \"id\" = 'v1'");
    linhaDoc("a", "v1", "p1", 1, 30);
    linhaDoc("b", "v1", "p1", 1, 50);
    linhaDoc("c", "v1", "p1", 1, 20);
    linhaDoc("insumo", "v1", "p1", 1, 0, 0, 1, kTipoLinhaInsumo);
    linhaDoc("cancelada", "v1", "p1", 1, 9, 0, -1);
    executar("UPDATE \"comerciositens\" SET \"entrega\" = 'SOLICITADO'");
    executar("UPDATE \"comerciositens\" SET \"entrega\" = 'ENTREGUE' WHERE \"id\" = 'c'");
    const auto marcas = [this] {
        QSqlQuery q(banco());
        const ConsultaSQL c = consultaLinhasDivisao("v1");
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList r;
        while (q.next())
            r << q.value("id").toString() + ":" + q.value("divisao").toString() + ":" + q.value("entrega").toString();
        return r;
    };
    const auto pagar = [this](double v) {
        ASSERT_TRUE(gravarPagamento(pagamento("PIX", v)));
        bool ok = false;
        const double lancado = comercioTotalLancado(kTipoComercioVenda, lerLancamentosComercio(banco(), "v1", &ok));
        ASSERT_GE(quitarLinhasDivisao("v1", lancado), 0);
    };
    EXPECT_EQ(marcas(), QStringList({"a::SOLICITADO", "b::SOLICITADO", "c::ENTREGUE"}));

    ASSERT_TRUE(gravarPessoasDivisao("v1", 0));
    EXPECT_EQ(doc("v1")["totalpessoas"].toInt(), 1);
    ASSERT_TRUE(gravarPessoasDivisao("v1", 3));
    EXPECT_EQ(doc("v1")["totalpessoas"].toInt(), 3);

    // No line chosen: a payment marks nothing.
    EXPECT_EQ(quitarLinhasDivisao("v1", 100), 0);
    ASSERT_TRUE(alternarLinhaDivisao("a"));
    pagar(30);
    EXPECT_EQ(marcas(), QStringList({"a:PAGO:SOLICITADO", "b::SOLICITADO", "c::ENTREGUE"}));
    // 30 paid of 80 marked: 79.80 is short of the tolerance, 79.90 is within it.
    ASSERT_TRUE(alternarLinhaDivisao("b"));
    pagar(49.8);
    EXPECT_EQ(marcas(), QStringList({"a:PAGO:SOLICITADO", "b:PAGANDO:SOLICITADO", "c::ENTREGUE"}));
    pagar(0.1);
    EXPECT_EQ(marcas(), QStringList({"a:PAGO:SOLICITADO", "b:PAGO:SOLICITADO", "c::ENTREGUE"}));
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"comerciositens\" WHERE \"id\" = 'b'").toInt(), 0);
    ASSERT_TRUE(alternarLinhaDivisao("c"));
    pagar(20);
    EXPECT_EQ(marcas(), QStringList({"a:PAGO:SOLICITADO", "b:PAGO:SOLICITADO", "c:PAGO:ENTREGUE"}));
    EXPECT_TRUE(dinheiroIgual(restante(), 0.1)); // the tolerance left unpaid
    // Taking a mark off leaves the production state as it was.
    ASSERT_TRUE(alternarLinhaDivisao("a"));
    EXPECT_EQ(marcas().first(), "a::SOLICITADO");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"entrega\" = 'SOLICITADO' AND \"status\" = 1 "
                    "AND \"tipo\" = 0")
                  .toInt(),
              2);
}

TEST(PagamentosComercio, FigurasDaDivisao)
{
    const FigurasDivisao tres = calcularFigurasDivisao(100, 40, 3);
    EXPECT_EQ(floatParaMoeda(tres.porPessoa), floatParaMoeda(33.33));
    ASSERT_TRUE(tres.restantePorPessoa);
    EXPECT_EQ(floatParaMoeda(*tres.restantePorPessoa), floatParaMoeda(20));
    EXPECT_FALSE(calcularFigurasDivisao(100, 0, 3).restantePorPessoa);
    EXPECT_DOUBLE_EQ(calcularFigurasDivisao(100, 40, 0).porPessoa, 100);
}

// After an approved TEF payment: the NFC-e unless the menu stored another choice.
TEST_F(Pagamentos, DocumentoAposTEF)
{
    EXPECT_EQ(documentosAposTEF(), QStringList({"NFCe"}));
    gravarINIBoolean("ConfigsMenusCheckeds", "formComerciosFormulario_TefPadraoNFCe", false, "config-local.ini");
    gravarINIBoolean("ConfigsMenusCheckeds", "formComerciosFormulario_TefPadraoNenhum", true, "config-local.ini");
    EXPECT_EQ(documentosAposTEF(), QStringList({"Nenhum"}));
}

// Offered while the tab's fee was R$ 8,00, a payment of what was left then is refused when
// another station changed the fee's rule meanwhile: the refusal names the fee and what it is
// now, not a change of the items.
TEST_F(Pagamentos, PagamentoRecusadoDepoisDaTaxaNomeiaATaxa)
{
    criarTabelasTeste(banco(), {"configuracoes", "itensinsumos"});
    executar("UPDATE \"comercios\" SET \"comanda\" = 5 WHERE \"id\" = 'v1'");
    ASSERT_TRUE(gravarTaxaServico({false, true, "10", ""}));
    ASSERT_TRUE(gravarTotaisComercio(banco(), "v1", {.taxaAtual = true}));
    ASSERT_DOUBLE_EQ(doc("v1")["servico"].toDouble(), 8);
    PagamentoComercio p = pagamento("PIX", 88);
    p.restanteVisto = 88;
    p.servicoVisto = servicoComercioGravado("v1");
    ASSERT_EQ(p.servicoVisto, 8.0);
    // The other station's fee change, on its own connection.
    std::thread([] { ASSERT_TRUE(gravarTaxaServico({false, true, "5", ""})); }).join();
    QString erro;
    EXPECT_FALSE(gravarPagamento(p, &erro));
    EXPECT_EQ(erro, "O total da negociação mudou enquanto o pagamento era informado: a taxa de serviço passou de R$ 8,00 "
                    "para R$ 4,00 (alterada em outra estação). Agora falta R$ 84,00. Confira o valor e tente de novo.");
    EXPECT_TRUE(entradas().isEmpty());
}

// The one payment rule at the counter's dialog (the sale window's and the point of sale's): cash
// typed above what the sale owes is booked as what it owes with its change, told to whoever
// hands it back; any other form above it is refused with what is still owed, nothing written.
TEST_F(Pagamentos, CadaFormaAcimaDoDevidoSegueARegraUnica)
{
    for (const CasoPagamento& c : kCasosPagamento) {
        SCOPED_TRACE(c.nome);
        executar("DELETE FROM \"lancamentos\"");
        executar("UPDATE \"comerciositens\" SET \"vendaunitario\" = ?, \"vendatotal\" = ? WHERE \"id\" = 'l1'", {c.devido, c.devido});
        PagamentoComercio p = pagamento(QString::fromUtf8(c.forma), c.pago);
        p.restanteVisto = c.devido;
        QString erro;
        double troco = -1;
        EXPECT_EQ(gravarPagamento(p, &erro, &troco), c.aceito) << erro.toStdString();
        if (!c.aceito) {
            EXPECT_TRUE(erro.contains("O valor restante é R$ 50,00")) << erro.toStdString();
            EXPECT_TRUE(entradas().isEmpty());
            continue;
        }
        const QString forma = QString::fromUtf8(c.forma);
        QStringList esperadas{QString("1 VENDAS %1 %1 %2").arg(forma, QString::number(c.entrada, 'f', 2))};
        if (c.troco > 0) esperadas << QString("-1 TROCO %1 %2").arg(forma, QString::number(c.troco, 'f', 2));
        EXPECT_EQ(entradas(), esperadas);
        EXPECT_DOUBLE_EQ(troco, c.troco);
        EXPECT_DOUBLE_EQ(restante(), arredondarDinheiro(c.devido - (c.entrada - c.troco)));
    }
}

// The dialog's other ways of paying write what is typed in them: a free entry ("Outros"), a
// series of receivables ("Parcelas") and the customer's prepaid balance ("Saldo"). Each is
// held, in its own write, to what the sale of R$ 80,00 owes then, whatever figure the window
// offered: above it nothing is written and what is owed is named; a cash entry typed freely
// is refused as well (its change is the cash button's). At or below what is owed it goes in.
TEST_F(Pagamentos, OutrasFormasDoDialogoNaoPassamDoDevido)
{
    enum class Canal { Outros, Parcelas, Saldo };
    const struct Caso
    {
        const char* nome;
        Canal canal;
        const char* forma;
        double valor;
        bool aceito;
    } casos[] = {
        {"outros acima do devido", Canal::Outros, "PIX", 100, false},
        {"outros no devido", Canal::Outros, "PIX", 80, true},
        {"outros abaixo do devido", Canal::Outros, "PIX", 50, true},
        {"outros em dinheiro acima do devido", Canal::Outros, "DINHEIRO", 100, false},
        {"parcelas somando acima do devido", Canal::Parcelas, "BOLETO", 120, false},
        {"parcelas somando o devido", Canal::Parcelas, "BOLETO", 80, true},
        {"saldo acima do devido", Canal::Saldo, "SALDO", 100, false},
        {"saldo no devido", Canal::Saldo, "SALDO", 80, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar("DELETE FROM \"lancamentos\"");
        QString erro;
        bool gravado = false;
        if (c.canal == Canal::Outros) {
            gravado = gravarLancamento({{"id", novoId()},
                                        {"empresaid", "E1"},
                                        {"operacao", kOperacaoCredito},
                                        {"categoria", "VENDAS"},
                                        {"parcela", "1/1"},
                                        {"emissao", QDateTime::currentDateTime()},
                                        {"vencimento", QDate::currentDate()},
                                        {"valor", c.valor},
                                        {"comissao", 0.0},
                                        {"descricao", "OUTROS"},
                                        {"formadepagamento", QString::fromUtf8(c.forma)},
                                        {"caixaid", "C1"},
                                        {"comercioid", "v1"},
                                        {"funcionarioid", "U1"},
                                        {"status", kStatusLancamentoAtivo}},
                                       &erro, EmissaoLancamento::Agora);
        } else if (c.canal == Canal::Parcelas) {
            SerieParcelas s;
            s.empresaid = "E1";
            s.operacao = kOperacaoReceber;
            s.origemid = novoId();
            s.caixaid = "C1";
            s.comercioid = "v1";
            s.funcionarioid = "U1";
            s.categoria = "VENDAS A PRAZO";
            s.formadepagamento = QString::fromUtf8(c.forma);
            s.descricao = "PARCELAS";
            s.primeiroVencimento = QDate::currentDate().addMonths(1);
            s.ciclo = CicloPagamento::Mensal;
            s.ultimaParcela = 2;
            s.total = c.valor;
            gravado = gerarParcelas(s, nullptr, &erro);
        } else {
            // The customer's balance is plenty; the window's ceiling is a figure read earlier.
            PedidoSaldo r;
            r.entrada = {TfuncaoForm::tpRecarregar, "300", "DINHEIRO", "RECARGA"};
            r.pessoaId = "P1";
            r.lancamentoId = novoId();
            r.caixaId = "C1";
            r.operacao = kOperacaoRecargaSaldo;
            ASSERT_TRUE(gravarSaldoPessoa(r, &erro)) << erro.toStdString();
            PedidoSaldo p;
            p.entrada = {TfuncaoForm::tpConsumir, QString::number(c.valor), QString::fromUtf8(c.forma), "CONSUMO", 200};
            p.pessoaId = "P1";
            p.lancamentoId = novoId();
            p.caixaId = "C1";
            p.operacao = kOperacaoCredito;
            p.comercioId = "v1";
            gravado = gravarSaldoPessoa(p, &erro);
        }
        EXPECT_EQ(gravado, c.aceito) << erro.toStdString();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = 'v1'") && q.next());
        EXPECT_EQ(q.value(0).toInt() > 0, c.aceito);
        if (!c.aceito) EXPECT_TRUE(erro.contains("O valor restante é R$ 80,00")) << erro.toStdString();
        if (c.aceito) EXPECT_DOUBLE_EQ(restante(), arredondarDinheiro(80 - c.valor));
    }
}
