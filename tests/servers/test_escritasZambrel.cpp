// The web app's register writes, people and settings: listed columns only, the selected
// company, whole or nothing, and a newer row kept with an answer that says so.
#include "core/access/funcaoSenha.h"
#include "pedidoFixture.h"
#include "core/records/registroDetalhe.h"
#include "platform/pastaPrograma.h"
#include "sales/comandas/funcaoComandas.h"
#include "servers/comum/logServidor.h"
#include "servers/zambrel/escritasZambrel.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "servers/zambrel/syncZambrel.h"
#include "sync/funcaoSyncRecebe.h"
#include "support/duasEstacoes.h"

#include <QDir>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

class EscritasZambrel : public PedidoFixture
{
protected:
    static QJsonObject texto(const QString& v) { return QJsonObject{{"stringValue", v}}; }
    // The company's row, that the writers of its "at most one" rules take.
    void empresaGravada()
    {
        if (contar("SELECT COUNT(*) FROM \"empresas\" WHERE \"id\" = ?", {kEmpresa}) == 0)
            linha("empresas", {{"id", kEmpresa}, {"nome", "LOJA"}});
    }
    static bool segurarEmpresa(QSqlDatabase& db, QString* e) { return atualizarLinha(db, "empresas", kEmpresa, {{"nome", "LOJA"}}, e); }
    // A post from a phone of its own (a client of its thread): the status and the answer.
    std::pair<int, QJsonObject> doFone(const char* rota, const QJsonObject& corpo, const QString& token)
    {
        httplib::Client cl("127.0.0.1", servidor->porta());
        cl.set_read_timeout(30, 0);
        auto r = cl.Post(rota, {{"Authorization", "Bearer " + token.toStdString()}}, QJsonDocument(corpo).toJson().toStdString(),
                         "application/json");
        if (!r) return {0, {}};
        return {r->status, objeto(r)};
    }
};

// Prices alone are a success; a category posted with another company's id and a status of its
// own keeps only what the route takes, in the selected company; a second price that is refused
// leaves the first unwritten too.
TEST_F(EscritasZambrel, RegistersTakeListedColumnsInOneTransaction)
{
    const QString portuguesa = item(pizzas, "PORTUGUESA");
    const QString novoPreco = novoId();
    QJsonObject r = postar("/set_item", QJsonObject{{"itensprecos", QJsonArray{QJsonObject{{"document", QJsonObject{{"fields", QJsonObject{
        {"id", texto(novoPreco)}, {"itemid", texto(portuguesa)}, {"venda", QJsonObject{{"doubleValue", 39.9}}}, {"nome", texto("MEDIA")},
        {"status", QJsonObject{{"integerValue", "1"}}}}}}}}}}}, admin);
    EXPECT_EQ(r.value("code").toInt(), 200);
    EXPECT_DOUBLE_EQ(um("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = ?", {novoPreco}).value("venda").toDouble(), 39.9);

    const QString cat = novoId();
    r = postar("/set_categoria", QJsonObject{{"id", texto(cat)}, {"nome", texto("LANCHES")}, {"empresaid", texto(kOutraEmpresa)},
                                             {"sincronizado", QJsonObject{{"integerValue", "1"}}}}, admin);
    EXPECT_EQ(r.value("mensagem").toString(), "Categoria cadastrada com sucesso!");
    // The same category again: changed, and said so.
    EXPECT_EQ(postar("/set_categoria", QJsonObject{{"id", texto(cat)}, {"nome", texto("LANCHES")}}, admin).value("mensagem").toString(),
              "Categoria atualizada com sucesso!");
    const QVariantMap c = um("SELECT \"empresaid\", \"nome\", \"sincronizado\" FROM \"categorias\" WHERE \"id\" = ?", {cat});
    EXPECT_EQ(c.value("empresaid").toString(), kEmpresa);
    EXPECT_EQ(c.value("sincronizado").toInt(), 0);

    // A price of another company's item refuses the whole post.
    const QString alheio = linha("itens", {{"empresaid", kOutraEmpresa}, {"nome", "DE OUTRA"}, {"status", 1}});
    const QString p1 = novoId(), p2 = novoId();
    const auto precoDoc = [&](const QString& id, const QString& de) {
        return QJsonObject{{"document", QJsonObject{{"fields", QJsonObject{{"id", texto(id)}, {"itemid", texto(de)}, {"venda", QJsonObject{{"doubleValue", 1}}}}}}}};
    };
    r = postar("/set_item", QJsonObject{{"itensprecos", QJsonArray{precoDoc(p1, portuguesa), precoDoc(p2, alheio)}}}, admin, 400);
    EXPECT_EQ(r.value("code").toInt(), 404);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"id\" IN (?, ?)", {p1, p2}), 0);

    // Staff without "Cadastrar Itens" writes nothing.
    postar("/set_categoria", QJsonObject{{"id", texto(novoId())}, {"nome", texto("X")}}, garcom, 403);
}

