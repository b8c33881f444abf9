// The table reads of the web app: row documents, the company's rows, and what each profile
// may see.
#include "servers/zambrel/tabelasZambrel.h"
#include "zambrelFixture.h"

// Fills the tables with rows of two companies and reads them back through the web app's HTTP
// answers, checking which rows and columns each login gets. SetUp makes the administrator's token
// and two customers, the first with a token too. The tests then add rows, keep the returned ids,
// and compare them with the ids of the documents that come back. Rows of the other company, or
// with a removed status, are planted beside the expected ones, so an answer that filters too
// little fails. The last two tests turn to answers kept between requests: when they must be read
// afresh, and how they go out compressed.
class TabelasZambrel : public ZambrelFixture
{
protected:
    void SetUp() override
    {
        ZambrelFixture::SetUp();
        // A fatal assertion ends just the function it stands in, so a failed base SetUp still
        // returns here. Without this check the logins below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        admin = tokenDe(kEmailConta, "Conta#Forte");
        cliente1 = pessoa("CLIENTE UM", "um@x.com", "s1");
        cliente2 = pessoa("CLIENTE DOIS", "dois@x.com", "s2");
        // Comes after pessoa, since the login needs the person's e-mail and password on record.
        tokenCliente1 = tokenDe("um@x.com", "s1");
    }
    // List equality compares position by position, and generated ids have no order known
    // beforehand, so expected lists of several such ids are sorted first.
    static QStringList ordenados(QStringList s)
    {
        s.sort();
        return s;
    }
    // A missing key on the way gives an empty object and not an error, so a wrongly shaped
    // document looks like one with no fields.
    static QJsonObject campos(const QJsonValue& documento)
    {
        return documento.toObject().value("document").toObject().value("fields").toObject();
    }
    // Every sale gets a filled "senha", so a test that finds the column absent from an answer
    // shows it was withheld and not just empty. The caller gives the id, which lets a test fix the
    // order of its sales.
    QString venda(const QString& id, const QString& empresa, int status, const QString& pessoaId = {}, int comanda = 0)
    {
        return linha("comercios", {{"id", id}, {"empresaid", empresa}, {"tipo", 0}, {"status", status}, {"pessoaid", pessoaId},
                                   {"comanda", comanda}, {"senha", "retirada"}});
    }
    QString admin, cliente1, cliente2, tokenCliente1;
};

TEST_F(TabelasZambrel, RowDocumentsInTheCloudForm)
{
    // "entrega" is written as NULL and "largura" is not given at all; both must still come out
    // below as typed zeros.
    const QString id = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA"}, {"status", 1}, {"entrega", QVariant()}});
    linha("locais", {{"empresaid", kOutraEmpresa}, {"nome", "OUTRA"}, {"status", 1}});
    linha("locais", {{"empresaid", kEmpresa}, {"nome", "INATIVO"}, {"status", 0}});
    const QJsonArray a = ler("/tbl_locais", admin);
    // Fatal, because a[0] is read next. The other company's row and the one with status 0 must
    // both be missing for the count to be 1.
    ASSERT_EQ(a.size(), 1);
    const QJsonObject doc = a[0].toObject().value("document").toObject();
    EXPECT_EQ(doc.value("name").toString(), "locais/" + id);
    EXPECT_EQ(doc.value("createTime"), doc.value("updateTime"));
    EXPECT_TRUE(doc.value("createTime").toString().endsWith('Z'));
    EXPECT_TRUE(a[0].toObject().contains("readTime"));
    const QJsonObject f = doc.value("fields").toObject();
    EXPECT_EQ(f.value("nome").toObject().value("stringValue").toString(), "COZINHA");
    // The default of -1 tells a real zero from a missing field. toInt also gives the default for a
    // JSON string, so the value has to be a JSON number.
    EXPECT_EQ(f.value("entrega").toObject().value("integerValue").toInt(-1), 0); // NULL integer
    EXPECT_EQ(f.value("largura").toObject().value("doubleValue").toDouble(-1), 0.0);
    EXPECT_TRUE(f.value("dataupdate").toObject().contains("timestampValue"));

    EXPECT_EQ(ler("/tbl_categorias", admin), QJsonArray());
    // Looks at the raw text as well, since the parsed array above would be equal whatever the
    // spacing of the body.
    auto r = get("/tbl_categorias", admin);
    EXPECT_EQ(r->body, "[]");
}

