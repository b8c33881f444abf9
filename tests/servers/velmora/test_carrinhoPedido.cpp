// Every way a phone's cart reaches a tab, on both order servers over loopback HTTP: a first
// send, the same order sent again after a cut answer, a cart edited after the cut, equal lines.
// The tab holds each order as its last send says, or the send is refused with a message and
// nothing is written.
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/text/codigos/funcaoUUID.h"
#include "support/esperarAte.h"
#include "velmoraFixture.h"

#include <QCryptographicHash>
#include <QUrl>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

namespace {
// A cart line as the phone holds it: its own id on the phone (the page's), its price, its units.
struct LinhaCarrinho
{
    std::string chave, preco;
    int quantidade = 1;
};
using Carrinho = std::vector<LinhaCarrinho>;

struct Resposta
{
    bool gravado = false;
    std::string texto;
};
}

class CarrinhoPedido : public VelmoraFixture
{
protected:
    void SetUp() override
    {
        VelmoraFixture::SetUp();
        if (HasFatalFailure()) return;
        registrarTamanhoColunasSchema();
        zambrel = std::make_unique<ServidorHttp>(montarRoteadorZambrel());
        QString erro;
        ASSERT_TRUE(zambrel->iniciar("127.0.0.1", 0, &erro)) << erro.toStdString();
        const QString c = categoria("BAR");
        chopp = preco(item(c, "CHOPP"), "", 9.9).toStdString();
        porcao = preco(item(c, "PORCAO DE CALABRESA"), "", 31.5).toStdString();
        telefoneVelmora = garcom();
        tokenFormulario = tokenDaPagina(telefoneVelmora->corpo("/produtos?c=1"));
        ASSERT_FALSE(tokenFormulario.empty());
        httplib::Client z("127.0.0.1", zambrel->porta());
        auto r = z.Post("/set_login", QJsonDocument(QJsonObject{{"usuario", "garcom@loja.com"}, {"senha", "mesa123"}}).toJson().toStdString(),
                        "application/json");
        ASSERT_TRUE(r);
        tokenZambrel = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value("token").toString().toStdString();
        ASSERT_FALSE(tokenZambrel.empty()) << r->body;
    }
    void TearDown() override
    {
        zambrel.reset();
        definirFonteTamanhoColunas({});
        VelmoraFixture::TearDown();
    }

