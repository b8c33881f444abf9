// Orders from the web app: priced and written by the server in one transaction, into the tab's
// open sale, whatever else the body carries.
#include "pedidoFixture.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/data/funcaoConfiguracoes.h"
#include "core/data/statusComercio.h"
#include "sales/documento/funcaoComercioTaxaServico.h"
#include "sales/documento/funcaoComerciosPesquisa.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "servers/zambrel/pedidos/pendentesZambrel.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "servers/zambrel/pedidos/pedidoZambrel.h"
#include "servers/zambrel/pedidos/pendentesZambrel.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

class PedidoZambrel : public PedidoFixture
{
};

// The body's prices, descriptions, statuses, totals and company are ignored: the lines come
// from the register through the sale engine, with the complement at its offered price, the
// half-and-half at the dearer flavour, the ingredient line of the drink and the service fee.
TEST_F(PedidoZambrel, ServerPricesTheOrderAndIgnoresEveryOtherColumn)
{
    ASSERT_TRUE(gravarConfiguracao(kChaveTaxaServicoTipo, "porcentagem", "*"));
    ASSERT_TRUE(gravarConfiguracao(kChaveTaxaServicoValor, "10", "*"));
    const QJsonArray linhas{linhaPost("a1", calabresa, 1, {}, {calabresa, mussarela}), linhaPost("a2", borda, 1, "a1"),
                            linhaPost("a3", refri, 2)};
    const QJsonObject r = postar("/set_pedido", pedido(0, linhas, {}, "BALCAO"), garcom);
    EXPECT_EQ(r.value("code").toInt(), 200);
    EXPECT_EQ(r.value("mensagem").toString(), "sucesso");
    const QString venda = r.value("comercioid").toString();
    ASSERT_EQ(venda.size(), 32);

    const QVariantMap c = um("SELECT * FROM \"comercios\" WHERE \"id\" = ?", {venda});
    EXPECT_EQ(c.value("empresaid").toString(), kEmpresa);
    EXPECT_EQ(c.value("status").toInt(), 0);
    EXPECT_EQ(c.value("desconto").toDouble(), 0.0);
    EXPECT_EQ(c.value("origem").toString(), "MOVEL");
    EXPECT_EQ(c.value("funcionarioid").toString(), garcomId);
    // 43.50 (the mean of the halves, as the desktop prices them) + 7 (the complement's offered
    // price) + 2 × 12 = 74.50, plus 10 % = 81.95
    EXPECT_DOUBLE_EQ(c.value("subtotal").toDouble(), 74.5);
    EXPECT_DOUBLE_EQ(c.value("servico").toDouble(), 7.45);
    EXPECT_DOUBLE_EQ(c.value("total").toDouble(), 81.95);

    QSqlQuery q(banco());
    q.prepare("SELECT \"descricao\", \"tipo\", \"vendaunitario\", \"vendatotal\", \"impresso\", \"entrega\", \"origem\", \"quantidade\" "
              "FROM \"comerciositens\" WHERE \"comercioid\" = ? ORDER BY \"tipo\", \"vendatotal\" DESC");
    q.addBindValue(venda);
    ASSERT_TRUE(q.exec());
    QStringList vistas;
    while (q.next())
        vistas << QString("%1|%2|%3|%4|%5|%6|%7").arg(q.value(0).toString()).arg(q.value(1).toInt()).arg(q.value(3).toDouble())
                      .arg(q.value(4).toInt()).arg(q.value(5).toString(), q.value(6).toString()).arg(q.value(7).toDouble());
    EXPECT_EQ(vistas, (QStringList{"1/2 CALABRESA + 1/2 MUSSARELA|0|43.5|0|SOLICITADO|MOVEL|1", "CAIPIRINHA|0|24|0|SOLICITADO|MOVEL|2",
                                   "BORDA CATUPIRY|1|7|0|SOLICITADO|MOVEL|1", "LIMAO|3|2|0|USADO|DESKTOP|4"}))
        << vistas.join("\n").toStdString();

    // With the line dialog's "Considerar Maior Valor" ticked here, the dearer half.
    ASSERT_TRUE(gravarINIBoolean("ConfigsCheckboxs", "checkMeioAMeioMaiorValor", true, kArquivoConfigLocal));
    const QString outra = postar("/set_pedido", pedido(0, {linhaPost("m1", calabresa, 1, {}, {calabresa, mussarela})}), garcom)
                              .value("comercioid").toString();
    EXPECT_DOUBLE_EQ(um("SELECT \"subtotal\" FROM \"comercios\" WHERE \"id\" = ?", {outra}).value("subtotal").toDouble(), 45.0);
}

// Two phones on tab 12 at the same moment, many times over: one open sale takes every line,
// and its stored total is always the sum of its lines.
TEST_F(PedidoZambrel, ConcurrentOrdersOnOneTabLandInOneSaleWithItsTotal)
{
    constexpr int kFones = 6, kPedidos = 5;
    std::vector<std::thread> fones;
    std::atomic<int> ok{0};
    for (int f = 0; f < kFones; ++f)
        fones.emplace_back([&, f] {
            httplib::Client c("127.0.0.1", servidor->porta());
            c.set_read_timeout(30, 0);
            for (int p = 0; p < kPedidos; ++p) {
                const QJsonObject corpo = pedido(12, {linhaPost(novoId(), refri, 1), linhaPost(novoId(), calabresa, 1)}, {},
                                                 "COMANDA 12 F" + QString::number(f));
                auto r = c.Post("/set_pedido", {{"Authorization", "Bearer " + garcom.toStdString()}},
                                QJsonDocument(corpo).toJson().toStdString(), "application/json");
                if (r && r->status == 200) ++ok;
            }
        });
    for (std::thread& t : fones) t.join();
    EXPECT_EQ(ok.load(), kFones * kPedidos);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 12 AND \"status\" = 0"), 1);
    const QVariantMap v = um("SELECT c.\"total\", (SELECT SUM(\"vendatotal\") FROM \"comerciositens\" i WHERE i.\"comercioid\" = c.\"id\" "
                             "AND i.\"status\" = 1 AND i.\"tipo\" <> 3) AS \"linhas\", (SELECT COUNT(*) FROM \"comerciositens\" i "
                             "WHERE i.\"comercioid\" = c.\"id\" AND i.\"tipo\" = 0) AS \"produtos\" FROM \"comercios\" c WHERE c.\"comanda\" = 12");
    EXPECT_EQ(v.value("produtos").toInt(), 2 * kFones * kPedidos);
    EXPECT_DOUBLE_EQ(v.value("total").toDouble(), kFones * kPedidos * (12.0 + 42.0));
    EXPECT_DOUBLE_EQ(v.value("linhas").toDouble(), v.value("total").toDouble());
}

