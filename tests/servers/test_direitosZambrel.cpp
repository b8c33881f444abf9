// The phones' writes and reads meet the rights the desktop asks for the same rows, and a token
// lives only as long as its person's access, in its own company.
#include "pedidoFixture.h"

#include <functional>

class DireitosZambrel : public PedidoFixture
{
protected:
    static QJsonObject texto(const QString& v) { return QJsonObject{{"stringValue", v}}; }
    static QJsonObject inteiro(int v) { return QJsonObject{{"integerValue", QString::number(v)}}; }
    // A list route's body of one row.
    static QJsonObject lista(const char* membro, const QJsonObject& campos)
    {
        return QJsonObject{{membro, QJsonArray{QJsonObject{{"document", QJsonObject{{"fields", campos}}}}}}};
    }
    static QJsonObject comandas(const QJsonObject& campos) { return lista("comandas", campos); }
    // A logged employee holding exactly these rights.
    QString funcionario(const QStringList& direitos)
    {
        const QString email = "f" + QString::number(++m_funcionarios) + "@loja.com";
        const QString id = pessoa("FUNCIONARIO " + QString::number(m_funcionarios), email, "senha1");
        for (const QString& d : direitos) EXPECT_TRUE(gravarPermissao(id, d, true)) << d.toStdString();
        m_ultimo = id;
        return tokenDe(email, "senha1");
    }
    void vincular(const QString& pessoaId, const QString& caixaId)
    {
        linha("pessoasvinculos", {{"tabela", "caixas"}, {"pessoaid", pessoaId}, {"tabelaid", caixaId}, {"status", 1}, {"empresaid", kEmpresa}});
    }
    QString vendaDe50()
    {
        const QString precoCinquenta = preco(item(pizzas, "RODIZIO"), "", 50);
        return postar("/set_pedido", pedido(0, {linhaPost(novoId(), precoCinquenta, 1)}), garcom).value("comercioid").toString();
    }
    static QJsonObject pagamento(const QString& venda, const QString& caixaId, double valor = 10)
    {
        return QJsonObject{{"comercioid", texto(venda)}, {"valor", QJsonObject{{"doubleValue", valor}}},
                           {"formadepagamento", texto("DINHEIRO")}, {"caixaid", texto(caixaId)}};
    }
    int m_funcionarios = 0;
    QString m_ultimo;
};