    // The cart as Velmora's page posts it: each form line with the cart line's own id (none:
    // as a post without the page's ids, equal lines known by their rank).
    Resposta enviarVelmora(const std::string& pedido, int comanda, const Carrinho& carrinho, bool idsDaPagina)
    {
        auto campo = [](const std::string& nome, const std::string& valor) {
            return QUrl::toPercentEncoding(QString::fromStdString(nome)).toStdString() + "="
                   + QUrl::toPercentEncoding(QString::fromStdString(valor)).toStdString();
        };
        std::string s = campo("comandanumero", std::to_string(comanda)) + "&" + campo("identificacao", "");
        for (const LinhaCarrinho& l : carrinho) {
            s += "&" + campo("produtoid[]", "x") + "&" + campo("precoid[]", l.preco) + "&" + campo("descricao[]", nome(l.preco)) + "&"
                 + campo("quantidade[]", std::to_string(l.quantidade)) + "&" + campo("agrupamento[]", "g");
            if (idsDaPagina) s += "&" + campo("linhaid[]", l.chave);
        }
        s += "&" + campo("token", tokenFormulario) + "&" + campo("pedidotoken", pedido);
        auto r = telefoneVelmora->postFormulario("/salvarpedido", s);
        if (!r) return {};
        return {contem(r->body, "id=\"pedidogravado\""), r->body};
    }
    // The cart as Zambrel's web app posts it: its token begins each line id.
    Resposta enviarZambrel(const std::string& pedido, int comanda, const Carrinho& carrinho)
    {
        const QString token = QString::fromStdString(pedido).left(16);
        QJsonArray linhas;
        for (const LinhaCarrinho& l : carrinho) {
            const QString id = token + QCryptographicHash::hash(QByteArray::fromStdString(l.chave), QCryptographicHash::Md5).toHex().left(16);
            linhas.append(QJsonObject{{"document", QJsonObject{{"fields", QJsonObject{
                {"id", QJsonObject{{"stringValue", id}}},
                {"precoid", QJsonObject{{"stringValue", QString::fromStdString(l.preco)}}},
                {"quantidade", QJsonObject{{"doubleValue", l.quantidade}}},
                {"agrupamento", QJsonObject{{"stringValue", id}}}}}}}});
        }
        const QJsonObject corpo{{"comercio", QJsonObject{{"id", QJsonObject{{"stringValue", ""}}},
                                                         {"comanda", QJsonObject{{"integerValue", QString::number(comanda)}}},
                                                         {"pedidotoken", QJsonObject{{"stringValue", token}}}}},
                                {"comerciositens", linhas}};
        httplib::Client z("127.0.0.1", zambrel->porta());
        z.set_read_timeout(20, 0);
        auto r = z.Post("/set_pedido", {{"Authorization", "Bearer " + tokenZambrel}}, QJsonDocument(corpo).toJson().toStdString(),
                        "application/json");
        if (!r) return {};
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
        return {r->status == 200 && o.value("code").toInt() == 200, o.value("mensagem").toString().toStdString()};
    }
    // Whether the server says the order of that token arrived.
    bool chegouVelmora(const std::string& pedido)
    {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(telefoneVelmora->corpo("/pedidochegou?pedidotoken=" + pedido))).object();
        EXPECT_TRUE(o.contains("chegou")) << QJsonDocument(o).toJson().toStdString();
        return o.value("chegou").toBool();
    }
    bool chegouZambrel(const std::string& pedido)
    {
        httplib::Client z("127.0.0.1", zambrel->porta());
        auto r = z.Get("/pedido_chegou?pedidotoken=" + pedido.substr(0, 16), {{"Authorization", "Bearer " + tokenZambrel}});
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : std::string());
        return r && QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value("chegou").toBool();
    }

    // What the server says of the order of that token: "chegou", "naochegou" or "escrevendo" (the
    // send is still being written); asked again while it says so, once the caller let it go.
    std::string chegada(bool velmoraServidor, const std::string& pedido, const QString& tokenZ = {})
    {
        QJsonObject o;
        if (velmoraServidor) {
            o = QJsonDocument::fromJson(QByteArray::fromStdString(telefoneVelmora->corpo("/pedidochegou?pedidotoken=" + pedido))).object();
        } else {
            httplib::Client z("127.0.0.1", zambrel->porta());
            z.set_read_timeout(30, 0);
            auto r = z.Get("/pedido_chegou?pedidotoken=" + pedido.substr(0, 16),
                           {{"Authorization", "Bearer " + (tokenZ.isEmpty() ? tokenZambrel : tokenZ.toStdString())}});
            if (!r) return "sem resposta";
            o = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
            if (r->status != 200) return "status " + std::to_string(r->status);
        }
        if (o.value("escrevendo").toBool()) return "escrevendo";
        if (!o.contains("chegou")) return "sem resposta: " + QJsonDocument(o).toJson().toStdString();
        return o.value("chegou").toBool() ? "chegou" : "naochegou";
    }

    std::string nome(const std::string& preco) const { return preco == chopp ? "CHOPP" : "PORCAO DE CALABRESA"; }
    // What the tab's open sale holds: units by product, and whether its total is its lines'.
    std::map<std::string, int> naComanda(int comanda)
    {
        std::map<std::string, int> r;
        QSqlQuery q(banco());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT l.\"precoid\", SUM(l.\"quantidade\") FROM \"comerciositens\" l JOIN \"comercios\" c ON "
                                          "c.\"id\" = l.\"comercioid\" WHERE c.\"comanda\" = %1 AND c.\"status\" = 0 AND l.\"tipo\" <> 3 "
                                          "GROUP BY l.\"precoid\"").arg(comanda)))
            << q.lastError().text().toStdString();
        while (q.next()) r[nome(q.value(0).toString().toStdString())] = q.value(1).toInt();
        q.finish();
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT c.\"subtotal\", (SELECT SUM(l.\"vendatotal\") FROM \"comerciositens\" l WHERE "
                                          "l.\"comercioid\" = c.\"id\" AND l.\"tipo\" <> 3) FROM \"comercios\" c WHERE c.\"comanda\" = %1 AND "
                                          "c.\"status\" = 0").arg(comanda)));
        if (q.next()) EXPECT_NEAR(q.value(0).toDouble(), q.value(1).toDouble(), 0.001) << "tab " << comanda;
        return r;
    }

    std::unique_ptr<ServidorHttp> zambrel;
    std::unique_ptr<Telefone> telefoneVelmora;
    std::string tokenFormulario, tokenZambrel, chopp, porcao;
};