// A refused part refuses the whole order: nothing of it is written, and the answer says why.
TEST_F(PedidoZambrel, AnyRefusedPartWritesNothing)
{
    const QString inativo = preco(item(pizzas, "FORA DO CARDAPIO"), "", 10);
    QString erro;
    ASSERT_TRUE(atualizarLinha(banco(), "itensprecos", inativo, {{"status", 0}}, &erro));
    struct Caso
    {
        const char* nome;
        QJsonObject corpo;
        int status;
        const char* trecho;
    };
    const Caso casos[] = {
        {"inactive price after a good line", pedido(5, {linhaPost("b1", refri, 1), linhaPost("b2", inativo, 1)}), 400, "linha 2"},
        {"complement not offered with its item", pedido(5, {linhaPost("b1", refri, 1), linhaPost("b2", borda, 1, "b1")}), 400,
         "não é oferecido"},
        {"complement of no line", pedido(5, {linhaPost("b1", refri, 1), linhaPost("b2", borda, 1, "zz")}), 400, "não pertence"},
        {"zero quantity", pedido(5, {linhaPost("b1", refri, 0)}), 400, "linha 1"},
        {"a flavour of another shop", pedido(5, {linhaPost("b1", calabresa, 1, {}, {calabresa, inativo})}), 400, "sabor"},
        {"a closed sale named", pedido(0, {linhaPost("b1", refri, 1)}, linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 1}})),
         409, "não está mais aberto"},
        {"no sale at all", QJsonObject{{"comerciositens", QJsonArray{linhaPost("b1", refri, 1)}}}, 400, "#129"},
        {"an identification longer than its column", pedido(5, {linhaPost("b1", refri, 1)}, {}, QString(101, u'M')), 400,
         "identificacao aceita no máximo 100"},
        {"no items", pedido(5, {}), 400, "não tem itens"},
    };
    // Counted after the closed sale of the cases was stored.
    const int vendas = contar("SELECT COUNT(*) FROM \"comercios\"");
    for (const Caso& c : casos) {
        const QJsonObject r = postar("/set_pedido", c.corpo, garcom, c.status);
        EXPECT_EQ(r.value("code").toInt(), 404) << c.nome;
        EXPECT_TRUE(r.value("mensagem").toString().contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << r.value("mensagem").toString().toStdString();
        EXPECT_EQ(r.value("comercioid").toString(), "") << c.nome;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 0) << c.nome;
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), vendas);
}

// Who orders decides where it goes: a table's QR login only on its own tab, a customer only for
// itself, a waiter only with the right.
TEST_F(PedidoZambrel, TheLoginDecidesTabCustomerAndRight)
{
    const QString venda7 = linha("comercios", {{"id", "ab12cd34000000000000000000000000"}, {"empresaid", kEmpresa}, {"tipo", 0},
                                               {"comanda", 7}, {"status", 0}});
    const QString mesa = login("qrcode", codigoMesa(7), "7").value("token").toString();
    ASSERT_FALSE(mesa.isEmpty());
    // The table's order waits for the counter on its own tab, whatever tab and sale it names.
    QJsonObject r = postar("/set_pedido", pedido(9, {linhaPost("c1", refri, 1)}, "ffff0000000000000000000000000000"), mesa);
    EXPECT_NE(r.value("comercioid").toString(), venda7);
    const QVariantMap daMesa = um("SELECT \"comanda\", \"status\" FROM \"comercios\" WHERE \"id\" = ?", {r.value("comercioid").toString()});
    EXPECT_EQ(daMesa.value("comanda").toInt(), 7);
    EXPECT_EQ(daMesa.value("status").toInt(), kStatusComercioAguardando);

    const QString cliente = pessoa("MARIA CLIENTE", "maria@x.com", "m1");
    QJsonObject corpo = pedido(0, {linhaPost("c2", refri, 1)});
    QJsonObject comercio = corpo.value("comercio").toObject();
    comercio.insert("pessoaid", QJsonObject{{"stringValue", garcomId}});
    corpo.insert("comercio", comercio);
    r = postar("/set_pedido", corpo, tokenDe("maria@x.com", "m1"));
    EXPECT_EQ(um("SELECT \"pessoaid\" FROM \"comercios\" WHERE \"id\" = ?", {r.value("comercioid").toString()}).value("pessoaid").toString(),
              cliente);

    // Staff (some right of the web app) without the right to post orders.
    ASSERT_TRUE(gravarPermissao(pessoa("PEDRO SEM DIREITO", "pedro@loja.com", "p1"), "Cadastrar Itens", true));
    r = postar("/set_pedido", pedido(3, {linhaPost("c3", refri, 1)}), tokenDe("pedro@loja.com", "p1"), 403);
    EXPECT_EQ(r.value("code").toInt(), 404);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 3"), 0);
    postar("/set_pedido", pedido(3, {linhaPost("c3", refri, 1)}), {}, 401);
}

