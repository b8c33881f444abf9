/*
 * These tests drive the card terminal payment code against a scripted peer that plays both the
 * local relay and the orders API and records the requests it gets. An order is built, sent through
 * the fixture's enviar(), polled for payment, and then paid, declined or cancelled by telling the
 * peer what happened. Settings, the id of the current order and a debug text live in the shared
 * StoneVariaveis, so a step can depend on what an earlier one left there. Messages to the user are
 * announced with msgs->esperar() before the call that raises them. Other tests cover stored
 * settings, the permission needed to change them, and the hold that keeps two stations from
 * charging one sale.
 */
#include "finance/pagamentosDeTeste.h"
#include "finance/ganchosFinanceiro.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "finance/pagamentos/stone/funcaoStone.h"
#include "core/settings/uCriptografia.h"
#include "core/text/codigos/funcaoMD5.h"

#include <QJsonDocument>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
}

TEST_F(StoneFixture, PedidoComOsMembrosNaOrdemDoRelayTextosEscapadosEAComandaDaVenda)
{
    const QByteArray esperado =
        R"({"stone":{"code":"abcdef0123","customer":{"name":"Jos\u00e9"},"items":[{"amount":1012,)"
        R"("description":"Pedido abcdef0123 Comanda: 7","quantity":"1"}],"closed":false,"poi_payment_settings":)"
        R"({"visible":"true","print_order_receipt":"false","devices_serial_number":["SN1"],"payment_setup":)"
        R"({"type":"credit","installments":3,"installment_type":"issuer"},"display_name":"Pedido #ABCDE Comanda: 7"}},)"
        R"("uuid":"CONTA1","lancamento":{"empresaid":"E1","comercioid":"abcdef0123","caixaid":"C1","operacao":1,)"
        R"("categoria":"VENDAS","funcionarioid":"U1"}})";
    EXPECT_EQ(stoneMontarPedido("abcdef0123", 7, QStringLiteral("José"), 10.125, "SN1", "credit", 3, "issuer"), esperado);

    // Without a tab neither the description nor the display name names one; the listed mode
    // leaves the payment set-up to the operator at the terminal.
    StoneVariaveis.PedidosListado = true;
    // Here the answer is parsed and looked up by name, since member order is already pinned above.
    // A method is still passed ("pix"), yet no payment_setup may come out while PedidosListado is
    // on.
    const QJsonObject s =
        QJsonDocument::fromJson(stoneMontarPedido("abcdef0123", 0, "X", 10, "SN1", "pix", 1, "merchant")).object()["stone"].toObject();
    EXPECT_EQ(s["items"].toArray()[0].toObject()["description"].toString(), "Pedido abcdef0123");
    EXPECT_EQ(s["poi_payment_settings"].toObject()["display_name"].toString(), "Pedido #ABCDE");
    EXPECT_FALSE(s["poi_payment_settings"].toObject().contains("payment_setup"));
}

// 10.125 and 10.375 are exact in binary, so they are true ties at 1012.5 and 1037.5 cents: the
// first goes down to 1012 and the second up to 1038, both even. 25.9 has no exact binary form and
// must still give 2590.
TEST(StoneValores, CentavosComEmpateParaOPar)
{
    const struct { double valor; qint64 centavos; } casos[] = {{10.125, 1012}, {10.375, 1038}, {10.50, 1050}, {0.01, 1}, {25.9, 2590}};
    for (const auto& c : casos) EXPECT_EQ(stoneValorEmCentavos(c.valor), c.centavos) << c.valor;
    // Basic authentication encodes "user:password"; the key is the user and the password is empty,
    // so the colon must stay.
    EXPECT_EQ(stoneCabecalhoAutorizacao("sk_abc"), "Basic " + QString::fromLatin1(QByteArray("sk_abc:").toBase64()));
}