// Each case sends its carts in turn with one order token (a resend after a cut answer), and
// says what the last send gets and what the tab then holds.
TEST_F(CarrinhoPedido, ATabHoldsEachOrderAsItsLastSendSaysOrTheSendIsRefused)
{
    const std::string fewer = "já foram enviadas";
    struct Caso
    {
        const char* nome;
        std::vector<Carrinho> envios;
        bool ultimoGravado;
        std::map<std::string, int> comanda;
        bool idsDaPagina = true; // Velmora: the page's own line ids posted
    };
    const LinhaCarrinho chopp1{"a", chopp, 1}, chopp2{"a", chopp, 2}, porcao1{"b", porcao, 1}, outroChopp2{"c", chopp, 2},
        iguais3a{"a", chopp, 3}, iguais3b{"b", chopp, 3}, iguais1d{"d", chopp, 1};
    const Caso casos[] = {
        {"a first send", {{chopp1, porcao1}}, true, {{"CHOPP", 1}, {"PORCAO DE CALABRESA", 1}}},
        {"the same order sent again after a cut", {{chopp1, porcao1}, {chopp1, porcao1}}, true, {{"CHOPP", 1}, {"PORCAO DE CALABRESA", 1}}},
        {"a line's units raised before the resend: the difference",
         {{chopp1, porcao1}, {chopp2, porcao1}}, true, {{"CHOPP", 2}, {"PORCAO DE CALABRESA", 1}}},
        {"a line added after the cut", {{chopp1}, {chopp1, porcao1}}, true, {{"CHOPP", 1}, {"PORCAO DE CALABRESA", 1}}},
        {"a line removed after the cut", {{chopp1, porcao1}, {chopp1}}, false, {{"CHOPP", 1}, {"PORCAO DE CALABRESA", 1}}},
        {"a line removed and another added in its place",
         {{chopp1, porcao1}, {outroChopp2, porcao1}}, false, {{"CHOPP", 1}, {"PORCAO DE CALABRESA", 1}}},
        {"a line's units lowered", {{chopp2}, {chopp1}}, false, {{"CHOPP", 2}}},
        {"equal lines sent again", {{iguais3a, iguais3b}, {iguais3a, iguais3b}}, true, {{"CHOPP", 6}}},
        {"one of two equal lines removed", {{iguais3a, iguais3b}, {iguais3b}}, false, {{"CHOPP", 6}}},
        {"one of two equal lines removed, posted without the page's ids", {{iguais3a, iguais3b}, {iguais3b}}, false, {{"CHOPP", 6}}, false},
        {"one of two equal lines removed and a smaller one added, without the page's ids",
         {{iguais3a, iguais3b}, {iguais3b, iguais1d}}, false, {{"CHOPP", 6}}, false},
    };
    int comanda = 40;
    for (const Caso& c : casos) {
        for (const bool velmoraServidor : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (velmoraServidor ? " (Velmora)" : " (Zambrel)"));
            ++comanda;
            const std::string pedido = novoId().toStdString();
            const auto enviar = [&](const Carrinho& carrinho) {
                return velmoraServidor ? enviarVelmora(pedido, comanda, carrinho, c.idsDaPagina) : enviarZambrel(pedido, comanda, carrinho);
            };
            Resposta r;
            for (const Carrinho& carrinho : c.envios) r = enviar(carrinho);
            EXPECT_EQ(r.gravado, c.ultimoGravado) << r.texto;
            if (!c.ultimoGravado) EXPECT_TRUE(contem(r.texto, fewer) && contem(r.texto, "Nada foi gravado")) << r.texto;
            EXPECT_EQ(naComanda(comanda), c.comanda);
            // After a cut the phone asks first whether the order arrived: it did.
            EXPECT_TRUE(velmoraServidor ? chegouVelmora(pedido) : chegouZambrel(pedido));
        }
    }
}