// A delivery order keeps its address under the sale's id and gives it to the customer.
TEST_F(PedidoZambrel, DeliveryAddressGoesToTheSaleAndToTheCustomer)
{
    const QString cliente = pessoa("MARIA CLIENTE", "maria@x.com", "m1");
    // Her earlier address: the delivery's replaces it whole, not field by posted field.
    executarSQL(banco(), "INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"origemtabela\", \"logradouro\", \"bairro\", "
                         "\"complemento\", \"status\") VALUES ('antigo', ?, 'pessoas', 'RUA VELHA', 'CENTRO', 'CASA 2', 1)",
                {cliente});
    QJsonObject corpo = pedido(0, {linhaPost("d1", refri, 1)});
    corpo.insert("endereco", QJsonObject{{"id", QJsonObject{{"stringValue", "outro"}}},
                                         {"logradouro", QJsonObject{{"stringValue", "RUA DAS FLORES"}}},
                                         {"numero", QJsonObject{{"stringValue", "12"}}},
                                         {"origemtabela", QJsonObject{{"stringValue", "itens"}}}});
    const QString venda = postar("/set_pedido", corpo, tokenDe("maria@x.com", "m1")).value("comercioid").toString();
    const QVariantMap e = um("SELECT * FROM \"enderecos\" WHERE \"id\" = ?", {venda});
    EXPECT_EQ(e.value("origemid").toString(), venda);
    EXPECT_EQ(e.value("origemtabela").toString(), "comercios");
    EXPECT_EQ(e.value("logradouro").toString(), "RUA DAS FLORES");
    const QVariantMap p = um("SELECT * FROM \"enderecos\" WHERE \"origemid\" = ? AND \"origemtabela\" = 'pessoas'", {cliente});
    EXPECT_EQ(p.value("id").toString(), "antigo");
    EXPECT_EQ(p.value("logradouro").toString(), "RUA DAS FLORES");
    EXPECT_EQ(p.value("numero").toString(), "12");
    EXPECT_EQ(p.value("bairro").toString(), e.value("bairro").toString());
    EXPECT_EQ(p.value("complemento").toString(), e.value("complemento").toString());
}

// The staff's list of open sales is kept between requests: an order posted here is in the list
// read right after it, and a sale closed by another program leaves the list within the short
// validity, with nobody asking for a check.
TEST_F(PedidoZambrel, TheOpenSalesListShowsAnOrderAtOnceAndFollowsOtherPrograms)
{
    auto abertas = [&] {
        QStringList ids;
        auto r = get("/tbl_comercios", admin);
        EXPECT_TRUE(r && r->status == 200);
        if (r)
            for (const QJsonValue& d : lista(r)) ids << d.toObject().value("document").toObject().value("name").toString().section('/', 1);
        return ids;
    };
    EXPECT_TRUE(abertas().isEmpty());
    const QString venda = postar("/set_pedido", pedido(5, {linhaPost("a1", refri, 1)}), garcom).value("comercioid").toString();
    ASSERT_EQ(venda.size(), 32);
    EXPECT_EQ(abertas(), QStringList{venda});

    QString erro;
    ASSERT_TRUE(atualizarLinha(banco(), "comercios", venda, {{"status", 1}}, &erro)) << erro.toStdString();
    QElapsedTimer espera;
    espera.start();
    QStringList vistas = abertas();
    while (!vistas.isEmpty() && espera.elapsed() < 10000) {
        QThread::msleep(20);
        vistas = abertas();
    }
    EXPECT_TRUE(vistas.isEmpty()) << vistas.join(',').toStdString();
}

// A tab whose stock already moved (a sale reopened) moves the stock of every order it takes,
// the ingredient line included; a tab whose stock never moved moves none. Either way its total
// is the sum of its lines.
TEST_F(PedidoZambrel, AReopenedTabMovesTheStockOfItsNewOrders)
{
    const auto movimentos = [&](const QString& venda) {
        return contar("SELECT COUNT(*) FROM \"estoques\" e JOIN \"comerciositens\" l ON l.\"id\" = e.\"id\" WHERE l.\"comercioid\" = ?",
                      {venda});
    };
    const auto postarNaComanda = [&](int comanda) {
        const QJsonObject r = postar("/set_pedido", pedido(comanda, {linhaPost(novoId(), refri, 1), linhaPost(novoId(), calabresa, 1)}), garcom);
        EXPECT_EQ(r.value("code").toInt(), 200) << r.value("mensagem").toString().toStdString();
        return r.value("comercioid").toString();
    };
    const QString reaberta = postarNaComanda(31);
    QString erro;
    ASSERT_TRUE(processarEstoque(reaberta, kStatusMovimentoAtivo, &erro)) << erro.toStdString();
    ASSERT_EQ(movimentos(reaberta), 1); // the lemon of the first drink
    EXPECT_EQ(postarNaComanda(31), reaberta);
    EXPECT_EQ(movimentos(reaberta), 2);

    const QString nova = postarNaComanda(32);
    EXPECT_EQ(postarNaComanda(32), nova);
    EXPECT_EQ(movimentos(nova), 0);
    for (const QString& v : {reaberta, nova})
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" c WHERE c.\"id\" = ? AND c.\"total\" = (SELECT SUM(i.\"vendatotal\") "
                         "FROM \"comerciositens\" i WHERE i.\"comercioid\" = c.\"id\" AND i.\"status\" = 1 AND i.\"tipo\" <> 3)",
                         {v}),
                  1);

    // With a fee set, the reopened tab's next order moves its stock and takes the fee by the
    // rule as it stands, both asked of the server together.
    ASSERT_TRUE(gravarTaxaServico({false, true, "10", "0"}));
    EXPECT_EQ(postarNaComanda(31), reaberta);
    EXPECT_EQ(movimentos(reaberta), 3);
    const QVariantMap v = um("SELECT \"subtotal\", \"servico\" FROM \"comercios\" WHERE \"id\" = ?", {reaberta});
    EXPECT_NEAR(v.value("servico").toDouble(), v.value("subtotal").toDouble() / 10, 0.005);
    EXPECT_GT(v.value("servico").toDouble(), 0);
}