TEST_F(TabelasZambrel, SalesByProfile)
{
    const QString aberta = venda("a0000000000000000000000000000001", kEmpresa, 0, cliente2);
    const QString online = venda("a0000000000000000000000000000002", kEmpresa, 10);
    const QString doCliente = venda("a0000000000000000000000000000003", kEmpresa, 1, cliente1);
    const QString cancelada = venda("a0000000000000000000000000000004", kEmpresa, -1, cliente1);
    // Belongs to cliente1 but to the other company, so it must stay out of the customer's own list
    // too.
    venda("a0000000000000000000000000000005", kOutraEmpresa, 0, cliente1);

    // With no status asked, the administrator gets the sale with status 0 and not those with 10, 1
    // or -1.
    EXPECT_EQ(ids(ler("/tbl_comercios", admin)), QStringList{aberta});
    EXPECT_EQ(ids(ler("/tbl_comercios?status=10", admin)), QStringList{online});
    // Asking for 5 gives the open sale, whose status is 0: the value is not matched literally as
    // 10 is above.
    EXPECT_EQ(ids(ler("/tbl_comercios?status=5", admin)), QStringList{aberta});
    // The customer's list goes by person and not by status: it holds the sales with status 1 and
    // -1 and leaves out the open one of cliente2.
    EXPECT_EQ(ids(ler("/tbl_comercios", tokenCliente1)), (QStringList{doCliente, cancelada}));
    EXPECT_EQ(ids(ler("/tbl_comercios?comercioid=" + doCliente.toStdString(), tokenCliente1)), QStringList{doCliente});
    // Another customer's sale is not the customer's to read; a removed one nobody's.
    EXPECT_EQ(ler("/tbl_comercios?comercioid=" + aberta.toStdString(), tokenCliente1), QJsonArray());
    EXPECT_EQ(ids(ler("/tbl_comercios?comercioid=" + aberta.toStdString(), admin)), QStringList{aberta});
    EXPECT_EQ(ler("/tbl_comercios?comercioid=" + cancelada.toStdString(), admin), QJsonArray());
    // No answer carries a "senha" column.
    for (const QJsonValue& d : ler("/tbl_comercios", tokenCliente1)) EXPECT_FALSE(campos(d).contains("senha"));
}

TEST_F(TabelasZambrel, LinesOfVisibleSalesOnlyAndNoPurchasePricesForCustomers)
{
    // Tab 5 matters further down, where the QR login of table 5 has to find this sale; the other
    // sale stays on tab 0.
    const QString minha = venda("b0000000000000000000000000000001", kEmpresa, 0, cliente1, 5);
    const QString outra = venda("b0000000000000000000000000000002", kEmpresa, 0, cliente2);
    const QString l1 = linha("comerciositens", {{"comercioid", minha}, {"status", 1}, {"compraunitario", 3.5}, {"vendaunitario", 9}});
    const QString l2 = linha("comerciositens", {{"comercioid", outra}, {"status", 1}});
    // A removed line of a visible sale: it must be missing for the administrator and for the
    // customer alike.
    linha("comerciositens", {{"comercioid", minha}, {"status", -1}});

    EXPECT_EQ(ids(ler("/tbl_comerciositens", admin)), ordenados({l1, l2}));
    const QJsonArray meus = ler("/tbl_comerciositens?comercioid=" + minha.toStdString(), tokenCliente1);
    ASSERT_EQ(ids(meus), QStringList{l1});
    EXPECT_FALSE(campos(meus[0]).contains("compraunitario"));
    EXPECT_EQ(campos(meus[0]).value("vendaunitario").toObject().value("doubleValue").toDouble(), 9.0);
    // The same request by the administrator keeps the column, which shows it is dropped by profile
    // and not missing from the table's answer.
    EXPECT_TRUE(campos(ler("/tbl_comerciositens?comercioid=" + minha.toStdString(), admin)[0]).contains("compraunitario"));
    EXPECT_EQ(ler("/tbl_comerciositens?comercioid=" + outra.toStdString(), tokenCliente1), QJsonArray());
    // Without a sale id the customer gets no lines, even though a line of their own sale exists.
    EXPECT_EQ(ler("/tbl_comerciositens", tokenCliente1), QJsonArray());

    // A table's QR login reads its tab's open sale.
    ASSERT_EQ(login("qrcode", codigoMesa(5), "5").value("perfil").toString(), "qrcode");
    const QString qr = login("qrcode", codigoMesa(5), "5").value("token").toString();
    EXPECT_EQ(ids(ler("/tbl_comerciositens?comercioid=" + minha.toStdString(), qr)), QStringList{l1});
    EXPECT_EQ(ler("/tbl_comerciositens?comercioid=" + outra.toStdString(), qr), QJsonArray());
    EXPECT_EQ(ler("/tbl_pessoas", qr), QJsonArray());
}