// Every guarded write of the tab cards, categories, registers and places (the desktop's rooms), on its route: an employee who
// holds the rights that used to open the route ("Cadastrar Itens", "Abrir Caixas") and the
// rights next to the one asked, but not that one, is refused and nothing is written; with the
// right the same post is written.
TEST_F(DireitosZambrel, EachWriteAsksTheDesktopsRightOnItsRoute)
{
    const QString cartao = linha("comandas", {{"empresaid", kEmpresa}, {"numero", 7}, {"nome", ""}, {"status", 1}});
    const QString categoria = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "SOBREMESAS"}, {"status", 1}, {"online", 1}});
    const QString local = linha("locais", {{"empresaid", kEmpresa}, {"tipo", 1}, {"entrega", 1}, {"nome", "COZINHA"}, {"status", 1}});
    const QString novoCartao = novoId(), novaCategoria = novoId(), novoCaixa = novoId(), novoLocal = novoId();
    struct Caso
    {
        const char* escrita;
        const char* rota;
        QJsonObject corpo;
        QString direito;
        QStringList vizinhos; // held in both runs
        std::function<bool()> gravado;
    };
    const QStringList antigos{"Cadastrar Itens", "Abrir Caixas"};
    const auto valor = [&](const QString& sql, const QString& id) { return valorSQL(banco(), sql, {id}); };
    const Caso casos[] = {
        {"renaming a tab card", "/set_comandas", comandas({{"id", texto(cartao)}, {"numero", inteiro(7)}, {"nome", texto("MESA DA JANELA")}}),
         "Cadastrar Comandas", {"Excluir Comandas"},
         [&] { return valor("SELECT \"nome\" FROM \"comandas\" WHERE \"id\" = ?", cartao).toString() == "MESA DA JANELA"; }},
        {"creating a tab card", "/set_comandas", comandas({{"id", texto(novoCartao)}, {"numero", inteiro(41)}, {"status", inteiro(1)}}),
         "Cadastrar Comandas", {"Excluir Comandas"},
         [&] { return contar("SELECT COUNT(*) FROM \"comandas\" WHERE \"id\" = ?", {novoCartao}) == 1; }},
        {"removing a tab card", "/set_comandas", comandas({{"id", texto(cartao)}, {"status", inteiro(-1)}}),
         "Excluir Comandas", {"Cadastrar Comandas"},
         [&] { return valor("SELECT \"status\" FROM \"comandas\" WHERE \"id\" = ?", cartao).toInt() == -1; }},
        {"switching a category off the phones", "/set_categoria", QJsonObject{{"id", texto(categoria)}, {"online", inteiro(0)}, {"status", inteiro(0)}},
         "Cadastrar Categorias de Produtos", {"Excluir Categorias de Produtos"},
         [&] { return valor("SELECT \"status\" FROM \"categorias\" WHERE \"id\" = ?", categoria).toInt() == 0; }},
        {"creating a category", "/set_categoria", QJsonObject{{"id", texto(novaCategoria)}, {"nome", texto("PORCOES")}},
         "Cadastrar Categorias de Produtos", {"Excluir Categorias de Produtos"},
         [&] { return contar("SELECT COUNT(*) FROM \"categorias\" WHERE \"id\" = ?", {novaCategoria}) == 1; }},
        {"removing a category", "/set_categoria", QJsonObject{{"id", texto(categoria)}, {"status", inteiro(-2)}},
         "Excluir Categorias de Produtos", {"Cadastrar Categorias de Produtos"},
         [&] { return valor("SELECT \"status\" FROM \"categorias\" WHERE \"id\" = ?", categoria).toInt() == -2; }},
        {"renaming a register", "/set_caixa", QJsonObject{{"id", texto(caixa)}, {"nome", texto("CAIXA DO BAR")}},
         "Cadastrar Caixas", {"Fechar Caixas"},
         [&] { return valor("SELECT \"nome\" FROM \"caixas\" WHERE \"id\" = ?", caixa).toString() == "CAIXA DO BAR"; }},
        {"creating a register", "/set_caixa", QJsonObject{{"id", texto(novoCaixa)}, {"nome", texto("CAIXA 2")}, {"tipo", texto("1")}},
         "Cadastrar Caixas", {"Fechar Caixas"},
         [&] { return contar("SELECT COUNT(*) FROM \"caixas\" WHERE \"id\" = ?", {novoCaixa}) == 1; }},
        {"renaming a place", "/set_locais", lista("locais", {{"id", texto(local)}, {"nome", texto("CHAPA")}}),
         "Cadastrar Cômodos", {"Excluir Cômodos"},
         [&] { return valor("SELECT \"nome\" FROM \"locais\" WHERE \"id\" = ?", local).toString() == "CHAPA"; }},
        {"creating a place", "/set_locais",
         lista("locais", {{"id", texto(novoLocal)}, {"nome", texto("BAR")}, {"tipo", inteiro(1)}, {"entrega", inteiro(1)}, {"status", inteiro(1)}}),
         "Cadastrar Cômodos", {"Excluir Cômodos"},
         [&] { return contar("SELECT COUNT(*) FROM \"locais\" WHERE \"id\" = ?", {novoLocal}) == 1; }},
        {"removing a place", "/set_locais", lista("locais", {{"id", texto(local)}, {"status", inteiro(-1)}}),
         "Excluir Cômodos", {"Cadastrar Cômodos"},
         [&] { return valor("SELECT \"status\" FROM \"locais\" WHERE \"id\" = ?", local).toInt() == -1; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escrita);
        const QString sem = funcionario(antigos + c.vizinhos);
        const QJsonObject r = postar(c.rota, c.corpo, sem, 403);
        EXPECT_TRUE(r.value("mensagem").toString().contains(c.direito)) << r.value("mensagem").toString().toStdString();
        EXPECT_FALSE(c.gravado());
        const QString com = funcionario(antigos + c.vizinhos + QStringList{c.direito});
        postar(c.rota, c.corpo, com, 200);
        EXPECT_TRUE(c.gravado());
        // Undone for the next case that writes the same row.
        executarSQL(banco(), "UPDATE \"comandas\" SET \"status\" = 1 WHERE \"id\" = ?", {cartao});
        executarSQL(banco(), "UPDATE \"categorias\" SET \"status\" = 1 WHERE \"id\" = ?", {categoria});
        executarSQL(banco(), "UPDATE \"locais\" SET \"status\" = 1 WHERE \"id\" = ?", {local});
    }
}

