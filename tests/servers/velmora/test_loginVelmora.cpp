// Logins of the waiters' pages: sessions by cookie, who may log in, and what a phone without a
// session gets.
#include "servers/velmora/paginaMovel.h"
#include "velmoraFixture.h"
#include "../clienteDeEndereco.h"

#include <QFile>

using LoginVelmora = VelmoraFixture;

TEST_F(LoginVelmora, WithoutASessionEveryPathGetsTheLoginPage)
{
    auto t = telefone();
    for (const char* caminho : {"/", "/produtos", "/movel.js", "/bootstrap.bundle.min.js", "/comandaabrir?c=1"}) {
        const std::string corpo = t->corpo(caminho);
        EXPECT_TRUE(contem(corpo, "<h1>Comandas Móvel</h1>")) << caminho;
        EXPECT_FALSE(contem(corpo, "incluirCarrinho")) << caminho;
    }
    // Nothing is prefilled: both boxes start empty.
    const std::string pagina = t->corpo("/");
    EXPECT_TRUE(contem(pagina, "placeholder=\"CPF ou E-mail\" required autofocus value=\"\""));
    EXPECT_TRUE(contem(pagina, "placeholder=\"Senha\" required value=\"\""));
    // What the login page itself needs is served locally to anyone.
    auto css = t->get("/bootstrap.min.css");
    ASSERT_TRUE(css);
    EXPECT_GT(css->body.size(), 10000u);
    EXPECT_TRUE(contem(css->get_header_value("Content-Type"), "text/css"));
}

TEST_F(LoginVelmora, WhoLogsInAndWhatTheyAreTold)
{
    funcionario("MARIA", "maria@loja.com", "Segredo1", "12345678901");
    pessoa("INATIVO", "inativo@loja.com", "senha1", {}, 0);
    // A customer with a password (the order-tab app's login) holds none of the phones' rights.
    pessoa("CLIENTE COM SENHA", "cliente@loja.com", "cliente1");
    struct Caso
    {
        const char* login;
        const char* senha;
        const char* espera;
    };
    const Caso casos[] = {
        {"maria@loja.com", "Segredo1", "Login Efetuado com Sucesso!"},
        {"123.456.789-01", "sEGREDO1", "Login Efetuado com Sucesso!"}, // CPF typed with a mask; case does not count
        {"maria@loja.com", "outra", "Senha Incorreta!"},
        {"ninguem@loja.com", "x", "CPF ou Email não cadastrado!"},
        {"inativo@loja.com", "senha1", "CPF ou Email não cadastrado!"},
        {"cliente@loja.com", "cliente1", "Seu login não tem acesso às comandas."},
        {"dono@loja.com.br", "Conta#Forte", "Login Efetuado com Sucesso!"}, // the account administrator
        {"dono@loja.com.br", "errada", "CPF ou Email não cadastrado!"},     // no person with that e-mail
    };
    for (const Caso& c : casos) {
        auto t = telefone();
        auto r = t->post("/efetuarlogin", {{"login", c.login}, {"senha", c.senha}});
        ASSERT_TRUE(r);
        EXPECT_TRUE(contem(r->body, c.espera)) << c.login << " / " << c.senha << "\n" << r->body;
        const bool entrou = std::string(c.espera) == "Login Efetuado com Sucesso!";
        EXPECT_EQ(!t->cookie.empty(), entrou) << c.login;
        if (!entrou) continue;
        const std::string cookie = r->get_header_value("Set-Cookie");
        EXPECT_TRUE(contem(cookie, "HttpOnly")) << cookie;
        EXPECT_TRUE(contem(cookie, "SameSite=Strict")) << cookie;
        EXPECT_FALSE(contem(t->corpo("/"), "<h1>Comandas Móvel</h1>")) << c.login;
    }
    // A login without its fields is told, and stays out.
    auto t = telefone();
    auto r = t->post("/efetuarlogin", {{"login", "maria@loja.com"}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "Informe o CPF ou E-mail e a senha."));
    EXPECT_TRUE(t->cookie.empty());
}

