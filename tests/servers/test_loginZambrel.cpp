// Logins of the web app and the token every data route asks for.
#include "servers/comum/limiteTentativas.h"
#include "servers/comum/tokensServidor.h"
#include "servers/zambrel/loginZambrel.h"
#include "platform/pastaPrograma.h"
#include "zambrelFixture.h"
#include "clienteDeEndereco.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sodium.h>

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

// The table's QR carries its signed code: only that code logs in at that tab of this company.
TEST_F(LoginZambrel, QrCodeNeedsTheTablesSignedCode)
{
    const QString codigo7 = codigoQrComanda(kContaId, kEmpresa, 7);
    ASSERT_EQ(codigo7.size(), 16);
    const QJsonObject ok = login("qrcode", codigo7, "7");
    EXPECT_EQ(ok.value("perfil").toString(), "qrcode");
    // Each login at the table is its own: the tab, then the login's part.
    const QString quem = ok.value("pessoa").toObject().value("id").toObject().value("stringValue").toString();
    EXPECT_TRUE(quem.startsWith("qrcode7_") && quem.size() == 8 + 16) << quem.toStdString();
    EXPECT_NE(login("qrcode", codigo7, "7").value("pessoa").toObject().value("id").toObject().value("stringValue").toString(), quem);
    EXPECT_EQ(ok.value("pessoa").toObject().value("nome").toObject().value("stringValue").toString(), "QR CODE #7");
    EXPECT_EQ(ok.value("permissoes").toObject(), QJsonObject());

    // The open sale's first characters (what the code was before) are no code any longer.
    linha("comercios", {{"id", "ab12cd34000000000000000000000000"}, {"empresaid", kEmpresa}, {"tipo", 0}, {"comanda", 7}, {"status", 0}});
    QString trocado = codigo7;
    trocado[3] = trocado[3] == u'A' ? u'B' : u'A';
    struct Caso
    {
        QString senha, comanda;
    };
    const Caso recusados[] = {
        {"", "7"},
        {"ab12", "7"},
        {trocado, "7"},                                        // one character guessed wrong
        {codigo7, "8"},                                        // another tab
        {codigoQrComanda(kContaId, kOutraEmpresa, 7), "7"},   // the same tab of another company
        {codigoQrComanda("outraConta", kEmpresa, 7), "7"},     // another account
    };
    for (const Caso& c : recusados) {
        const QJsonObject o = login("qrcode", c.senha, c.comanda);
        EXPECT_EQ(o.value("codigo").toString(), "senha_incorreta") << c.senha.toStdString();
        EXPECT_EQ(o.value("perfil").toString(), "publico");
        EXPECT_FALSE(o.contains("pessoa"));
    }
    // The tab is required.
    auto r = post("/set_login", R"({"usuario":"qrcode","senha":"ab12"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
}

namespace {
std::string corpoLogin(const QString& usuario, const QString& senha, const QString& comanda = {})
{
    QJsonObject o{{"usuario", usuario}, {"senha", senha}};
    if (!comanda.isEmpty()) o.insert("comanda", comanda);
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}
QString codigoDe(const RespostaDeEndereco& r) { return QJsonDocument::fromJson(QByteArray::fromStdString(r.corpo)).object().value("codigo").toString(); }
}

// A stranger guessing a table's code is stopped at the limit, and slows only the stranger: the
// table's real code from the customer's phone logs in all along, and the stranger's right code
// waits, also after a restart of the server.
TEST_F(LoginZambrel, AGuessedTableCodeSlowsOnlyTheGuesser)
{
    const QString codigo = codigoQrComanda(kContaId, kEmpresa, 9);
    const int porta = servidor->porta();
    for (int i = 0; i < kMaximoFalhasLogin; ++i)
        EXPECT_EQ(codigoDe(postDe("127.0.0.2", porta, "/set_login", corpoLogin("qrcode", QString("%1").arg(i, 16, 10, QChar('A')), "9"),
                                  "application/json")),
                  "senha_incorreta");
    const RespostaDeEndereco estranho = postDe("127.0.0.2", porta, "/set_login", corpoLogin("qrcode", codigo, "9"), "application/json");
    EXPECT_EQ(estranho.status, 429);
    EXPECT_EQ(codigoDe(estranho), "tentativas_excedidas");
    EXPECT_EQ(login("qrcode", codigo, "9").value("codigo").toString(), "login_efetuado");

    servidor.reset(); // the old copy ends before the new one starts, as a restart does
    servidor = std::make_unique<ServidorHttp>(montarRoteadorZambrel());
    ASSERT_TRUE(servidor->iniciar("127.0.0.1", 0));
    cliente = std::make_unique<httplib::Client>("127.0.0.1", servidor->porta());
    EXPECT_EQ(postDe("127.0.0.2", servidor->porta(), "/set_login", corpoLogin("qrcode", codigo, "9"), "application/json").status, 429);
    EXPECT_EQ(login("qrcode", codigo, "9").value("codigo").toString(), "login_efetuado");
}

// The counts, on a clock of the test's own: per address, per address with the login (growing
// waits), per login from every address together (except the addresses it logged in from),
// kept in the file across a restart.
TEST(LimiteLoginTentativas, AStrangerSlowsOnlyTheStrangerAndTheCountsSurviveARestart)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("tentativas.json");
    QDateTime agora = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    auto limite = std::make_unique<LimiteLogin>(arquivo, [&] { return agora; });
    // Ana's phone logged in once: it is known for her.
    ASSERT_EQ(limite->reservar("10.0.0.7", "pessoa:ana"), 0);
    limite->acertou("10.0.0.7", "pessoa:ana");

    int conferidas = 0;
    for (int i = 0; i < 50; ++i) {
        if (limite->reservar("10.0.0.5", "pessoa:ana") > 0) continue;
        ++conferidas;
        agora = agora.addSecs(1);
    }
    EXPECT_EQ(conferidas, kMaximoFalhasLogin);
    struct Caso
    {
        const char* endereco;
        const char* conta;
        bool espera;
    };
    const Caso depoisDoEstranho[] = {
        {"10.0.0.5", "pessoa:bia", true},  // the stranger's address, for any login
        {"10.0.0.7", "pessoa:ana", false}, // Ana's own phone
        {"10.0.0.9", "pessoa:ana", true},  // a new address for her: her count from everywhere
        {"10.0.0.9", "pessoa:bia", false},
    };
    const auto conferir = [&](const Caso (&casos)[4], const char* quando) {
        for (const Caso& c : casos) {
            const int espera = limite->reservar(c.endereco, c.conta);
            EXPECT_EQ(espera > 0, c.espera) << quando << ": " << c.endereco << " " << c.conta;
            if (espera == 0) limite->desfazer(c.endereco, c.conta);
        }
    };
    conferir(depoisDoEstranho, "agora");
    EXPECT_EQ(mensagemAguardeTentativas(limite->reservar("10.0.0.5", "pessoa:bia")),
              "Muitas tentativas sem sucesso. Aguarde 5 minutos e tente novamente.");

    // A restart reads them back.
    limite.reset();
    limite = std::make_unique<LimiteLogin>(arquivo, [&] { return agora; });
    conferir(depoisDoEstranho, "depois do reinício");

    // Past the address's window the stranger tries once more, and then waits longer each time.
    agora = agora.addSecs(kJanelaFalhasLoginSegundos);
    int anterior = 0;
    for (int vez = 0; vez < 4; ++vez) {
        ASSERT_EQ(limite->reservar("10.0.0.5", "pessoa:ana"), 0) << vez;
        const int espera = limite->reservar("10.0.0.5", "pessoa:ana");
        EXPECT_GT(espera, anterior) << vez;
        anterior = espera;
        agora = agora.addSecs(std::max(espera, kJanelaFalhasLoginSegundos));
    }
    EXPECT_EQ(limite->reservar("10.0.0.7", "pessoa:ana"), 0);
}

