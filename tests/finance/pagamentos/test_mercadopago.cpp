/*
 * Drives the Mercado Pago terminal payment against a scripted peer that stands for the payment
 * service and the relay and keeps the requests it received. Sending an order leaves its id in
 * MercadoPagoVariaveis, and the tests pass that id on to be verified or cancelled; a confirmed
 * payment becomes a row in lancamentos. The salt in the same global decides whether a new send
 * repeats an order or starts another. Dialogs are scripted in msgs before the call that shows
 * them, while failures of an order or a check arrive as ErroPagamento.
 */
#include "finance/pagamentosDeTeste.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "core/settings/uCriptografia.h"
#include "core/text/codigos/funcaoMD5.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Works out the expected key with Qt's own hash, as lower-case hexadecimal.
QString md5(const QByteArray& b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex()); }
}

TEST_F(MercadoPagoFixture, PedidoNaOrdemDaApiComValorEmTextoEChaveDeIdempotencia)
{
    // The text is compared whole, so the order of its keys counts too. A QJsonObject would sort
    // them and put "config" before "type". The amount 25.9 goes out as the text "25.90".
    EXPECT_EQ(mercadoPagoMontarPedido("T1", "abc", "credit_card", 25.9),
              R"({"type":"point","external_reference":"abc","expiration_time":"PT16M","transactions":{"payments":)"
              R"([{"amount":"25.90"}]},"config":{"payment_method":{"default_type":"credit_card"},"point":)"
              R"({"terminal_id":"T1","print_on_terminal":"no_ticket"}},"description":"Venda PDV"})");
    // With no method given, the payment_method part is left out instead of being sent empty.
    EXPECT_FALSE(mercadoPagoMontarPedido("T1", "abc", "", 1).contains("payment_method"));
    EXPECT_EQ(mercadoPagoTextoValor(1234.5), "1234.50");

    // Pressing the same button twice repeats the key; a new window (new salt) makes a new one.
    ASSERT_TRUE(enviar());
    const QString primeiro = MercadoPagoVariaveis.orderId;
    ASSERT_TRUE(enviar());
    EXPECT_EQ(MercadoPagoVariaveis.orderId, primeiro);
    // Both presses reached the service, yet the order id stayed the same: the repeat is recognised
    // by its key, not held back on this side.
    const QJsonArray pedidos = peer.requisicoes("/v1/orders");
    ASSERT_EQ(pedidos.size(), 2);
    // The key hashes the sale id abcdef0123, the amount as 25.90 and the salt SAL1, joined without
    // separators. A change in any of them makes a different order.
    const QString chave = md5("abcdef012325.90SAL1");
    for (const QJsonValue& p : pedidos) {
        EXPECT_EQ(cabecalhos(p)["X-Idempotency-Key"].toString(), chave);
        EXPECT_EQ(cabecalhos(p)["Authorization"].toString(), "Bearer APP_USR-teste");
    }
    // The terminal is busy with that order: another one is refused with its own message.
    MercadoPagoVariaveis.sal = "SAL2";
    msgs->esperar(Tipo::Avisar, "Já existe outro pagamento pendente na maquininha!");
    // The call must throw; getting past it is marked as a failure, or a silent success would let
    // the test pass.
    try {
        enviar();
        ADD_FAILURE();
    } catch (const ErroPagamento& e) {
        EXPECT_TRUE(e.mensagem().contains("already_queued_order_on_terminal"));
    }
    msgs->verificarConsumidas();
}