// Every row one order writes (the sale, its lines, the stock of a reopened sale, the delivery
// address and the customer's) carries the id of one and the same transaction; an order that
// fails at its totals, stored with its lines, leaves nothing of the parts before it.
TEST_F(PedidoZambrel, AnOrderIsOneTransactionAndAFailedLastPartLeavesNothing)
{
    for (const char* sql : {"CREATE TABLE \"gravacoes_teste\" (\"tabela\" varchar(30), \"transacao\" bigint)",
                            "CREATE EXCEPTION e_totais_teste 'total recusado'"})
        executarSQL(banco(), sql);
    for (const char* tabela : {"comercios", "comerciositens", "estoques", "enderecos"})
        executarSQL(banco(), QStringLiteral("CREATE TRIGGER t_%1_teste FOR \"%1\" AFTER INSERT OR UPDATE AS BEGIN "
                                            "INSERT INTO \"gravacoes_teste\" VALUES ('%1', CURRENT_TRANSACTION); END")
                                 .arg(tabela));
    executarSQL(banco(), "CREATE TRIGGER t_totais_teste FOR \"comercios\" BEFORE UPDATE AS BEGIN "
                         "IF (NEW.\"total\" > 1000) THEN EXCEPTION e_totais_teste; END");

    // A waiter's order for a customer (a customer's own would wait for the counter), by a waiter
    // who may edit her register: her address is rewritten too.
    const QString mariaId = pessoa("MARIA CLIENTE", "maria@x.com", "m1");
    ASSERT_TRUE(gravarPermissao(garcomId, "Editar Pessoas", true));
    const auto paraMaria = [&](QJsonObject corpo) {
        QJsonObject c = corpo.value("comercio").toObject();
        c.insert("pessoaid", QJsonObject{{"stringValue", mariaId}});
        corpo.insert("comercio", c);
        return corpo;
    };
    const QString maria = garcom;
    const QString venda = postar("/set_pedido", paraMaria(pedido(0, {linhaPost("p1", refri, 1)})), maria).value("comercioid").toString();
    QString erro;
    ASSERT_TRUE(processarEstoque(venda, kStatusMovimentoAtivo, &erro)) << erro.toStdString();
    executarSQL(banco(), "DELETE FROM \"gravacoes_teste\"");

    QJsonObject corpo = paraMaria(pedido(0, {linhaPost("p2", refri, 1), linhaPost("p3", calabresa, 1)}, venda));
    corpo.insert("endereco", QJsonObject{{"logradouro", QJsonObject{{"stringValue", "RUA DAS FLORES"}}}});
    EXPECT_EQ(postar("/set_pedido", corpo, maria).value("comercioid").toString(), venda);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT \"transacao\") FROM \"gravacoes_teste\""), 1);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT \"tabela\") FROM \"gravacoes_teste\""), 4);
    // The sale's own address and the customer's.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"gravacoes_teste\" WHERE \"tabela\" = 'enderecos'"), 2);

    const auto contagens = [&] {
        return QList<int>{contar("SELECT COUNT(*) FROM \"comercios\""), contar("SELECT COUNT(*) FROM \"comerciositens\""),
                          contar("SELECT COUNT(*) FROM \"estoques\""), contar("SELECT COUNT(*) FROM \"enderecos\"")};
    };
    const QList<int> antes = contagens();
    for (const QString& naVenda : {venda, QString()}) {
        QJsonObject grande = paraMaria(pedido(0, {linhaPost("g1", refri, 90)}, naVenda));
        grande.insert("endereco", QJsonObject{{"logradouro", QJsonObject{{"stringValue", "OUTRA RUA"}}}});
        const QJsonObject r = postar("/set_pedido", grande, maria, 500);
        EXPECT_TRUE(r.value("mensagem").toString().contains("os itens")) << r.value("mensagem").toString().toStdString();
        EXPECT_EQ(contagens(), antes);
    }
    EXPECT_EQ(um("SELECT \"logradouro\" FROM \"enderecos\" WHERE \"id\" = ?", {venda}).value("logradouro").toString(), "RUA DAS FLORES");
}

// A number no column can keep is refused with the reason and writes nothing: a posted quantity
// that is no number or beyond the counter's limit, and a line whose total overflows its column
// (the largest price at the largest quantity).
TEST_F(PedidoZambrel, ANumberTheColumnsCannotKeepIsRefused)
{
    const QString caro = preco(item(pizzas, "RELOGIO"), "", 9999999999999.99);
    const int vendas = contar("SELECT COUNT(*) FROM \"comercios\"");
    struct Caso
    {
        QJsonObject linha;
        int status;
        const char* trecho;
    };
    const Caso casos[] = {
        {linhaPost("b1", refri, 1e17), 400, "linha 2"},
        {linhaPost("b1", refri, std::numeric_limits<double>::infinity()), 400, "linha 2"},
        {linhaPost("b1", refri, 12345678901234567890123456.0), 400, "quantidade máxima"},
        {linhaPost("b1", caro, 999999), 400, "fora do limite permitido"},
    };
    for (const Caso& c : casos) {
        const QJsonObject r = postar("/set_pedido", pedido(5, {linhaPost("b0", refri, 1), c.linha}), garcom, c.status);
        EXPECT_TRUE(r.value("mensagem").toString().contains(QString::fromUtf8(c.trecho))) << r.value("mensagem").toString().toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 0);
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), vendas);
}