// A token that is not the cart's own (a line id it does not begin) is refused on Zambrel, and
// so is one of the wrong form; the question of arrival needs a token of the right form.
TEST_F(CarrinhoPedido, ZambrelRefusesACartWhoseLinesAreNotOfItsToken)
{
    const QString linha = novoId();
    const QJsonObject corpo{{"comercio", QJsonObject{{"id", QJsonObject{{"stringValue", ""}}},
                                                     {"comanda", QJsonObject{{"integerValue", "7"}}},
                                                     {"pedidotoken", QJsonObject{{"stringValue", "0123456789abcdef"}}}}},
                            {"comerciositens", QJsonArray{QJsonObject{{"document", QJsonObject{{"fields", QJsonObject{
                                {"id", QJsonObject{{"stringValue", linha}}},
                                {"precoid", QJsonObject{{"stringValue", QString::fromStdString(chopp)}}},
                                {"quantidade", QJsonObject{{"doubleValue", 1}}}}}}}}}}};
    httplib::Client z("127.0.0.1", zambrel->porta());
    const httplib::Headers h{{"Authorization", "Bearer " + tokenZambrel}};
    auto r = z.Post("/set_pedido", h, QJsonDocument(corpo).toJson().toStdString(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_TRUE(contem(r->body, "A linha 1 não pertence a este pedido.")) << r->body;
    for (const char* token : {"0123456789ABCDEF", "0123", "0123456789abcdef0"}) {
        QJsonObject c = corpo;
        QJsonObject comercio = c.value("comercio").toObject();
        comercio.insert("pedidotoken", QJsonObject{{"stringValue", token}});
        c.insert("comercio", comercio);
        r = z.Post("/set_pedido", h, QJsonDocument(c).toJson().toStdString(), "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << token;
        r = z.Get(std::string("/pedido_chegou?pedidotoken=") + token, h);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << token;
    }
    EXPECT_EQ(naComanda(7), (std::map<std::string, int>{}));
    // Without a login the question is not answered.
    r = z.Get("/pedido_chegou?pedidotoken=0123456789abcdef");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
}

// What a phone is told of an order whose answer it lost is what the tab will hold, at any timing:
// "not arrived" is said only of a token that can no longer be written, so a send still on its way
// (waiting for the tab's row, or not yet read by the server) is either told "being written" and
// then "arrived", or refused when it comes; so is a send after a restart of the server.
TEST_F(CarrinhoPedido, NotArrivedIsSaidOnlyOfAnOrderThatWillNeverBeWritten)
{
    enum class Momento { EsperandoAComanda, AntesDeChegar, DepoisDeReiniciar };
    struct Caso
    {
        const char* nome;
        Momento momento;
        bool velmora;
    };
    const Caso casos[] = {
        {"asked while the send waits for the tab's row (Velmora)", Momento::EsperandoAComanda, true},
        {"asked while the send waits for the tab's row (Zambrel)", Momento::EsperandoAComanda, false},
        {"asked before the send arrives (Velmora)", Momento::AntesDeChegar, true},
        {"asked before the send arrives (Zambrel)", Momento::AntesDeChegar, false},
        {"asked, then the server restarts and the send arrives (Zambrel)", Momento::DepoisDeReiniciar, false},
    };
    int comanda = 70;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++comanda;
        const auto enviar = [&](const std::string& pedido, const Carrinho& carrinho) {
            return c.velmora ? enviarVelmora(pedido, comanda, carrinho, true) : enviarZambrel(pedido, comanda, carrinho);
        };
        // The tab is open with a first order.
        ASSERT_TRUE(enviar(novoId().toStdString(), {{"x", chopp, 1}}).gravado);
        const std::string pedido = novoId().toStdString();
        const Carrinho batata{{"a", porcao, 1}};
        Resposta envio;
        std::string resposta;
        if (c.momento == Momento::EsperandoAComanda) {
            // Another station holds the tab's sale: the send waits for it while the phone asks.
            std::atomic<bool> tomou{false}, soltar{false}, enviado{false};
            std::thread estacao([&] {
                Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
                    QSqlQuery q(db);
                    if (!executarSQL(q, "UPDATE \"comercios\" SET \"identificacao\" = \"identificacao\" WHERE \"comanda\" = ? AND \"status\" = 0",
                                     {comanda}, e))
                        return false;
                    tomou = true;
                    esperarAte([&] { return soltar.load(); });
                    return false;
                });
            });
            ASSERT_TRUE(esperarAte([&] { return tomou.load(); }));
            std::thread telefone([&] {
                envio = enviar(pedido, batata);
                enviado = true;
            });
            ASSERT_TRUE(esperarAte([&] { return enviado || esperandoLinha(banco(), "comercios") >= 1; }));
            std::atomic<bool> respondido{false};
            std::thread pergunta([&] {
                resposta = chegada(c.velmora, pedido);
                respondido = true;
            });
            esperarAte([&] { return respondido || esperandoLinha(banco(), "pedidostokens") >= 1; });
            soltar = true;
            estacao.join();
            pergunta.join();
            telefone.join();
        } else {
            resposta = chegada(c.velmora, pedido);
            if (c.momento == Momento::DepoisDeReiniciar) {
                zambrel.reset();
                zambrel = std::make_unique<ServidorHttp>(montarRoteadorZambrel());
                QString erro;
                ASSERT_TRUE(zambrel->iniciar("127.0.0.1", 0, &erro)) << erro.toStdString();
            }
            envio = enviar(pedido, batata);
        }
        // Being written: the cart stays locked and the phone asks again; the answer is then final.
        if (resposta == "escrevendo") ASSERT_TRUE(esperarAte([&] { return (resposta = chegada(c.velmora, pedido)) != "escrevendo"; }));
        ASSERT_TRUE(resposta == "chegou" || resposta == "naochegou") << resposta;
        const bool escrito = naComanda(comanda).count("PORCAO DE CALABRESA") > 0;
        EXPECT_EQ(escrito, resposta == "chegou") << "told " << resposta << "; " << envio.texto;
        EXPECT_EQ(envio.gravado, resposta == "chegou") << envio.texto;
        if (resposta == "naochegou") {
            // A send that comes after the answer is told why it was not written.
            if (c.momento != Momento::EsperandoAComanda) EXPECT_TRUE(contem(envio.texto, "não chegou")) << envio.texto;
            // The waiter's edited cart goes with a new token (the page makes one) and is written.
            const Carrinho editado{{"a", chopp, 1}};
            EXPECT_TRUE(enviar(novoId().toStdString(), editado).gravado);
            EXPECT_EQ(chegada(c.velmora, pedido), "naochegou");
        }
    }
}

