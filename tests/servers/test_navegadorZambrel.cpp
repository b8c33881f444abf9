// The web app in headless Chromium at a phone's size, against the real server and database.
#include "core/text/formato/funcaoMoeda.h"
#include "platform/pastaPrograma.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "servers/comum/inicioServidor.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "registers/imoveis/funcaoComodos.h"
#include "support/peers/peerImpressora.h"
#include "retencaoImpressaoZambrel.h"
#include "support/esperarAte.h"
#include "support/pastasTeste.h"
#include "navegadorTeste.h"
#include "zambrelFixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

class NavegadorZambrel : public ZambrelFixture
{
protected:
    QString preco(const QString& itemId, const QString& nome, double venda)
    {
        return linha("itensprecos", {{"itemid", itemId}, {"nome", nome}, {"venda", venda}, {"compra", venda / 3}, {"status", 1}});
    }
    QString item(const QString& categoriaId, const QString& nome, int tipo = 0)
    {
        return linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", categoriaId}, {"nome", nome}, {"tipo", tipo}, {"status", 1}});
    }

    // Runs a script of tests/servers/navegador against this server, with the web app's files
    // beside the program.
    QJsonObject rodarScript(const FerramentasNavegador& f, const QString& script, const QStringList& extras = {})
    {
        QProcess p;
        iniciarScript(p, f, script, extras);
        return resultadoScriptNavegador(p);
    }
    // The same, for a test that acts while the page runs: the picture named sinal is removed
    // first, so that its appearing tells what the page showed.
    void iniciarScript(QProcess& p, const FerramentasNavegador& f, const QString& script, const QStringList& extras,
                       const QString& sinal = {})
    {
        EXPECT_TRUE(copiarPastaDoBuild(QStringLiteral(QV_PASTA_BINARIOS) + "/comandas", caminho("comandas/")));
        capturas = QStringLiteral(QV_PASTA_BINARIOS) + "/../capturas-comandas";
        if (!sinal.isEmpty()) QFile::remove(capturas + "/" + sinal);
        iniciarScriptNavegador(p, f, script, servidor->porta(), capturas, extras);
    }
    QString capturas;
};