// The service fee is the sale's rule computed from its lines with the settings as they stand
// when the order is written: set at the counter after the server started, it counts at once; an
// order accepted from a table and a payment store it too, and a payment short of it leaves
// the tab open.
TEST_F(PedidoZambrel, TheServiceFeeIsTheCurrentSettingOnEveryWrite)
{
    const auto venda = [&](const QString& id) { return um("SELECT \"subtotal\", \"servico\", \"total\", \"status\" FROM \"comercios\" WHERE \"id\" = ?", {id}); };
    const QString id = postar("/set_pedido", pedido(11, {linhaPost(novoId(), calabresa, 1)}), garcom).value("comercioid").toString();
    EXPECT_DOUBLE_EQ(venda(id).value("servico").toDouble(), 0);
    ASSERT_TRUE(gravarTaxaServico({false, true, "10", "0"}));
    EXPECT_EQ(postar("/set_pedido", pedido(11, {linhaPost(novoId(), refri, 1)}), garcom).value("comercioid").toString(), id);
    QVariantMap v = venda(id);
    EXPECT_DOUBLE_EQ(v.value("subtotal").toDouble(), 54);
    EXPECT_DOUBLE_EQ(v.value("servico").toDouble(), 5.4);
    EXPECT_DOUBLE_EQ(v.value("total").toDouble(), 59.4);

    // A table's order accepted at the counter.
    const QString mesa = login("qrcode", codigoMesa(11), "11").value("token").toString();
    const QString daMesa = postar("/set_pedido", pedido(11, {linhaPost(novoId(), refri, 1)}), mesa).value("comercioid").toString();
    QString aceita, erro;
    ASSERT_EQ(decidirPedidoOnline(banco(), daMesa, kStatusComercioAberto, nullptr, &erro, {}, &aceita), DecisaoPedido::Gravada) << erro.toStdString();
    v = venda(id);
    EXPECT_DOUBLE_EQ(v.value("servico").toDouble(), 6.6);
    EXPECT_DOUBLE_EQ(v.value("total").toDouble(), 72.6);

    // The fee changed again: the tab owes it at once, and a payment of what it owed before
    // leaves it open.
    ASSERT_TRUE(gravarTaxaServico({false, true, "12,5", "0"}));
    v = venda(id);
    EXPECT_DOUBLE_EQ(v.value("servico").toDouble(), 8.25);
    EXPECT_DOUBLE_EQ(v.value("total").toDouble(), 74.25);
    const auto pagar = [&](double valor) {
        postar("/set_lancamento", QJsonObject{{"id", QJsonObject{{"stringValue", novoId()}}}, {"comercioid", QJsonObject{{"stringValue", id}}},
                                             {"valor", QJsonObject{{"doubleValue", valor}}}, {"formadepagamento", QJsonObject{{"stringValue", "PIX"}}},
                                             {"caixaid", QJsonObject{{"stringValue", caixa}}}},
               admin);
    };
    pagar(72.6);
    v = venda(id);
    EXPECT_DOUBLE_EQ(v.value("servico").toDouble(), 8.25);
    EXPECT_DOUBLE_EQ(v.value("total").toDouble(), 74.25);
    EXPECT_EQ(v.value("status").toInt(), kStatusComercioAberto);
    pagar(1.65);
    EXPECT_EQ(venda(id).value("status").toInt(), kStatusComercioFinalizado);
}

// A tab a phone opens carries the property the counter selected, also when it was selected
// after the server started: the tab is finished at the counter with its invoice.
TEST_F(PedidoZambrel, ATabOpenedFromAPhoneCarriesTheStationsProperty)
{
    const QString imovel = linha("imoveis", {{"empresaid", kEmpresa}, {"nome", "LOJA CENTRO"}, {"status", 1}});
    ASSERT_TRUE(gravarINIValores("Quorvel", {{"imovel_selecionado_id", imovel}}, kArquivoConfigLocal));
    const QString id = postar("/set_pedido", pedido(12, {linhaPost(novoId(), calabresa, 1)}), garcom).value("comercioid").toString();
    EXPECT_EQ(um("SELECT \"imovelid\" FROM \"comercios\" WHERE \"id\" = ?", {id}).value("imovelid").toString(), imovel);
}

// A drink that needs one spirit: the order holds the complement chooser's limits and says
// what the chooser says; only the order within them is written.
TEST_F(PedidoZambrel, AComplementGroupsLimitsHoldAndAreSaidAsTheChooserSaysThem)
{
    const QString doses = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "complementos"}, {"nome", "DOSES"}, {"status", 1},
                                               {"minimo", 1}, {"maximo", 1}});
    const QString vodka = preco(item(pizzas, "VODKA", 1), "", 0);
    const QString saque = preco(item(pizzas, "SAQUE", 1), "", 3);
    for (const QString& d : {vodka, saque})
        linha("complementos", {{"categoriaid", doses}, {"precoid", d}, {"produtoprecoid", refri}, {"status", 1}});
    struct Caso
    {
        QStringList escolhidos;
        int status;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{}, 400, "Ainda falta escolher algumas opções:\r *** DOSES *** \rMínimo: #1 (linha 1)"},
        {{vodka, saque}, 400, "Você pode escolher no máximo 1 opções... (linha 1)"},
        {{saque}, 200, "sucesso"},
    };
    for (const Caso& c : casos) {
        QJsonArray linhas{linhaPost("c1", refri, 1)};
        for (const QString& d : c.escolhidos) linhas.append(linhaPost(novoId(), d, 1, "c1"));
        const QJsonObject r = postar("/set_pedido", pedido(9, linhas), garcom, c.status);
        EXPECT_EQ(r.value("mensagem").toString(), QString::fromUtf8(c.mensagem));
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"tipo\" <> 3"), 2);
    EXPECT_DOUBLE_EQ(um("SELECT \"total\" FROM \"comercios\" WHERE \"comanda\" = 9").value("total").toDouble(), 15);
}