TEST_F(StoneFixture, PagamentoNaMaquininhaConfirmaEPuxaOsLancamentosDaVenda)
{
    QStringList puxados;
    // The hook holds puxados by reference, so it must not outlive this test body; limparGanchos()
    // below drops it.
    ganchosFinanceiro().atualizarLancamentosComercio = [&](const QString& id) {
        puxados << id;
        return true;
    };
    SessaoGlobal.modoProducao = 1;

    const QString id = enviar();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(StoneVariaveis.StoneOrderId, id);
    EXPECT_TRUE(StoneVariaveis.debug.startsWith("Conteúdo enviado à API local: {\"stone\""));
    // The debug text quotes what was sent, so this guards against the secret key ending up in it.
    EXPECT_FALSE(StoneVariaveis.debug.contains("sk_teste"));
    const QJsonArray envios = peer.requisicoes("/relay/iniciarPagamento");
    ASSERT_EQ(envios.size(), 1);
    EXPECT_EQ(cabecalhos(envios[0])["Content-Type"].toString(), "application/json");
    EXPECT_EQ(cabecalhos(envios[0])["ServiceRefererName"].toString(), "5f2b7c0e9a1d4e3f8b6a2c1d");
    EXPECT_EQ(corpo(envios[0])["stone"].toObject()["items"].toArray()[0].toObject()["amount"].toInt(), 2590);

    // An order still waiting for the customer answers false without throwing, so the caller can
    // keep polling; the same call turns true once the peer marks the order paid.
    EXPECT_FALSE(funcaoStoneVerificarPagamento(id));
    ASSERT_TRUE(peer.controle("pagar", {{"orderId", id}}));
    EXPECT_TRUE(funcaoStoneVerificarPagamento(id));
    // The status query goes to the relay, which must not be handed the account's key.
    EXPECT_FALSE(cabecalhos(peer.requisicoes("/relay/conferirPagamento/").at(0)).contains("Authorization"));

    // A blank sale id is refused before the hook runs, which is why puxados ends up with a single
    // entry.
    EXPECT_FALSE(AtualizarLancamentosPorComercio("  "));
    EXPECT_TRUE(AtualizarLancamentosPorComercio("abcdef0123"));
    EXPECT_EQ(puxados, QStringList{"abcdef0123"});
    EXPECT_EQ(SessaoGlobal.modoProducao.load(), 1);

    // Without the sync module the pull is skipped, not faked.
    limparGanchos();
    EXPECT_FALSE(AtualizarLancamentosPorComercio("abcdef0123"));
}

TEST_F(StoneFixture, RecusaTempoEsgotadoERespostasSemPedido)
{
    const QString id = enviar();
    ASSERT_TRUE(peer.controle("recusar", {{"orderId", id}}));
    // A decline reads as "not paid", the same false as a pending order, while a blank order id is
    // an error and throws.
    EXPECT_FALSE(funcaoStoneVerificarPagamento(id));
    EXPECT_THROW(funcaoStoneVerificarPagamento(" "), ErroPagamento);

    // The answer's id may sit inside "order"; an empty one names no order at all.
    ASSERT_TRUE(peer.controle("forma", {{"aninhada", true}}));
    EXPECT_FALSE(enviar().isEmpty());
    // Each row gives a status, a body and the piece of the error text expected for it. The first
    // three show that HTTP 200 alone is not success: without a usable id there would be nothing to
    // poll or cancel.
    esperarErros({{200, R"({"orderId":""})", "não contém campo \"id\""},
                  {200, R"({"order":{}})", "não contém campo \"id\""},
                  {200, "<html>", "JSON inválida"},
                  {500, R"({"message":"falhou"})", "HTTP 500 - Internal Server Error"}},
                 [&] { enviar(); });

    ASSERT_TRUE(peer.roteiro({{"atrasoMs", 2500}, {"vezes", 1}}));
    // The peer waits 2500 ms against a read limit of 500 ms. Running out of time must throw,
    // because a false would claim that the payment was checked and not found.
    StoneVariaveis.leituraMs = 500;
    EXPECT_THROW(funcaoStoneVerificarPagamento(id), ErroPagamento);
}

