// The answer frame, the router and the web app's files of the order-tab server.
#include "servers/comum/logServidor.h"
#include "zambrelFixture.h"

#include <QDir>
#include <QFile>

namespace {
// Requests go to a running server and are checked for status, headers and exact body, mostly
// against small files placed in the test folder. This helper writes those files, both in SetUp and
// in the middle of a test, replacing old content; the file is closed on return, so the next
// request can read it whole. Its ASSERT leaves only the helper, not the calling test. The error
// test also builds a second server around its own router, to have a route that throws, and
// redirects the server log while it runs.
void escrever(const QString& caminho, const QByteArray& dados)
{
    // Opening a QFile does not create folders, so comandas/bootstrap and the like must exist
    // first.
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}
}

class RoteadorZambrel : public ZambrelFixture
{
protected:
    void SetUp() override
    {
        ZambrelFixture::SetUp();
        if (HasFatalFailure()) return;
        // The page and the script both begin with the three-byte UTF-8 mark, yet the tests expect
        // it gone from the page and kept in the script.
        escrever(caminho("comandas/index.html"), "\xEF\xBB\xBF<p>P\xC3\xA3o</p>");
        escrever(caminho("comandas/comandasapp.js"), "\xEF\xBB\xBFvar x = 'a\xC3\xA7';");
        // The length is given because the zero bytes would end a C string: 2 bytes of mark plus 3
        // characters of 2 bytes make 8. The literal is split because the "a" would otherwise be
        // read as part of the \xFE escape.
        escrever(caminho("comandas/bootstrap/bootstrap.min.css"), QByteArray("\xFF\xFE" "a\0{\0}\0", 8));
        escrever(caminho("comandas/admin/index.html"), "<p>admin</p>");
    }
};

TEST_F(RoteadorZambrel, PreflightAnswersEveryPathWithTheFrame)
{
    // The origin is built from the port in use, so it is the server's own and comes back in
    // Access-Control-Allow-Origin.
    auto r = cliente->Options("/set_pedido", {{"Origin", "http://127.0.0.1:" + std::to_string(servidor->porta())}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "OPTIONS...");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE, OPTIONS");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Headers"), "Content-Type, Authorization");
    EXPECT_EQ(r->get_header_value("Access-Control-Max-Age"), "86400");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:" + std::to_string(servidor->porta()));
}

// Pages of another site may not read the answers: their origin is never allowed.
TEST_F(RoteadorZambrel, CrossOriginOnlyForTheServersOwnOrigin)
{
    // Refusal shows as a missing header: the request is still answered, and the browser is what
    // keeps the page from reading it.
    auto r = cliente->Get("/site_obter", {{"Origin", "http://outro.site.com"}});
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
    auto p = cliente->Options("/tbl_itens", {{"Origin", "http://outro.site.com"}});
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->has_header("Access-Control-Allow-Origin"));
}

TEST_F(RoteadorZambrel, PathsAreComparedExactlyWithoutTheQuery)
{
    // Near misses of real routes: another case, /admin without its final slash, an unknown name,
    // and a table route with a slash too many.
    for (const char* caminho : {"/Tbl_itens", "/admin", "/nada", "/tbl_itens/"}) {
        auto r = cliente->Get(caminho);
        ASSERT_TRUE(r) << caminho;
        // Unknown: said so, never an empty 200 that passes for an answer.
        EXPECT_EQ(r->status, 404) << caminho;
        EXPECT_EQ(objeto(r).value("mensagem").toString(), "Endereço não encontrado.") << caminho;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=UTF-8") << caminho;
    }
    // The query does not change the route: without a token the table route refuses.
    auto r = cliente->Get("/tbl_itens?x=1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(objeto(r).value("perfil").toString(), "publico");
}

TEST_F(RoteadorZambrel, GeneratedAnswersCarryOnlyTheAccountId)
{
    auto s = cliente->Get("/site_obter");
    ASSERT_TRUE(s);
    // The whole object is compared, so any extra field in this public answer fails the test.
    EXPECT_EQ(objeto(s), (QJsonObject{{"uid", kContaId}, {"identificador", kContaId}}));
    auto u = cliente->Get("/utils_servidor.js");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->get_header_value("Content-Type"), "application/javascript; charset=UTF-8");
    EXPECT_EQ(u->body, "var AMBIENTE = AMBIENTES[0];USUARIO_ID = \"contaLocalId123\";");
}