// A row changed here after the phone read it is kept, and the phone is told so.
TEST_F(EscritasZambrel, NewerStoredRowIsKeptAndNotCalledASuccess)
{
    const QString cat = linha("categorias", {{"empresaid", kEmpresa}, {"nome", "ATUAL"}, {"status", 1}});
    const QJsonObject r = postar("/set_categoria", QJsonObject{{"id", texto(cat)}, {"nome", texto("ANTIGA")},
                                              {"dataupdate", QJsonObject{{"timestampValue", "2020-01-01T00:00:00.000Z"}}}}, admin, 409);
    EXPECT_NE(r.value("mensagem").toString(), "Categoria atualizada com sucesso!");
    EXPECT_EQ(um("SELECT \"nome\" FROM \"categorias\" WHERE \"id\" = ?", {cat}).value("nome").toString(), "ATUAL");
}

// A registration without login takes only name, contact and address, keeps the password as a
// hash, and can never overwrite a registered person.
TEST_F(EscritasZambrel, NewRegistrationIsHashedListedAndNeverATakeover)
{
    const QJsonObject corpo{{"pessoa", QJsonObject{{"id", texto("")}, {"nome", texto("CARLOS DA SILVA")}, {"fone1", texto("(11) 98888-7777")},
                                                   {"senha", texto("Segredo#1")}, {"limite", QJsonObject{{"doubleValue", 99999}}},
                                                   {"status", QJsonObject{{"integerValue", "-1"}}}}},
                            {"endereco", QJsonObject{{"logradouro", texto("RUA B")}}}};
    QJsonObject r = postar("/set_pessoa", corpo, {});
    EXPECT_EQ(r.value("mensagem").toString(), "Dados atualizados com sucesso!");
    const QString id = r.value("id").toString();
    const QVariantMap p = um("SELECT * FROM \"pessoas\" WHERE \"id\" = ?", {id});
    EXPECT_EQ(p.value("fone1").toString(), "11988887777");
    EXPECT_TRUE(ehHashSenha(p.value("senha").toString()));
    EXPECT_TRUE(conferirSenha("Segredo#1", p.value("senha").toString()));
    EXPECT_EQ(p.value("limite").toDouble(), 0.0);
    EXPECT_EQ(p.value("status").toInt(), 1);
    EXPECT_EQ(um("SELECT \"logradouro\" FROM \"enderecos\" WHERE \"id\" = ?", {id}).value("logradouro").toString(), "RUA B");

    struct Caso
    {
        const char* nome;
        QJsonObject pessoa;
        int status, code;
    };
    const Caso casos[] = {
        {"someone else's id without login", QJsonObject{{"id", texto(garcomId)}, {"nome", texto("INVASOR DA SILVA")}}, 401, 0},
        {"a name of 9 characters", QJsonObject{{"id", texto("")}, {"nome", texto("ANA SOUZA")}}, 400, 404},
        {"the phone of another person", QJsonObject{{"id", texto("")}, {"nome", texto("OUTRO CARLOS")}, {"fone1", texto("11988887777")}}, 400, 102},
        // The waiter's e-mail, in another case: the logins would find either.
        {"the e-mail of another person", QJsonObject{{"id", texto("")}, {"nome", texto("OUTRO JOAO")}, {"email", texto(" Garcom@LOJA.com ")}}, 400, 103},
        // The account owner's e-mail logs in as the administrator.
        {"the account owner's e-mail", QJsonObject{{"id", texto("")}, {"nome", texto("DONO FALSO DA LOJA")}, {"email", texto(kEmailConta.toUpper())}}, 400, 103},
    };
    for (const Caso& c : casos) {
        const int antes = contar("SELECT COUNT(*) FROM \"pessoas\"");
        r = postar("/set_pessoa", QJsonObject{{"pessoa", c.pessoa}}, {}, c.status);
        if (c.code) EXPECT_EQ(r.value("code").toInt(), c.code) << c.nome;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\""), antes) << c.nome;
    }
    EXPECT_EQ(um("SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = ?", {garcomId}).value("nome").toString(), "JOAO GARCOM");
}