TEST_F(StoneFixture, CancelamentoDeUmPedidoPendenteEOPagoQueNaoSeCancela)
{
    const QString id = enviar();
    msgs->esperar(Tipo::Informar, "Pagamento cancelado com sucesso.");
    // The call takes no id: it acts on the order the last enviar() left in StoneVariaveis, so the
    // order of the calls matters throughout this test.
    stoneCancelarPedido();
    const QJsonArray patches = peer.requisicoes("/core/v5/orders/");
    ASSERT_EQ(patches.size(), 1);
    EXPECT_EQ(patches[0].toObject()["metodo"].toString(), "PATCH");
    EXPECT_EQ(patches[0].toObject()["caminho"].toString(), "/core/v5/orders/" + id + "/closed");
    EXPECT_EQ(patches[0].toObject()["corpo"].toString(), R"({"status":"canceled"})");
    EXPECT_EQ(cabecalhos(patches[0])["Authorization"].toString(), stoneCabecalhoAutorizacao("sk_teste"));
    EXPECT_TRUE(StoneVariaveis.debug.contains("Resposta cancelamento: HTTP 200 - "));

    const QString pago = enviar();
    ASSERT_TRUE(peer.controle("pagar", {{"orderId", pago}}));
    msgs->esperar(Tipo::Avisar, "já foi pago");
    stoneCancelarPedido();
    // The count is still 1, so the paid order was recognised before a second PATCH went out.
    EXPECT_EQ(peer.requisicoes("/core/v5/orders/").size(), 1);

    // Refused by the API (no longer pending after a decline).
    const QString recusado = enviar();
    ASSERT_TRUE(peer.controle("recusar", {{"orderId", recusado}}));
    EXPECT_THROW(stoneCancelarPedido(), ErroPagamento);
    msgs->verificarConsumidas();
}

TEST_F(StoneFixture, SoUmaRespostaDeSucessoValidaAChave)
{
    const struct { int status; bool valida; } casos[] = {{200, true}, {401, false}, {403, false}, {404, false}, {500, false}, {503, false}};
    for (const auto& c : casos) {
        // The scripted answer serves one request, so each pass of the loop meets its own status
        // and the peer is back to its normal behaviour afterwards.
        ASSERT_TRUE(peer.roteiro({{"status", c.status}, {"corpoBruto", "{}"}, {"vezes", 1}}));
        EXPECT_EQ(validarChaveSecretaStone("sk_teste"), c.valida) << c.status;
    }
    EXPECT_TRUE(validarChaveSecretaStone("sk_teste"));
    EXPECT_FALSE(validarChaveSecretaStone("outra"));
    EXPECT_FALSE(validarChaveSecretaStone("  "));
    const QJsonArray r = peer.requisicoes("/core/v5/orders?code=validacao-chave-");
    ASSERT_FALSE(r.isEmpty());
    // The last request recorded carries "outra", although a blank key was tried after it: a blank
    // key is turned down without asking the API.
    EXPECT_EQ(cabecalhos(r.last())["Authorization"].toString(), stoneCabecalhoAutorizacao("outra"));
    peer.parar();
    // With the peer stopped, a failed connection gives false rather than an exception, even for a
    // key accepted a moment ago.
    EXPECT_FALSE(validarChaveSecretaStone("sk_teste"));
}

TEST_F(StoneFixture, ConfiguracoesGravadasCifradasComDireitoELidasDeVolta)
{
    ConfiguracoesStone c;
    c.secretKey = "sk_live_segredo";
    c.parcelamentoPermitir = true;
    c.qtdMaxParcelas = 6;
    c.parcelamentoTipo = 1;
    c.parcelamentoEditar = true;
    c.pedidosListado = 1;

    msgs->esperar(Tipo::Qualquer, "Você não tem permissão para \"Configurar Maquininhas de Cartão\"");
    QString erro;
    EXPECT_FALSE(gravarConfiguracoesStone(c, &erro));
    // Without the permission nothing may be written, not even an empty file.
    EXPECT_FALSE(QFile::exists(caminho("stone.ini")));

    concederMaquininhas();
    ASSERT_TRUE(gravarConfiguracoesStone(c, &erro)) << erro.toStdString();
    const QString gravada = lerINIString("stoneconnect", "SecretKey", "stone.ini", "");
    EXPECT_TRUE(gravada.startsWith("qv1:"));
    EXPECT_FALSE(gravada.contains("segredo"));
    EXPECT_EQ(descriptografar(gravada), "sk_live_segredo");
    const ConfiguracoesStone lida = lerConfiguracoesStone();
    EXPECT_EQ(lida.secretKey, "sk_live_segredo");
    EXPECT_TRUE(lida.parcelamentoPermitir && lida.parcelamentoEditar);
    EXPECT_EQ(lida.qtdMaxParcelas, 6);
    EXPECT_EQ(lida.pedidosListado, 1);
    // Saving reloads the state at once.
    EXPECT_EQ(StoneVariaveis.SecretKey, "sk_live_segredo");
    // The stored index 1 is translated to the word the order's JSON uses for the instalment type.
    EXPECT_EQ(StoneVariaveis.tipoParcelamento, "issuer");
    EXPECT_TRUE(StoneVariaveis.PedidosListado);

    // The webhook password's prefix is a setting.
    EXPECT_EQ(stoneWebhookSenha(), gerarMD5("quorvel-stone-webhook-CONTA1", 1));
    gravarINIString("Stone", "PrefixoWebhook", "outro-", "config-local.ini");
    // The prefix is kept in memory, so the new one counts after this reload; the password is the
    // MD5 of prefix plus account id.
    stoneCarregarEnderecos();
    EXPECT_EQ(stoneWebhookSenha(), gerarMD5("outro-CONTA1", 1));
    EXPECT_EQ(stoneWebhookUrl(), peer.url() + "relay/webhook");
    msgs->verificarConsumidas();
}