// A register's status moves only through its opening and closing: a phone that posts another
// status than the stored one writes nothing, whatever form the number takes; the same status
// with a new name is a rename; a new register starts closed.
TEST_F(DireitosZambrel, ARegistersStatusIsNeverWrittenByAPhone)
{
    struct Caso
    {
        const char* porque;
        QJsonObject status;
        int http;
    };
    const Caso casos[] = {
        {"closed without its closing", inteiro(1), 409},
        {"removed while open", inteiro(-1), 409},
        {"closed, sent as text", texto("1"), 409},
        {"closed, sent as a decimal", QJsonObject{{"doubleValue", 1.0}}, 409},
        {"not a number", texto("aberto"), 400},
        {"the status it has", inteiro(0), 200},
    };
    for (const Caso& c : casos) {
        const QString nome = QString::fromUtf8(c.porque).toUpper();
        postar("/set_caixa", QJsonObject{{"id", texto(caixa)}, {"nome", texto(nome)}, {"status", c.status}}, admin, c.http);
        const QVariantMap v = um("SELECT \"status\", \"nome\" FROM \"caixas\" WHERE \"id\" = ?", {caixa});
        EXPECT_EQ(v.value("status").toInt(), 0) << c.porque;
        EXPECT_EQ(v.value("nome").toString() == nome, c.http == 200) << c.porque;
    }
    const QString aberto = novoId(), novo = novoId();
    postar("/set_caixa", QJsonObject{{"id", texto(aberto)}, {"nome", texto("ABERTO SEM ABERTURA")}, {"status", inteiro(0)}}, admin, 409);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"caixas\" WHERE \"id\" = ?", {aberto}), 0);
    postar("/set_caixa", QJsonObject{{"id", texto(novo)}, {"nome", texto("NOVO")}, {"tipo", texto("1")}}, admin);
    EXPECT_EQ(um("SELECT \"status\" FROM \"caixas\" WHERE \"id\" = ?", {novo}).value("status").toInt(), 1);
}

// A phone's payment goes to a register linked to its login, as the phone's list of registers
// and the waiters' pages hold it; a closed register is told, not a server error.
TEST_F(DireitosZambrel, APaymentGoesToARegisterOfTheLogin)
{
    const QString venda = vendaDe50();
    const QString caixaGarcom = caixa;
    const QString fechado = linha("caixas", {{"empresaid", kEmpresa}, {"nome", "CAIXA FECHADO"}, {"tipo", "1"}, {"status", 1}});
    const QString outroAberto = linha("caixas", {{"empresaid", kEmpresa}, {"nome", "CAIXA DA MARIA"}, {"tipo", "1"}, {"status", 0}});
    linha("lancamentos", {{"empresaid", kEmpresa}, {"caixaid", outroAberto}, {"operacao", 3}, {"valor", 0}, {"status", 1},
                          {"categoria", "ABERTURA DE CAIXA"}, {"emissao", QDateTime::currentDateTime().addSecs(-3600)}});
    const QString recebe = funcionario({"Receber Valores A Vista do Móvel"});
    const QString recebeId = m_ultimo;
    vincular(recebeId, caixaGarcom);
    vincular(recebeId, fechado);
    struct Caso
    {
        const char* porque;
        QString token, caixa;
        int http;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"another cashier's open register", recebe, outroAberto, 403, "associados ao seu login"},
        {"a linked register that is closed", recebe, fechado, 409, "está fechado"},
        {"the administrator into a closed register", admin, fechado, 409, "está fechado"},
        {"a linked open register", recebe, caixaGarcom, 200, "suceso"},
        {"the administrator into any open register", admin, outroAberto, 200, "suceso"},
    };
    for (const Caso& c : casos) {
        const int antes = contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda});
        const QJsonObject r = postar("/set_lancamento", pagamento(venda, c.caixa), c.token, c.http);
        EXPECT_TRUE(r.value("mensagem").toString().contains(QString::fromUtf8(c.mensagem))) << c.porque << " " << r.value("mensagem").toString().toStdString();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}), antes + (c.http == 200 ? 1 : 0)) << c.porque;
    }
}