TEST_F(TabelasZambrel, PeopleWithoutPasswordsAndCustomersSeeOnlyThemselves)
{
    linha("pessoas", {{"nome", "DE OUTRA EMPRESA"}, {"status", 1}, {"empresaid", kOutraEmpresa}});
    // A person with no company is listed for the administrator, while one of another company is
    // not.
    const QString semEmpresa = linha("pessoas", {{"nome", "SEM EMPRESA"}, {"status", 1}});
    const QJsonArray todos = ler("/tbl_pessoas", admin);
    EXPECT_EQ(ids(todos), ordenados({cliente1, cliente2, semEmpresa}));
    for (const QJsonValue& d : todos) EXPECT_FALSE(campos(d).contains("senha"));
    EXPECT_EQ(ids(ler("/tbl_pessoas?pessoaid=" + cliente2.toStdString(), admin)), QStringList{cliente2});
    EXPECT_EQ(ids(ler("/tbl_pessoas", tokenCliente1)), QStringList{cliente1});
    // Asking for someone else by id gives an empty list, not an error.
    EXPECT_EQ(ler("/tbl_pessoas?pessoaid=" + cliente2.toStdString(), tokenCliente1), QJsonArray());

    const QString end1 = linha("enderecos", {{"origemid", cliente1}, {"status", 1}});
    const QString end2 = linha("enderecos", {{"origemid", cliente2}, {"status", 1}});
    EXPECT_EQ(ids(ler("/tbl_enderecos", admin)), ordenados({end1, end2}));
    EXPECT_EQ(ids(ler("/tbl_enderecos?origemid=" + cliente2.toStdString(), admin)), QStringList{end2});
    EXPECT_EQ(ids(ler("/tbl_enderecos", tokenCliente1)), QStringList{end1});
}

// Registers with status 0 and 1 are both listed and -1 is not, unlike the places above, where 0 is
// hidden. The administrator also gets the register with an empty company. A customer gets a
// register through a row in "pessoasvinculos" that names the table, the register and the person.
TEST_F(TabelasZambrel, RegistersByLink)
{
    const QString ligado = linha("caixas", {{"empresaid", kEmpresa}, {"nome", "CAIXA 1"}, {"status", 0}});
    const QString solto = linha("caixas", {{"empresaid", QString()}, {"nome", "CAIXA 2"}, {"status", 1}});
    linha("caixas", {{"empresaid", kEmpresa}, {"nome", "REMOVIDO"}, {"status", -1}});
    linha("pessoasvinculos", {{"tabela", "caixas"}, {"tabelaid", ligado}, {"pessoaid", cliente1}, {"status", 1}});
    EXPECT_EQ(ids(ler("/tbl_caixas", admin)), ordenados({ligado, solto}));
    EXPECT_EQ(ids(ler("/tbl_caixas", tokenCliente1)), QStringList{ligado});
    EXPECT_EQ(ler("/tbl_caixas", tokenDe("dois@x.com", "s2")), QJsonArray());
}