// A sign-up without a login hashes a password, so one address may try only so many an hour;
// with a login the limit does not apply.
TEST_F(EscritasZambrel, SignUpsWithoutLoginAreLimitedPerAddress)
{
    int feitos = 0;
    QJsonObject r;
    for (int i = 0; i < 15; ++i) {
        const QJsonObject corpo{{"pessoa", QJsonObject{{"id", texto("")}, {"nome", texto(QString("CLIENTE NUMERO %1").arg(i))},
                                                       {"senha", texto("Segredo#1")}}}};
        auto resposta = post("/set_pessoa", QJsonDocument(corpo).toJson().toStdString());
        ASSERT_TRUE(resposta);
        if (resposta->status == 200) {
            ++feitos;
        } else {
            EXPECT_EQ(resposta->status, 429);
            r = objeto(resposta);
        }
    }
    EXPECT_EQ(feitos, 10);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\" WHERE \"nome\" STARTING WITH 'CLIENTE NUMERO'"), 10);
    EXPECT_TRUE(r.value("mensagem").toString().startsWith("Muitos cadastros feitos deste endereço na última hora. Aguarde"))
        << r.value("mensagem").toString().toStdString();
    const QJsonObject comLogin{{"pessoa", QJsonObject{{"id", texto("")}, {"nome", texto("CLIENTE DO BALCAO")}}}};
    EXPECT_EQ(postar("/set_pessoa", comLogin, tokenDe(kEmailConta, "Conta#Forte")).value("mensagem").toString(), "Dados atualizados com sucesso!");
}

// The settings file is replaced whole by the administrator; a file that cannot be written is
// reported, never answered as a success.
TEST_F(EscritasZambrel, SettingsFileWrittenByTheAdministratorOrTheFailureSaid)
{
    const QJsonObject cfg{{"cor", "azul"}, {"chavepublica", "abc"}};
    EXPECT_EQ(postar("/set_configuracoes", cfg, admin).value("codigo").toInt(), 200);
    auto r = get("/configuracoes.json");
    ASSERT_TRUE(r);
    EXPECT_EQ(objeto(r).value("cor").toString(), "azul");
    postar("/set_configuracoes", cfg, garcom, 403);

    ASSERT_TRUE(QFile::remove(caminhoPrograma(kArquivoConfigComandas)));
    ASSERT_TRUE(QDir().mkpath(caminhoPrograma(kArquivoConfigComandas))); // a folder where the file should be
    const QJsonObject falha = postar("/set_configuracoes", cfg, admin, 500);
    EXPECT_EQ(falha.value("codigo").toInt(), 500);
    EXPECT_TRUE(falha.value("mensagem").toString().contains(kArquivoConfigComandas));
}

