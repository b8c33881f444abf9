// Payments from the web app and the closing of the sale they pay, with its rounding.
#include "pedidoFixture.h"
#include "support/casosPagamento.h"
#include "core/text/formato/funcaoMoeda.h"
#include "servers/zambrel/pedidos/fechamentoZambrel.h"
#include "support/fusoEstacao.h"
#include "sales/documento/funcaoComercioTaxaServico.h"

class FechamentoZambrel_ : public PedidoFixture
{
protected:
    // An open sale of 50.00 without tab (one line, so its totals come from its lines).
    QString vendaDe50() { return vendaDe(50); }
    QString vendaDe(double valor)
    {
        const QString p = preco(item(pizzas, "RODIZIO"), "", valor);
        return postar("/set_pedido", pedido(0, {linhaPost(novoId(), p, 1)}), garcom).value("comercioid").toString();
    }
    QJsonObject pagar(const QString& venda, double valor, int status = 200, const QString& id = {},
                      const QString& forma = "DINHEIRO")
    {
        QJsonObject f{{"comercioid", QJsonObject{{"stringValue", venda}}},
                      {"valor", QJsonObject{{"doubleValue", valor}}},
                      {"formadepagamento", QJsonObject{{"stringValue", forma}}},
                      {"caixaid", QJsonObject{{"stringValue", caixa}}},
                      // Columns the route never takes.
                      {"status", QJsonObject{{"integerValue", "1"}}},
                      {"empresaid", QJsonObject{{"stringValue", kOutraEmpresa}}},
                      {"categoria", QJsonObject{{"stringValue", "TRANSFERENCIA"}}}};
        if (!id.isEmpty()) f.insert("id", QJsonObject{{"stringValue", id}});
        return postar("/set_lancamento", f, admin, status);
    }
};

// The ten-cent tolerance: a remainder within it closes the sale and is booked as its rounding,
// so the stored total is what the register received; more than that keeps it open.
TEST_F(FechamentoZambrel_, PaidSaleClosesWithItsRoundingWithinTenCents)
{
    struct Caso
    {
        double pago;
        int status;
        double total;
        double desconto;
    };
    const Caso casos[] = {{49.95, 1, 49.95, 0.05}, {49.90, 1, 49.90, 0.10}, {49.80, 0, 50.0, 0.0}, {50.30, 1, 50.0, 0.0}, {50.0, 1, 50.0, 0.0}};
    for (const Caso& c : casos) {
        const QString venda = vendaDe50();
        ASSERT_FALSE(venda.isEmpty());
        const QJsonObject r = pagar(venda, c.pago);
        EXPECT_EQ(r.value("mensagem").toString(), "suceso") << c.pago;
        const QVariantMap v = um("SELECT \"status\", \"total\", \"desconto\", \"fechamento\" FROM \"comercios\" WHERE \"id\" = ?", {venda});
        EXPECT_EQ(v.value("status").toInt(), c.status) << c.pago;
        EXPECT_DOUBLE_EQ(v.value("total").toDouble(), c.total) << c.pago;
        EXPECT_DOUBLE_EQ(v.value("desconto").toDouble(), c.desconto) << c.pago;
        EXPECT_EQ(v.value("fechamento").isNull(), c.status == 0) << c.pago;
        const QVariantMap e = um("SELECT \"empresaid\", \"categoria\", \"operacao\", \"caixaid\" FROM \"lancamentos\" WHERE \"comercioid\" = ? "
                                 "AND \"categoria\" <> 'TROCO'", {venda});
        EXPECT_EQ(e.value("empresaid").toString(), kEmpresa);
        EXPECT_EQ(e.value("categoria").toString(), "VENDAS DINHEIRO");
        EXPECT_EQ(e.value("operacao").toInt(), 1);
        EXPECT_EQ(e.value("caixaid").toString(), caixa);
    }
}