// A person's own logins never lock her out: a right password forgets her count for new
// addresses, a stranger's failures hold a new phone of hers up the first minute at most (and
// the stranger's addresses the whole growing wait), and the count goes an hour after its last
// failure.
TEST(LimiteLoginTentativas, APersonsOwnLoginsNeverLockHerOut)
{
    QDateTime agora = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    LimiteLogin limite({}, [&] { return agora; });
    const auto falhar = [&](const QString& endereco) {
        ASSERT_EQ(limite.reservar(endereco, "pessoa:ana"), 0) << endereco.toStdString();
        agora = agora.addSecs(1);
    };
    const auto entrar = [&](const QString& endereco) {
        const int espera = limite.reservar(endereco, "pessoa:ana");
        if (espera == 0) limite.acertou(endereco, "pessoa:ana");
        return espera;
    };
    ASSERT_EQ(entrar("10.0.0.7"), 0); // her phone
    for (int i = 0; i < kMaximoFalhasLogin; ++i) falhar(QStringLiteral("10.0.1.%1").arg(i));
    const int novo = limite.reservar("10.0.0.9", "pessoa:ana");
    EXPECT_GT(novo, 0);
    EXPECT_LE(novo, 60);
    // Her phone logs in every 20 s: each success forgets the count her new phone waited for,
    // and moves no time of the stranger's.
    for (int vez = 0; vez < 6; ++vez) {
        agora = agora.addSecs(20);
        EXPECT_EQ(entrar("10.0.0.7"), 0) << vez;
        EXPECT_EQ(entrar(QStringLiteral("10.0.2.%1").arg(vez)), 0) << vez;
    }

    // The stranger goes on from new addresses: her next new phone waits the first minute at
    // most, however many times the stranger failed.
    for (int rodada = 0; rodada < 3; ++rodada) {
        for (int i = 0; i < kMaximoFalhasLogin; ++i) {
            agora = agora.addSecs(61);
            falhar(QStringLiteral("10.%1.3.%2").arg(rodada + 1).arg(i));
        }
        const QString fone = QStringLiteral("10.0.3.%1").arg(rodada);
        const int espera = limite.reservar(fone, "pessoa:ana");
        EXPECT_LE(espera, 60) << rodada;
        agora = agora.addSecs(espera);
        EXPECT_EQ(entrar(fone), 0) << rodada;
        agora = agora.addSecs(kJanelaFalhasLoginSegundos);
    }

    // Typos over a day, two an hour apart from phones never used: nothing adds up.
    for (int i = 0; i < kMaximoFalhasLogin; ++i) {
        agora = agora.addSecs(3601);
        EXPECT_EQ(limite.reservar(QStringLiteral("10.0.4.%1").arg(i), "pessoa:ana"), 0) << i;
        EXPECT_EQ(limite.reservar(QStringLiteral("10.0.5.%1").arg(i), "pessoa:ana"), 0) << i;
    }
}