// A repair of the pull only moves a watermark back; a pickup order is complete without an address.
TEST_F(EscritasZambrel, WatermarkResetOnlyMovesBackAndPickupNeedsNoAddress)
{
    ContextoSync c = contextoSyncSessao();
    ASSERT_TRUE(gravarUltimoSync(c, "comercios", "2024-06-10T00:00:00.000Z"));
    funcaoResetarDataSincronizacao(c, "comercios", "2024-05-01T00:00:00.000Z");
    EXPECT_EQ(lerUltimoSync(c, "comercios"), "2024-05-01T00:00:00.000Z");
    funcaoResetarDataSincronizacao(c, "comercios", "2024-07-01T00:00:00.000Z");
    EXPECT_EQ(lerUltimoSync(c, "comercios"), "2024-05-01T00:00:00.000Z");

    const QString retirada = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"entregatipo", 1}});
    EXPECT_TRUE(funcaoVerificarEndereco(c, retirada));
    const QString entrega = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"entregatipo", 0}});
    linha("enderecos", {{"id", entrega}, {"origemid", entrega}, {"logradouro", "RUA C"}});
    EXPECT_TRUE(funcaoVerificarEndereco(c, entrega));
}

// Without the cloud login the thread only says so, every cycle, and never stops the server.
TEST_F(EscritasZambrel, SyncThreadWithoutCloudLoginSaysSoEachCycle)
{
    QStringList linhas;
    QMutex trava;
    definirSaidaLogServidor([&](const QString& l) {
        QMutexLocker t(&trava);
        linhas << l;
    });
    SessaoGlobal.firebaseIdToken.clear();
    {
        TSincronizacaoThread fio(1);
        for (int i = 0; i < 30000 && fio.ciclos() < 2; ++i) QThread::msleep(1);
        EXPECT_GE(fio.ciclos(), 2);
    }
    definirSaidaLogServidor({});
    QMutexLocker t(&trava);
    EXPECT_GE(linhas.filter("Erro 68: Login de Administrador não definido.").size(), 2);
    EXPECT_TRUE(linhas.filter("Enviando dados").isEmpty());
}

// The print finder of the sync cycle takes the open sales with requested lines not printed,
// never the lines the desktop program launched (they print there), nor ingredient lines.
TEST_F(EscritasZambrel, PrintFinderLeavesTheDesktopsLines)
{
    const auto venda = [&](const char* origem, int tipo) {
        const QString v = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"entregatipo", 1}});
        linha("comerciositens", {{"comercioid", v}, {"status", 1}, {"tipo", tipo}, {"impresso", 0}, {"entrega", "SOLICITADO"},
                                 {"origem", origem}, {"precoid", refri}, {"quantidade", 1}});
        return v;
    };
    venda("DESKTOP", 0);
    venda("MOVEL", 3);
    venda("MOVEL", 0);
    ContextoSync c = contextoSyncSessao();
    EXPECT_EQ(funcaoImpressaoAutomatica(c), 0); // "Imprimir Novos Pedidos?" not ticked
    ASSERT_TRUE(gravarOpcoesImpressaoZambrel({true, false, false}));
    EXPECT_EQ(funcaoImpressaoAutomatica(c), 1);
    FilaImpressaoZambrel::instancia().parar();
}

