// Malformed, truncated, oversized and wrongly typed requests at every route that takes input:
// each is refused with a 4xx within a second, nothing is written, and the server goes on.
#include "zambrelFixture.h"

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {
const std::vector<std::string> kRotasTabela = {"/tbl_caixas",       "/tbl_categorias",   "/tbl_comandas",    "/tbl_comercios",
                                               "/tbl_comerciositens", "/tbl_complementos", "/tbl_itens",       "/tbl_itensprecos",
                                               "/tbl_lancamentos",  "/tbl_pessoas",      "/tbl_enderecos",   "/tbl_locais"};
const std::vector<std::string> kChaves = {"perfil", "pid", "comercioid", "status", "caixaid", "datainicial",
                                          "datafinal", "lancamentoid", "pessoaid", "origemid"};

class Gerador
{
public:
    std::string corpo()
    {
        static const std::vector<std::string> modelos = {
            R"({"usuario":"dono@loja.com.br","senha":"Conta#Forte"})", R"({"usuario":"qrcode","senha":"abcd","comanda":"7"})",
            R"({"comercio":{"id":{"stringValue":"x"}},"comerciositens":[]})"};
        const std::string& m = modelos[n(modelos.size())];
        switch (n(9)) {
        case 0: return m.substr(0, n(m.size())); // truncated
        case 1: return bytes(1 + n(300));        // noise
        case 2: return std::string(1 + n(2000), '[');
        case 3: {                                 // wrong types
            static const std::vector<std::string> v = {"5", "null", "true", "[]", "{}", "1.5e308", "\"\\u0000\"", "[\"a\"]"};
            return "{\"usuario\":" + v[n(v.size())] + ",\"senha\":" + v[n(v.size())] + ",\"comanda\":" + v[n(v.size())] + "}";
        }
        case 4: return "\"so um texto\"";
        case 5: return "{\"usuario\":\"\xff\xfe\",\"senha\":\"x\"}"; // not UTF-8
        case 6: return "{\"usuario\":\"" + std::string(5000, 'a') + "\",\"senha\":\"x\"}";
        case 7: return "{\"usuario\":\"qrcode\",\"senha\":\"abcd\",\"comanda\":\"" + bytes(1 + n(12)) + "\"}";
        default: return "{\"usuario\":\"a\",\"senha\":\"b\"" ; // unterminated
        }
    }
    std::string consulta()
    {
        std::string q;
        const int campos = 1 + int(n(3));
        for (int i = 0; i < campos; ++i) {
            if (i) q += '&';
            const std::string& chave = kChaves[n(kChaves.size())];
            // Each is wrong for every kind of key (id, profile, number, date).
            static const std::vector<std::string> ruins = {"'%20OR%201%3D1--", "%FF%FE", "abc%00", "1;DROP", "31/12/2024",
                                                           "2024-13-45%2099:99:99", "%3Cscript%3E", std::string(300, '9'), "a%20b"};
            q += chave + "=" + ruins[n(ruins.size())];
            if (n(4) == 0) q += "&" + chave + "=1"; // the same key twice
        }
        return q;
    }
    size_t n(size_t limite) { return limite == 0 ? 0 : std::uniform_int_distribution<size_t>(0, limite - 1)(m_aleatorio); }

private:
    std::string bytes(size_t tamanho)
    {
        std::string s(tamanho, '\0');
        for (char& c : s) c = char(n(256));
        return s;
    }
    std::mt19937 m_aleatorio{20261217};
};
}

