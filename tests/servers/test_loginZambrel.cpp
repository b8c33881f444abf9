// Logins of the web app and the token every data route asks for.
#include "servers/comum/tokensServidor.h"
#include "servers/zambrel/loginZambrel.h"
#include "platform/pastaPrograma.h"
#include "zambrelFixture.h"

using LoginZambrel = ZambrelFixture;

TEST_F(LoginZambrel, AdministratorByTheAccountEmailInAnyCase)
{
    const QJsonObject o = login("  DONO@Loja.com.br ", "Conta#Forte");
    EXPECT_EQ(o.value("perfil").toString(), "admin");
    EXPECT_EQ(o.value("codigo").toString(), "login_efetuado");
    EXPECT_EQ(o.value("pessoa").toObject().value("id").toObject().value("stringValue").toString(), kContaUid);
    EXPECT_EQ(o.value("pessoa").toObject().value("nome").toObject().value("stringValue").toString(), "ADMINISTRADOR");
    const QJsonObject p = o.value("permissoes").toObject();
    EXPECT_EQ(p.size(), permissoesMovel().size());
    for (const QString& k : permissoesMovel()) EXPECT_TRUE(p.value(k).toBool()) << k.toStdString();
    EXPECT_EQ(o.value("endereco").toObject(), QJsonObject());

    // The account password counts as stored; a wrong one (or another case) is no admin login,
    // and without a person of that e-mail the user is unknown.
    const QJsonObject errada = login(kEmailConta, "conta#forte");
    EXPECT_EQ(errada.value("perfil").toString(), "publico");
    EXPECT_EQ(errada.value("codigo").toString(), "usuario_inexistente");
    EXPECT_FALSE(errada.contains("pessoa"));
    EXPECT_FALSE(errada.contains("permissoes"));
}