// Phones saving the same category, register or tab at the same moment, a new row and one that
// exists: every save is either written (the later one wins) or told that a newer row was kept;
// none fails with "Nada foi gravado".
TEST_F(EscritasZambrel, PhonesSavingOneRowAtOnceNeverFail)
{
    struct Caso
    {
        const char* rota;
        std::function<QJsonObject(const QString& id, int n)> corpo;
        const char* tabela;
    };
    const Caso casos[] = {
        {"/set_categoria", [](const QString& id, int n) { return QJsonObject{{"id", texto(id)}, {"nome", texto("CAT " + QString::number(n))}}; },
         "categorias"},
        {"/set_caixa", [](const QString& id, int n) { return QJsonObject{{"id", texto(id)}, {"nome", texto("CAIXA " + QString::number(n))}}; },
         "caixas"},
        {"/set_comandas",
         [](const QString& id, int n) {
             return QJsonObject{{"comandas", QJsonArray{QJsonObject{{"document", QJsonObject{{"fields", QJsonObject{
                 {"id", texto(id)}, {"numero", QJsonObject{{"integerValue", "40"}}}, {"nome", texto("MESA " + QString::number(n))}}}}}}}}};
         },
         "comandas"},
    };
    constexpr int kFones = 4, kVezes = 8;
    for (const Caso& c : casos)
        for (const QString& id : {novoId(), QString()}) {
            // An empty id: a row that exists, saved over and over.
            const QString linhaId = id.isEmpty() ? novoId() : id;
            if (id.isEmpty()) postar(c.rota, c.corpo(linhaId, 0), admin);
            std::atomic<int> gravados{0}, maisNovos{0}, outros{0};
            std::vector<std::thread> fones;
            for (int f = 0; f < kFones; ++f)
                fones.emplace_back([&, f] {
                    httplib::Client cl("127.0.0.1", servidor->porta());
                    cl.set_read_timeout(30, 0);
                    for (int v = 0; v < kVezes; ++v) {
                        auto r = cl.Post(c.rota, {{"Authorization", "Bearer " + admin.toStdString()}},
                                         QJsonDocument(c.corpo(linhaId, f * 100 + v)).toJson().toStdString(), "application/json");
                        if (r && r->status == 200) ++gravados;
                        else if (r && r->status == 409) ++maisNovos;
                        else ++outros;
                    }
                });
            for (std::thread& t : fones) t.join();
            EXPECT_EQ(outros.load(), 0) << c.rota;
            EXPECT_GE(gravados.load(), 1) << c.rota;
            EXPECT_EQ(gravados.load() + maisNovos.load(), kFones * kVezes) << c.rota;
            EXPECT_EQ(contar("SELECT COUNT(*) FROM \"" + QString(c.tabela) + "\" WHERE \"id\" = ?", {linhaId}), 1) << c.rota;
        }
}