TEST_F(TabelasZambrel, EntriesOfTheRegistersPeriod)
{
    const QString caixa = "c0000000000000000000000000000001";
    const int ano = QDate::currentDate().year();
    auto lanc = [&](const QString& emissao, int operacao, const QString& comercio = {}) {
        return linha("lancamentos", {{"empresaid", kEmpresa}, {"caixaid", caixa}, {"operacao", operacao}, {"status", 1},
                                     {"comercioid", comercio}, {"valor", 10},
                                     {"emissao", QDateTime::fromString(emissao, "yyyy-MM-dd hh:mm:ss")}});
    };
    // One hour before the year turns, so it falls just outside the default period and can be
    // reached by explicit dates.
    const QString anoPassado = lanc(QString::number(ano - 1) + "-12-31 23:00:00", 1);
    const QString desteAno = lanc(QString::number(ano) + "-01-01 08:00:00", 1);
    // Never opened: from 1 January of this year until now.
    EXPECT_EQ(ids(ler("/tbl_lancamentos?caixaid=" + caixa.toStdString(), admin)), QStringList{desteAno});
    EXPECT_EQ(funcaoCaixaUltimaAbertura(caixa), QString::number(ano) + "-01-01 00:00:00.000");

    // Operation 3 opens the register and moves the start of the period to its own time. With the
    // opening at 09:00 on 2 January, the entry of 1 January drops out, while the opening itself
    // still counts.
    const QString abertura = lanc(QString::number(ano) + "-01-02 09:00:00", 3);
    const QString depois = lanc(QString::number(ano) + "-01-02 10:00:00", 1);
    EXPECT_EQ(ids(ler("/tbl_lancamentos?caixaid=" + caixa.toStdString(), admin)), ordenados({abertura, depois}));
    // Given dates replace the period since the opening. Both days count: the entry at 23:00 on the
    // first day and the one at 08:00 on the last are in, the opening a day later is out.
    const std::string periodo = "/tbl_lancamentos?caixaid=" + caixa.toStdString() + "&datainicial=" + std::to_string(ano - 1)
                                + "-12-31&datafinal=" + std::to_string(ano) + "-01-01";
    EXPECT_EQ(ids(ler(periodo, admin)), ordenados({anoPassado, desteAno}));

    // Customers read the entries of their own sales only.
    const QString minha = venda("d0000000000000000000000000000001", kEmpresa, 0, cliente1);
    const QString paga = lanc(QString::number(ano) + "-01-03 10:00:00", 1, minha);
    // Naming the register is not enough for a customer, even with an entry of their own sale in
    // it; the next request names the sale and gets it.
    EXPECT_EQ(ler("/tbl_lancamentos?caixaid=" + caixa.toStdString(), tokenCliente1), QJsonArray());
    EXPECT_EQ(ids(ler("/tbl_lancamentos?comercioid=" + minha.toStdString(), tokenCliente1)), QStringList{paga});
    EXPECT_EQ(ids(ler("/tbl_lancamentos?lancamentoid=" + paga.toStdString(), admin)), QStringList{paga});
}

// In turn: a quote in an id, a status that is no number, a date not written year first, a
// parameter given twice, an encoded space and an encoded zero byte. All go with the
// administrator's token, so the refusal is not for want of rights.
TEST_F(TabelasZambrel, WrongQueryValuesAnswer400)
{
    for (const char* c : {"/tbl_comercios?comercioid=a'b", "/tbl_comercios?status=abc", "/tbl_lancamentos?datainicial=31/12/2024",
                          "/tbl_lancamentos?caixaid=x&caixaid=y", "/tbl_comercios?perfil=ad%20min", "/tbl_pessoas?pessoaid=%00"}) {
        auto r = get(c, admin);
        ASSERT_TRUE(r) << c;
        EXPECT_EQ(r->status, 400) << c;
    }
}