// A flood of made-up logins from thousands of addresses costs an entry per address at most,
// the tables never hold more than their cap (the oldest leave first), and a known phone and a
// person's count outlive it.
TEST(LimiteLoginTentativas, AFloodOfUnknownLoginsCostsABoundedTable)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("tentativas.json");
    QDateTime agora = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    LimiteLogin limite(arquivo, [&] { return agora; });
    ASSERT_EQ(limite.reservar("10.0.0.7", "pessoa:ana"), 0);
    limite.acertou("10.0.0.7", "pessoa:ana");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(limite.reservar("10.0.0.5", "pessoa:bia"), 0);
    for (int i = 0; i < 4000; ++i)
        for (int vez = 0; vez < 3; ++vez) limite.reservar(QStringLiteral("127.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256), {});
    EXPECT_LE(limite.chaves(), 4000 + 4);
    for (int i = 0; i < 3 * kMaximoChavesLogin; ++i) {
        if (i % 1000 == 0) agora = agora.addMSecs(1);
        limite.reservar(QStringLiteral("172.16.%1.%2").arg(i / 256).arg(i % 256), QStringLiteral("garcom%1@bar.com").arg(i));
    }
    EXPECT_LE(limite.chaves(), 3 * kMaximoChavesLogin + 3);
    // The newest flooding address still counts; Ana's phone is still known.
    const int ultimo = 3 * kMaximoChavesLogin - 1;
    const QString recente = QStringLiteral("172.16.%1.%2").arg(ultimo / 256).arg(ultimo % 256);
    for (int i = 1; i < kMaximoFalhasLogin; ++i) limite.reservar(recente, {});
    EXPECT_GT(limite.esperaEndereco(recente), 0);
    EXPECT_EQ(limite.reservar("10.0.0.7", "pessoa:ana"), 0);
    // The file is written by a thread of its own, a second or so later.
    QElapsedTimer t;
    t.start();
    while (QFileInfo(arquivo).size() == 0 && t.elapsed() < 30000) QThread::msleep(20);
    EXPECT_GT(QFileInfo(arquivo).size(), 0);
}

// What a restart reads back: a time that cannot be read or that lies ahead (written by a clock
// that ran fast) is dropped, not kept as a wait without end.
TEST(LimiteLoginTentativas, StoredTimesUnreadableOrAheadAreDropped)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("tentativas.json");
    const QDateTime agora = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Caso
    {
        const char* nome;
        QString tempo;
        bool espera;
    };
    const Caso casos[] = {
        {"meio minuto antes", agora.addSecs(-30).toString(Qt::ISODateWithMs), true},
        {"um dia à frente", agora.addDays(1).toString(Qt::ISODateWithMs), false},
        {"ilegível", QStringLiteral("ontem"), false},
    };
    for (const Caso& c : casos) {
        QJsonArray vezes;
        for (int i = 0; i < kMaximoFalhasLogin; ++i) vezes.append(c.tempo);
        const QJsonObject contagem{{"falhas", 20}, {"ultima", c.tempo}};
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(QJsonObject{{"enderecos", QJsonObject{{"10.0.0.5", vezes}}},
                                          {"pares", QJsonObject{{"10.0.0.6\npessoa:ana", contagem}}},
                                          {"contas", QJsonObject{{"pessoa:bia", contagem}}}})
                    .toJson());
        f.close();
        auto limite = std::make_unique<LimiteLogin>(arquivo, [&] { return agora; });
        EXPECT_EQ(limite->esperaEndereco("10.0.0.5") > 0, c.espera) << c.nome;
        EXPECT_EQ(limite->reservar("10.0.0.6", "pessoa:ana") > 0, c.espera) << c.nome;
        EXPECT_EQ(limite->reservar("10.0.0.8", "pessoa:bia") > 0, c.espera) << c.nome;
        limite.reset();
        QFile::remove(arquivo);
    }
}