TEST_F(NavegadorZambrel, LoginOrderAndTheTabAtPhoneSize)
{
    const FerramentasNavegador f = ferramentasNavegador();
    EXIGIR_NAVEGADOR(f.ausente);

    const QString garcom = pessoa("JOAO GARCOM", "garcom@loja.com", "mesa123");
    ASSERT_TRUE(gravarPermissao(garcom, "Enviar Pedido do Móvel", true));
    ASSERT_TRUE(gravarPermissao(garcom, "Receber Valores A Vista do Móvel", true));
    // An open register (status 0) with its opening an hour ago.
    const QString caixa = linha("caixas", {{"empresaid", kEmpresa}, {"nome", "CAIXA 1"}, {"tipo", "1"}, {"status", 0}});
    linha("lancamentos", {{"empresaid", kEmpresa}, {"caixaid", caixa}, {"operacao", 3}, {"valor", 0}, {"status", 1},
                          {"categoria", "ABERTURA DE CAIXA"}, {"emissao", QDateTime::currentDateTime().addSecs(-3600)}});
    linha("pessoasvinculos", {{"tabela", "caixas"}, {"pessoaid", garcom}, {"tabelaid", caixa}, {"status", 1}, {"empresaid", kEmpresa}});
    const QString pizzas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "PIZZAS"}, {"status", 1},
                                                {"meiominimo", 2}, {"meiomaximo", 2}, {"ordem", 1}});
    const QString bebidas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "BEBIDAS"}, {"status", 1}, {"ordem", 2}});
    preco(item(pizzas, "CALABRESA"), "GRANDE", 42);
    preco(item(pizzas, "MUSSARELA"), "GRANDE", 45);
    const QString refri = preco(item(bebidas, "REFRIGERANTE"), "LATA", 6.5);
    const QString borda = preco(item(pizzas, "BORDA CATUPIRY", 1), "", 9);
    linha("complementos", {{"categoriaid", pizzas}, {"precoid", borda}, {"preconovo", 7}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 12}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 13}, {"status", 1}});
    const QString venda = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"comanda", 12}});
    linha("comerciositens", {{"comercioid", venda}, {"status", 1}, {"tipo", 0}, {"precoid", refri}, {"descricao", "AGUA"},
                             {"quantidade", 2}, {"vendaunitario", 4}, {"vendatotal", 8}});

    const QJsonObject r = rodarScript(f, QStringLiteral("comandas.cjs"));
    ASSERT_FALSE(HasFailure());

    // Half-and-half at the mean of its flavours (43.50, the desktop's rule here) with the
    // complement at its own price (7), and two cans: the cart shows what the tab will hold.
    EXPECT_EQ(r.value("total").toString(), "R$ 63,50");
    const QJsonObject comercio = r.value("pedido").toObject().value("comercio").toObject();
    EXPECT_EQ(comercio.value("comanda").toObject().value("integerValue").toInt(), 12);
    EXPECT_EQ(comercio.value("id").toObject().value("stringValue").toString(), venda);
    const QJsonArray linhas = r.value("pedido").toObject().value("comerciositens").toArray();
    ASSERT_EQ(linhas.size(), 3);
    auto campo = [&](int i, const char* nome) { return linhas[i].toObject().value("document").toObject().value("fields").toObject().value(nome).toObject(); };
    EXPECT_EQ(campo(0, "descricao").value("stringValue").toString(), "1/2 CALABRESA + 1/2 MUSSARELA");
    EXPECT_EQ(campo(0, "vendaunitario").value("doubleValue").toDouble(), 43.5);
    EXPECT_EQ(campo(1, "precoid").value("stringValue").toString(), borda);
    EXPECT_EQ(campo(1, "agrupamento").value("stringValue").toString(), campo(0, "id").value("stringValue").toString());
    EXPECT_EQ(campo(2, "quantidade").value("doubleValue").toDouble(), 2.0);
    EXPECT_EQ(campo(2, "comercioid").value("stringValue").toString(), venda);
    EXPECT_EQ(campo(0, "sabores").value("arrayValue").toObject().value("values").toArray().size(), 2);

    // The order joined the tab's open sale, priced by the server: the tab shows the lines the
    // database holds (the water already there and the three posted), with their total.
    EXPECT_EQ(r.value("statusPedido").toInt(), 200);
    EXPECT_EQ(r.value("aviso").toString(), "Pedido enviado!");
    QStringList mostradas;
    for (const QJsonValue& v : r.value("linhas").toArray()) mostradas << v.toString();
    EXPECT_EQ(mostradas.size(), 4) << mostradas.join(" | ").toStdString();
    EXPECT_TRUE(mostradas.filter("AGUA").size() == 1 && mostradas.filter("1/2 CALABRESA + 1/2 MUSSARELA").size() == 1)
        << mostradas.join(" | ").toStdString();
    EXPECT_EQ(r.value("totalComanda").toString(), "R$ 71,50");
    // The tab's payment: the amount typed (nothing offered: other phones may have received part),
    // a part received into the register, the sale still open.
    EXPECT_EQ(r.value("valorSugerido").toString(), "");
    EXPECT_EQ(r.value("avisoPagamento").toString(), "Pagamento de R$ 10,00 registrado.");
    const QVariantMap pagamento = primeiraLinha(banco(), "SELECT \"valor\", \"caixaid\", \"formadepagamento\" FROM \"lancamentos\" WHERE \"comercioid\" = ? "
                                                         "AND \"formadepagamento\" = 'PIX'", {venda});
    EXPECT_DOUBLE_EQ(pagamento.value("valor").toDouble(), 10.0);
    EXPECT_EQ(pagamento.value("caixaid").toString(), caixa);
    EXPECT_EQ(pagamento.value("formadepagamento").toString(), "PIX");
    // The next order's answer was cut: told first that it was still being written, the page
    // kept the cart and asked again; it learnt from the server that it arrived, forgot the cart
    // and shows the tab with it, written once.
    EXPECT_EQ(r.value("avisoGravando").toString(),
              "O pedido chegou ao servidor e ainda está sendo gravado: o carrinho fica como está até a gravação terminar.");
    EXPECT_GE(r.value("perguntas").toInt(), 2);
    EXPECT_EQ(r.value("avisoQueda").toString(), "A conexão com o servidor caiu antes da resposta, mas o pedido chegou: a comanda abaixo está como ficou.");
    EXPECT_EQ(r.value("carrinhoDepoisDaQueda").toString(), "0");
    int latas = 0;
    for (const QJsonValue& v : r.value("linhasDepoisDaQueda").toArray()) latas += v.toString().contains("REFRIGERANTE") ? 1 : 0;
    EXPECT_EQ(latas, 2) << QJsonDocument(r.value("linhasDepoisDaQueda").toArray()).toJson().toStdString();
    EXPECT_EQ(primeiraLinha(banco(), "SELECT COUNT(*) AS \"n\" FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"descricao\" LIKE '%REFRIGERANTE%'",
                            {venda}).value("n").toInt(), 2);
    // The rest in cash with a note of 100,00: the tab takes what it owed (its 78,00 less the
    // 10,00 of PIX), the note's row holds 100,00, the change goes back as its own row and the
    // page shows it; the tab is closed.
    const double troco = primeiraLinha(banco(), "SELECT SUM(\"valor\") AS \"v\" FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"categoria\" = 'TROCO'",
                                       {venda}).value("v").toDouble();
    EXPECT_DOUBLE_EQ(troco, 32.0);
    EXPECT_TRUE(r.value("avisoTroco").toString().endsWith("Troco: " + floatParaMoeda(troco))) << r.value("avisoTroco").toString().toStdString();
    EXPECT_EQ(primeiraLinha(banco(), "SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).value("status").toInt(), 1);
    // Every control a waiter taps is at least 44 px high, on each screen of the order.
    const QJsonObject alturas = r.value("alturas").toObject();
    EXPECT_EQ(alturas.size(), 4);
    for (auto it = alturas.begin(); it != alturas.end(); ++it) EXPECT_GE(it.value().toDouble(), 44.0) << it.key().toStdString();
    // Nothing loaded from outside the server; no script error.
    EXPECT_EQ(r.value("externos").toArray(), QJsonArray()) << QJsonDocument(r.value("externos").toArray()).toJson().toStdString();
    EXPECT_EQ(r.value("erros").toArray(), QJsonArray());
    for (const char* c : {"01-login", "02-comandas", "03-item", "04-carrinho", "05-envio", "06-comanda", "07-pagamento", "08-queda"})
        EXPECT_TRUE(QFile::exists(capturas + "/" + c + ".png")) << c;
}

// The administrator's pages: each path answers its page or script, and each page writes once
// through the routes the web app already has; markup typed into a name stays text.
TEST_F(NavegadorZambrel, AdminPagesAnswerAndEachMakesAWrite)
{
    const FerramentasNavegador f = ferramentasNavegador();
    EXIGIR_NAVEGADOR(f.ausente);
    const QString pizzas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "PIZZAS"}, {"status", 1}, {"ordem", 1}});
    const QString calabresa = item(pizzas, "CALABRESA");
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 3}, {"status", 1}});

    const QJsonObject r = rodarScript(f, QStringLiteral("admin.cjs"), {"--usuario", kEmailConta, "--senha", "Conta#Forte"});
    ASSERT_FALSE(HasFailure());

    const QJsonObject paginas = r.value("paginas").toObject();
    EXPECT_EQ(paginas.size(), 9);
    for (auto it = paginas.begin(); it != paginas.end(); ++it) {
        const QJsonObject pg = it.value().toObject();
        EXPECT_EQ(pg.value("status").toInt(), 200) << it.key().toStdString();
        EXPECT_GT(pg.value("tamanho").toInt(), 200) << it.key().toStdString();
        const bool script = it.key().endsWith(".js");
        EXPECT_TRUE(pg.value("tipo").toString().startsWith(script ? "application/javascript" : "text/html")) << it.key().toStdString();
    }

    // The category, as typed, stays text: no element came from it.
    EXPECT_EQ(primeiraLinha(banco(), "SELECT COUNT(*) AS N FROM \"categorias\" WHERE \"nome\" = 'SOBREMESAS <B>FINAS</B>' AND \"empresaid\" = ?", {kEmpresa})
                  .value("N").toInt(), 1);
    EXPECT_EQ(r.value("marcacao").toInt(), 0);
    QStringList itens;
    for (const QJsonValue& v : r.value("itens").toArray()) itens << v.toString();
    EXPECT_TRUE(itens.contains("PUDIM — ÚNICO R$ 8,50")) << itens.join(" | ").toStdString();
    EXPECT_EQ(primeiraLinha(banco(), "SELECT \"foto\", \"nome\" FROM \"itens\" WHERE \"id\" = ?", {calabresa}).value("foto").toString(),
              "https://fotos.exemplo.com/pizza.jpg");
    QFile arquivo(caminho("config-comandas.json"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QJsonObject config = QJsonDocument::fromJson(arquivo.readAll()).object();
    EXPECT_EQ(config.value("site").toObject().value("nome").toString(), "PIZZARIA DO ZE");
    EXPECT_EQ(config.value("titulo").toString(), "Comandas do Zé");
    EXPECT_EQ(r.value("tituloApp").toString(), "Comandas do Zé");
    // The table's QR code carries its signed code.
    const QJsonArray qr = r.value("qrCodes").toArray();
    ASSERT_EQ(qr.size(), 1);
    EXPECT_TRUE(qr[0].toString().endsWith("/?comanda=3&codigo=" + codigoMesa(3))) << qr[0].toString().toStdString();
    // The page was opened on this PC's loopback, which no phone reaches: the code points at the
    // PC's address on the network.
    EXPECT_TRUE(qr[0].toString().startsWith(enderecoNaRede(servidor->porta()) + "/?")) << qr[0].toString().toStdString();

    // Every control a finger taps is at least 44 px high.
    const QJsonObject alturas = r.value("alturas").toObject();
    for (auto it = alturas.begin(); it != alturas.end(); ++it) EXPECT_GE(it.value().toDouble(), 44.0) << it.key().toStdString();
    // Nothing but the photo itself comes from outside the server.
    for (const QJsonValue& e : r.value("externos").toArray()) EXPECT_EQ(e.toString(), "https://fotos.exemplo.com/pizza.jpg");
    EXPECT_EQ(r.value("erros").toArray(), QJsonArray());
}

// Staff without "Enviar Pedido do Móvel" is told at login, before building a cart, and is not
// offered the send button (the server still refuses the order with 403).
TEST_F(NavegadorZambrel, StaffWithoutTheRightIsToldBeforeACart)
{
    const FerramentasNavegador f = ferramentasNavegador();
    EXIGIR_NAVEGADOR(f.ausente);
    const QString caixa = pessoa("CAIXA SEM PEDIDOS", "caixa@loja.com", "caixa123");
    ASSERT_TRUE(gravarPermissao(caixa, "Abrir Caixas", true)); // staff, but without the right to send orders
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 5}, {"status", 1}});
    const QJsonObject r = rodarScript(f, QStringLiteral("semDireito.cjs"), {"--usuario", "caixa@loja.com", "--senha", "caixa123"});
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(r.value("aviso").toBool());
    EXPECT_TRUE(r.value("textoAviso").toString().contains("Seu login não permite enviar pedidos"));
    EXPECT_FALSE(r.value("botaoEnviar").toBool());
    EXPECT_EQ(r.value("erros").toArray(), QJsonArray());
}