// A stored item, price or person is rewritten from a phone only with the right the desktop asks
// for it: staff with "Cadastrar Itens" creates prices but changes a stored one only with
// "Editar Itens", and removes a stored item or price only with "Excluir Itens" ("Editar Itens"
// is not enough); a person changes her own register, another's only with "Editar Pessoas".
TEST_F(EscritasZambrel, StoredRowsNeedTheRightToEditThem)
{
    ASSERT_TRUE(gravarPermissao(garcomId, "Cadastrar Itens", true));
    const QString cliente = pessoa("MARIA CLIENTE DA SILVA", "maria@loja.com", "cliente#1", "11122233344");
    const QString calabresaItem = um("SELECT \"itemid\" FROM \"itensprecos\" WHERE \"id\" = ?", {calabresa}).value("itemid").toString();
    const auto documento = [](const QJsonObject& campos) { return QJsonObject{{"document", QJsonObject{{"fields", campos}}}}; };
    const auto dinheiro = [](double v) { return QJsonObject{{"doubleValue", v}}; };
    struct Caso
    {
        const char* nome;
        const char* direito;
        const char* rota;
        QJsonObject corpo;
        std::function<bool()> gravou;
        int recusa = 400; // the answer's status without the right
        const char* vizinho = nullptr; // held in both runs
    };
    const QString vinculo = um("SELECT \"id\" FROM \"complementos\"").value("id").toString();
    const QString novoPrecoCalabresa = novoId(), novoInsumo = novoId();
    const Caso casos[] = {
        {"a stored price", "Editar Itens", "/set_item",
         QJsonObject{{"itensprecos", QJsonArray{documento({{"id", texto(calabresa)}, {"venda", dinheiro(0.5)}, {"compra", dinheiro(0.01)}})}}},
         [&] { return um("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = ?", {calabresa}).value("venda").toDouble() == 0.5; }},
        {"a stored item", "Editar Itens", "/set_item", QJsonObject{{"item", QJsonObject{{"id", texto(calabresaItem)}, {"nome", texto("GRATIS")}}}},
         [&] { return um("SELECT \"nome\" FROM \"itens\" WHERE \"id\" = ?", {calabresaItem}).value("nome").toString() == "GRATIS"; }},
        {"a stored ingredient", "Editar Itens", "/set_item",
         QJsonObject{{"itensinsumos", QJsonArray{documento({{"id", texto(um("SELECT \"id\" FROM \"itensinsumos\"").value("id").toString())},
                                                             {"quantidade", dinheiro(0)}})}}},
         [&] { return um("SELECT \"quantidade\" FROM \"itensinsumos\"").value("quantidade").toDouble() == 0; }},
        {"another person", "Editar Pessoas", "/set_pessoa",
         QJsonObject{{"pessoa", QJsonObject{{"id", texto(cliente)}, {"nome", texto("NOME TROCADO PELO GARCOM")}, {"email", texto("outro@x.com")}}}},
         [&] { return um("SELECT \"email\" FROM \"pessoas\" WHERE \"id\" = ?", {cliente}).value("email").toString() == "outro@x.com"; }},
        // The desktop links complements to a category with the category's right.
        {"a complement's price in its link", "Cadastrar Categorias de Produtos", "/set_complemento",
         QJsonObject{{"id", texto(vinculo)}, {"preconovo", dinheiro(0.5)}},
         [&] { return um("SELECT \"preconovo\" FROM \"complementos\" WHERE \"id\" = ?", {vinculo}).value("preconovo").toDouble() == 0.5; },
         403},
        {"removing a stored price", "Excluir Itens", "/set_item",
         QJsonObject{{"itensprecos", QJsonArray{documento({{"id", texto(calabresa)}, {"status", QJsonObject{{"integerValue", "-1"}}}})}}},
         [&] { return um("SELECT \"status\" FROM \"itensprecos\" WHERE \"id\" = ?", {calabresa}).value("status").toInt() == -1; },
         400, "Editar Itens"},
        // A price or an ingredient of its own is new, but what the stored item sells for or takes
        // from stock is what it changes: a size at 0,50 beside the 42,00 one, 50 lemons a pizza.
        {"a new price of a stored item", "Editar Itens", "/set_item",
         QJsonObject{{"itensprecos", QJsonArray{documento({{"id", texto(novoPrecoCalabresa)}, {"itemid", texto(calabresaItem)},
                                                            {"venda", dinheiro(0.5)}, {"nome", texto("BROTO")}})}}},
         [&] { return contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"id\" = ?", {novoPrecoCalabresa}) == 1; }},
        {"a new ingredient of a stored price", "Editar Itens", "/set_item",
         QJsonObject{{"itensinsumos", QJsonArray{documento({{"id", texto(novoInsumo)}, {"precoid", texto(calabresa)},
                                                             {"insumoid", texto(refri)}, {"quantidade", dinheiro(50)}})}}},
         [&] { return contar("SELECT COUNT(*) FROM \"itensinsumos\" WHERE \"id\" = ?", {novoInsumo}) == 1; }},
        {"removing a stored item", "Excluir Itens", "/set_item",
         QJsonObject{{"item", QJsonObject{{"id", texto(calabresaItem)}, {"status", QJsonObject{{"integerValue", "-1"}}}}}},
         [&] { return um("SELECT \"status\" FROM \"itens\" WHERE \"id\" = ?", {calabresaItem}).value("status").toInt() == -1; },
         400, "Editar Itens"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.vizinho) ASSERT_TRUE(gravarPermissao(garcomId, c.vizinho, true));
        const QJsonObject r = postar(c.rota, c.corpo, garcom, c.recusa);
        EXPECT_TRUE(r.value("mensagem").toString().contains(QString("\"") + c.direito + "\"")) << r.value("mensagem").toString().toStdString();
        EXPECT_FALSE(c.gravou());
        ASSERT_TRUE(gravarPermissao(garcomId, c.direito, true));
        postar(c.rota, c.corpo, garcom);
        EXPECT_TRUE(c.gravou());
        ASSERT_TRUE(gravarPermissao(garcomId, c.direito, false));
        if (c.vizinho) ASSERT_TRUE(gravarPermissao(garcomId, c.vizinho, false));
        // Undone for the next case and the writes below.
        executarSQL(banco(), "UPDATE \"itensprecos\" SET \"status\" = 1 WHERE \"id\" = ?", {calabresa});
        executarSQL(banco(), "UPDATE \"itens\" SET \"status\" = 1 WHERE \"id\" = ?", {calabresaItem});
    }

    // What needs no edit right: a new item with its own prices and their ingredients in one
    // post, and the waiter's own register.
    const QString novoItem = novoId(), novoPreco = novoId(), insumoDoNovo = novoId();
    postar("/set_item", QJsonObject{{"item", QJsonObject{{"id", texto(novoItem)}, {"nome", texto("PIZZA NOVA")}, {"categoriaid", texto(pizzas)}}},
                                    {"itensprecos", QJsonArray{documento({{"id", texto(novoPreco)}, {"itemid", texto(novoItem)},
                                                                          {"venda", dinheiro(30)}, {"nome", texto("BROTO")}})}},
                                    {"itensinsumos", QJsonArray{documento({{"id", texto(insumoDoNovo)}, {"precoid", texto(novoPreco)},
                                                                           {"insumoid", texto(refri)}, {"quantidade", dinheiro(1)}})}}},
           garcom);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"id\" = ?", {novoPreco}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensinsumos\" WHERE \"id\" = ?", {insumoDoNovo}), 1);
    postar("/set_pessoa", QJsonObject{{"pessoa", QJsonObject{{"id", texto(garcomId)}, {"fone2", texto("11955554444")}}}}, garcom);
    EXPECT_EQ(um("SELECT \"fone2\" FROM \"pessoas\" WHERE \"id\" = ?", {garcomId}).value("fone2").toString(), "11955554444");
}