TEST_F(StoneFixture, MaquininhasRegravadasComDireitoEOsRestosIgnorados)
{
    const QList<TStoneMaquina> tres{{"Balcão", "SN1"}, {"", "SN2"}, {"Mesa", "SN3"}};
    msgs->esperar(Tipo::Qualquer, "Configurar Maquininhas de Cartão");
    EXPECT_FALSE(gravarMaquinasStone(tres));
    concederMaquininhas();
    ASSERT_TRUE(gravarMaquinasStone(tres));
    EXPECT_EQ(StoneVariaveis.quantidadeMaquinas, 3);
    QList<TStoneMaquina> duas = tres;
    duas.removeAt(1);
    // With the middle entry gone, SN3 moves from section Maquina3 to Maquina2. The old section
    // stays in the file, so readers must go by Quantidade and not by which sections exist.
    ASSERT_TRUE(gravarMaquinasStone(duas));
    EXPECT_EQ(lerINIInteger("stone", "Quantidade", "stone_maquininhas.ini", 0), 2);
    EXPECT_EQ(lerINIString("Maquina2", "Serial", "stone_maquininhas.ini", ""), "SN3");
    EXPECT_EQ(lerINIString("Maquina3", "Serial", "stone_maquininhas.ini", ""), "SN3"); // left, not counted
    const QList<TStoneMaquina> lidas = lerMaquinasStone();
    ASSERT_EQ(lidas.size(), 2);
    EXPECT_EQ(textoMaquinaStone(lidas[1]), "SN3 | Mesa");
    EXPECT_EQ(textoMaquinaStone({"", "SN9"}), "SN9 | (sem nome)");
    msgs->verificarConsumidas();
}

TEST_F(StoneFixture, PedidosDaContaEMudancaDeStatusComODireitoDeMarcarPago)
{
    const QString a = enviar();
    enviar();
    ASSERT_TRUE(peer.controle("pagar", {{"orderId", a}}));
    const QList<PedidoStone> pendentes = stoneListarPedidos(1, "pending");
    ASSERT_EQ(pendentes.size(), 1);
    // The order was sent under the full sale id, but the listing gives the short code that also
    // appears in its display name.
    EXPECT_EQ(pendentes[0].code, "ABCDE");
    EXPECT_FALSE(pendentes[0].closed);
    EXPECT_EQ(stoneListarPedidos(1, "Todos").size(), 2);
    EXPECT_TRUE(peer.requisicoes("/core/v5/orders?page=1&size=30&status=pending").size() == 1);

    msgs->esperar(Tipo::Qualquer, "Configurar Maquininhas de Cartão");
    EXPECT_FALSE(stoneAlterarStatusPedido(pendentes[0].id, "paid"));
    // The refusal happens before any request. Marking an order as failed, just below, goes through
    // without that permission.
    EXPECT_TRUE(peer.requisicoes("/core/v5/orders/").isEmpty());
    EXPECT_TRUE(stoneAlterarStatusPedido(pendentes[0].id, "failed"));
    EXPECT_TRUE(StoneVariaveis.debug.startsWith("URL " + peer.url() + "core/v5/orders/"));
    EXPECT_THROW(stoneAlterarStatusPedido(pendentes[0].id, "failed"), ErroPagamento); // no longer pending

    StoneVariaveis.SecretKey = "errada";
    // A rejected key throws, so it cannot be mistaken for an account without orders.
    EXPECT_THROW(stoneListarPedidos(1, "Todos"), ErroPagamento);
    msgs->verificarConsumidas();
}