// A token is refused once its person is set inactive (on every kind of route: an order, a
// payment, a read), and once the server serves another company; a new login there is the way
// back.
TEST_F(DireitosZambrel, ATokenDiesWithItsPersonAndStaysInItsCompany)
{
    ASSERT_TRUE(gravarPermissao(garcomId, "Receber Valores A Vista do Móvel", true));
    vincular(garcomId, caixa);
    const QString venda = vendaDe50();
    ASSERT_FALSE(venda.isEmpty());
    const auto pedir = [&](const QString& token, int status) {
        return postar("/set_pedido", pedido(3, {linhaPost(novoId(), calabresa, 1)}), token, status);
    };
    const auto usos = [&](const QString& token, int status) {
        pedir(token, status);
        postar("/set_lancamento", pagamento(venda, caixa, 1), token, status);
        ler("/tbl_comercios", token, status);
    };
    usos(garcom, 200);
    const auto situacao = [&](const QString& id, int status) { executarSQL(banco(), "UPDATE \"pessoas\" SET \"status\" = ? WHERE \"id\" = ?", {status, id}); };
    situacao(garcomId, 0);
    const int lancados = contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda});
    usos(garcom, 401);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}), lancados);
    EXPECT_TRUE(objeto(get("/tbl_comercios", garcom)).value("mensagem").toString().contains("acesso foi encerrado"));
    situacao(garcomId, 1);
    pedir(garcom, 200);

    // A customer's token too.
    const QString maria = pessoa("MARIA CLIENTE", "maria@x.com", "m1");
    const QString cliente = tokenDe("maria@x.com", "m1");
    ler("/tbl_comercios", cliente);
    situacao(maria, 0);
    ler("/tbl_comercios", cliente, 401);

    // Another company: neither the administrator's nor the waiter's token reads its entries.
    linha("lancamentos", {{"empresaid", kOutraEmpresa}, {"operacao", 1}, {"valor", 99}, {"status", 1}, {"categoria", "VENDAS PIX"}});
    SessaoGlobal.empresaId = kOutraEmpresa;
    ler("/tbl_lancamentos", admin, 401);
    ler("/tbl_lancamentos", garcom, 401);
    pedir(garcom, 401);
    EXPECT_EQ(ids(ler("/tbl_lancamentos", tokenDe(kEmailConta, "Conta#Forte"))).size(), 1);
    SessaoGlobal.empresaId = kEmpresa;
    pedir(garcom, 200);
}