// Two stations making card 40 of the company active at once: a phone's save, and on the other
// station each writer of a card (another phone, the record window's save, the generation of a
// range). A third station holds the company's row until both have come to it: the company ends
// with one active card 40; a save that would make a second is refused with the card's message,
// and a generation takes over the card the other saved.
TEST_F(EscritasZambrel, UmaComandaAtivaPorNumeroContraUmaSegundaEstacao)
{
    empresaGravada();
    const QString mensagem = "Já existe uma comanda ativa com o número 40";
    const auto fone = [&]() -> std::pair<int, QString> {
        const auto [status, resposta] = doFone("/set_comandas",
                      QJsonObject{{"comandas", QJsonArray{QJsonObject{{"document", QJsonObject{{"fields", QJsonObject{
                          {"id", texto(novoId())}, {"numero", QJsonObject{{"integerValue", "40"}}},
                          {"status", QJsonObject{{"integerValue", "1"}}}}}}}}}}},
                      admin);
        return {status, resposta.value("mensagem").toString()};
    };
    const struct
    {
        const char* caminho;
        std::function<std::pair<bool, QString>()> escrever;
        bool recusada; // refused when it comes second
    } casos[] = {
        {"outro celular", [&] { const auto r = fone(); return std::pair{r.first == 200, r.second}; }, true},
        {"janela de cadastro",
         [] {
             RegistroBuffer r("comandas");
             QSqlDatabase db = formBanco().Banco();
             r.carregar(db, "nenhuma");
             r.inserir(novoId(), {{"empresaid", kEmpresa}, {"numero", 40}, {"status", kStatusComandaAtiva}});
             QString erro;
             // As the record window saves: its check inside the save's transaction.
             const bool ok = gravarMestreDetalhe(db, r, {}, &erro, [&](QSqlDatabase& t, QString* e) {
                 *e = recusaNumeroComanda(t, r.id());
                 return e->isEmpty();
             });
             return std::pair{ok, erro};
         },
         true},
        {"geração de comandas",
         [] {
             QString erro;
             const bool ok = gerarComandas(formBanco().Banco(), {kEmpresa, 40, 40, ""}, nullptr, &erro);
             return std::pair{ok, erro};
         },
         false},
    };
    for (int volta = 0; volta < 3; ++volta)
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.caminho) + ", vez " + std::to_string(volta + 1));
        executarSQL(banco(), "DELETE FROM \"comandas\"");
        std::pair<int, QString> ra;
        std::pair<bool, QString> rb;
        ASSERT_TRUE(duasEstacoesAoMesmoTempo(segurarEmpresa, [&] { ra = fone(); }, [&] { rb = k.escrever(); }));
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comandas\" WHERE \"empresaid\" = ? AND \"numero\" = 40 AND \"status\" = 1", {kEmpresa}), 1);
        const bool aGravou = ra.first == 200;
        if (!aGravou) EXPECT_TRUE(ra.second.contains(mensagem)) << ra.first << " " << ra.second.toStdString();
        if (k.recusada) {
            EXPECT_NE(aGravou, rb.first) << ra.second.toStdString() << " / " << rb.second.toStdString();
            if (!rb.first) EXPECT_TRUE(rb.second.contains(mensagem)) << rb.second.toStdString();
        } else {
            EXPECT_TRUE(rb.first) << rb.second.toStdString();
        }
    }
}