// Right logins are limited too: one address logging in as one person again and again waits,
// so that sessions and tokens cannot be made without end; another address does not.
TEST(LimiteLoginTentativas, RepeatedRightLoginsWait)
{
    QDateTime agora = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    LimiteLogin limite({}, [&] { return agora; });
    int entrou = 0;
    for (int i = 0; i < 3 * kMaximoAcertosLogin; ++i) {
        agora = agora.addSecs(1);
        if (limite.reservar("10.0.0.7", "pessoa:ana") > 0) continue;
        limite.acertou("10.0.0.7", "pessoa:ana");
        ++entrou;
    }
    EXPECT_EQ(entrou, kMaximoAcertosLogin);
    EXPECT_EQ(limite.reservar("10.0.0.8", "pessoa:ana"), 0);
    agora = agora.addSecs(kJanelaAcertosLoginSegundos);
    EXPECT_EQ(limite.reservar("10.0.0.7", "pessoa:ana"), 0);
}

// Guesses at the same moment: the check and the count are one step, so no more than the limit
// reach the password.
TEST(LimiteLoginTentativas, ABurstOfGuessesAtOnceGetsNoMoreThanTheLimit)
{
    LimiteLogin limite;
    std::atomic<int> conferidas{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 64; ++i)
        threads.emplace_back([&, i] {
            if (limite.reservar("10.0.0.5", i % 2 ? "pessoa:ana" : "11144477735") == 0) ++conferidas;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(conferidas, kMaximoFalhasLogin);
    EXPECT_EQ(chaveContaLogin(" 111.444.777-35 "), "11144477735");
    EXPECT_EQ(chaveContaLogin("111 444 777 35"), "11144477735");
    EXPECT_EQ(chaveContaLogin(" Ana@Loja.com "), "ana@loja.com");
}

// Through the server: after the limit every attempt of that phone is refused with 429 without a
// hash, the right password included, and a restart of the server keeps them.
TEST_F(LoginZambrel, FiftyWrongPasswordsOverHttp)
{
    pessoa("ANA PAULA SOUZA", "Ana@Loja.com", "Segredo1");
    int recusadas = 0, senhaIncorreta = 0;
    for (int i = 0; i < 50; ++i) {
        auto r = post("/set_login", R"({"usuario":"ana@loja.com","senha":"errada"})");
        ASSERT_TRUE(r);
        if (r->status == 429) ++recusadas;
        else if (objeto(r).value("codigo").toString() == "senha_incorreta") ++senhaIncorreta;
    }
    EXPECT_EQ(senhaIncorreta, kMaximoFalhasLogin);
    EXPECT_EQ(recusadas, 50 - kMaximoFalhasLogin);
    auto certa = post("/set_login", R"({"usuario":"ANA@loja.com","senha":"Segredo1"})");
    ASSERT_TRUE(certa);
    EXPECT_EQ(certa->status, 429);
    EXPECT_EQ(objeto(certa).value("perfil").toString(), "publico");

    servidor.reset(); // the old copy ends before the new one starts, as a restart does
    servidor = std::make_unique<ServidorHttp>(montarRoteadorZambrel());
    ASSERT_TRUE(servidor->iniciar("127.0.0.1", 0));
    cliente = std::make_unique<httplib::Client>("127.0.0.1", servidor->porta());
    auto depois = post("/set_login", R"({"usuario":"ANA@loja.com","senha":"Segredo1"})");
    ASSERT_TRUE(depois);
    EXPECT_EQ(depois->status, 429);
}

// Through the server: every spelling of a person's CPF counts for the person, from any number
// of addresses, and 64 guesses at once from one address are checked at most up to the limit;
// her own phone still logs in with the right password, and the stranger's right password
// waits, also after a restart.
TEST_F(LoginZambrel, SpellingsAndBurstsCountForThePersonAndSlowOnlyTheStranger)
{
    pessoa("ANA PAULA SOUZA", "Ana@Loja.com", "Segredo1", "11144477735");
    pessoa("BIA", "bia@loja.com", "Outra#1");
    EXPECT_EQ(login("ana@loja.com", "Segredo1").value("codigo").toString(), "login_efetuado");
    const int porta = servidor->porta();
    const QString grafias[] = {"111.444.777-35", "11144477735", "111 444 777 35", " 111444777-35"};
    int incorretas = 0;
    for (int i = 0; i < 24; ++i) {
        const std::string origem = "127.0.0." + std::to_string(20 + i % 6);
        const RespostaDeEndereco r = postDe(origem.c_str(), porta, "/set_login", corpoLogin(grafias[i % 4], "errada" + QString::number(i)), "application/json");
        if (codigoDe(r) == "senha_incorreta") ++incorretas;
    }
    EXPECT_EQ(incorretas, kMaximoFalhasLogin);

    std::vector<std::thread> rajada;
    std::atomic<int> conferidas{0};
    for (int i = 0; i < 64; ++i)
        rajada.emplace_back([&, i] {
            const RespostaDeEndereco r = postDe("127.0.0.3", porta, "/set_login", corpoLogin("bia@loja.com", "x" + QString::number(i)), "application/json");
            if (r.status == 200) ++conferidas;
        });
    for (auto& t : rajada) t.join();
    EXPECT_LE(conferidas, kMaximoFalhasLogin);

    EXPECT_EQ(login("111.444.777-35", "Segredo1").value("codigo").toString(), "login_efetuado");
    EXPECT_EQ(postDe("127.0.0.20", porta, "/set_login", corpoLogin("11144477735", "Segredo1"), "application/json").status, 429);
    servidor.reset(); // the old copy ends before the new one starts, as a restart does
    servidor = std::make_unique<ServidorHttp>(montarRoteadorZambrel());
    ASSERT_TRUE(servidor->iniciar("127.0.0.1", 0));
    cliente = std::make_unique<httplib::Client>("127.0.0.1", servidor->porta());
    EXPECT_EQ(postDe("127.0.0.20", servidor->porta(), "/set_login", corpoLogin("11144477735", "Segredo1"), "application/json").status, 429);
    EXPECT_EQ(login("ANA@loja.com", "Segredo1").value("codigo").toString(), "login_efetuado");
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

    // A token stays in the company it was given in; one of the earlier form, without a company,
    // signed by this installation, is refused too.
    DadosToken deOutra = d;
    deOutra.empresa = kOutraEmpresa;
    EXPECT_FALSE(conferirTokenLogin(gerarTokenLogin(deOutra), kContaId));
    EXPECT_TRUE(conferirTokenLogin(gerarTokenLogin(deOutra), kContaId, kOutraEmpresa));
    EXPECT_FALSE(conferirTokenLogin(t, kContaId, kOutraEmpresa));
    const QByteArray semEmpresa = QString(kContaId + "\x1fp1\x1f" "cliente\x1f" "9999999999").toUtf8();
    const QByteArray segredo = segredoTokens();
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(mac.data()), reinterpret_cast<const unsigned char*>(semEmpresa.constData()),
                           size_t(semEmpresa.size()), reinterpret_cast<const unsigned char*>(segredo.constData()));
    constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    EXPECT_FALSE(conferirTokenLogin(QString::fromLatin1(semEmpresa.toBase64(b64) + '.' + mac.toBase64(b64)), kContaId));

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

// Hashes run a bounded number at a time: while every turn is taken, a login that would hash
// is told to try again (429) instead of holding a thread and 64 MiB; once a turn is free it
// logs in. A login that needs no hash (an unknown user) is not held up.
TEST_F(LoginZambrel, PasswordChecksWaitForAHashTurnOrAreToldToTryAgain)
{
    pessoa("ANA PAULA SOUZA", "ana@loja.com", "Segredo1");
    std::mutex m;
    std::condition_variable cv;
    int tomadas = 0;
    bool soltar = false;
    std::vector<std::thread> donos;
    for (int i = 0; i < kHashesSimultaneos; ++i)
        donos.emplace_back([&] {
            const VezSenha vez(0);
            std::unique_lock l(m);
            tomadas += vez.obtida() ? 1 : 0;
            cv.notify_all();
            cv.wait(l, [&] { return soltar; });
        });
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return tomadas == kHashesSimultaneos; });
    }
    EXPECT_FALSE(VezSenha(0).obtida());
    auto r = post("/set_login", R"({"usuario":"ana@loja.com","senha":"Segredo1"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    EXPECT_EQ(objeto(r).value("codigo").toString(), "servidor_ocupado");
    EXPECT_EQ(login("ninguem@loja.com", "x").value("codigo").toString(), "usuario_inexistente");
    {
        std::lock_guard l(m);
        soltar = true;
    }
    cv.notify_all();
    for (std::thread& t : donos) t.join();
    EXPECT_EQ(login("ana@loja.com", "Segredo1").value("codigo").toString(), "login_efetuado");
}