// The answer keeps the member order the web app reads, one member per line.
TEST_F(LoginZambrel, AnswerMembersInOrder)
{
    auto r = post("/set_login", R"({"usuario":"dono@loja.com.br","senha":"Conta#Forte"})");
    ASSERT_TRUE(r);
    const QString corpo = QString::fromStdString(r->body);
    QStringList ordem;
    for (const QString& l : corpo.split('\n'))
        if (l.startsWith('"')) ordem << l.section('"', 1, 1);
    EXPECT_EQ(ordem, (QStringList{"perfil", "codigo", "mensagem", "pessoa", "token", "validade", "permissoes", "endereco"}));
}

TEST_F(LoginZambrel, PersonsByEmailDocumentOrPhone)
{
    const QString ana = pessoa("ANA", "ana@loja.com", "Segredo1", "12345678901", "(11) 98888-7777");
    const QString bia = pessoa("BIA", "bia@loja.com", "outra", "", "11988887777");
    ASSERT_TRUE(gravarPermissao(ana, "Enviar Pedido do Móvel", true));
    linha("enderecos", {{"origemid", ana}, {"logradouro", "RUA A"}, {"status", 1}});

    struct Caso
    {
        QString usuario, senha, perfil, codigo, nome;
    };
    const Caso casos[] = {
        {"ana@loja.com", " segredo1 ", "funcionario", "login_efetuado", "ANA"}, // case and blanks of the password
        {"12345678901", "Segredo1", "funcionario", "login_efetuado", "ANA"},    // CPF digits
        {"(11) 98888-7777", "outra", "cliente", "login_efetuado", "BIA"},      // phone: ANA's docfin misses, BIA's phone
        {"ana@loja.com", "outra", "publico", "senha_incorreta", ""},          // found by e-mail: no other lookup
        {"ninguem@loja.com", "x", "publico", "usuario_inexistente", ""},
        {"", "", "publico", "usuario_inexistente", ""},
        {"ana@loja.com", "", "publico", "senha_incorreta", ""},
    };
    for (const Caso& c : casos) {
        const QJsonObject o = login(c.usuario, c.senha);
        EXPECT_EQ(o.value("perfil").toString(), c.perfil) << c.usuario.toStdString();
        EXPECT_EQ(o.value("codigo").toString(), c.codigo) << c.usuario.toStdString();
        if (!c.nome.isEmpty())
            EXPECT_EQ(o.value("pessoa").toObject().value("nome").toObject().value("stringValue").toString(), c.nome);
    }
    const QJsonObject a = login("ana@loja.com", "Segredo1");
    EXPECT_TRUE(a.value("permissoes").toObject().value("Enviar Pedido do Móvel").toBool());
    EXPECT_FALSE(a.value("permissoes").toObject().value("Cadastrar Itens").toBool());
    EXPECT_EQ(a.value("endereco").toObject().value("logradouro").toObject().value("stringValue").toString(), "RUA A");
    EXPECT_NE(a.value("token").toString(), login(kEmailConta, "Conta#Forte").value("token").toString());
}

// A password still stored in the clear logs in once and is replaced by its hash.
TEST_F(LoginZambrel, OldPasswordFormIsReplacedByTheHash)
{
    const QString id = linha("pessoas", {{"nome", "VELHO"}, {"email", "velho@loja.com"}, {"senha", "abc"}, {"status", 1}});
    EXPECT_EQ(login("velho@loja.com", "ABC").value("codigo").toString(), "login_efetuado");
    QSqlQuery q(banco());
    q.prepare("SELECT \"senha\" FROM \"pessoas\" WHERE \"id\" = ?");
    q.addBindValue(id);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_TRUE(ehHashSenha(q.value(0).toString()));
}

TEST_F(LoginZambrel, QrCodeNeedsTheStartOfTheTabsOpenOrder)
{
    const QString venda = linha("comercios", {{"id", "ab12cd34000000000000000000000000"}, {"empresaid", kEmpresa}, {"tipo", 0},
                                              {"comanda", 7}, {"status", 0}});
    linha("comercios", {{"id", "ff99000000000000000000000000000a"}, {"empresaid", kEmpresa}, {"tipo", 0}, {"comanda", 8}, {"status", 1}});
    ASSERT_FALSE(venda.isEmpty());

    const QJsonObject ok = login("qrcode", "AB12", "7");
    EXPECT_EQ(ok.value("perfil").toString(), "qrcode");
    EXPECT_EQ(ok.value("pessoa").toObject().value("id").toObject().value("stringValue").toString(), "qrcode7");
    EXPECT_EQ(ok.value("pessoa").toObject().value("nome").toObject().value("stringValue").toString(), "QR CODE #7");
    EXPECT_EQ(ok.value("permissoes").toObject(), QJsonObject());

    struct Caso
    {
        QString senha;
        QJsonValue comanda;
    };
    // An empty code, a short one, another tab's order, a closed order, another tab number.
    const Caso recusados[] = {{"", "7"}, {"ab1", "7"}, {"ab12", "8"}, {"ff99", "8"}, {"ab12", "70"}};
    for (const Caso& c : recusados) {
        const QJsonObject o = login("qrcode", c.senha, c.comanda);
        EXPECT_EQ(o.value("codigo").toString(), "senha_incorreta") << c.senha.toStdString();
        EXPECT_EQ(o.value("mensagem").toString(), "O número #" + c.senha + " digitado não correponde a nenhum pedido aberto.");
        EXPECT_EQ(o.value("perfil").toString(), "publico");
    }
    // The tab is required.
    auto r = post("/set_login", R"({"usuario":"qrcode","senha":"ab12"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
}

TEST_F(LoginZambrel, TokensAreSignedPerInstallationAndExpire)
{
    const DadosToken d{kContaId, "p1", "cliente", QDateTime::currentDateTimeUtc().addSecs(60)};
    const QString t = gerarTokenLogin(d);
    ASSERT_TRUE(conferirTokenLogin(t, kContaId));
    EXPECT_EQ(conferirTokenLogin(t, kContaId)->perfil, "cliente");
    EXPECT_FALSE(conferirTokenLogin(t, "outraConta"));

    // Another profile pasted into a valid token's signature.
    const QString forjado = QString::fromLatin1(QByteArray(QString(kContaId + "\x1fp1\x1f" "admin\x1f" "9999999999").toUtf8())
                                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                            + t.mid(t.indexOf('.'));
    EXPECT_FALSE(conferirTokenLogin(forjado, kContaId));
    EXPECT_FALSE(conferirTokenLogin(gerarTokenLogin({kContaId, "p1", "cliente", QDateTime::currentDateTimeUtc().addSecs(-1)}), kContaId));
    for (const char* lixo : {"", ".", "abc", "a.b", "%%%.%%%"}) EXPECT_FALSE(conferirTokenLogin(lixo, kContaId)) << lixo;

    // The secret is kept encrypted beside the settings; another installation's does not verify.
    const QString guardado = lerINIString("Servidores", "segredotokens", kArquivoConfigLocal, "");
    EXPECT_TRUE(guardado.startsWith("qv1:"));
    QTemporaryDir outra;
    definirPastaPrograma(outra.path());
    EXPECT_FALSE(conferirTokenLogin(t, kContaId));
    definirPastaPrograma(pasta());
    EXPECT_TRUE(conferirTokenLogin(t, kContaId));
}

TEST_F(LoginZambrel, ValidityIsASetting)
{
    EXPECT_EQ(validadeTokenHoras(), 12);
    gravarINIString("formZambrel", "validadetokenhoras", "2", kArquivoConfigLocal);
    EXPECT_EQ(validadeTokenHoras(), 2);
    const QJsonObject o = login(kEmailConta, "Conta#Forte");
    const QDateTime validade = QDateTime::fromString(o.value("validade").toString(), "yyyy-MM-dd hh:mm:ss");
    EXPECT_NEAR(QDateTime::currentDateTime().secsTo(validade), 2 * 3600, 5);
}

TEST_F(LoginZambrel, DataRoutesRefuseMissingForgedOrForeignTokens)
{
    const QString ana = pessoa("ANA", "ana@loja.com", "s1");
    const QString t = tokenDe("ana@loja.com", "s1");
    struct Caso
    {
        std::string caminho;
        QString token;
        int status;
    };
    const Caso casos[] = {
        {"/tbl_itens", "", 401},
        {"/tbl_itens", "lixo", 401},
        {"/tbl_itens", t + "x", 401},
        {"/tbl_itens", t, 200},
        {"/tbl_comercios?perfil=cliente&pid=" + ana.toStdString(), t, 200},
        {"/tbl_comercios?perfil=admin&pid=" + ana.toStdString(), t, 403}, // claims more than its token
        {"/tbl_comercios?perfil=cliente&pid=outrapessoa", t, 403},
    };
    for (const Caso& c : casos) {
        auto r = get(c.caminho, c.token);
        ASSERT_TRUE(r) << c.caminho;
        EXPECT_EQ(r->status, c.status) << c.caminho << " " << r->body;
        if (c.status == 401) EXPECT_EQ(objeto(r).value("codigo").toString(), "token_invalido");
    }
}