// A customer's order whose first answer is lost: the page asks the server whether it arrived
// before the cart may change, learns it did, forgets the cart and shows it waiting for the
// shop. With the server off the air the page says it does not answer, not that the order may
// have arrived, and the cart cannot change; the same cart sent again is written once.
TEST_F(NavegadorZambrel, ACustomersOrderSaysItWaitsForTheShopAndALostAnswerIsAskedAbout)
{
    const FerramentasNavegador f = ferramentasNavegador();
    EXIGIR_NAVEGADOR(f.ausente);
    pessoa("MARIA CLIENTE", "maria@cliente.com", "maria123"); // no staff right: a customer
    const QString bebidas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "BEBIDAS"}, {"status", 1}, {"ordem", 1}});
    preco(item(bebidas, "REFRIGERANTE"), "LATA", 6.5);
    const QJsonObject r = rodarScript(f, QStringLiteral("cliente.cjs"), {"--usuario", "maria@cliente.com", "--senha", "maria123"});
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(r.value("avisoPerdido").toString(),
              "A conexão com o servidor caiu antes da resposta, mas o pedido chegou: a comanda abaixo está como ficou.");
    EXPECT_EQ(r.value("telaDepoisDaQueda").toString(), "telaComanda");
    EXPECT_EQ(r.value("carrinhoDepoisDaQueda").toString(), "0");
    const QString foraDoAr = r.value("avisoForaDoAr").toString();
    EXPECT_TRUE(foraDoAr.contains("O servidor não responde") && !foraDoAr.contains("pode ter chegado") &&
                foraDoAr.contains("O carrinho foi mantido e só pode mudar depois que o servidor disser se o pedido chegou"))
        << foraDoAr.toStdString();
    EXPECT_TRUE(r.value("removerTravado").toBool());
    EXPECT_TRUE(r.value("envioLiberado").toBool());
    EXPECT_TRUE(r.value("avisoAguardando").toString().contains("aguarda a aprovação da loja")) << r.value("avisoAguardando").toString().toStdString();
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT c.\"status\", (SELECT COUNT(*) FROM \"comerciositens\" l WHERE l.\"comercioid\" = c.\"id\") FROM \"comercios\" c"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 10); // waiting for the counter
        EXPECT_EQ(q.value(1).toInt(), 1);  // each order once
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(r.value("erros").toArray(), QJsonArray());
}

