// /obterPedido: one sale with its address, lines, entries and people as plain JSON, ASCII
// only, without "senha", for a login that may see the sale of the selected company.
#include "servers/zambrel/loginZambrel.h"
#include "servers/zambrel/pedidos/pedidoJSONZambrel.h"
#include "zambrelFixture.h"

// Checks the sale that /obterPedido answers, both as raw text and as parsed JSON, for an
// administrator, a customer and a request without login. The tests write rows straight into the
// database, then read them back over HTTP through corpo, which also checks the status. SetUp must
// run first, since it fills the token and the person ids they share. The last test needs neither
// server nor database: it calls campoParaJSON directly, value by value.
class PedidoJSONZambrel : public ZambrelFixture
{
protected:
    void SetUp() override
    {
        ZambrelFixture::SetUp();
        // A fatal assertion in the base only leaves the base's own function, so without this check
        // the logins below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // admin holds a login token, while the two customers are ids of people; a test that needs
        // a customer's token asks for it itself.
        admin = tokenDe(kEmailConta, "Conta#Forte");
        cliente = pessoa("JOÃO DA CONCEIÇÃO", "joao@loja.com", "senha123");
        outroCliente = pessoa("MARIA", "maria@loja.com", "senha456");
    }
    // Its checks are not fatal: without an answer it records the failure and returns empty bytes,
    // and the caller goes on.
    QByteArray corpo(const std::string& caminho, const QString& token, int status = 200)
    {
        auto r = get(caminho, token);
        EXPECT_TRUE(r);
        if (!r) return {};
        EXPECT_EQ(r->status, status) << r->body;
        return QByteArray::fromStdString(r->body);
    }
    QString admin, cliente, outroCliente;
};

TEST_F(PedidoJSONZambrel, TheWholeOrderInColumnOrderAsAsciiWithoutPasswords)
{
    // Only pessoaid is filled among the sale's people, and the sale has a "senha" of its own, so
    // that leaving it out can be seen.
    const QString venda = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"pessoaid", cliente},
                                              {"total", 42.5}, {"identificacao", "Mesa do pátio"}, {"senha", "retirada"},
                                              {"abertura", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89))}});
    const QString item = linha("comerciositens", {{"comercioid", venda}, {"status", 1}, {"quantidade", 2}, {"vendaunitario", 21.25}});
    linha("comerciositens", {{"comercioid", venda}, {"status", -1}});
    // The old address goes in first, so taking the first row inserted would give RUA VELHA.
    linha("enderecos", {{"origemid", venda}, {"origemtabela", "comercios"}, {"status", 0}, {"logradouro", "RUA VELHA"}});
    linha("enderecos", {{"origemid", venda}, {"origemtabela", "comercios"}, {"status", 1}, {"logradouro", "RUA NOVA"}});
    linha("lancamentos", {{"empresaid", kEmpresa}, {"comercioid", venda}, {"valor", 42.5}, {"status", 1}});

    const QByteArray texto = corpo("/obterPedido?comercioid=" + venda.toStdString(), admin);
    // The range also shuts out line breaks. A UTF-8 byte above 127 fails either way: negative
    // where char is signed, too large where it is not.
    for (const char c : texto) EXPECT_TRUE(c >= 32 && c < 127) << int(c);
    EXPECT_FALSE(texto.contains("senha"));
    EXPECT_TRUE(texto.contains(R"("nome":"JO\u00c3O DA CONCEI\u00c7\u00c3O")")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(R"("identificacao":"Mesa do p\u00e1tio")"));
    EXPECT_TRUE(texto.contains(R"("abertura":"2026-03-04 05:06:07.089")"));
    // Column order can only be checked on the text, because QJsonObject sorts its keys when
    // parsing.
    EXPECT_TRUE(texto.startsWith(R"({"comercio":{"id":")" + venda.toUtf8())) << texto.left(80).toStdString();

    const QJsonObject o = QJsonDocument::fromJson(texto).object();
    EXPECT_EQ(o.keys().size(), 7);
    EXPECT_EQ(o.value("comercio").toObject().value("total").toDouble(), 42.5);
    EXPECT_EQ(o.value("endereco").toObject().value("logradouro").toString(), "RUA NOVA"); // status descending
    EXPECT_EQ(o.value("comerciositens").toArray().size(), 2);                             // any status
    // The order of the two lines is left open: the item may come first or second.
    EXPECT_EQ(o.value("comerciositens").toArray()[0].toObject().value("id").toString() == item
                  || o.value("comerciositens").toArray()[1].toObject().value("id").toString() == item,
              true);
    EXPECT_EQ(o.value("lancamentos").toArray().size(), 1);
    EXPECT_EQ(o.value("cliente").toObject().value("id").toString(), cliente);
    // A missing key would be undefined, not null, so this also proves the member is there.
    EXPECT_TRUE(o.value("entregador").isNull());
    EXPECT_TRUE(o.value("funcionario").isNull());
    // Members keep the table's column order: the sale's first column is its id.
    EXPECT_TRUE(o.value("comercio").toObject().value("status").isDouble());
}