TEST_F(LoginVelmora, PhonesBehindOneAddressKeepTheirOwnSessionsUntilLogoff)
{
    auto a = garcom();
    funcionario("ANA", "ana@loja.com", "ana123");
    auto b = telefone();
    ASSERT_TRUE(b->entrar("ana@loja.com", "ana123"));
    auto c = telefone(); // same address, never logged in

    EXPECT_TRUE(contem(a->corpo("/"), "JOAO GARCOM"));
    EXPECT_TRUE(contem(b->corpo("/"), "ANA"));
    EXPECT_TRUE(contem(c->corpo("/"), "<h1>Comandas Móvel</h1>"));
    auto js = a->get("/movel.js");
    ASSERT_TRUE(js);
    EXPECT_TRUE(contem(js->body, "function incluirCarrinho"));
    EXPECT_TRUE(contem(js->get_header_value("Content-Type"), "application/javascript"));

    // A logged-in GET of the login address only goes back to the grid.
    EXPECT_EQ(a->corpo("/efetuarlogin"), "<meta http-equiv=\"refresh\" content=\"1; url=/\">");

    // Logoff ends that session only; its token is worth nothing afterwards.
    const std::string antigo = a->cookie;
    EXPECT_TRUE(contem(a->corpo("/efetuarlogoff"), "<h1>Comandas Móvel</h1>"));
    a->cookie = antigo;
    EXPECT_TRUE(contem(a->corpo("/"), "<h1>Comandas Móvel</h1>"));
    EXPECT_TRUE(contem(b->corpo("/"), "ANA"));

    // A made-up token is no session.
    c->cookie = std::string(kCookieSessaoMovel) + "=0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(contem(c->corpo("/"), "<h1>Comandas Móvel</h1>"));
}

TEST_F(LoginVelmora, TheSessionTableAndItsValiditySetting)
{
    SessoesMovel s;
    const QString token = s.criar({"p1", "PEDRO"});
    ASSERT_TRUE(s.conferir(token));
    EXPECT_EQ(s.conferir(token)->nome, "PEDRO");
    EXPECT_FALSE(s.conferir(token.toUpper() + "0"));
    // Fifty table phones share one login and use it; a flood of logins as that person past its
    // bound ends the flood's own idle sessions first, then the phone idle longest, which is told
    // why; nobody else's session ends.
    const QString outra = s.criar({"p2", "PAULA"});
    QStringList mesas;
    for (int i = 0; i < 50; ++i) {
        mesas << s.criar({"p1", "PEDRO"});
        ASSERT_TRUE(s.conferir(mesas.last())) << i;
    }
    QStringList enxurrada;
    for (int i = 0; i < kSessoesPorPessoaMovel; ++i) enxurrada << s.criar({"p1", "PEDRO"});
    for (int i = 0; i < mesas.size(); ++i) EXPECT_TRUE(s.conferir(mesas[i])) << "mesa " << i;
    EXPECT_FALSE(s.conferir(enxurrada.first()));
    EXPECT_TRUE(s.encerradaPeloLimite(enxurrada.first()));
    EXPECT_TRUE(s.conferir(enxurrada.last()));
    // Every session of the person used now: the one idle longest goes (the first login, used
    // once at the start), and its phone is told.
    for (const QString& t : enxurrada.mid(51)) ASSERT_TRUE(s.conferir(t));
    for (int i = 1; i < mesas.size(); ++i) ASSERT_TRUE(s.conferir(mesas[i]));
    s.criar({"p1", "PEDRO"});
    EXPECT_FALSE(s.conferir(token));
    EXPECT_TRUE(s.encerradaPeloLimite(token));
    EXPECT_FALSE(s.encerradaPeloLimite(mesas[1]));
    for (int i = 1; i < mesas.size(); ++i) EXPECT_TRUE(s.conferir(mesas[i])) << "mesa " << i;
    EXPECT_TRUE(s.conferir(outra));
    // The ended phone's next page is the login page, saying why; another's says nothing.
    const auto paginaDe = [&](const QString& t) {
        httplib::Request req;
        req.path = "/salvarpedido";
        req.method = "POST";
        req.headers.emplace("Cookie", std::string(kCookieSessaoMovel) + "=" + t.toStdString());
        httplib::Response res;
        return movelPaginaLogin(req, res, s);
    };
    EXPECT_TRUE(paginaDe(token).contains("encerrada porque o mesmo login entrou em muitos outros aparelhos"));
    EXPECT_FALSE(paginaDe("0123456789abcdef0123456789abcdef").contains("encerrada"));
    gravarINIString("formStatusServidor", "validadesessaohoras", "0", kArquivoConfigLocal); // not a validity: the default
    EXPECT_EQ(validadeSessaoHoras(), 12);
    gravarINIString("formStatusServidor", "validadesessaohoras", "3", kArquivoConfigLocal);
    EXPECT_EQ(validadeSessaoHoras(), 3);
}