// A payment of a sale already closed writes nothing; the same payment posted again (the phone
// retried after a lost answer) is one row.
TEST_F(FechamentoZambrel_, ClosedSaleTakesNoPaymentAndARetryIsOneRow)
{
    const QString venda = vendaDe50();
    const QString id = novoId();
    pagar(venda, 20, 200, id);
    pagar(venda, 20, 200, id);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}), 1);
    pagar(venda, 30);
    EXPECT_EQ(um("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).value("status").toInt(), 1);
    const QJsonObject r = pagar(venda, 5, 409);
    EXPECT_EQ(r.value("code").toInt(), 404);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}), 2);
}

// Cash above the total is change and closes the sale; a card is entered only up to what the
// sale owes now, as at every card channel.
TEST_F(FechamentoZambrel_, CardAboveWhatTheSaleOwesIsRefused)
{
    const QString venda = vendaDe50();
    ASSERT_FALSE(venda.isEmpty());
    const QJsonObject r = pagar(venda, 50.30, 409, {}, QStringLiteral("CARTÃO DE CRÉDITO"));
    EXPECT_TRUE(r.value("mensagem").toString().contains("O valor restante")) << r.value("mensagem").toString().toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}), 0);
    EXPECT_EQ(pagar(venda, 50, 200, {}, QStringLiteral("CARTÃO DE CRÉDITO")).value("mensagem").toString(), "suceso");
    EXPECT_EQ(um("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).value("status").toInt(), 1);
}

// Payments are staff's, with the right; a customer's login cannot book one.
TEST_F(FechamentoZambrel_, OnlyStaffWithTheRightBooksPayments)
{
    const QString venda = vendaDe50();
    pessoa("MARIA CLIENTE", "maria@x.com", "m1");
    const QJsonObject f{{"comercioid", QJsonObject{{"stringValue", venda}}}, {"valor", QJsonObject{{"doubleValue", 50}}},
                        {"formadepagamento", QJsonObject{{"stringValue", "PIX"}}}, {"caixaid", QJsonObject{{"stringValue", caixa}}}};
    postar("/set_lancamento", f, tokenDe("maria@x.com", "m1"), 403);
    postar("/set_lancamento", f, garcom, 403);
    ASSERT_TRUE(gravarPermissao(garcomId, "Receber Valores A Vista do Móvel", true));
    // The right books only into the registers linked to the login.
    postar("/set_lancamento", f, garcom, 403);
    linha("pessoasvinculos", {{"tabela", "caixas"}, {"pessoaid", garcomId}, {"tabelaid", caixa}, {"status", 1}, {"empresaid", kEmpresa}});
    postar("/set_lancamento", f, garcom, 200);
    EXPECT_EQ(um("SELECT \"funcionarioid\" FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}).value("funcionarioid").toString(), garcomId);
}

// Zambrel on a PC whose clock reads hours behind the database server's: the sale the phone
// pays is closed, and its payment dated, by the server's clock, so both fall in the register's
// period like the counter's sales.
class FechamentoZambrelRelogio : public EstacaoAtrasadaFixture<FechamentoZambrel_> {};

TEST_F(FechamentoZambrelRelogio, PhoneSaleClosesByTheServersClock)
{
    const QString venda = vendaDe50();
    verificarFechadaPelaHoraDoServidor(venda, [&] { pagar(venda, 50); });
}

// A tab read before the service fee changed shows the old amount owed: a payment of that
// amount is refused with what the tab owes now and nothing is received; the amount read again
// is taken and closes the tab. A payment without the amount read is taken as before.
TEST_F(FechamentoZambrel_, APaymentOfWhatAnOldReadingOwedIsRefusedWithWhatIsOwedNow)
{
    const QString precoCinquenta = preco(item(pizzas, "RODIZIO"), "", 50);
    const QString venda = postar("/set_pedido", pedido(12, {linhaPost(novoId(), precoCinquenta, 1)}), garcom).value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    const auto pagarDevendo = [&](double valor, double devido, int status) {
        QJsonObject f{{"comercioid", QJsonObject{{"stringValue", venda}}},
                      {"valor", QJsonObject{{"doubleValue", valor}}},
                      {"devido", QJsonObject{{"doubleValue", devido}}},
                      {"formadepagamento", QJsonObject{{"stringValue", "DINHEIRO"}}},
                      {"caixaid", QJsonObject{{"stringValue", caixa}}}};
        return postar("/set_lancamento", f, admin, status);
    };
    // The page read 50,00 owed; then the counter set a 10 % fee on tabs, which the open tab
    // follows.
    ConfigTaxaServico taxa;
    taxa.comandas = true;
    taxa.valor = QStringLiteral("10");
    ASSERT_TRUE(gravarTaxaServico(taxa));
    const QJsonObject recusado = pagarDevendo(50, 50, 409);
    EXPECT_EQ(recusado.value("mensagem").toString(),
              "O valor da comanda mudou desde que ela foi aberta: agora falta R$ 55,00. Nada foi recebido; confira a comanda e receba de novo.");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}), 0);
    // The tab as the page reads it again owes what the refusal said.
    const QVariantMap v = um("SELECT \"status\", \"total\" FROM \"comercios\" WHERE \"id\" = ?", {venda});
    EXPECT_EQ(v.value("status").toInt(), 0);
    EXPECT_DOUBLE_EQ(v.value("total").toDouble(), 55);
    // Part paid at the amount read now, then the rest: the tab closes.
    EXPECT_EQ(pagarDevendo(20, 55, 200).value("mensagem").toString(), "suceso");
    pagarDevendo(35, 55, 409);
    EXPECT_EQ(pagarDevendo(35, 35, 200).value("mensagem").toString(), "suceso");
    EXPECT_EQ(um("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).value("status").toInt(), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}), 2);
}

// The one payment rule at the web app's "/set_lancamento": cash above the tab is booked as the
// tab plus its change, and the answer names the change for the waiter to hand back; any other
// form above what is owed is refused with what is still owed, nothing written.
TEST_F(FechamentoZambrel_, EveryFormAboveWhatIsOwedFollowsTheOneRule)
{
    for (const CasoPagamento& c : kCasosPagamento) {
        SCOPED_TRACE(c.nome);
        const QString venda = vendaDe(c.devido);
        ASSERT_FALSE(venda.isEmpty());
        const QJsonObject r = pagar(venda, c.pago, c.aceito ? 200 : 409, {}, QString::fromUtf8(c.forma));
        const QVariantMap entrada = um("SELECT COUNT(*) AS n, SUM(\"valor\") AS v FROM \"lancamentos\" WHERE \"comercioid\" = ? "
                                       "AND \"categoria\" <> 'TROCO' AND \"operacao\" = 1", {venda});
        const QVariantMap troco = um("SELECT COUNT(*) AS n, SUM(\"valor\") AS v FROM \"lancamentos\" WHERE \"comercioid\" = ? "
                                     "AND \"categoria\" = 'TROCO' AND \"operacao\" = -1 AND \"formadepagamento\" = 'DINHEIRO'", {venda});
        if (!c.aceito) {
            EXPECT_TRUE(r.value("mensagem").toString().contains("O valor restante é R$ 50,00")) << r.value("mensagem").toString().toStdString();
            EXPECT_EQ(entrada.value("N").toInt(), 0);
            EXPECT_EQ(troco.value("N").toInt(), 0);
            continue;
        }
        EXPECT_EQ(r.value("mensagem").toString(), "suceso");
        EXPECT_DOUBLE_EQ(entrada.value("V").toDouble(), c.entrada);
        EXPECT_EQ(troco.value("N").toInt(), c.troco > 0 ? 1 : 0);
        EXPECT_DOUBLE_EQ(troco.value("V").toDouble(), c.troco);
        EXPECT_DOUBLE_EQ(r.value("troco").toDouble(), c.troco);
        if (c.troco > 0) EXPECT_EQ(r.value("textotroco").toString(), "Troco: " + floatParaMoeda(c.troco));
        EXPECT_EQ(um("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).value("status").toInt(), c.parcial ? 0 : 1);
    }
}