TEST_F(MercadoPagoFixture, PagamentoGravaOLancamentoNoCaixaDeTrabalhoComOCodigoDeAutorizacao)
{
    ASSERT_TRUE(enviar(42.5));
    // An order still waiting at the terminal answers false without throwing, so a caller can ask
    // again.
    EXPECT_FALSE(funcaoMercadoPagoVerificarPagamento(MercadoPagoVariaveis.orderId, "abcdef0123"));
    ASSERT_TRUE(peer.controle("pagar", {{"orderId", MercadoPagoVariaveis.orderId}}));
    ASSERT_TRUE(funcaoMercadoPagoVerificarPagamento(MercadoPagoVariaveis.orderId, "abcdef0123"));

    // Exactly one row, so the earlier check that answered false recorded nothing.
    EXPECT_EQ(contar("\"comercioid\" = 'abcdef0123'"), 1);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"caixaid\", \"valor\", \"documento\", \"operacao\", \"status\", \"cnpjcredenciadora\", "
                       "\"empresaid\", \"funcionarioid\", \"formadepagamento\", \"parcela\", \"sincronizado\" "
                       "FROM \"lancamentos\" WHERE \"comercioid\" = 'abcdef0123'"));
    ASSERT_TRUE(q.next());
    // The row must carry the working register, or the payment would not show in that register's
    // closing.
    EXPECT_EQ(q.value(0).toString(), "C1");
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 42.5);
    EXPECT_TRUE(q.value(2).toString().startsWith("AUT"));
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toString(), "10.573.521/0001-91");
    EXPECT_EQ(q.value(6).toString(), "E1");
    EXPECT_EQ(q.value(7).toString(), "U1");
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("CARTÃO DE CRÉDITO"));
    EXPECT_EQ(q.value(9).toString(), "1");
    EXPECT_EQ(q.value(10).toInt(), 0);
    const QJsonArray relay = peer.requisicoes("/relay/pagamentos/");
    ASSERT_FALSE(relay.isEmpty());
    EXPECT_EQ(relay.last().toObject()["caminho"].toString(), "/relay/pagamentos/CONTA1/abcdef0123");

    // Confirming again rewrites the same row.
    ASSERT_TRUE(funcaoMercadoPagoVerificarPagamento("", "abcdef0123"));
    EXPECT_EQ(contar("\"comercioid\" = 'abcdef0123'"), 1);

    // A paid order can no longer be cancelled.
    QString erro;
    // The service's refusal comes back as false with its status in erro; this call does not throw.
    EXPECT_FALSE(mercadoPagoCancelarPedido(MercadoPagoVariaveis.orderId, &erro));
    EXPECT_TRUE(erro.contains("409"));
}

TEST_F(MercadoPagoFixture, RecusaCancelamentoETempoEsgotado)
{
    ASSERT_TRUE(enviar());
    const QString recusado = MercadoPagoVariaveis.orderId;
    ASSERT_TRUE(peer.controle("recusar", {{"orderId", recusado}}));
    EXPECT_FALSE(funcaoMercadoPagoVerificarPagamento(recusado, "abcdef0123"));
    // The condition holds for any row, so this shows that a refused payment left no entry at all,
    // not just none for this sale.
    EXPECT_EQ(contar("1 = 1"), 0);

    // A new salt is needed here: with the old one the key would repeat and stand for the refused
    // order.
    MercadoPagoVariaveis.sal = "SAL2";
    ASSERT_TRUE(enviar());
    const QString pendente = MercadoPagoVariaveis.orderId;
    QString erro;
    EXPECT_TRUE(mercadoPagoCancelarPedido(pendente, &erro)) << erro.toStdString();
    const QJsonArray cancelamentos = peer.requisicoes("/v1/orders/" + pendente + "/cancel");
    ASSERT_EQ(cancelamentos.size(), 1);
    EXPECT_FALSE(cabecalhos(cancelamentos[0])["X-Idempotency-Key"].toString().isEmpty());
    EXPECT_TRUE(mercadoPagoCancelarPedido("", &erro)); // nothing was sent

    // The reply is held for 2500 ms against a reading limit of 500 ms. The script serves one
    // request, so it is set again before the second call.
    ASSERT_TRUE(peer.roteiro({{"atrasoMs", 2500}, {"vezes", 1}}));
    MercadoPagoVariaveis.leituraMs = 500;
    // A timeout throws instead of answering false, since false means the payment is not confirmed
    // and here the outcome is unknown.
    EXPECT_THROW(funcaoMercadoPagoVerificarPagamento(pendente, "abcdef0123"), ErroPagamento);
    ASSERT_TRUE(peer.roteiro({{"atrasoMs", 2500}, {"vezes", 1}}));
    EXPECT_THROW(enviar(), ErroPagamento);

    // The text shown comes from "message", else from the message inside "errors", else from the
    // raw body, as with the 502 whose body is not JSON.
    esperarErros({{400, R"({"message":"amount invalido"})", "Erro Mercado Pago (400): amount invalido"},
                  {400, R"({"errors":[{"code":"x","message":"terminal desconhecido"}]})", "(400): terminal desconhecido"},
                  {502, "Bad Gateway", "(502): Bad Gateway"}},
                 [&] { enviar(); });
}