// The web app keeps its cart with the same line ids when an answer is lost and sends it again:
// the lines those ids name are written once, whether the same body comes twice in a row or at
// the same moment from two connections, and a resend with a line added writes only that line.
TEST_F(PedidoZambrel, PostedLineIdsNameTheRowsSoAResendWritesNothingTwice)
{
    const QString a = novoId(), b = novoId(), c = novoId();
    const QJsonObject corpo = pedido(14, {linhaPost(a, calabresa, 1), linhaPost(b, borda, 1, a), linhaPost(c, refri, 1)});
    QString venda;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject r = postar("/set_pedido", corpo, garcom);
        EXPECT_EQ(r.value("mensagem").toString(), "sucesso") << i;
        if (i == 0) venda = r.value("comercioid").toString();
        EXPECT_EQ(r.value("comercioid").toString(), venda) << i;
    }
    const QString produtos = "SELECT COUNT(*) FROM \"comerciositens\" WHERE \"tipo\" = 0";
    const auto total = [&] { return um("SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).value("total").toDouble(); };
    EXPECT_EQ(contar(produtos), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"tipo\" = 1"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"tipo\" = 3"), 1);
    EXPECT_DOUBLE_EQ(total(), 42 + 7 + 12);

    // The same body at the same moment from two connections.
    const QString d = novoId();
    const QJsonObject outro = pedido(14, {linhaPost(d, refri, 2)});
    std::atomic<int> ok{0};
    std::vector<std::thread> fones;
    for (int f = 0; f < 2; ++f)
        fones.emplace_back([&] {
            httplib::Client cl("127.0.0.1", servidor->porta());
            cl.set_read_timeout(30, 0);
            auto r = cl.Post("/set_pedido", {{"Authorization", "Bearer " + garcom.toStdString()}},
                             QJsonDocument(outro).toJson().toStdString(), "application/json");
            if (r && r->status == 200 && QJsonDocument::fromJson(QByteArray::fromStdString(r->body))["comercioid"].toString() == venda) ++ok;
        });
    for (std::thread& t : fones) t.join();
    EXPECT_EQ(ok.load(), 2);
    EXPECT_EQ(contar(produtos), 3);
    EXPECT_DOUBLE_EQ(total(), 42 + 7 + 12 + 24);

    // The first cart again with one more line: only that line is new.
    QJsonArray mais = corpo.value("comerciositens").toArray();
    mais.append(linhaPost(novoId(), refri, 1));
    EXPECT_EQ(postar("/set_pedido", pedido(14, mais), garcom).value("comercioid").toString(), venda);
    EXPECT_EQ(contar(produtos), 4);
    EXPECT_DOUBLE_EQ(total(), 42 + 7 + 12 + 24 + 12);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), 1);

    // Two items of one post under one id are refused, and so is a post without items.
    const QString e = novoId();
    EXPECT_TRUE(postar("/set_pedido", pedido(14, {linhaPost(e, refri, 1), linhaPost(e, refri, 1)}), garcom, 400)
                    .value("mensagem").toString().contains("repete o id"));
    EXPECT_TRUE(postar("/set_pedido", pedido(15, {}), garcom, 400).value("mensagem").toString().contains("não tem itens"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), 1);
    EXPECT_EQ(contar(produtos), 4);
}