// What a phone reads of the company's entries and people (their addresses too) follows the
// desktop's search rights: without them an employee reads the entries of one sale and its own
// row.
TEST_F(DireitosZambrel, ReadsFollowTheDesktopsSearchRights)
{
    const QString venda = vendaDe50();
    const QString pago = linha("lancamentos", {{"empresaid", kEmpresa}, {"caixaid", caixa}, {"comercioid", venda}, {"operacao", 1},
                                               {"valor", 50}, {"status", 1}, {"emissao", QDateTime::currentDateTime()}});
    const QString outroDia = linha("lancamentos", {{"empresaid", kEmpresa}, {"caixaid", caixa}, {"operacao", 1}, {"valor", 70}, {"status", 1},
                                                   {"emissao", QDateTime::currentDateTime()}});
    const QString cliente = pessoa("MARIA CLIENTE", "maria@x.com", "m1", "12345678909", "11999990000");
    const QString semDireito = funcionario({"Enviar Pedido do Móvel"});
    const QString semDireitoId = m_ultimo;
    const QString comDireito = funcionario({"Enviar Pedido do Móvel", "Pesquisar Lançamentos Financeiros", "Pesquisar Pessoas"});
    const std::string porCaixa = "/tbl_lancamentos?caixaid=" + caixa.toStdString();
    const std::string daVenda = "/tbl_lancamentos?comercioid=" + venda.toStdString();

    EXPECT_EQ(ler(porCaixa, semDireito), QJsonArray());
    EXPECT_EQ(ler("/tbl_lancamentos", semDireito), QJsonArray());
    EXPECT_EQ(ids(ler(daVenda, semDireito)), QStringList{pago});
    EXPECT_EQ(ids(ler("/tbl_pessoas", semDireito)), QStringList{semDireitoId});
    EXPECT_EQ(ler("/tbl_pessoas?pessoaid=" + cliente.toStdString(), semDireito), QJsonArray());
    const QString endereco = linha("enderecos", {{"origemid", cliente}, {"origemtabela", "pessoas"}, {"logradouro", "RUA A"}, {"status", 1}});
    EXPECT_EQ(ler("/tbl_enderecos", semDireito), QJsonArray());
    EXPECT_EQ(ler("/tbl_enderecos?origemid=" + cliente.toStdString(), semDireito), QJsonArray());

    const QStringList doCaixa = ids(ler(porCaixa, comDireito));
    EXPECT_TRUE(doCaixa.contains(pago) && doCaixa.contains(outroDia)) << doCaixa.join(' ').toStdString();
    EXPECT_TRUE(ids(ler("/tbl_pessoas", comDireito)).contains(cliente));
    EXPECT_EQ(ids(ler("/tbl_pessoas?pessoaid=" + cliente.toStdString(), comDireito)), QStringList{cliente});
    EXPECT_EQ(ids(ler("/tbl_enderecos?origemid=" + cliente.toStdString(), comDireito)), QStringList{endereco});
}

// A customer who signed up from the shop's QR changes her own register: whatever she posts, with
// a name or without, a CPF/CNPJ, phone or e-mail of another active person is refused (each of
// CPF and phone against the other's CPF and phone: the app logs in by either), so the waiter's
// and the cook's logins stay theirs.
TEST_F(DireitosZambrel, ACustomersOwnRegisterCannotTakeAStaffLogin)
{
    const QString cozinheiro = pessoa("RUI COZINHEIRO", "rui@loja.com", "rui1", "98765432100", "11977776666");
    ASSERT_TRUE(gravarPermissao(cozinheiro, "Alterar Status para PRODUZIDO", true));
    const QJsonObject cadastro = postar("/set_pessoa", QJsonObject{{"pessoa", QJsonObject{{"id", texto("")}, {"nome", texto("CLARA CLIENTE SILVA")},
                                                                                          {"email", texto("clara@x.com")}, {"senha", texto("c1")}}}},
                                        {});
    const QString clara = cadastro.value("id").toString();
    const QString token = tokenDe("clara@x.com", "c1");
    struct Caso
    {
        const char* nome;
        QJsonObject campos;
        int code;
    };
    const Caso casos[] = {
        {"the waiter's e-mail", {{"email", texto("GARCOM@loja.com")}}, 103},
        {"the cook's CPF", {{"docfin", texto("987.654.321-00")}}, 101},
        {"the cook's phone", {{"fone1", texto("(11) 97777-6666")}}, 102},
        {"the cook's phone as her CPF", {{"docfin", texto("11977776666")}}, 101},
        {"the cook's CPF as her phone", {{"fone1", texto("98765432100")}}, 102},
        {"the account owner's e-mail", {{"email", texto(kEmailConta)}}, 103},
        {"a name too short", {{"nome", texto("CLARA")}}, 404},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QJsonObject p = c.campos;
        p.insert("id", texto(clara));
        EXPECT_EQ(postar("/set_pessoa", QJsonObject{{"pessoa", p}}, token, 400).value("code").toInt(), c.code);
    }
    const QVariantMap dela = um("SELECT \"email\", \"docfin\", \"fone1\", \"nome\" FROM \"pessoas\" WHERE \"id\" = ?", {clara});
    EXPECT_EQ(dela.value("email").toString(), "clara@x.com");
    EXPECT_TRUE(dela.value("docfin").toString().isEmpty() && dela.value("fone1").toString().isEmpty());
    EXPECT_EQ(login("garcom@loja.com", "mesa123").value("codigo").toString(), "login_efetuado");
    EXPECT_EQ(login("98765432100", "rui1").value("codigo").toString(), "login_efetuado");
    EXPECT_EQ(login("11977776666", "rui1").value("codigo").toString(), "login_efetuado");
    // Her own CPF, and her own e-mail again, are hers.
    postar("/set_pessoa", QJsonObject{{"pessoa", QJsonObject{{"id", texto(clara)}, {"docfin", texto("111.444.777-35")}, {"email", texto("clara@x.com")}}}},
           token);
    EXPECT_EQ(um("SELECT \"docfin\" FROM \"pessoas\" WHERE \"id\" = ?", {clara}).value("docfin").toString(), "11144477735");
}