// Only the token's own person or the staff learn where an order went: a table's QR login or
// another customer asking of a waiter's order is not told its sale or tab.
TEST_F(CarrinhoPedido, ZambrelTellsAnOrdersSaleOnlyToItsOwnPersonOrTheStaff)
{
    const std::string pedido = novoId().toStdString();
    ASSERT_TRUE(enviarZambrel(pedido, 5, {{"a", chopp, 1}}).gravado);
    httplib::Client z("127.0.0.1", zambrel->porta());
    auto r = z.Post("/set_login", QJsonDocument(QJsonObject{{"usuario", "qrcode"}, {"comanda", "8"},
                                                           {"senha", codigoQrComanda(kContaId, kEmpresa, 8)}}).toJson().toStdString(),
                    "application/json");
    ASSERT_TRUE(r);
    const QString mesa = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value("token").toString();
    ASSERT_FALSE(mesa.isEmpty()) << r->body;
    r = z.Get("/pedido_chegou?pedidotoken=" + pedido.substr(0, 16), {{"Authorization", "Bearer " + mesa.toStdString()}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403) << r->body;
    EXPECT_FALSE(contem(r->body, "comercioid")) << r->body;
    // The waiter who sent it is told, and the tab still holds it.
    EXPECT_EQ(chegada(false, pedido), "chegou");
    EXPECT_EQ(naComanda(5), (std::map<std::string, int>{{"CHOPP", 1}}));
}
