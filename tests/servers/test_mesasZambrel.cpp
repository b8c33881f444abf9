// No stranger can lock the tables: a customer's order goes only to a tab she is entitled to,
// and a table's waiting limit never refuses the first order of a login at the table, so the
// table's own party can always send one, whoever filled the tab before it (sign-ups from a few
// addresses, a photographed QR). Over loopback, from several 127.0.0.x addresses.
#include "clienteDeEndereco.h"
#include "pedidoFixture.h"

#include <QJsonArray>

namespace {
class MesasZambrel : public PedidoFixture
{
protected:
    // A request of the web app from that address: its status and answer.
    std::pair<int, QJsonObject> postarDe(const std::string& origem, const char* rota, const QJsonObject& corpo, const QString& token = {})
    {
        const RespostaDeEndereco r = postDe(origem.c_str(), servidor->porta(), rota, QJsonDocument(corpo).toJson(QJsonDocument::Compact).toStdString(),
                                            "application/json", token.isEmpty() ? std::string() : "Authorization: Bearer " + token.toStdString() + "\r\n");
        return {r.status, QJsonDocument::fromJson(QByteArray::fromStdString(r.corpo)).object()};
    }
    // A sign-up without a login from that address, then its login: the customer's token.
    QString clienteDe(const std::string& origem, int n)
    {
        const QString email = QStringLiteral("estranho%1@exemplo.com").arg(n);
        const auto t = [](const QString& v) { return QJsonObject{{"stringValue", v}}; };
        const auto [status, r] = postarDe(origem, "/set_pessoa", QJsonObject{{"pessoa", QJsonObject{{"id", t("")}, {"nome", t(QStringLiteral("ESTRANHO NUMERO %1").arg(n))}, {"email", t(email)}, {"senha", t("Senha#123")}}}});
        EXPECT_EQ(status, 200) << QJsonDocument(r).toJson().toStdString();
        const auto [s2, l] = postarDe(origem, "/set_login", QJsonObject{{"usuario", email}, {"senha", "Senha#123"}});
        EXPECT_EQ(s2, 200);
        return l.value("token").toString();
    }
    QString mesaDe(const std::string& origem, int comanda)
    {
        const auto [status, l] = postarDe(origem, "/set_login", QJsonObject{{"usuario", "qrcode"}, {"comanda", QString::number(comanda)}, {"senha", codigoMesa(comanda)}});
        EXPECT_EQ(status, 200);
        return l.value("token").toString();
    }
    int pedirDe(const std::string& origem, const QString& token, int comanda)
    {
        return postarDe(origem, "/set_pedido", pedido(comanda, {linhaPost(novoId(), calabresa, 1)}), token).first;
    }
};
}

TEST_F(MesasZambrel, StrangersCannotLockTheTables)
{
    // 52 sign-ups from 6 addresses, each naming tabs 1 to 26 in its orders (two customers a tab,
    // three orders each: what would fill every tab's waiting place).
    int cadastro = 0;
    for (int n = 0; n < 52; ++n) {
        const std::string origem = "127.0.0." + std::to_string(11 + n % 6);
        const QString token = clienteDe(origem, ++cadastro);
        ASSERT_FALSE(token.isEmpty());
        for (int k = 0; k < 3; ++k) EXPECT_NE(pedirDe(origem, token, 1 + n / 2), 200) << "a customer's order named tab " << 1 + n / 2;
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" BETWEEN 1 AND 26"), 0);
    // Every table's own party then sends its order.
    for (int comanda = 1; comanda <= 26; ++comanda) EXPECT_EQ(pedirDe("127.0.0.40", mesaDe("127.0.0.40", comanda), comanda), 200) << comanda;

    // A photographed QR: two logins far from the table fill its tab's waiting place...
    for (int login = 0; login < 2; ++login) {
        const QString estranho = mesaDe("127.0.0.50", 30);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(pedirDe("127.0.0.50", estranho, 30), 200);
    }
    EXPECT_EQ(pedirDe("127.0.0.50", mesaDe("127.0.0.50", 30), 30) == 200, true) << "a new login's first order";
    // ...and the real party at the table still sends its first order; its next ones wait for the
    // counter to clear the tab.
    const QString mesa = mesaDe("127.0.0.51", 30);
    EXPECT_EQ(pedirDe("127.0.0.51", mesa, 30), 200);
    EXPECT_EQ(pedirDe("127.0.0.51", mesa, 30), 429);

    // The 11th sign-up of one address in an hour meets the sign-ups' own limit, and says so.
    for (int n = 0; n < 10; ++n) EXPECT_FALSE(clienteDe("127.0.0.60", ++cadastro).isEmpty());
    const auto t = [](const QString& v) { return QJsonObject{{"stringValue", v}}; };
    const auto [status, r] = postarDe("127.0.0.60", "/set_pessoa", QJsonObject{{"pessoa", QJsonObject{{"id", t("")}, {"nome", t("ESTRANHO DEMAIS")}}}});
    EXPECT_EQ(status, 429);
    const QString mensagem = r.value("mensagem").toString();
    EXPECT_TRUE(mensagem.startsWith("Muitos cadastros feitos deste endereço na última hora.")) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains("sem sucesso")) << mensagem.toStdString();
}
