// The payment relay: the three paths reach the maker's service (a stand-in here) as they were
// sent, with the login and the caller's socket address, and never the phone's cookies.
#include "servers/zambrel/repasseZambrel.h"
#include "support/peers/peerLocal.h"
#include "zambrelFixture.h"
#include "support/portaLivre.h"


// Runs a local peer process in place of the payment service and checks what reached it and what
// came back. SetUp starts the peer, writes its address into UrlPagamentoComandas and fetches a
// login; enviar then sends each request through the server under test with that login. The peer
// echoes method, path, query, headers and body as JSON, so most assertions read the far side of
// the relay. The last test rewrites the same setting after SetUp and so needs the relay to take
// the new address.
class RepasseZambrel : public ZambrelFixture
{
protected:
    void SetUp() override
    {
        ZambrelFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the setup would go on half built.
        if (HasFatalFailure()) return;
        QString erro;
        // Fills porta, which the address written next is built from.
        ASSERT_TRUE(iniciarPeerLocal(peer, QStringLiteral("quorvel-peer-comandas"), &porta, &erro)) << erro.toStdString();
        // The base path must survive the join: /pagamento/getpix has to arrive as
        // /Zambrel/pagamento/getpix, without a doubled slash.
        gravarINIString("Nuvem", "UrlPagamentoComandas", QStringLiteral("http://127.0.0.1:%1/Zambrel/").arg(porta), kArquivoConfigLocal);
        admin = tokenDe(kEmailConta, "Conta#Forte");
    }
    void TearDown() override
    {
        // Also runs when SetUp stopped early, so the peer may never have been started.
        pararPeerLocal(peer);
        ZambrelFixture::TearDown();
    }
    httplib::Result enviar(const std::string& metodo, const std::string& caminho, httplib::Headers h, const std::string& corpo = {})
    {
        // Headers is a multimap: emplace adds a second Authorization if the caller already passed
        // one.
        h.emplace("Authorization", "Bearer " + admin.toStdString());
        if (metodo == "GET") return cliente->Get(caminho.c_str(), h);
        if (metodo == "DELETE") return cliente->Delete(caminho.c_str(), h);
        if (metodo == "PUT") return cliente->Put(caminho.c_str(), h, corpo, "application/json");
        // Any other method name ends up here as a POST; GET and DELETE ignore corpo.
        return cliente->Post(caminho.c_str(), h, corpo, "application/json");
    }
    QProcess peer;
    quint16 porta = 0;
    QString admin;
};

TEST_F(RepasseZambrel, RelaysPathQueryLoginAndSocketAddressButNoCookies)
{
    // X-Custom shows that an unknown header is dropped too, not just the cookie.
    auto r = enviar("GET", "/pagamento/getpix?a=1&b=2",
                    {{"Cookie", "sessao=do-celular"}, {"X-Custom", "x"}, {"X-Forwarded-For", "10.9.9.9"}, {"Accept", "application/json"},
                     {"Origin", "http://loja"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
    const QJsonObject eco = objeto(r);
    EXPECT_EQ(eco.value("metodo").toString(), "GET");
    EXPECT_EQ(eco.value("caminho").toString(), "/Zambrel/pagamento/getpix");
    EXPECT_EQ(eco.value("consulta").toString(), "a=1&b=2");
    const QJsonObject h = eco.value("cabecalhos").toObject();
    EXPECT_EQ(h.value("authorization").toString(), "Bearer " + admin);
    EXPECT_EQ(h.value("accept").toString(), "application/json");
    EXPECT_EQ(h.value("origin").toString(), "http://loja");
    EXPECT_EQ(h.value("x-forwarded-for").toString(), "127.0.0.1"); // the socket's, not the request's claim
    EXPECT_EQ(h.value("user-agent").toString(), "ZudezaroVavurIdiri/1.0");
    EXPECT_TRUE(h.value("x-forwarded-host").toString().startsWith("127.0.0.1:"));
    EXPECT_FALSE(h.contains("cookie"));
    EXPECT_FALSE(h.contains("x-custom"));
}

TEST_F(RepasseZambrel, MethodsBodiesAndRemoteStatus)
{
    // The peer answers with the status named in __status; 201 tells a relayed status from a fixed
    // 200.
    auto r = enviar("POST", "/pagamento/getlink?__status=201", {}, R"({"valor":10})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(objeto(r).value("corpo").toString(), R"({"valor":10})");
    EXPECT_EQ(objeto(r).value("cabecalhos").toObject().value("content-type").toString(), "application/json");
    r = enviar("PUT", "/pagamento/gatewayconfig", {}, "x");
    ASSERT_TRUE(r);
    EXPECT_EQ(objeto(r).value("metodo").toString(), "PUT");
    // DELETE answers the remote status with an empty body.
    r = enviar("DELETE", "/pagamento/gatewayconfig?__status=202", {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 202);
    EXPECT_TRUE(r->body.empty());
    // Only logged-in users reach the service; other paths are not relayed.
    auto semLogin = cliente->Get("/pagamento/getpix");
    ASSERT_TRUE(semLogin);
    EXPECT_EQ(semLogin->status, 401);
    // Sent with the login, so the 404 comes from the path and not from a missing token.
    auto outro = enviar("GET", "/pagamento/outro", {});
    ASSERT_TRUE(outro);
    EXPECT_EQ(outro->status, 404);
}

TEST_F(RepasseZambrel, AnUnreachableServiceAnswers502WithTheReason)
{
    // Nothing listens on this port, so the connection fails although the peer from SetUp is still
    // running.
    const quint16 livre = portaLivre();
    gravarINIString("Nuvem", "UrlPagamentoComandas", QStringLiteral("http://127.0.0.1:%1").arg(livre), kArquivoConfigLocal);
    auto r = enviar("GET", "/pagamento/getpix", {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 502);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    const QJsonObject o = objeto(r);
    EXPECT_EQ(o.value("erro").toString(), "Falha ao consultar servidor remoto");
    EXPECT_FALSE(o.value("detalhe").toString().isEmpty());
    // Checks the raw text because parsing hides key order: QJsonObject sorts its keys and would
    // put detalhe before erro.
    EXPECT_TRUE(r->body.rfind(R"({"erro":"Falha ao consultar servidor remoto","detalhe":")", 0) == 0) << r->body;
}