// A customer at the table follows the order: waiting, then accepted with its lines in the tab,
// then a second one refused with the reason the counter gave. The counter answers each order
// as soon as it is stored, while the page waits for the answer.
TEST_F(NavegadorZambrel, ACustomerAtTheTableSeesTheOrderWaitAndThenAcceptedOrRefused)
{
    const FerramentasNavegador f = ferramentasNavegador();
    EXIGIR_NAVEGADOR(f.ausente);
    const QString bebidas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "BEBIDAS"}, {"status", 1}, {"ordem", 1}});
    preco(item(bebidas, "REFRIGERANTE"), "LATA", 6.5);
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 4}, {"status", 1}});
    // The page's picture of the waiting order is the sign that it showed it: only then does
    // the counter answer.
    QProcess p;
    iniciarScript(p, f, QStringLiteral("mesaCliente.cjs"), {"--comanda", "4", "--codigo", codigoMesa(4)}, "mesa-01-aguardando.png");
    const QString sinal = capturas + "/mesa-01-aguardando.png";
    // The counter's answers, each once its order waits.
    const auto aguardando = [&] {
        QString id;
        esperarAte([&] {
            id = primeiraLinha(banco(), "SELECT \"id\" FROM \"comercios\" WHERE \"status\" = 10").value("id").toString();
            return !id.isEmpty() || p.state() == QProcess::NotRunning;
        }, 120000);
        return id;
    };
    QString erro;
    const QString primeiro = aguardando();
    ASSERT_FALSE(primeiro.isEmpty()) << p.readAllStandardError().toStdString();
    esperarAte([&] { return QFile::exists(sinal) || p.state() == QProcess::NotRunning; }, 120000);
    EXPECT_EQ(decidirPedidoOnline(banco(), primeiro, kStatusComercioAberto, nullptr, &erro), DecisaoPedido::Gravada) << erro.toStdString();
    const QString segundo = aguardando();
    ASSERT_FALSE(segundo.isEmpty()) << p.readAllStandardError().toStdString();
    EXPECT_EQ(decidirPedidoOnline(banco(), segundo, kStatusComercioCancelado, nullptr, &erro, "Cozinha fechada para porções"),
              DecisaoPedido::Gravada);
    const QJsonObject r = resultadoScriptNavegador(p);
    ASSERT_FALSE(HasFailure());

    const auto primeiroCartao = [&](const char* nome) { return r.value(nome).toArray().first().toObject(); };
    EXPECT_EQ(primeiroCartao("aguardando").value("status").toInt(), 10);
    EXPECT_TRUE(primeiroCartao("aguardando").value("texto").toString().contains("Aguardando a aprovação da loja"));
    EXPECT_TRUE(primeiroCartao("aguardando").value("texto").toString().contains("1 × REFRIGERANTE"));
    EXPECT_TRUE(primeiroCartao("aceito").value("texto").toString().contains("Pedido aceito pela loja"));
    QStringList linhas;
    for (const QJsonValue& v : r.value("linhasDepoisDeAceito").toArray()) linhas << v.toString();
    EXPECT_EQ(linhas.filter("REFRIGERANTE").size(), 1) << linhas.join(" | ").toStdString();
    const QJsonArray recusado = r.value("recusado").toArray();
    ASSERT_EQ(recusado.size(), 2);
    EXPECT_TRUE(recusado[0].toObject().value("texto").toString().contains("Pedido recusado pela loja"));
    EXPECT_TRUE(recusado[0].toObject().value("texto").toString().contains("Motivo: Cozinha fechada para porções"))
        << recusado[0].toObject().value("texto").toString().toStdString();
    EXPECT_TRUE(recusado[1].toObject().value("texto").toString().contains("Pedido aceito pela loja"));
    const auto json = [](const QJsonArray& a) { return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString(); };
    EXPECT_EQ(json(r.value("depoisDeDoisToques").toArray()), json(recusado));
    EXPECT_EQ(r.value("erros").toArray(), QJsonArray());
}