// The catalogue answers are kept between requests: a kept answer must never outlive an edit,
// a removal or a new row of what it shows, nor be handed to a profile that sees other columns.
TEST_F(TabelasZambrel, KeptCatalogueFollowsEveryChange)
{
    // Checked at every request: what is kept must follow changes made outside this server.
    definirValidadeCatalogoZambrel(0);
    const QString item = linha("itens", {{"empresaid", kEmpresa}, {"nome", "SUCO"}, {"status", 1}});
    const QString preco = linha("itensprecos", {{"itemid", item}, {"nome", "COPO"}, {"venda", 8}, {"compra", 3}, {"status", 1}});
    // Sorts the names, so the comparisons do not depend on the order of the rows in the answer.
    auto nomes = [&](const QString& token) {
        QStringList s;
        for (const QJsonValue& d : ler("/tbl_itens", token)) s << campos(d).value("nome").toObject().value("stringValue").toString();
        s.sort();
        return s;
    };
    EXPECT_EQ(nomes(admin), QStringList{"SUCO"});
    // The same read twice with nothing changed between: the repeated answer must equal the first.
    EXPECT_EQ(nomes(admin), QStringList{"SUCO"});

    QString erro;
    ASSERT_TRUE(atualizarLinha(banco(), "itens", item, {{"nome", "SUCO DE UVA"}}, &erro)) << erro.toStdString();
    EXPECT_EQ(nomes(admin), QStringList{"SUCO DE UVA"});
    const QString outro = linha("itens", {{"empresaid", kEmpresa}, {"nome", "AGUA"}, {"status", 1}});
    EXPECT_EQ(nomes(admin), (QStringList{"AGUA", "SUCO DE UVA"}));
    // Removal is a change of status to -1; the row stays in the table but has to leave the answer.
    ASSERT_TRUE(atualizarLinha(banco(), "itens", outro, {{"status", -1}}, &erro)) << erro.toStdString();
    EXPECT_EQ(nomes(admin), QStringList{"SUCO DE UVA"});

    // The price list through its item: the staff's answer with the purchase price is not the customer's.
    EXPECT_TRUE(campos(ler("/tbl_itensprecos", admin).first()).contains("compra"));
    // Same address as the staff's request just before it, so an answer kept by address alone would
    // hand the purchase price to the customer.
    EXPECT_FALSE(campos(ler("/tbl_itensprecos", tokenCliente1).first()).contains("compra"));
    // The item moves to another company: its price leaves the answer though the price row is unchanged.
    ASSERT_TRUE(atualizarLinha(banco(), "itens", item, {{"empresaid", kOutraEmpresa}}, &erro)) << erro.toStdString();
    // Just the item's row changed, so a kept price list has to be checked against the items as
    // well as the prices.
    EXPECT_TRUE(ler("/tbl_itensprecos", admin).isEmpty());
    (void)preco;
    // The setting is made through a free function and not held by the fixture, so the zero above
    // would otherwise carry over to later tests in the same process.
    definirValidadeCatalogoZambrel(1000);
}

// A phone's browser accepts gzip: the kept answer goes out compressed once, as the same rows;
// a client that does not ask for it gets the plain text.
TEST_F(TabelasZambrel, KeptAnswersGoOutCompressedToWhoAcceptsIt)
{
    // Fifty nearly equal rows give a long, repetitive body, which the size check below needs in
    // order to show a clear gain.
    for (int i = 0; i < 50; ++i) linha("itens", {{"empresaid", kEmpresa}, {"nome", "ITEM " + QString::number(i)}, {"status", 1}});
    const httplib::Headers autorizacao{{"Authorization", "Bearer " + admin.toStdString()}};
    httplib::Client bruto("127.0.0.1", servidor->porta());
    // Leaves the body as it came over the wire; inflated by the client, it would hide the
    // compressed size.
    bruto.set_decompress(false);
    auto plano = bruto.Get("/tbl_itens", autorizacao);
    ASSERT_TRUE(plano);
    EXPECT_FALSE(plano->has_header("Content-Encoding"));
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(plano->body)).array().size(), 50);

    httplib::Headers gzip = autorizacao;
    gzip.emplace("Accept-Encoding", "gzip, deflate, br");
    auto comprimido = bruto.Get("/tbl_itens", gzip);
    ASSERT_TRUE(comprimido);
    EXPECT_EQ(comprimido->get_header_value("Content-Encoding"), "gzip");
    // Each Content-Encoding value names one more layer to undo, so a second "gzip" would make a
    // client try to inflate the body twice.
    EXPECT_EQ(comprimido->get_header_value_count("Content-Encoding"), 1u);
    // The compressed body must be under a quarter of the plain one: 8000 plain bytes would need
    // fewer than 2000.
    EXPECT_LT(comprimido->body.size() * 4, plano->body.size());
    auto lido = cliente->Get("/tbl_itens", gzip); // this client inflates what it gets
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->body, plano->body);
}