TEST_F(MercadoPagoFixture, EntradasDoRelay)
{
    struct Caso
    {
        const char* nome;
        QJsonArray entradas;
        bool confirma;
        int gravadas;
    };
    // The fields come in forms that need converting: the amount is text, parcela is a number,
    // operacao is 0, the category is in lower case and the time is in UTC. The checks after the
    // loop show what each becomes.
    const QJsonObject boa{{"id", "L1"},        {"valor", "30.10"},          {"emissao", "2024-05-10T15:30:00.000Z"},
                          {"categoria", "vendas cartão"}, {"formadepagamento", "CARTÃO DE DÉBITO"},
                          {"descricao", "Pagamento"}, {"operacao", 0}, {"parcela", 2}, {"status", 1}};
    QJsonObject semId = boa;
    semId["id"] = "";
    QJsonObject semValor = boa;
    semValor["id"] = "L2";
    semValor["valor"] = 0;
    // The rounds share one database and one sale, so the good case stays last: its row would raise
    // the count of a case placed after it. It also pairs a good entry with one lacking an id, and
    // the good one is enough to confirm.
    const Caso casos[] = {
        {"vazia", QJsonArray{}, false, 0},
        {"só não objetos", QJsonArray{1, "x"}, false, 0},
        // An entry the relay sent without id or amount records nothing, so it confirms nothing.
        {"sem id", QJsonArray{semId}, false, 0},
        {"sem valor", QJsonArray{semValor}, false, 0},
        {"boa", QJsonArray{boa, semId}, true, 1},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(peer.controle("entradas", {{"comercioId", "V1"}, {"entradas", c.entradas}}));
        EXPECT_EQ(funcaoMercadoPagoVerificarPagamento("", "V1"), c.confirma) << c.nome;
        EXPECT_EQ(contar("\"comercioid\" = 'V1'"), c.gravadas) << c.nome;
    }
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"operacao\", \"parcela\", \"emissao\", \"vencimento\", \"categoria\", \"documento\", "
                       "\"valor\" FROM \"lancamentos\" WHERE \"id\" = 'L1'"));
    ASSERT_TRUE(q.next());
    // The relay sent 0 and the row holds 1.
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), "2");
    // The stored time is local. On a PC three hours behind UTC, 15:30 becomes 12:30 of the same
    // day. The due date is taken after the conversion, which matters for times near midnight.
    const QDateTime utc(QDate(2024, 5, 10), QTime(15, 30), Qt::UTC);
    EXPECT_EQ(q.value(2).toDateTime(), utc.toLocalTime());
    EXPECT_EQ(q.value(3).toDate(), utc.toLocalTime().date());
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("VENDAS CARTÃO"));
    // The relay's entry has no documento, and the row gets an empty text for it.
    EXPECT_EQ(q.value(5).toString(), "");
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 30.10);

    // Without a working register nothing is written and the failure is told.
    SessaoGlobal.caixaId.clear();
    QJsonObject outra = boa;
    outra["id"] = "L3";
    ASSERT_TRUE(peer.controle("entradas", {{"comercioId", "V2"}, {"entradas", QJsonArray{outra}}}));
    // Throwing keeps this apart from an unpaid sale: a plain false would hide that a payment
    // exists and could not be recorded.
    EXPECT_THROW(funcaoMercadoPagoVerificarPagamento("", "V2"), ErroPagamento);
    EXPECT_EQ(contar("\"comercioid\" = 'V2'"), 0);

    // A reply with status 200 but an empty object throws, while an empty list of entries in the
    // case "vazia" merely answers false.
    ASSERT_TRUE(peer.roteiro({{"status", 200}, {"corpoBruto", "{}"}, {"vezes", 1}}));
    EXPECT_THROW(funcaoMercadoPagoVerificarPagamento("", "V1"), ErroPagamento);
}