// The amount handed to the terminal is what was left when its window opened: a sale that owes
// less now (a line removed at another station, paid meanwhile, finished) sends no order.
TEST_F(StoneFixture, PedidoAcimaDoQueAVendaDeveAgoraNaoSaiParaAMaquininha)
{
    const struct
    {
        const char* mudanca;
        const char* recusa;
    } casos[] = {
        {"UPDATE \"comercios\" SET \"total\" = 20 WHERE \"id\" = 'abcdef0123'", "O total da negociação mudou"},
        {"UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'abcdef0123'", "não está mais aberta"},
        {"DELETE FROM \"comercios\" WHERE \"id\" = 'abcdef0123'", "não existe mais"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mudanca);
        // The sale is rebuilt as open with a total of 25.9 for each case, as the previous one
        // changed or deleted it.
        executar("DELETE FROM \"comercios\" WHERE \"id\" = 'abcdef0123'");
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"total\") "
                 "VALUES ('abcdef0123', 'E1', 0, 0, 25.9)");
        executar(c.mudanca);
        try {
            // This is the amount from when the window opened. In the first case the sale now owes
            // 20, so 25.9 is too much.
            enviar(25.9);
            ADD_FAILURE() << "pedido enviado";
        } catch (const ErroPagamento& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.recusa))) << e.mensagem().toStdString();
        }
    }
    // Checked after all three cases: the refusal comes before anything reaches the peer.
    EXPECT_TRUE(peer.requisicoes().isEmpty());
}

TEST_F(StoneFixture, PedidoEmCursoSeguraAVendaContraOCartaoDeOutraEstacao)
{
    // Tries to reserve the same sale for a card at another station; nullopt means it may go ahead,
    // and a text is the reason for refusal.
    const auto outraEstacao = [](const QString& estacao, const QString& identificacao = QString()) {
        CobrancaCartao c;
        c.comercioId = "abcdef0123";
        c.canal = "TEF";
        c.identificacao = identificacao;
        c.valor = 10;
        c.estacao = estacao;
        return reservarCobrancaCartao(c);
    };
    // This station's order at the terminal: the other station's card is refused, naming it.
    enviar();
    const std::optional<QString> recusa = outraEstacao("CAIXA-2");
    ASSERT_TRUE(recusa.has_value());
    EXPECT_TRUE(recusa->startsWith(QStringLiteral("Outra estação (") + estacaoCartao() + ") está cobrando")) << recusa->toStdString();
    // The window ends the order (paid and entered, cancelled, or given up): it may go.
    ASSERT_TRUE(liberarCobrancaCartao(kCanalCobrancaStone, "abcdef0123"));
    // With an empty identificacao this leaves no hold behind: the enviar() that follows still gets
    // as far as the relay.
    EXPECT_EQ(outraEstacao("CAIXA-2"), std::nullopt);
    // An order the relay did not take holds nothing.
    esperarErros({{500, R"({"message":"falhou"})", "HTTP 500"}}, [&] { enviar(); });
    EXPECT_EQ(outraEstacao("CAIXA-2"), std::nullopt);
    // The other station's card in flight: no order leaves for the terminal.
    ASSERT_EQ(outraEstacao("CAIXA-2", "7770001"), std::nullopt);
    // Earlier orders are already in the peer's record, so the check compares counts instead of
    // expecting zero.
    const qsizetype antes = peer.requisicoes("/relay/iniciarPagamento").size();
    try {
        enviar();
        ADD_FAILURE() << "pedido enviado";
    } catch (const ErroPagamento& e) {
        EXPECT_TRUE(e.mensagem().startsWith("Outra estação (CAIXA-2) está cobrando esta venda no cartão desde "))
            << e.mensagem().toStdString();
    }
    EXPECT_EQ(peer.requisicoes("/relay/iniciarPagamento").size(), antes);
    // This hold is released by the identification it was made with, whereas the terminal's own was
    // released by sale id.
    ASSERT_TRUE(liberarCobrancaCartao("TEF", "7770001"));
    EXPECT_FALSE(enviar().isEmpty());
}