// A waiter's order whose kitchen ticket is still being tried when the answer goes out (the
// printer holds it until the page showed that), then fails: the page says it is being tried,
// the tab says the same and, looking again by itself, then says the kitchen did not get it in
// place of the send's note.
TEST_F(NavegadorZambrel, TheTabSaysWhenTheKitchenDidNotGetTheOrder)
{
    const FerramentasNavegador f = ferramentasNavegador();
    EXIGIR_NAVEGADOR(f.ausente);
    if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
    const QString garcom = pessoa("JOAO GARCOM", "garcom@loja.com", "mesa123");
    ASSERT_TRUE(gravarPermissao(garcom, "Enviar Pedido do Móvel", true));
    const QString lanches = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "LANCHES"}, {"status", 1}, {"ordem", 1}});
    const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", "CHAPA"}, {"entrega", 1}, {"status", 1}});
    ASSERT_TRUE(gravarImpressoraLocal(local, 7, "termica-parada"));
    ConfigFilaTermica termica;
    termica.escPos = true;
    ASSERT_TRUE(gravarFilaTermica("termica-parada", termica));
    preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", lanches}, {"nome", "X-TUDO"}, {"status", 1}, {"controlarentrega", 1},
                          {"localid", local}}),
          "", 28);
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 9}, {"status", 1}});
    ASSERT_TRUE(gravarOpcoesImpressaoZambrel({true, false, false}));
    RetencaoImpressaoZambrel impressora; // the try holds until the page showed it is being tried

    QProcess p;
    iniciarScript(p, f, QStringLiteral("impressaoComanda.cjs"), {"--usuario", "garcom@loja.com", "--senha", "mesa123", "--comanda", "9"},
                  "impressao-01-tentando.png");
    const QString imagem = capturas + "/impressao-01-tentando.png";
    esperarAte([&] { return QFile::exists(imagem) || p.state() == QProcess::NotRunning; }, 120000);
    impressora.soltar();
    const QJsonObject r = resultadoScriptNavegador(p);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(r.value("avisoEnvio").toString().startsWith("Pedido enviado, mas a impressão no local CHAPA ainda não saiu"))
        << r.value("avisoEnvio").toString().toStdString();
    EXPECT_TRUE(r.value("tentando").toString().contains("ainda não saiu")) << r.value("tentando").toString().toStdString();
    EXPECT_TRUE(r.value("falhou").toString().startsWith("Último pedido desta comanda: a impressão não saiu no local CHAPA: "))
        << r.value("falhou").toString().toStdString();
    EXPECT_FALSE(r.value("falhou").toString().contains("..")) << r.value("falhou").toString().toStdString();
    EXPECT_EQ(r.value("avisoDepois").toString(), ""); // the send's note gave way to the outcome
    EXPECT_EQ(r.value("erros").toArray(), QJsonArray());
}