namespace {
// A phone's login from its address and its first page with the session: its cookie.
std::string entrarDe(const std::string& origem, int porta)
{
    const std::string corpo = "login=garcom%40loja.com&senha=mesa123";
    const std::string r = trocaDe(origem.c_str(), porta, {cabecalhoPost("/efetuarlogin", corpo.size(), "application/x-www-form-urlencoded", {}) + corpo});
    const size_t i = r.find(std::string("Set-Cookie: ") + kCookieSessaoMovel + "=");
    if (i == std::string::npos) return {};
    const size_t inicio = i + 12;
    return r.substr(inicio, r.find(';', inicio) - inicio);
}
bool logado(const std::string& origem, int porta, const std::string& cookie)
{
    const std::string r = trocaDe(origem.c_str(), porta, {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + cookie + "\r\n\r\n"});
    return r.rfind("HTTP/1.1 200", 0) == 0 && r.find("<h1>Comandas Móvel</h1>") == std::string::npos;
}
}

// Fifty table phones share one login, each from its own address, then rest; 260 logins of that
// login from a few addresses (as many as each may make), each with a page after it, end only
// the flood's own sessions: every table phone stays logged in.
TEST_F(LoginVelmora, AFloodOfOneLoginFromAFewAddressesEndsOnlyItsOwnSessions)
{
    auto t = garcom();
    std::vector<std::string> mesas;
    for (int i = 0; i < 50; ++i) {
        const std::string origem = "127.0.4." + std::to_string(2 + i);
        mesas.push_back(entrarDe(origem, velmora->porta()));
        ASSERT_FALSE(mesas.back().empty()) << i;
        ASSERT_TRUE(logado(origem, velmora->porta(), mesas.back())) << i;
    }
    std::vector<std::string> enxurrada;
    for (int i = 0; i < 260; ++i) {
        const std::string origem = "127.0.5." + std::to_string(2 + i / kMaximoAcertosLogin);
        enxurrada.push_back(entrarDe(origem, velmora->porta()));
        ASSERT_FALSE(enxurrada.back().empty()) << i;
        ASSERT_TRUE(logado(origem, velmora->porta(), enxurrada.back())) << i;
    }
    int fora = 0;
    for (size_t i = 0; i < mesas.size(); ++i) fora += !logado("127.0.4." + std::to_string(2 + i), velmora->porta(), mesas[i]);
    EXPECT_EQ(fora, 0) << "table phones logged out by the flood";
    EXPECT_TRUE(logado("127.0.5.2", velmora->porta(), enxurrada.back()));
    EXPECT_FALSE(logado("127.0.5.2", velmora->porta(), enxurrada.front()));
}

