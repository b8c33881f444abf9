// Malformed, truncated, oversized and wrongly typed requests at every route of the waiters'
// pages that takes input, logged in and not: none is answered with a server error or writes
// anything, the transport's abuses (a 10 MB body, thousands of headers) and paths outside the
// pages are answered with a 4xx, and the server goes on answering a real order.
#include "velmoraFixture.h"

#include "core/text/codigos/funcaoUUID.h"
#include "support/bancoTeste.h"

#include <QFile>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {
const std::vector<std::string> kCampos = {"comandanumero", "identificacao", "produtoid[]", "precoid[]", "descricao[]", "quantidade[]",
                                          "agrupamento[]", "token", "pedidotoken", "login", "senha", "id", "pid", "status", "url",
                                          "valor", "formadepagamento", "entregastatus", "c", "localid"};

class Gerador
{
public:
    // A form body: fields of the routes with values wrong for any of them, broken escapes,
    // repeated and missing names, noise, or an unterminated field.
    std::string formulario(const std::string& token)
    {
        static const std::vector<std::string> ruins = {"'%20OR%201%3D1--", "%FF%FE", "abc%00", "%", "%G1", "1e308", "-1", "NaN",
                                                       "%3Cscript%3Ealert(1)%3C%2Fscript%3E", std::string(3000, '9'), "1,5,5",
                                                       "..%2F..%2Fetc%2Fpasswd", "", "0x10", "99999999999999999999"};
        switch (n(5)) {
        case 0: return bytes(1 + n(400));
        case 1: return std::string(1 + n(3000), '&');
        case 2: return "produtoid[]=x&precoid[]"; // a name without its value
        default: break;
        }
        std::string s;
        const int campos = 1 + int(n(12));
        for (int i = 0; i < campos; ++i) {
            if (i) s += '&';
            s += kCampos[n(kCampos.size())] + "=" + ruins[n(ruins.size())];
        }
        // Sometimes with the session's real form token, so the checks behind it are reached.
        if (n(2) == 0) s += "&token=" + token;
        return s;
    }
    std::string consulta()
    {
        static const std::vector<std::string> ruins = {"'%20OR%201%3D1--", "%FF", "abc%00", "-5", std::string(500, '7'), "%2e%2e%2f"};
        return kCampos[n(kCampos.size())] + "=" + ruins[n(ruins.size())] + "&" + kCampos[n(kCampos.size())] + "=" + ruins[n(ruins.size())];
    }
    size_t n(size_t limite) { return limite == 0 ? 0 : std::uniform_int_distribution<size_t>(0, limite - 1)(m_aleatorio); }

private:
    std::string bytes(size_t tamanho)
    {
        std::string s(tamanho, '\0');
        for (char& c : s) c = char(n(256));
        return s;
    }
    std::mt19937 m_aleatorio{20261219};
};
}

class FuzzVelmora : public VelmoraFixture
{
protected:
    // The rows a request could change.
    QString retrato()
    {
        QString s;
        QSqlQuery q(banco());
        for (const char* t : {"pessoas", "comercios", "comerciositens", "lancamentos", "permissoes", "estoques", "enderecos"}) {
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MAX(\"dataupdate\") FROM \"%1\"").arg(t))) << q.lastError().text().toStdString();
            if (q.next()) s += QStringLiteral("%1:%2:%3;").arg(t, q.value(0).toString(), q.value(1).toString());
        }
        return s;
    }
};

TEST_F(FuzzVelmora, EveryMalformedRequestIsRefusedWithoutAServerErrorAndChangesNothing)
{
    const QString c = categoria("LANCHES");
    const QString xsalada = preco(item(c, "X-SALADA"), "", 20);
    auto garcom = this->garcom();
    const std::string token = tokenDaPagina(garcom->corpo("/produtos?c=1"));
    ASSERT_FALSE(token.empty());
    auto anonimo = telefone();
    const QString antes = retrato();

    Gerador g;
    const std::vector<std::string> posts = {"/salvarpedido", "/pagamentoconfirmar", "/status", "/assumirentrega", "/entregastatus",
                                            "/efetuarlogin"};
    const std::vector<std::string> gets = {"/comandaabrir", "/pagamento", "/pedidos", "/status", "/produtos"};
    std::vector<std::string> lentas;
    for (int i = 0; i < 2000; ++i) {
        const bool logado = g.n(4) != 0;
        Telefone& t = logado ? *garcom : *anonimo;
        const auto inicio = std::chrono::steady_clock::now();
        std::string descricao;
        const auto enviar = [&]() {
            if (g.n(3) == 0) {
                const std::string caminho = gets[g.n(gets.size())] + "?" + g.consulta();
                descricao = "GET " + caminho.substr(0, 120);
                return t.get(caminho);
            }
            const std::string& rota = posts[g.n(posts.size())];
            const std::string corpo = g.formulario(token);
            descricao = "POST " + rota + " " + QByteArray::fromStdString(corpo.substr(0, 80)).toPercentEncoding().toStdString();
            return t.postFormulario(rota, corpo);
        };
        const httplib::Result r = enviar();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
        ASSERT_TRUE(r) << descricao;
        EXPECT_LT(r->status, 500) << descricao << " -> " << r->body.substr(0, 300);
        EXPECT_FALSE(contem(r->body, "Pedido Recebido com Sucesso!")) << descricao;
        EXPECT_FALSE(contem(r->body, "<script>alert(1)")) << descricao;
        EXPECT_LT(ms, 5000) << descricao;
        if (ms >= 1000) lentas.push_back(descricao + " (" + std::to_string(ms) + " ms)");
        if (HasFailure()) break;
    }
    EXPECT_LE(lentas.size(), 10u) << lentas.front();
    EXPECT_EQ(retrato(), antes);

    // The transport's abuses and paths outside the pages: a 4xx, logged in or not.
    httplib::Client avulso("127.0.0.1", velmora->porta());
    const std::string grande(10 * 1024 * 1024, 'a');
    httplib::Result r = avulso.Post("/salvarpedido", {{"Cookie", garcom->cookie}}, grande, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    httplib::Headers muitos{{"Cookie", garcom->cookie}};
    for (int i = 0; i < 2000; ++i) muitos.emplace("X-Campo-" + std::to_string(i), "1");
    r = avulso.Get("/produtos", muitos);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 431);
    for (const char* caminho : {"/../../../../etc/passwd", "/movel/../../config-local.ini", "/%2e%2e/%2e%2e/etc/passwd",
                                "/..%2f..%2fconfig-local.ini", "/movel.js/../../chave.key", "//etc/passwd"}) {
        r = garcom->get(caminho);
        ASSERT_TRUE(r) << caminho;
        EXPECT_EQ(r->status, 404) << caminho;
        EXPECT_FALSE(contem(r->body, "root:")) << caminho;
        EXPECT_FALSE(contem(r->body, "[Quorvel]")) << caminho;
    }
    EXPECT_EQ(retrato(), antes);

    // Still answering as before: a real order is written.
    r = garcom->postFormulario("/salvarpedido", "idfuncionario=x&comandanumero=4&identificacao=MESA&xxxx=1&produtoid%5B%5D=x&precoid%5B%5D="
                                                    + xsalada.toStdString() + "&descricao%5B%5D=X&quantidade%5B%5D=1&agrupamento%5B%5D=g&token="
                                                    + token + "&pedidotoken=" + novoId().toStdString());
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "Pedido Recebido com Sucesso!")) << r->body.substr(0, 300);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"comerciositens\"").toInt(), 1);
}