TEST_F(MercadoPagoFixture, TokenValidadoGravadoCifradoComDireitoETerminais)
{
    // Of these, 200 and 201 accept the token; the others answer false after a warning that shows
    // the status.
    const struct { int status; bool valido; } casos[] = {{200, true}, {201, true}, {401, false}, {404, false}, {500, false}};
    for (const auto& c : casos) {
        ASSERT_TRUE(peer.roteiro({{"status", c.status}, {"corpoBruto", "{}"}, {"vezes", 1}}));
        if (!c.valido) msgs->esperar(Tipo::Avisar, QStringLiteral("(%1)").arg(c.status));
        EXPECT_EQ(mercadoPagoValidarToken("APP_USR-teste"), c.valido) << c.status;
    }

    // Without the right to configure terminals, saving is refused with a message naming that
    // right, and it works once the right is granted.
    msgs->esperar(Tipo::Qualquer, "Configurar Maquininhas de Cartão");
    EXPECT_FALSE(mercadoPagoGravarToken("APP_USR-novo"));
    concederMaquininhas();
    ASSERT_TRUE(mercadoPagoGravarToken("APP_USR-novo"));
    ASSERT_TRUE(mercadoPagoGravarTerminal("T9"));
    // Read straight from the file, to show that the token is not stored as typed.
    const QString gravado = lerINIString("MercadoPagoPos", "AccessToken", "mercadopago.ini", "");
    EXPECT_TRUE(gravado.startsWith("qv1:"));
    EXPECT_FALSE(gravado.contains("novo"));
    // Emptied first, so the values checked below can only have come from the saved settings and
    // not from memory.
    MercadoPagoVariaveis = TMercadoPagoVariaveis{};
    mercadoPagoCarregarConfiguracoes();
    EXPECT_EQ(MercadoPagoVariaveis.AccessToken, "APP_USR-novo");
    EXPECT_EQ(MercadoPagoVariaveis.TerminalId, "T9");

    MercadoPagoVariaveis.AccessToken = "APP_USR-teste";
    const QList<TerminalMercadoPago> t = mercadoPagoListarTerminais();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].id, "PAX_A910__SMARTPOS1234567890");
    EXPECT_EQ(t[0].pos_id, "47792476");
    const QJsonObject cab = cabecalhos(peer.requisicoes("/terminals/v1/list").last());
    EXPECT_EQ(cab["User-Agent"].toString(), "Quorvel/1.0");
    EXPECT_EQ(cab["Accept"].toString(), "application/json");
    // List items that are not objects are skipped, so two of them amount to no terminal and bring
    // up the message for an empty list.
    ASSERT_TRUE(peer.controle("terminais", {{"terminais", QJsonArray{1, 2}}}));
    msgs->esperar(Tipo::Informar, "Nenhum terminal encontrado.");
    EXPECT_TRUE(mercadoPagoListarTerminais().isEmpty());
    MercadoPagoVariaveis.AccessToken.clear();
    msgs->esperar(Tipo::Avisar, "AccessToken do Mercado Pago não informado");
    EXPECT_TRUE(mercadoPagoListarTerminais().isEmpty());

    // The webhook token's prefix is a setting, and the address follows the account.
    EXPECT_EQ(mercadoPagoEnderecoWebhook(),
              peer.url() + "relay/webhook/CONTA1?t=" + gerarMD5("quorvel-mercadopago-webhook-CONTA1", 1));
    gravarINIString("MercadoPago", "PrefixoWebhook", "p-", "config-local.ini");
    // The new prefix takes effect when the addresses are loaded again. The account is changed
    // after that load and still appears in the address, so it is read at the time of the call.
    mercadoPagoCarregarEnderecos();
    SessaoGlobal.firebaseLocalId = "CONTA2";
    EXPECT_TRUE(mercadoPagoEnderecoWebhook().endsWith("webhook/CONTA2?t=" + gerarMD5("p-CONTA2", 1)));
    msgs->verificarConsumidas();
}