// A restart of the server keeps the phones logged in and their open pages' forms valid; the
// file keeps neither the session's token nor its form token, and a logoff ends the session for
// the next start too.
TEST_F(LoginVelmora, ASessionOutlivesARestartWithItsForms)
{
    QString token, formulario;
    {
        SessoesMovel antes;
        token = antes.criar({"p1", "PEDRO"});
        formulario = antes.conferir(token)->tokenFormulario;
    }
    SessoesMovel depois;
    const std::optional<UsuarioMovel> u = depois.conferir(token);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->id, "p1");
    EXPECT_EQ(u->nome, "PEDRO");
    EXPECT_EQ(u->tokenFormulario, formulario);
    QFile f(caminhoArquivoINI("sessoes-velmora.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    EXPECT_FALSE(conteudo.contains(token.toLatin1()));
    EXPECT_FALSE(conteudo.contains(formulario.toLatin1()));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    depois.encerrar(token);
    EXPECT_FALSE(SessoesMovel().conferir(token));
}

TEST(IdHTMLDoNome, KeepsLettersDigitsBlanksAndSomeMarks)
{
    const std::pair<const char*, const char*> casos[] = {
        {"Pão de Açúcar (G)", "Pao de Acucar (G"},
        {"X-Tudo", "XTudo"},
        {"<b>1,5 L.</b>'\"", "b1,5 L.b"},
    };
    for (const auto& [nome, id] : casos) EXPECT_EQ(idHTMLDoNome(QString::fromUtf8(nome)), QString::fromUtf8(id)) << nome;
    EXPECT_EQ(html("<a href=\"x\">'&"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;");
    EXPECT_EQ(jsTexto("a'b\"</script>\\"), "'a\\u0027b\\u0022\\u003c/script\\u003e\\\\'");
}

// 50 wrong passwords from a stranger's phone, spelling Maria's CPF three ways: after the limit
// the page says how long to wait (429) and nothing is checked, the right password included,
// also after a restart of the server; Maria's own phone logs in all along.
TEST_F(LoginVelmora, FiftyWrongPasswordsThenTheRightOne)
{
    funcionario("MARIA", "Maria@Loja.com", "Segredo1", "11144477735");
    EXPECT_TRUE(telefone()->entrar("111.444.777-35", "Segredo1"));
    const auto estranho = [&](const std::string& login, const std::string& senha) {
        return postDe("127.0.0.2", velmora->porta(), "/efetuarlogin", "login=" + login + "&senha=" + senha, "application/x-www-form-urlencoded");
    };
    const char* grafias[] = {"111.444.777-35", "11144477735", "111+444+777+35", "maria%40loja.com"};
    int incorretas = 0, aguarde = 0;
    for (int i = 0; i < 50; ++i) {
        const RespostaDeEndereco r = estranho(grafias[i % 4], "errada");
        if (r.status == 429 && contem(r.corpo, "Muitas tentativas sem sucesso. Aguarde 5 minutos e tente novamente.")) ++aguarde;
        else if (contem(r.corpo, "Senha Incorreta!")) ++incorretas;
    }
    EXPECT_EQ(incorretas, kMaximoFalhasLogin);
    EXPECT_EQ(aguarde, 50 - kMaximoFalhasLogin);
    EXPECT_EQ(estranho("11144477735", "Segredo1").status, 429);
    EXPECT_TRUE(telefone()->entrar("MARIA@loja.COM", "Segredo1"));

    velmora.reset(); // the old copy ends before the new one starts, as a restart does
    velmora = std::make_unique<ServidorVelmora>();
    velmora->carregarArquivos();
    ASSERT_TRUE(velmora->escutar("127.0.0.1", 0, nullptr));
    EXPECT_EQ(estranho("11144477735", "Segredo1").status, 429);
    EXPECT_TRUE(telefone()->entrar("maria@loja.com", "Segredo1"));
}

// A logged-in phone asking for a path the server does not have is told so (404), also for a
// path that climbs out of the page files' folder.
TEST_F(LoginVelmora, UnknownPathsAnswer404)
{
    auto t = garcom();
    for (const char* caminho : {"/nada", "/Produtos", "/../config-local.ini", "/movel/../config-local.ini", "/%2e%2e/config-local.ini"}) {
        auto r = t->get(caminho);
        ASSERT_TRUE(r) << caminho;
        EXPECT_EQ(r->status, 404) << caminho;
        EXPECT_TRUE(contem(r->body, "Página não encontrada.")) << caminho;
        EXPECT_FALSE(contem(r->body, "FirebaseLocalUID")) << caminho;
    }
    EXPECT_TRUE(contem(t->corpo("/"), "JOAO GARCOM"));
}