// The tab holds what the phone's cart holds: a line sent again with more units writes the units
// added (with their complements, a line of its own for the kitchen's ticket), as many writes
// nothing, fewer or another tab is refused with a message and writes nothing.
TEST_F(PedidoZambrel, ACartLineSentAgainLeavesTheTabWithWhatTheCartHolds)
{
    const QString a = novoId(), b = novoId();
    const struct
    {
        int comanda;
        double quantidade;
        int status;
        const char* mensagem;
        double unidades, total; // of tab 21 afterwards
    } envios[] = {
        {21, 1, 200, "sucesso", 1, 42 + 7},
        {21, 2, 200, "sucesso", 2, 2 * (42 + 7)},
        {21, 2, 200, "sucesso", 2, 2 * (42 + 7)},
        {21, 1, 409, "já foram enviadas 2 unidades", 2, 2 * (42 + 7)},
        {22, 2, 409, "já foi enviado para a comanda 21", 2, 2 * (42 + 7)},
        {21, 3, 200, "sucesso", 3, 3 * (42 + 7)},
    };
    for (const auto& e : envios) {
        SCOPED_TRACE(e.quantidade);
        const QJsonObject r =
            postar("/set_pedido", pedido(e.comanda, {linhaPost(a, calabresa, e.quantidade), linhaPost(b, borda, e.quantidade, a)}),
                   garcom, e.status);
        EXPECT_TRUE(r.value("mensagem").toString().contains(QString::fromUtf8(e.mensagem))) << r.value("mensagem").toString().toStdString();
        EXPECT_DOUBLE_EQ(um("SELECT SUM(l.\"quantidade\") FROM \"comerciositens\" l JOIN \"comercios\" c ON c.\"id\" = l.\"comercioid\" "
                            "WHERE c.\"comanda\" = 21 AND l.\"tipo\" = 0").first().toDouble(),
                         e.unidades);
        EXPECT_DOUBLE_EQ(um("SELECT \"total\" FROM \"comercios\" WHERE \"comanda\" = 21").value("total").toDouble(), e.total);
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 22"), 0);
    // Each addition is a line of its own, not yet printed: the kitchen's ticket is for it.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"tipo\" = 0 AND \"quantidade\" = 1 AND \"id\" <> ?", {a}), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"tipo\" = 1"), 3);
}

// A customer's order, from a table's QR code or a person's login, waits for the counter: nothing
// of it reaches the tab or a printer until it is accepted. Accepted, a table's order joins the
// tab's open sale with its total; a delivery order becomes an open sale of its own. Refused, it
// keeps its reason. Staff orders go straight in (the other tests).
TEST_F(PedidoZambrel, ACustomersOrderWaitsForTheCounterAndJoinsTheTabWhenAccepted)
{
    ASSERT_TRUE(gravarOpcoesImpressaoZambrel({true, true, false}));
    const QString venda7 = postar("/set_pedido", pedido(7, {linhaPost(novoId(), calabresa, 1)}), garcom).value("comercioid").toString();
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::seconds(30)));
    const qint64 impressoes = FilaImpressaoZambrel::instancia().concluidas();
    // A customer at table 7, by its QR code's login (a signed-up customer's orders go to no tab).
    pessoa("MARIA CLIENTE", "maria@x.com", "m1");
    const QString maria = tokenDe("maria@x.com", "m1");
    const QString mesa = login("qrcode", codigoMesa(7), "7").value("token").toString();
    const auto total = [&](const QString& id) { return um("SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?", {id}).value("total").toDouble(); };
    const auto status = [&](const QString& id) { return um("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {id}).value("status").toInt(); };

    const QString daMesa = postar("/set_pedido", pedido(7, {linhaPost(novoId(), refri, 2)}), mesa).value("comercioid").toString();
    const QString recusado = postar("/set_pedido", pedido(7, {linhaPost(novoId(), refri, 1)}), mesa).value("comercioid").toString();
    EXPECT_EQ(status(daMesa), kStatusComercioAguardando);
    EXPECT_DOUBLE_EQ(total(daMesa), 24);
    EXPECT_DOUBLE_EQ(total(venda7), 42);
    EXPECT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::seconds(30)));
    EXPECT_EQ(FilaImpressaoZambrel::instancia().concluidas(), impressoes); // nothing went to a printer

    QString aceita, erro;
    ASSERT_EQ(decidirPedidoOnline(banco(), daMesa, kStatusComercioAberto, nullptr, &erro, {}, &aceita), DecisaoPedido::Gravada)
        << erro.toStdString();
    EXPECT_EQ(aceita, venda7);
    EXPECT_DOUBLE_EQ(total(venda7), 42 + 24);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda7}), 3); // its drink with the lemon
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ?", {daMesa}), 0);
    // No empty cancelled sale stays behind among the day's sales.
    EXPECT_EQ(status(daMesa), kStatusComercioRemovido);
    EXPECT_EQ(decidirPedidoOnline(banco(), daMesa, kStatusComercioAberto), DecisaoPedido::JaDecidido);

    ASSERT_EQ(decidirPedidoOnline(banco(), recusado, kStatusComercioCancelado, nullptr, &erro, "MESA JA FOI EMBORA"), DecisaoPedido::Gravada);
    EXPECT_EQ(um("SELECT \"obs\" FROM \"comercios\" WHERE \"id\" = ?", {recusado}).value("obs").toString(), "Recusado: MESA JA FOI EMBORA");
    EXPECT_DOUBLE_EQ(total(venda7), 42 + 24);

    // A delivery order, even one naming an open sale of its own, waits as a new order.
    const QString entrega = postar("/set_pedido", pedido(0, {linhaPost(novoId(), refri, 1)}), maria).value("comercioid").toString();
    EXPECT_EQ(status(entrega), kStatusComercioAguardando);
    ASSERT_EQ(decidirPedidoOnline(banco(), entrega, kStatusComercioAberto, nullptr, &erro, {}, &aceita), DecisaoPedido::Gravada);
    EXPECT_EQ(aceita, entrega);
    EXPECT_EQ(status(entrega), kStatusComercioAberto);
    const QString outra = postar("/set_pedido", pedido(0, {linhaPost(novoId(), refri, 1)}, entrega), maria).value("comercioid").toString();
    EXPECT_NE(outra, entrega);
    EXPECT_EQ(status(outra), kStatusComercioAguardando);
    EXPECT_DOUBLE_EQ(total(entrega), 12);
}

// A paid complement is written as requested, as the web app posts it, whatever its item says.
// One of a place of its own prints there; one without (no place, or an item that does not
// follow production) prints under its pizza on the pizza's ticket.
TEST_F(PedidoZambrel, EveryComplementPrintsUnderItsLineOnItsOwnPlacesTicketOrItsLines)
{
    const QString cozinha = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA"}, {"tipo", 1}, {"entrega", 1}, {"status", 1}});
    const QString bar = linha("locais", {{"empresaid", kEmpresa}, {"nome", "BAR"}, {"tipo", 1}, {"entrega", 1}, {"status", 1}});
    const auto itemDe = [&](const QString& nome, int tipo, const QString& local, int controlarEntrega) {
        return linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", pizzas}, {"nome", nome}, {"tipo", tipo}, {"status", 1},
                               {"controlarentrega", controlarEntrega}, {"localid", local}});
    };
    const QString pizza = preco(itemDe("PORTUGUESA", 0, cozinha, 1), "G", 50);
    const QString catupiry = preco(itemDe("BORDA DE CATUPIRY", 1, bar, 0), "", 8);
    const QString sache = preco(itemDe("SACHE DE KETCHUP", 1, {}, 0), "", 1);
    const QString chopp = preco(itemDe("CHOPP DA CASA", 1, bar, 1), "", 9);
    for (const QString& c : {catupiry, sache, chopp})
        linha("complementos", {{"categoriaid", pizzas}, {"precoid", c}, {"preconovo", 0}, {"status", 1}});
    const QString venda = postar("/set_pedido", pedido(21, {linhaPost("p1", pizza, 1), linhaPost("p2", catupiry, 1, "p1"),
                                                             linhaPost("p3", sache, 1, "p1"), linhaPost("p4", chopp, 1, "p1")}), garcom)
                              .value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"entrega\" = 'SOLICITADO'", {venda}), 4);
    EXPECT_EQ(linhasDoTicket(banco(), venda, cozinha), (QStringList{"PORTUGUESA", "BORDA DE CATUPIRY", "SACHE DE KETCHUP"}));
    EXPECT_EQ(linhasDoTicket(banco(), venda, bar), (QStringList{"CHOPP DA CASA"}));
    DadosCupom d;
    ASSERT_TRUE(carregarDadosProducaoNovos(banco(), venda, &d));
    OpcoesCupom ticket;
    ticket.tipodeimpressao = kImpressaoEntregaNovos;
    const QString t = gerarTextoCupom(d, itensDoLocal(d.itens, cozinha, kImpressaoEntregaNovos), ticket);
    EXPECT_TRUE(t.simplified().contains("1 PORTUGUESA + BORDA DE CATUPIRY + SACHE DE KETCHUP -")) << t.toStdString();
}