TEST_F(PedidoJSONZambrel, BlankMissingForeignAndOthersOrders)
{
    // Compared byte by byte: single records become null and lists stay empty, in this order.
    const char* vazio = R"({"comercio":null,"endereco":null,"comerciositens":[],"lancamentos":[],"cliente":null,"entregador":null,"funcionario":null})";
    EXPECT_EQ(corpo("/obterPedido?comercioid=%20%20", admin), "{}");
    EXPECT_EQ(corpo("/obterPedido", admin), "{}");
    EXPECT_EQ(corpo("/obterPedido?comercioid=naoexiste", admin), vazio);
    // Another company's sale is not this server's to show.
    const QString deFora = linha("comercios", {{"empresaid", kOutraEmpresa}, {"tipo", 0}, {"status", 0}});
    // Same body and status 200 as an unknown id, so the answer does not tell that the sale exists.
    EXPECT_EQ(corpo("/obterPedido?comercioid=" + deFora.toStdString(), admin), vazio);
    // A customer reads its own order only; a removed customer is still the order's.
    const QString doCliente = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"pessoaid", cliente}});
    const QString deOutro = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"pessoaid", outroCliente}});
    const QString tokenCliente = tokenDe("joao@loja.com", "senha123");
    EXPECT_EQ(corpo("/obterPedido?comercioid=" + deOutro.toStdString(), tokenCliente), vazio);
    QString erro;
    ASSERT_TRUE(atualizarLinha(banco(), "pessoas", cliente, {{"status", -1}}, &erro)) << erro.toStdString();
    const QJsonObject meu = QJsonDocument::fromJson(corpo("/obterPedido?comercioid=" + doCliente.toStdString(), admin)).object();
    EXPECT_EQ(meu.value("cliente").toObject().value("id").toString(), cliente);
    // Without a login nothing is read; a malformed id is refused.
    corpo("/obterPedido?comercioid=" + doCliente.toStdString(), {}, 401);
    // The quote makes the id malformed, unlike "naoexiste", which is well formed and gets 200.
    corpo("/obterPedido?comercioid=a'b", admin, 400);
}

TEST(CampoParaJSON, ValuesByType)
{
    const struct { QVariant valor; const char* json; } casos[] = {
        {QVariant(), "null"},
        {QVariant(QMetaType(QMetaType::Int)), "null"},
        {QVariant(QString()), "\"\""},
        {QVariant(7), "7"},
        {QVariant(qlonglong(-9000000000)), "-9000000000"},
        {QVariant(true), "true"},
        {QVariant(1234.5), "1234.5"},
        {QVariant(0.1), "0.1"},
        {QVariant(QDate(2026, 1, 2)), "\"2026-01-02\""},
        {QVariant(QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5, 6))), "\"2026-01-02 13:04:05.006\""},
        {QVariant(QStringLiteral("aspas \" e \\ e\nlinha ç")), R"("aspas \" e \\ e\u000alinha \u00e7")"},
    };
    for (const auto& c : casos) EXPECT_EQ(campoParaJSON(c.valor), QByteArray(c.json)) << c.json;
}