// As with every card channel: no order above what the sale owes when it is sent.
TEST_F(MercadoPagoFixture, PedidoAcimaDoQueAVendaDeveAgoraNaoSaiParaAMaquininha)
{
    // The total is lowered in the database after the fixture set up the sale, as another station
    // might do, so 25.90 is now above what is owed.
    executar("UPDATE \"comercios\" SET \"total\" = 20 WHERE \"id\" = 'abcdef0123'");
    try {
        enviar(25.9);
        ADD_FAILURE() << "pedido enviado";
    } catch (const ErroPagamento& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("O total da negociação mudou"))) << e.mensagem().toStdString();
    }
    // No request reached the peer: the amount is checked before anything is sent. An order of
    // exactly 20, the full debt, then passes.
    EXPECT_TRUE(peer.requisicoes("/v1/orders").isEmpty());
    ASSERT_TRUE(enviar(20));
}

TEST_F(MercadoPagoFixture, PedidoEmCursoSeguraAVendaContraOCartaoDeOutraEstacao)
{
    // Reserves the sale as a station named CAIXA-2 would. An empty optional means the reservation
    // was granted; a text is the reason for the refusal.
    const auto outraEstacao = [](const QString& identificacao = QString()) {
        CobrancaCartao c;
        c.comercioId = "abcdef0123";
        c.canal = "TEF";
        c.identificacao = identificacao;
        c.valor = 10;
        c.estacao = "CAIXA-2";
        return reservarCobrancaCartao(c);
    };
    ASSERT_TRUE(enviar());
    const std::optional<QString> recusa = outraEstacao();
    ASSERT_TRUE(recusa.has_value());
    // The refusal names the station that holds the sale, which here is the one running the test,
    // because enviar made the reservation.
    EXPECT_TRUE(recusa->startsWith(QStringLiteral("Outra estação (") + estacaoCartao() + ") está cobrando")) << recusa->toStdString();
    // The window ends the order: the other station may charge it.
    ASSERT_TRUE(liberarCobrancaCartao(kCanalCobrancaMercadoPago, "abcdef0123"));
    EXPECT_EQ(outraEstacao(), std::nullopt);
    // The other station's card in flight: no order leaves, until it is settled.
    ASSERT_EQ(outraEstacao("7770002"), std::nullopt);
    // The order sent at the start is already on the peer's list, so the refused one is judged by
    // the count not growing, not by an empty list.
    const qsizetype antes = peer.requisicoes("/v1/orders").size();
    try {
        enviar();
        ADD_FAILURE() << "pedido enviado";
    } catch (const ErroPagamento& e) {
        EXPECT_TRUE(e.mensagem().startsWith("Outra estação (CAIXA-2) está cobrando esta venda no cartão desde "))
            << e.mensagem().toStdString();
    }
    EXPECT_EQ(peer.requisicoes("/v1/orders").size(), antes);
    ASSERT_TRUE(liberarCobrancaCartao("TEF", "7770002"));
    // Once the other station's charge is released, the same order can be sent, so the refusal
    // leaves nothing behind that blocks the sale.
    EXPECT_TRUE(enviar());
}