// A table's code never changes, so whoever read it once may post from anywhere, and a sign-up
// needs no login at the shop: each customer login (a table's login, a person) may keep a few
// orders waiting for the counter, whatever tab it names, and a table a few more in all, whoever
// posted them; past them the order is refused with 429, said why in the body too. Two logins
// at the table in the same second are two customers. The counter clears a table's waiting
// orders in one step, and an order the counter decided leaves room.
TEST_F(PedidoZambrel, CustomersCannotFloodTheCounterNorATable)
{
    const auto loginMesa = [&]() { return login("qrcode", codigoMesa(9), "9").value("token").toString(); };
    const auto pedir = [&](int comanda, const QString& token, int status) {
        return postar("/set_pedido", pedido(comanda, {linhaPost(novoId(), refri, 1)}), token, status);
    };
    const QString mesaCheia = QStringLiteral("Esta mesa já tem %1 pedidos aguardando a aprovação da loja. Aguarde a loja aceitar antes de enviar outro.");
    const QString clienteCheio = QStringLiteral("Você já tem 3 pedidos aguardando a aprovação da loja. Aguarde a loja aceitar antes de enviar outro.");
    // Another company's tab 9 waits with its own orders: they take no place of this table.
    for (int i = 0; i < 6; ++i)
        executarSQL(banco(), "INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\") "
                             "VALUES (?, 'OUTRA', 0, ?, 9)",
                    {novoId(), kStatusComercioAguardando});
    // A stranger and the party log in within one second: each is a customer of its own.
    const QString primeiro = loginMesa(), festa = loginMesa();
    ASSERT_NE(primeiro, festa);
    QStringList aguardando;
    for (int i = 0; i < 3; ++i) aguardando << pedir(9, primeiro, 200).value("comercioid").toString();
    QJsonObject r = pedir(9, primeiro, 429);
    EXPECT_EQ(r.value("mensagem").toString(), clienteCheio);
    EXPECT_EQ(r.value("code").toInt(), 429);
    // The stranger's second login fills the table; the party's first order still goes (a login's
    // first waiting order always does), its next one waits for room.
    const QString segundo = loginMesa();
    for (int i = 0; i < 3; ++i) aguardando << pedir(9, segundo, 200).value("comercioid").toString();
    const QString primeiroDaFesta = pedir(9, festa, 200).value("comercioid").toString();
    EXPECT_FALSE(primeiroDaFesta.isEmpty());
    EXPECT_EQ(pedir(9, festa, 429).value("mensagem").toString(), mesaCheia.arg(7));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"status\" = ? AND \"empresaid\" = ?",
                     {kStatusComercioAguardando, kEmpresa}),
              7);

    // A customer signed up without a login names no tab but her own, and counts against her
    // own limit.
    pessoa("SEM LOGIN NA LOJA", "novo@x.com", "n1");
    const QString novo = tokenDe("novo@x.com", "n1");
    for (int comanda = 22; comanda < 28; ++comanda)
        EXPECT_TRUE(pedir(comanda, novo, 403).value("mensagem").toString().startsWith("Seu login não envia pedidos para a comanda"));
    for (int i = 0; i < 3; ++i) pedir(0, novo, 200);
    EXPECT_EQ(pedir(0, novo, 429).value("mensagem").toString(), clienteCheio);

    // The counter refuses two strangers' orders: the table has room for the party's next one.
    QString erro;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(decidirPedidoOnline(banco(), aguardando.takeFirst(), kStatusComercioCancelado, nullptr, &erro, "REPETIDO"),
                  DecisaoPedido::Gravada)
            << erro.toStdString();
    const QString daFesta = pedir(9, festa, 200).value("comercioid").toString();
    EXPECT_FALSE(daFesta.isEmpty());
    EXPECT_EQ(pedir(9, festa, 429).value("mensagem").toString(), mesaCheia.arg(6));
    // Then it refuses the table's waiting orders at once, from any of them: the table's six,
    // none of another tab's; the party orders again.
    int recusados = 0, comanda = 0;
    ASSERT_TRUE(recusarPedidosDaComanda(aguardando.last(), "QR FOTOGRAFADO", &recusados, &comanda, &erro)) << erro.toStdString();
    EXPECT_EQ(recusados, 6);
    EXPECT_EQ(comanda, 9);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"status\" = ? AND \"comanda\" = 9 AND \"empresaid\" = ?",
                     {kStatusComercioAguardando, kEmpresa}),
              0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"status\" = ? AND \"empresaid\" = ?",
                     {kStatusComercioAguardando, kEmpresa}),
              3);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"status\" = ? AND \"obs\" = 'Recusado: QR FOTOGRAFADO'",
                     {kStatusComercioCancelado}),
              6);
    EXPECT_FALSE(pedir(9, festa, 200).value("comercioid").toString().isEmpty());
    // Asked again from an order already refused, nothing more is refused.
    ASSERT_TRUE(recusarPedidosDaComanda(aguardando.last(), "DE NOVO", &recusados, &comanda, &erro)) << erro.toStdString();
    EXPECT_EQ(recusados, 1);
}