class FuzzZambrel : public ZambrelFixture
{
protected:
    // The rows and settings a request could change.
    QString retrato()
    {
        QString s;
        QSqlDatabase db = banco();
        EXPECT_TRUE(db.isOpen()) << formBanco().ultimoErro().toStdString();
        QSqlQuery q(db);
        for (const char* t : {"pessoas", "comercios", "comerciositens", "enderecos", "lancamentos", "configuracoes", "permissoes",
                              "caixas", "categorias", "complementos", "comandas", "locais", "itens", "itensprecos"}) {
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MAX(\"dataupdate\") FROM \"%1\"").arg(t))) << q.lastError().text().toStdString();
            if (q.next()) s += QStringLiteral("%1:%2:%3;").arg(t, q.value(0).toString(), q.value(1).toString());
        }
        QFile ini(caminho("config-local.ini"));
        if (ini.open(QIODevice::ReadOnly)) s += QString::fromUtf8(ini.readAll());
        return s;
    }
};

TEST_F(FuzzZambrel, EveryMalformedRequestIsRefusedQuicklyAndChangesNothing)
{
    pessoa("ANA", "ana@loja.com", "s1");
    const QString admin = tokenDe(kEmailConta, "Conta#Forte");
    const QString antes = retrato();
    cliente->set_keep_alive(true);

    Gerador g;
    std::vector<std::string> rotas = kRotasTabela;
    rotas.push_back("/set_login");
    // The writes, with a valid login: what they are sent is never a row they may write. (The
    // web app's settings route stores any object it is given, so it is not among them.)
    for (const char* r : {"/set_pedido", "/set_lancamento", "/set_caixa", "/set_categoria", "/set_complemento", "/set_comandas",
                          "/set_locais", "/set_item", "/set_pessoa"})
        rotas.push_back(r);
    const std::string grande(10 * 1024 * 1024, '{');
    httplib::Client avulso("127.0.0.1", servidor->porta());
    int recusadas = 0;
    std::vector<std::string> lentas;
    for (int i = 0; i < 10000; ++i) {
        const std::string& rota = rotas[g.n(rotas.size())];
        const bool login = rota == "/set_login";
        const bool escrita = !login && rota.rfind("/set_", 0) == 0;
        const auto inicio = std::chrono::steady_clock::now();
        std::string descricao;
        auto enviar = [&]() -> httplib::Result {
            if (i % 1000 == 999) {
                descricao = rota + " corpo de 10 MB";
                httplib::Headers h;
                if (!login) h.emplace("Authorization", "Bearer " + admin.toStdString());
                return avulso.Post(rota.c_str(), h, grande, "application/json");
            }
            if (login || escrita || g.n(2) == 0) {
                // Bodies: the login and the writes read them; the table routes see them without a valid token.
                const std::string corpo = g.corpo();
                descricao = rota + " corpo " + QByteArray::fromStdString(corpo.substr(0, 60)).toPercentEncoding().toStdString();
                return post(rota, corpo, escrita ? admin : login ? QString() : (g.n(2) ? QString("x.y") : QString()));
            }
            const std::string caminho = rota + "?" + g.consulta();
            descricao = caminho.substr(0, 200);
            return get(caminho, admin);
        };
        const httplib::Result r = enviar();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
        ASSERT_TRUE(r) << descricao;
        EXPECT_GE(r->status, 400) << descricao << " -> " << r->body.substr(0, 200);
        EXPECT_LT(r->status, 500) << descricao << " -> " << r->body.substr(0, 200);
        // Refused within a second; on a loaded machine a rare answer may take longer, but none
        // hangs, and only a handful of the ten thousand miss the second.
        EXPECT_LT(ms, 5000) << descricao;
        if (ms >= 1000) lentas.push_back(descricao + " (" + std::to_string(ms) + " ms)");
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).isObject()) << descricao;
        if (r->status >= 400 && r->status < 500) ++recusadas;
        if (HasFailure()) break;
    }
    EXPECT_EQ(recusadas, 10000);
    EXPECT_LE(lentas.size(), 10u) << lentas.front();
    EXPECT_EQ(retrato(), antes);

    // Still up and answering as before.
    EXPECT_EQ(login("ana@loja.com", "s1").value("codigo").toString(), "login_efetuado");
    auto r = get("/tbl_itens", admin);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}
