/*
 * Runs the cloud sign-in, sign-up and password-reset logic against a peer that plays the identity
 * service, and checks both what the user is told and what the program keeps. The fixture creates
 * one verified account and replaces the hooks for connecting the database and hiding menus with
 * counters. A test announces the message it expects, calls the login object, then compares the
 * returned result, the peer's request counts, the keys in config-local.ini and the global session.
 * The file and the session are shared state, so tests that depend on earlier contents seed or
 * clear them first. The last test uses no peer and checks the administrator rule on the session
 * directly.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/cloud/funcaoLoginFirebase.h"
#include "core/cloud/ganchosNuvem.h"
#include "core/startup/ganchosInicio.h"
#include "core/startup/uConectarBanco.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/settings/uCriptografia.h"
#include "core/cloud/uLoginFirebaseLogica.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/peers/peerIdentidade.h"

#include <QFile>
#include <QTcpServer>

using Tipo = MensagensRoteirizadas::Tipo;
using Campo = LoginFirebaseLogica::Campo;

namespace {
// Default handed to the INI reader, so a key that was not written can be told from one written
// empty. The rollback test relies on this: it expects "" for SenhaAdministrador, not this marker.
const char* const kAusente = "<ausente>";

QString chaveConta(const char* chave) { return lerINIString("Quorvel", chave, "config-local.ini", kAusente); }

// Gives an address where nothing listens, to stand for a missing network. Port 0 lets the system
// pick a free port; the number is read while the server is alive, and the server closes when the
// function returns, so a later connection to that port finds no listener.
QString urlFechada()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1/").arg(s.serverPort());
}
}

// Base for the login tests. Google Test builds a new object for each test, so both counters start
// at 0, while the hooks and SessaoGlobal live outside the object.
class LoginNuvem : public PeerIdentidadeFixture
{
protected:
    void SetUp() override
    {
        PeerIdentidadeFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // code below would go on to ask for an account from a peer that may not be running.
        if (HasFatalFailure()) return;
        // The hook reports success without opening a database. It captures this, so it must be
        // removed before the fixture object is destroyed.
        ganchosLoginNuvem().conectarBanco = [this] { ++conexoes; return true; };
        ganchosLoginNuvem().ocultarMenus = [this] { ++ocultacoes; };
        // The messages for too many attempts and for a disabled account are expected to contain
        // this address.
        SessaoGlobal.sistemaSite = QStringLiteral("https://site.exemplo/");
        // The last argument marks the e-mail as verified. An empty id means the account was not
        // created, and the tests that build on it would be meaningless.
        localIdDono = peer.criarConta("dono@loja.com", "segredo1", true);
        ASSERT_FALSE(localIdDono.isEmpty());
    }
    void TearDown() override
    {
        // Both hooks hold a pointer to this fixture; left in place, they would point to a
        // destroyed object when the next test runs.
        ganchosLoginNuvem().conectarBanco.limpar();
        ganchosLoginNuvem().ocultarMenus.limpar();
        PeerIdentidadeFixture::TearDown();
    }

    LoginFirebaseLogica login;
    QString localIdDono;
    int conexoes = 0;
    int ocultacoes = 0;
};

TEST_F(LoginNuvem, ContaVerificadaSalvaAsChavesComSegredosCifradosEConecta)
{
    // Quotes and backslashes reach the service intact only when the body is real JSON.
    const QString senha = QStringLiteral("s\"e\\nh@ 1");
    const QString localId = peer.criarConta("caixa@loja.com", senha, true);
    // Taken before the login, so the token lifetime measured from it below cannot start after the
    // request.
    const QDateTime antes = QDateTime::currentDateTime();

    // The spaces around the e-mail are deliberate: the result, the INI file and the session must
    // all hold the trimmed address, while the password must arrive unchanged.
    const auto r = login.entrar("  caixa@loja.com ", senha);

    EXPECT_TRUE(r.fechar);
    EXPECT_EQ(r.email, "caixa@loja.com");
    EXPECT_EQ(conexoes, 1);
    EXPECT_EQ(ocultacoes, 1);
    // The account UID is derived from the service's id by MD5. The same value must end up in the
    // INI file and as both the user and the account of the session, which is what makes the user
    // administrator.
    const QString uid = gerarMD5(localId, 1);
    EXPECT_EQ(chaveConta("FirebaseLocalId"), localId);
    EXPECT_EQ(chaveConta("FirebaseLocalUID"), uid);
    EXPECT_EQ(chaveConta("Firebaseemail"), "caixa@loja.com");
    EXPECT_EQ(chaveConta("FirebaseEmailVerified"), "true");
    // The stored text is decrypted before comparing, so this checks that the password survives the
    // round trip; the search of the file further down checks that it is not stored in plain form.
    EXPECT_EQ(descriptografar(chaveConta("SenhaAdministrador")), senha);
    EXPECT_EQ(descriptografar(chaveConta("FirebaseRefreshToken")), SessaoGlobal.firebaseRefreshToken);
    EXPECT_EQ(SessaoGlobal.usuarioId, uid);
    EXPECT_EQ(SessaoGlobal.usuarioNome, "ADMINISTRADOR");
    EXPECT_TRUE(SessaoGlobal.usuarioEhAdministrador());
    EXPECT_EQ(SessaoGlobal.firebaseEmail, "caixa@loja.com");
    // Lifetime 3600 s, due 300 s early.
    const qint64 vida = antes.secsTo(SessaoGlobal.firebaseTokenValidade);
    // 3600 minus 300 gives the upper bound of 3300; the lower bound leaves five seconds of slack.
    EXPECT_GE(vida, 3295);
    EXPECT_LE(vida, 3300);

    QFile ini(caminho("config-local.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The whole file is searched as raw bytes, so the checks do not depend on which key a secret
    // might have been written under.
    const QByteArray conteudo = ini.readAll();
    EXPECT_FALSE(conteudo.contains(senha.toUtf8()));
    EXPECT_FALSE(conteudo.contains(SessaoGlobal.firebaseRefreshToken.toUtf8()));
    EXPECT_FALSE(conteudo.contains(SessaoGlobal.firebaseIdToken.toUtf8()));
}

TEST_F(LoginNuvem, ContaNaoVerificadaPedeVerificacaoESoSalvaDepoisDela)
{
    // The last argument leaves the e-mail unverified, so a correct password is not enough to
    // finish the login.
    const QString localId = peer.criarConta("novo@loja.com", "segredo1", false);
    // The expectation has to be registered before the call that shows the message;
    // verificarConsumidas then confirms that it appeared.
    msgs->esperar(Tipo::Informar, "Falta Pouco!\r\rUma mensagem foi enviada para o e-mail novo@loja.com.");
    auto r = login.entrar("novo@loja.com", "segredo1");
    msgs->verificarConsumidas();
    EXPECT_FALSE(r.fechar);
    EXPECT_EQ(conexoes, 0);
    EXPECT_EQ(peer.contagem("VERIFY_EMAIL"), 1);
    EXPECT_EQ(chaveConta("FirebaseLocalUID"), kAusente);
    // Nothing saved, nothing taken: the running session keeps the account it had.
    EXPECT_TRUE(SessaoGlobal.firebaseLocalUID.isEmpty());
    EXPECT_TRUE(SessaoGlobal.firebaseIdToken.isEmpty());
    EXPECT_TRUE(SessaoGlobal.firebaseEmailVerificado.isEmpty());

    // Plays the user confirming the e-mail at the service. The same credentials are then sent
    // again, and this time the login has to save the keys and connect.
    ASSERT_TRUE(peer.alterarConta({{"email", "novo@loja.com"}, {"verificado", true}}));
    r = login.entrar("novo@loja.com", "segredo1");
    EXPECT_TRUE(r.fechar);
    EXPECT_EQ(conexoes, 1);
    EXPECT_EQ(chaveConta("FirebaseLocalUID"), gerarMD5(localId, 1));
    EXPECT_EQ(chaveConta("FirebaseEmailVerified"), "true");
}

TEST_F(LoginNuvem, CadaRecusaDoLoginTemSuaMensagemENadaESalvo)
{
    const QString fechada = urlFechada();
    // One refused login. Cases with an empty roteiro get the peer's ordinary answer; the others
    // first load a scripted one.
    const struct Caso
    {
        const char* nome;
        const char* email;
        const char* senha;
        QJsonObject roteiro;
        // Points the identity address at the closed port instead of the peer.
        bool semRede;
        Tipo tipo;
        // The first excerpt identifies the expected message; the last message shown must contain
        // the whole list.
        QStringList trechos;
        // Field the window should return to. Errors the user cannot correct by typing, such as a
        // broken answer or no network, expect Nenhum.
        Campo foco;
        // True when the login gets past its own checks for empty fields and tries the service. The
        // malformed address "nao-e-email" is true as well, because its refusal comes from the
        // service.
        bool pediu;
    } casos[] = {
        {"e-mail vazio", "   ", "segredo1", {}, false, Tipo::Avisar, {"Informe o email..."}, Campo::Email, false},
        {"senha vazia", "dono@loja.com", "", {}, false, Tipo::Avisar, {"Informe a senha..."}, Campo::Senha, false},
        {"e-mail com erro de digitação", "nao-e-email", "segredo1", {}, false, Tipo::Avisar,
         {"O email digitado não é um e-mail válido!"}, Campo::Email, true},
        {"sem conta", "ninguem@loja.com", "segredo1", {}, false, Tipo::Avisar,
         {"O email ninguem@loja.com não está cadastrado ainda!", "clique \"Criar Conta\""}, Campo::Email, true},
        {"senha errada", "dono@loja.com", "errada1", {}, false, Tipo::Avisar,
         {"O e-mail dono@loja.com está cadastrado, porém a senha digitada não está correta."}, Campo::Email, true},
        {"muitas tentativas", "dono@loja.com", "errada1",
         {{"rota", "signInWithPassword"}, {"erro", "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled."}},
         false, Tipo::Avisar, {"Houve várias tentativas de login inválido", "https://site.exemplo/"}, Campo::Email, true},
        {"código que a janela não conhece", "dono@loja.com", "errada1",
         {{"rota", "signInWithPassword"}, {"erro", "OPERATION_NOT_ALLOWED : Password sign-in is disabled."}}, false,
         Tipo::Erro, {"Ocorreu um erro desconhecido.", "OPERATION_NOT_ALLOWED"}, Campo::Nenhum, true},
        {"resposta que não é JSON", "dono@loja.com", "segredo1",
         {{"rota", "signInWithPassword"}, {"corpoBruto", "<html>502 Bad Gateway</html>"}}, false, Tipo::Erro,
         {"Ocorreu um erro ao tentar efetuar o login de ADMINISTRADOR.", "Dados técnicos do erro:"}, Campo::Nenhum, true},
        {"sem rede", "dono@loja.com", "segredo1", {}, true, Tipo::Erro,
         {"Ocorreu um erro ao tentar efetuar o login de ADMINISTRADOR.", "Não foi possível conectar"}, Campo::Nenhum, true},
        // Bodies that would fill a message box: over the answer limit, and long but under it.
        {"resposta acima do limite", "dono@loja.com", "segredo1",
         {{"rota", "signInWithPassword"}, {"status", 500}, {"corpoBruto", QString(2 * 1024 * 1024, 'x')}}, false, Tipo::Erro,
         {"Ocorreu um erro ao tentar efetuar o login de ADMINISTRADOR.", "passou do limite de 1 MB"}, Campo::Nenhum, true},
        {"erro longo sem código conhecido", "dono@loja.com", "segredo1",
         {{"rota", "signInWithPassword"}, {"erro", "OPERATION_NOT_ALLOWED : " + QString(300 * 1024, 'y')}}, false,
         Tipo::Erro, {"Ocorreu um erro desconhecido.", "OPERATION_NOT_ALLOWED"}, Campo::Nenhum, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears what the previous case could have left, so the checks at the end speak of this
        // case alone. The connection counter is not reset because it must stay at 0 through the
        // whole loop.
        SessaoGlobal.firebaseLocalUID.clear();
        ocultacoes = 0;
        if (!c.roteiro.isEmpty()) ASSERT_TRUE(peer.roteiro(c.roteiro));
        // Written again for each case; otherwise the closed address of "sem rede" would stay in
        // effect for the cases after it.
        gravarINIString("Nuvem", "UrlIdentidade", c.semRede ? fechada : peer.url(), "config-local.ini");
        // The peer's count runs on across cases, so each case compares with the value from just
        // before its own call.
        const int pedidos = peer.contagem("signInWithPassword");
        msgs->esperar(c.tipo, c.trechos.first());

        const auto r = login.entrar(c.email, c.senha);

        msgs->verificarConsumidas();
        // Fatal on purpose: last() on an empty list is not valid, and the checks below use it.
        ASSERT_FALSE(msgs->registros().isEmpty());
        for (const QString& t : c.trechos)
            EXPECT_TRUE(msgs->registros().last().texto.contains(t)) << t.toStdString();
        // Keeps service text out of the message box. The scripted bodies reach 2,097,152 and
        // 307,200 characters, so a message that copied either one would go far over this bound.
        EXPECT_LT(msgs->registros().last().texto.size(), 1000);
        // No message shows the service's answer itself.
        for (const char* bruto : {"{", "\"error\"", "yyyy", "Password sign-in is disabled"})
            EXPECT_FALSE(msgs->registros().last().texto.contains(QLatin1String(bruto))) << bruto;
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_FALSE(r.fechar);
        // For "sem rede" the login tries, but the request cannot reach the peer: pediu is true and
        // the expected difference is still 0.
        EXPECT_EQ(peer.contagem("signInWithPassword") - pedidos, c.pediu && !c.semRede ? 1 : 0);
        // Hiding the menus goes with the attempt, not with its success: an empty password expects
        // 0, a wrong password or a missing network expects 1.
        EXPECT_EQ(ocultacoes, c.pediu ? 1 : 0);
        EXPECT_EQ(conexoes, 0);
        EXPECT_EQ(chaveConta("FirebaseLocalUID"), kAusente);
        // A failed sign-in leaves no account key: not even the digest of an empty id.
        EXPECT_TRUE(SessaoGlobal.firebaseLocalUID.isEmpty());
    }
}

TEST_F(LoginNuvem, CriarContaRecusaAntesDePedirOuPelaRespostaDoServico)
{
    // One refused sign-up. The first two cases stop before any request: an empty e-mail, and a
    // password of five characters where six are required. The other two are refused by the
    // service's answer, and an address already registered sends the focus to the password instead
    // of the e-mail.
    const struct Caso
    {
        const char* nome;
        const char* email;
        const char* senha;
        const char* trecho;
        Campo foco;
        bool pediu;
    } casos[] = {
        {"e-mail vazio", "", "segredo1", "Informe o e-mail que deseja usar na criação da conta...", Campo::Email, false},
        {"senha de cinco", "outro@loja.com", "12345", "Informe uma senha com pelo menos 6 caracteres...", Campo::Senha, false},
        {"e-mail inválido", "semarroba", "segredo1", "O email digitado não é um e-mail válido!", Campo::Email, true},
        {"já cadastrado", "dono@loja.com", "qualquer1",
         "Olha que bom! Verificamos que você já possui um cadastro com o e-mail \"dono@loja.com\".", Campo::Senha, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int pedidos = peer.contagem("signUp");
        msgs->esperar(Tipo::Avisar, c.trecho);
        const auto r = login.criarConta(c.email, c.senha);
        msgs->verificarConsumidas();
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_EQ(peer.contagem("signUp") - pedidos, c.pediu ? 1 : 0);
        EXPECT_TRUE(SessaoGlobal.firebaseLocalUID.isEmpty());
        EXPECT_EQ(chaveConta("FirebaseLocalUID"), kAusente);
    }
}

TEST_F(LoginNuvem, ContaNovaPedeVerificacaoSemTomarASessao)
{
    // A new account starts unverified, so sign-up ends like an unverified login: a verification
    // message is sent, the window stays open and neither the file nor the session changes.
    msgs->esperar(Tipo::Informar, "Falta Pouco!\r\rUma mensagem foi enviada para o e-mail nova@loja.com.");
    const auto r = login.criarConta("nova@loja.com", "segredo1");
    msgs->verificarConsumidas();
    EXPECT_FALSE(r.fechar);
    EXPECT_EQ(peer.contagem("VERIFY_EMAIL"), 1);
    EXPECT_EQ(conexoes, 0);
    EXPECT_EQ(chaveConta("FirebaseLocalUID"), kAusente);
    EXPECT_TRUE(SessaoGlobal.firebaseIdToken.isEmpty());
    EXPECT_TRUE(SessaoGlobal.firebaseLocalUID.isEmpty());
}

// The new account's database does not open: config-local.ini, the session and the database
// of the account that was running come back.
TEST_F(LoginNuvem, BancoDaNovaContaQueNaoAbreDevolveAContaAnterior)
{
    const QString localId = peer.criarConta("outra@loja.com", "segredo2", true);
    // The running account is seeded in the file here and in the session below, because the two are
    // restored and checked separately. SenhaAdministrador is left out on purpose.
    gravarINIValores("Quorvel", {{"FirebaseLocalId", localIdDono}, {"FirebaseLocalUID", gerarMD5(localIdDono, 1)},
                                 {"Firebaseemail", "dono@loja.com"}}, "config-local.ini");
    SessaoGlobal.firebaseLocalId = localIdDono;
    SessaoGlobal.firebaseLocalUID = gerarMD5(localIdDono, 1);
    SessaoGlobal.firebaseEmail = "dono@loja.com";
    SessaoGlobal.firebaseIdToken = "token-da-conta-em-uso";
    // An employee, not the administrator, is logged in; the failed switch must not replace this
    // user either.
    SessaoGlobal.usuarioId = "funcionario-1";
    QStringList abertos;
    // Replaces the fixture's counting hook, so conexoes stays at 0 here. It refers to the local
    // list, which is valid because TearDown removes the hook before another test runs.
    ganchosLoginNuvem().conectarBanco = [&] {
        // Records which account the file names at the moment of connecting. This shows that the
        // new keys are written before the first attempt and the old ones are back before the
        // second.
        abertos << chaveConta("FirebaseLocalUID");
        return abertos.size() > 1; // the new account's fails, the previous one opens again
    };

    const auto r = login.entrar("outra@loja.com", "segredo2");

    EXPECT_FALSE(r.fechar);
    // The first call makes the list one long and returns false, which triggers the rollback; the
    // second makes it two long and returns true. The new account must come first and the previous
    // one second, with no further attempt.
    EXPECT_EQ(abertos, QStringList({gerarMD5(localId, 1), gerarMD5(localIdDono, 1)}));
    EXPECT_EQ(chaveConta("FirebaseLocalUID"), gerarMD5(localIdDono, 1));
    EXPECT_EQ(chaveConta("Firebaseemail"), "dono@loja.com");
    // Empty rather than absent: the login wrote this key, and the rollback leaves it there without
    // the new account's password.
    EXPECT_EQ(chaveConta("SenhaAdministrador"), "");
    EXPECT_EQ(SessaoGlobal.firebaseLocalUID, gerarMD5(localIdDono, 1));
    EXPECT_EQ(SessaoGlobal.firebaseIdToken, "token-da-conta-em-uso");
    EXPECT_EQ(SessaoGlobal.usuarioId, "funcionario-1");
}

TEST_F(LoginNuvem, RecuperarSenhaSoDizQueEnviouQuandoOServicoAceitou)
{
    const QString fechada = urlFechada();
    const struct Caso
    {
        const char* nome;
        const char* email;
        bool semRede;
        Tipo tipo;
        const char* trecho;
        // Expected exactly where the message says the e-mail was sent; after an error the user can
        // ask again.
        bool desabilita;
    } casos[] = {
        {"e-mail vazio", " ", false, Tipo::Avisar, "Informe o e-mail que deseja recuperar a senha...", false},
        {"com conta", "dono@loja.com", false, Tipo::Informar,
         "Um email contendo um link para recuperação da senha foi enviado para o email \"dono@loja.com\".", true},
        // Whoever asks does not learn whether the e-mail has an account.
        {"sem conta", "ninguem@loja.com", false, Tipo::Informar, "foi enviado para o email \"ninguem@loja.com\"", true},
        {"e-mail inválido", "semarroba", false, Tipo::Erro, "Ocorreu um erro ao tentar enviar o link de recuperação de senha.",
         false},
        {"sem rede", "dono@loja.com", true, Tipo::Erro, "Não foi possível conectar", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gravarINIString("Nuvem", "UrlIdentidade", c.semRede ? fechada : peer.url(), "config-local.ini");
        msgs->esperar(c.tipo, c.trecho);
        const auto r = login.recuperarSenha(c.email);
        msgs->verificarConsumidas();
        EXPECT_EQ(r.desabilitarRecuperarSenha, c.desabilita);
    }
    // Of the five cases just "com conta" produces a reset at the peer. "sem conta" shows the same
    // kind of message, yet adds nothing to this count.
    EXPECT_EQ(peer.contagem("PASSWORD_RESET"), 1);
}

// Each answer of the service to a log in, a sign-up or a reset, from a project that tells which
// e-mails have an account and from one that hides it.
class LoginNuvemModos : public LoginNuvem, public ::testing::WithParamInterface<bool>
{
protected:
    // The option has to be set before the base SetUp, which needs the peer already running to
    // create the first account.
    void SetUp() override
    {
        if (GetParam()) opcoesPeer = {"--protecao-enumeracao"};
        LoginNuvem::SetUp();
    }
};

// Runs the whole table once per project mode. The session is seeded with an account in use, so a
// refused answer that overwrote any part of it would show.
TEST_P(LoginNuvemModos, CadaRespostaTemSuaMensagemEFocoENaoTocaASessao)
{
    const bool protegido = GetParam();
    peer.criarConta("inativo@loja.com", "segredo1", true);
    ASSERT_TRUE(peer.alterarConta({{"email", "inativo@loja.com"}, {"desabilitada", true}}));
    // With protection on, a missing account and a wrong password must give this same text, so the
    // message does not reveal which of the two happened.
    const char* const credenciais = "não está cadastrado ou a senha digitada não está correta.";
    enum class Acao { Entrar, Criar, Recuperar };
    const struct Caso
    {
        const char* nome;
        Acao acao;
        const char* email;
        const char* senha;
        // A scripted answer may carry status 200 and still be a failure: with "idToken": null the
        // result must be the unknown-error message, not a login.
        QJsonObject roteiro;
        Tipo tipo;
        QStringList trechos;
        Campo foco;
    } casos[] = {
        {"e-mail sem conta", Acao::Entrar, "ninguem@loja.com", "segredo1", {}, Tipo::Avisar,
         {protegido ? QString::fromUtf8(credenciais) : QStringLiteral("O email ninguem@loja.com não está cadastrado ainda!")},
         Campo::Email},
        {"senha errada", Acao::Entrar, "dono@loja.com", "errada1", {}, Tipo::Avisar,
         {protegido ? QString::fromUtf8(credenciais) : QStringLiteral("porém a senha digitada não está correta.")},
         Campo::Email},
        {"conta desativada", Acao::Entrar, "inativo@loja.com", "segredo1", {}, Tipo::Avisar,
         {"A conta do e-mail inativo@loja.com está desativada", "https://site.exemplo/"}, Campo::Email},
        {"muitas tentativas", Acao::Entrar, "dono@loja.com", "errada1",
         {{"rota", "signInWithPassword"}, {"erro", "TOO_MANY_ATTEMPTS_TRY_LATER : Try again later."}}, Tipo::Avisar,
         {"Houve várias tentativas de login inválido"}, Campo::Email},
        {"idToken nulo no login", Acao::Entrar, "dono@loja.com", "segredo1",
         {{"rota", "signInWithPassword"}, {"status", 200},
          {"corpoBruto", R"({"kind": "x", "localId": "abc", "idToken": null, "refreshToken": "R-SECRETO"})"}},
         Tipo::Erro, {"Ocorreu um erro desconhecido.", "HTTP 200"}, Campo::Nenhum},
        {"senha fraca para o serviço", Acao::Criar, "nova@loja.com", "123456",
         {{"rota", "signUp"}, {"erro", "WEAK_PASSWORD : Password should be at least 6 characters"}}, Tipo::Avisar,
         {"A senha digitada é fraca demais"}, Campo::Senha},
        {"idToken nulo na criação", Acao::Criar, "nova@loja.com", "segredo1",
         {{"rota", "signUp"}, {"status", 200}, {"corpoBruto", R"({"idToken": null})"}}, Tipo::Erro,
         {"Ocorreu um erro desconhecido."}, Campo::Nenhum},
        {"recuperar sem conta", Acao::Recuperar, "ninguem@loja.com", "", {}, Tipo::Informar,
         {"foi enviado para o email \"ninguem@loja.com\""}, Campo::Nenhum},
    };
    // What the program holds when the window is opened: this PC's account, nobody logged in.
    const QString uidSalvo = gerarMD5(localIdDono, 1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            // The inner block limits the lock to these assignments; it is released before the
            // login call below.
            QMutexLocker l(&travaSessao());
            SessaoGlobal.usuarioId.clear();
            SessaoGlobal.firebaseLocalId = localIdDono;
            SessaoGlobal.firebaseLocalUID = uidSalvo;
            SessaoGlobal.firebaseIdToken = QStringLiteral("token-em-uso");
        }
        if (!c.roteiro.isEmpty()) ASSERT_TRUE(peer.roteiro(c.roteiro));
        msgs->esperar(c.tipo, c.trechos.first());

        LoginFirebaseLogica::Resultado r;
        if (c.acao == Acao::Entrar) r = login.entrar(c.email, c.senha);
        else if (c.acao == Acao::Criar) r = login.criarConta(c.email, c.senha);
        else r = login.recuperarSenha(c.email);

        msgs->verificarConsumidas();
        ASSERT_FALSE(msgs->registros().isEmpty());
        const QString texto = msgs->registros().last().texto;
        for (const QString& t : c.trechos) EXPECT_TRUE(texto.contains(t)) << texto.toStdString();
        // This is the refresh token scripted in "idToken nulo no login"; the message may mention
        // HTTP 200 but not the contents of the body.
        EXPECT_FALSE(texto.contains("R-SECRETO"));
        EXPECT_FALSE(texto.contains("localId") || texto.contains("idToken")) << texto.toStdString();
        EXPECT_EQ(r.foco, c.foco);
        EXPECT_FALSE(r.fechar);
        EXPECT_EQ(conexoes, 0);
        // Only the session was seeded, not the file, so a key found here would have been written
        // by the refused call.
        EXPECT_EQ(chaveConta("FirebaseLocalUID"), kAusente);
        EXPECT_EQ(SessaoGlobal.firebaseLocalUID, uidSalvo);
        EXPECT_EQ(SessaoGlobal.firebaseLocalId, localIdDono);
        EXPECT_EQ(SessaoGlobal.firebaseIdToken, "token-em-uso");
        // The account is set but the user was cleared, so this stays false unless the call logged
        // somebody in.
        EXPECT_FALSE(SessaoGlobal.usuarioEhAdministrador());
    }
}

// Bool() supplies false and true. Only the TEST_P above is repeated; the TEST_F tests of the base
// fixture are not.
INSTANTIATE_TEST_SUITE_P(Projetos, LoginNuvemModos, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             // Test names accept a limited set of characters, so these hold
                             // letters alone.
                             return std::string(i.param ? "ProtecaoDeEmails" : "SemProtecao");
                         });

// A client PC that cannot reach its database server, nobody logged in: the host window is the
// administrator's, and a wrong password in the administrator login must not open it.
TEST_F(LoginNuvem, LoginRecusadoNaoAbreAConfiguracaoDoAdministrador)
{
    ASSERT_TRUE(QFile::copy(caminhoBinario("modelo.fdb"), caminho("modelo.fdb")));
    gravarINIString("Quorvel", "FirebaseLocalId", localIdDono, "config-local.ini");
    gravarINIString("Quorvel", "FirebaseLocalUID", gerarMD5(localIdDono, 1), "config-local.ini");
    // The .invalid domain is reserved and does not resolve, so the connection fails without
    // depending on a real server.
    gravarINIString("Banco_Dados", "HostName", "servidor-que-nao-existe.invalid", "config-local.ini");
    bool janela = false, encerrou = false;
    GanchosConexao& g = ganchosConexao();
    // ConectarBanco asks for the administrator through this hook, and the real login logic answers
    // with a wrong password. What counts afterwards is the session, since the hook returns
    // nothing.
    g.loginAdministrador = [&] { login.entrar("dono@loja.com", "errada1"); };
    g.mostrarConfigBanco = [&] { janela = true; };
    g.encerrarAplicacao = [&] { encerrou = true; };

    msgs->esperar(Tipo::Erro, "Não foi possível conectar ao IP: servidor-que-nao-existe.invalid");
    msgs->esperar(Tipo::Avisar, "porém a senha digitada não está correta.");
    msgs->esperar(Tipo::Avisar, "Essa configuração é exclusiva para o Administrador!");
    EXPECT_FALSE(ConectarBanco());
    // These hooks refer to local variables and the fixture's TearDown does not remove them, so
    // they must be cleared before the test ends.
    g.loginAdministrador.limpar();
    g.mostrarConfigBanco.limpar();
    g.encerrarAplicacao.limpar();
    msgs->verificarConsumidas();
    EXPECT_FALSE(janela);
    EXPECT_TRUE(encerrou);
    // The test wrote this UID to the file alone, so the session took it from there. Knowing the
    // PC's account must not count as being logged in, which the next line checks.
    EXPECT_EQ(SessaoGlobal.firebaseLocalUID, gerarMD5(localIdDono, 1));
    EXPECT_FALSE(SessaoGlobal.usuarioEhAdministrador());
}

// The user must equal the first 32 characters of the account UID, and two empty values do not
// count as equal. That is why a 35-character user fails even against an identical account.
TEST(SessaoGlobal, AdministradorSoComContaEUsuarioIguais)
{
    const QString uid = QStringLiteral("0123456789abcdef0123456789abcdef");
    const struct
    {
        QString usuario, conta;
        bool administrador;
    } casos[] = {{"", "", false}, {uid, "", false}, {"", uid, false}, {"funcionario", uid, false}, {uid, uid, true},
                 // A longer account UID: the administrator is its first 32 characters.
                 {uid, uid + "XYZ", true}, {uid + "XYZ", uid + "XYZ", false}};
    for (const auto& c : casos) {
        SessaoGlobal.usuarioId = c.usuario;
        SessaoGlobal.firebaseLocalUID = c.conta;
        EXPECT_EQ(SessaoGlobal.usuarioEhAdministrador(), c.administrador)
            << c.usuario.toStdString() << " / " << c.conta.toStdString();
        // This function receives just the user, so the account it compares with is the one placed
        // in the session above.
        EXPECT_EQ(ehAdministrador(c.usuario), c.administrador) << c.usuario.toStdString();
    }
    // No fixture cleans up here, so the session is emptied by hand to keep these accounts out of
    // later tests.
    SessaoGlobal.limpar();
}