TEST_F(RoteadorZambrel, WebAppFilesByTheirReaders)
{
    struct Caso
    {
        const char* caminho;
        std::string corpo;
        const char* tipo;
    };
    // "/" and "/admin/" stand for the index.html of their folder; the other paths name the file
    // under comandas directly.
    const Caso casos[] = {
        {"/", "<p>P\xC3\xA3o</p>", "text/html; charset=UTF-8"},                                 // mark dropped
        {"/comandasapp.js", "\xEF\xBB\xBFvar x = 'a\xC3\xA7';", "application/javascript; charset=UTF-8"}, // bytes kept
        {"/bootstrap/bootstrap.min.css", "a{}", "text/css; charset=UTF-8"},                      // UTF-16 as UTF-8
        {"/admin/", "<p>admin</p>", "text/html; charset=UTF-8"},
    };
    for (const Caso& c : casos) {
        auto r = cliente->Get(c.caminho);
        ASSERT_TRUE(r) << c.caminho;
        EXPECT_EQ(r->status, 200) << c.caminho;
        // For the stylesheet, the 8 bytes on disk must arrive as the 3 bytes "a{}".
        EXPECT_EQ(r->body, c.corpo) << c.caminho;
        EXPECT_EQ(r->get_header_value("Content-Type"), c.tipo) << c.caminho;
    }
    // Read at every request: a changed file is served at once.
    escrever(caminho("comandas/admin/index.html"), "<p>novo</p>");
    // The loop above already fetched this path with its old text, so a kept copy would show here.
    EXPECT_EQ(cliente->Get("/admin/")->body, "<p>novo</p>");
}

// A missing file, like any error escaping a route, answers 500 with a log id and nothing of
// the error itself; the other paths keep working.
TEST_F(RoteadorZambrel, AnErrorAnswers500WithALogIdOnly)
{
    QStringList log;
    // The lambda refers to the local list, so the output has to be put back before the test ends.
    definirSaidaLogServidor([&log](const QString& l) { log << l; });
    // The path has a route but SetUp writes no such file, hence 500 rather than the 404 of an
    // unknown path.
    auto r = cliente->Get("/bootstrap/bootstrap.min.css.map");
    definirSaidaLogServidor({});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    const QJsonObject o = objeto(r);
    const QString id = o.value("log").toString();
    EXPECT_EQ(id.size(), 8);
    // The folder name stands for the file's path, which must stay out of the answer.
    EXPECT_FALSE(QString::fromStdString(r->body).contains("comandas"));
    ASSERT_EQ(log.size(), 1);
    // The id in the answer is the one in the log line, so a reported id leads to the cause, file
    // name included.
    EXPECT_TRUE(log[0].contains("Erro " + id + ":") && log[0].contains("bootstrap.min.css.map")) << log[0].toStdString();
    EXPECT_EQ(cliente->Get("/")->status, 200);

    auto rot = std::make_shared<RoteadorHttp>();
    rot->adicionar("/falha", [](const httplib::Request&, httplib::Response&) { throw std::runtime_error("SELECT * FROM segredo"); });
    ServidorHttp s(rot);
    // Port 0 lets the system choose a free one; porta() then tells the client which.
    ASSERT_TRUE(s.iniciar("127.0.0.1", 0));
    httplib::Client c("127.0.0.1", s.porta());
    definirSaidaLogServidor([](const QString&) {});
    auto f = c.Get("/falha");
    definirSaidaLogServidor({});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->status, 500);
    // The exception's text is a query, and none of it may reach the client.
    EXPECT_EQ(f->body.find("SELECT"), std::string::npos);
}

TEST_F(RoteadorZambrel, OversizedBodyIsRefusedBeforeAnyRoute)
{
    // 2,097,152 bytes, over the body limit; the exact limit is not pinned down here.
    const std::string grande(2 * 1024 * 1024, 'x');
    auto r = post("/set_login", grande);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    // Even this early refusal carries a JSON body with a code, not just the bare status.
    EXPECT_EQ(objeto(r).value("codigo").toString(), "requisicao_invalida");
}