// A phone changes its own password only by giving the one it has: a token alone (taken from the
// phone) does not make the password its holder's. The change ends every token of the old
// password; the phone that changed it goes on with the new token it is given.
TEST_F(DireitosZambrel, APasswordChangeAsksTheCurrentOneAndEndsTheOldTokens)
{
    const QString clara = pessoa("CLARA CLIENTE SILVA", "clara@x.com", "c1");
    const QString daqui = tokenDe("clara@x.com", "c1"), outro = tokenDe("clara@x.com", "c1");
    const auto trocar = [&](const QJsonObject& extra, int status) {
        QJsonObject corpo{{"pessoa", QJsonObject{{"id", texto(clara)}, {"senha", texto("nova#2")}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it) corpo.insert(it.key(), it.value());
        return postar("/set_pessoa", corpo, daqui, status);
    };
    trocar({}, 400);
    trocar({{"senhaatual", "errada"}}, 403);
    EXPECT_EQ(login("clara@x.com", "c1").value("codigo").toString(), "login_efetuado");
    ler("/tbl_comercios", outro);

    const QString novo = trocar({{"senhaatual", "C1"}}, 200).value("token").toString();
    EXPECT_EQ(login("clara@x.com", "c1").value("codigo").toString(), "senha_incorreta");
    EXPECT_EQ(login("clara@x.com", "nova#2").value("codigo").toString(), "login_efetuado");
    ler("/tbl_comercios", outro, 401);
    ler("/tbl_comercios", daqui, 401);
    EXPECT_TRUE(objeto(get("/tbl_comercios", outro)).value("mensagem").toString().contains("senha foi alterada"));
    ler("/tbl_comercios", novo);
    // Staff changing her register never touches her password.
    const QString gerente = funcionario({"Enviar Pedido do Móvel", "Editar Pessoas"});
    postar("/set_pessoa", QJsonObject{{"pessoa", QJsonObject{{"id", texto(clara)}, {"senha", texto("dogerente")}}}}, gerente);
    EXPECT_EQ(login("clara@x.com", "nova#2").value("codigo").toString(), "login_efetuado");
}

// What staff reads (every open tab, its lines, the purchase prices) follows the phones' rights
// held at the request: a token whose every right was taken away reads as a customer does.
TEST_F(DireitosZambrel, StaffReadsFollowTheRightsHeldNow)
{
    const QString venda = vendaDe50();
    ASSERT_FALSE(venda.isEmpty());
    const auto leituras = [&] {
        const QJsonArray precos = ler("/tbl_itensprecos", garcom);
        const bool compra = !precos.isEmpty() && precos.first().toObject().value("document").toObject().value("fields").toObject().contains("compra");
        return std::tuple{ids(ler("/tbl_comercios?perfil=funcionario&pid=" + garcomId.toStdString(), garcom)).contains(venda),
                          !ler("/tbl_comerciositens", garcom).isEmpty(), compra};
    };
    EXPECT_EQ(leituras(), std::tuple(true, true, true));
    ASSERT_TRUE(gravarPermissao(garcomId, "Enviar Pedido do Móvel", false));
    EXPECT_EQ(leituras(), std::tuple(false, false, false));
    ASSERT_TRUE(gravarPermissao(garcomId, "Assumir Entrega", true));
    EXPECT_EQ(leituras(), std::tuple(true, true, true));
}

// A waiter's delivery order keeps its address on the sale; the customer's own address (the next
// invoice's recipient) takes it only from the customer herself or from staff who may edit people.
TEST_F(DireitosZambrel, AWaitersDeliveryOrderLeavesTheCustomersRegister)
{
    const QString maria = pessoa("MARIA CLIENTE", "maria@x.com", "m1");
    const QString casa = linha("enderecos", {{"origemid", maria}, {"origemtabela", "pessoas"}, {"logradouro", "RUA DA CASA"}, {"uf", "SP"}, {"status", 1}});
    const auto entrega = [&](const QString& token, const char* rua) {
        QJsonObject corpo = pedido(0, {linhaPost(novoId(), refri, 1)});
        QJsonObject c = corpo.value("comercio").toObject();
        c.insert("pessoaid", texto(maria));
        corpo.insert("comercio", c);
        corpo.insert("endereco", QJsonObject{{"logradouro", texto(rua)}, {"uf", texto("BA")}});
        const QString v = postar("/set_pedido", corpo, token).value("comercioid").toString();
        EXPECT_EQ(um("SELECT \"logradouro\" FROM \"enderecos\" WHERE \"id\" = ?", {v}).value("logradouro").toString(), rua);
        return um("SELECT \"logradouro\", \"uf\" FROM \"enderecos\" WHERE \"id\" = ?", {casa});
    };
    EXPECT_EQ(entrega(garcom, "RUA DO HOTEL").value("uf").toString(), "SP");
    const QString comDireito = funcionario({"Enviar Pedido do Móvel", "Editar Pessoas"});
    EXPECT_EQ(entrega(comDireito, "RUA NOVA").value("logradouro").toString(), "RUA NOVA");
    EXPECT_EQ(entrega(admin, "RUA DO ADMIN").value("logradouro").toString(), "RUA DO ADMIN");
}

// A staff token names a new person's id only with the right to register people; a sign-up,
// with a token or without, gets a fresh id as always.
TEST_F(DireitosZambrel, AStaffTokenChoosesANewPersonsIdOnlyWithTheRight)
{
    const QString escolhido = novoId();
    const QJsonObject corpo{{"pessoa", QJsonObject{{"id", texto(escolhido)}, {"nome", texto("PESSOA DE ID ESCOLHIDO")}}}};
    const QJsonObject r = postar("/set_pessoa", corpo, garcom, 400);
    EXPECT_TRUE(r.value("mensagem").toString().contains("\"Cadastrar Pessoas\"")) << r.value("mensagem").toString().toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\" WHERE \"id\" = ?", {escolhido}), 0);
    const QString semId = postar("/set_pessoa", QJsonObject{{"pessoa", QJsonObject{{"id", texto("")}, {"nome", texto("PESSOA SEM ID ESCOLHIDO")}}}},
                                 garcom)
                              .value("id")
                              .toString();
    EXPECT_FALSE(semId.isEmpty());
    EXPECT_NE(semId, escolhido);
    ASSERT_TRUE(gravarPermissao(garcomId, "Cadastrar Pessoas", true));
    postar("/set_pessoa", corpo, garcom);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\" WHERE \"id\" = ?", {escolhido}), 1);
}