// Two sign-ups with one CPF, phone or e-mail at once: a third station holds the company's row
// until both have come to it; one person is registered, the other is told that the register
// exists.
TEST_F(EscritasZambrel, UmCadastroPorDocumentoContraUmaSegundaEstacao)
{
    empresaGravada();
    const struct
    {
        const char* coluna;
        QString valor;
        int code;
    } casos[] = {{"docfin", "52998224725", 101}, {"fone1", "11977776666", 102}, {"email", "gemeos@loja.com", 103}};
    for (int volta = 0; volta < 3; ++volta)
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.coluna) + ", vez " + std::to_string(volta + 1));
        executarSQL(banco(), "DELETE FROM \"pessoas\" WHERE \"" + QString(k.coluna) + "\" = ?", {k.valor});
        const auto cadastro = [&](const QString& nome) {
            const QJsonObject p{{"id", texto("")}, {"nome", texto(nome)}, {k.coluna, texto(k.valor)}};
            const auto [status, resposta] = doFone("/set_pessoa", QJsonObject{{"pessoa", p}}, admin);
            return std::pair{status, resposta.value("code").toInt()};
        };
        std::pair<int, int> ra, rb;
        ASSERT_TRUE(duasEstacoesAoMesmoTempo(segurarEmpresa, [&] { ra = cadastro("PRIMEIRA PESSOA"); },
                                             [&] { rb = cadastro("SEGUNDA PESSOA"); }));
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\" WHERE \"" + QString(k.coluna) + "\" = ? AND \"status\" = 1", {k.valor}), 1);
        EXPECT_NE(ra.first == 200, rb.first == 200) << ra.first << " / " << rb.first;
        EXPECT_EQ((ra.first == 200 ? rb : ra).second, k.code);
    }
}
