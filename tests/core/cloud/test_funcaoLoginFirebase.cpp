/*
 * Checks how the cloud session keeps its token alive, against a local identity peer that counts
 * the requests to each route. verificarTokenFirebase is the guard: it keeps a token with enough
 * life left, renews one that is nearly due through the token route, and falls back to a silent
 * login with the saved account when the renewal is refused. The session fields and the account
 * keys of config-local.ini are the shared state compared before and after. The fixture logs in
 * once, so counts of signInWithPassword start at 1.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/cloud/funcaoLoginFirebase.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/settings/uCriptografia.h"
#include "core/cloud/uLoginFirebaseLogica.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/peers/peerIdentidade.h"

#include <QDirIterator>
#include <QFile>
#include <QTcpServer>

#include <functional>
#include <latch>
#include <thread>

namespace {
// The INI keys that describe the saved account; a final refusal blanks them, except
// FirebaseEmailVerified, which becomes "false".
const QStringList kChavesConta = {"FirebaseLocalId",    "FirebaseLocalUID",   "Firebaseemail",
                                  "SenhaAdministrador", "FirebaseRefreshToken", "FirebaseEmailVerified"};

// Takes a snapshot of the account keys for a comparison before and after. The default text keeps a
// missing key apart from a blank one.
QMap<QString, QString> chavesConta()
{
    QMap<QString, QString> m;
    const ArquivoINI ini("config-local.ini");
    for (const QString& k : kChavesConta) m.insert(k, ini.lerString("Quorvel", k, "<ausente>"));
    return m;
}

// Port 0 lets the system choose a free port, and the server is destroyed on return, so the address
// is well formed but nothing listens there.
QString urlFechada()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1/").arg(s.serverPort());
}

void definirValidade(const QDateTime& v)
{
    // The session is shared with other threads, so the expiry is written under its lock.
    QMutexLocker l(&travaSessao());
    SessaoGlobal.firebaseTokenValidade = v;
}
}

// The owner's account saved on this computer by the cloud login, as the start of each test.
class TokenNuvem : public PeerIdentidadeFixture
{
protected:
    void SetUp() override
    {
        PeerIdentidadeFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // code below would use a peer that may not be running.
        if (HasFatalFailure()) return;
        // The flag outlives a test, and one test below ends with it off.
        definirEsquecerContaNuvemAoFalhar(true);
        entrar("dono@loja.com", kSenha);
    }

    // Creates the account at the peer and logs in to it, which fills the session tokens and the
    // INI keys. It costs one signInWithPassword request per call.
    void entrar(const QString& email, const QString& senha)
    {
        localId = peer.criarConta(email, senha, true);
        ASSERT_FALSE(localId.isEmpty());
        ASSERT_TRUE(LoginFirebaseLogica().entrar(email, senha).fechar);
    }

    // Requests the peer has received on a route, including those made by SetUp.
    int chamadas(const char* rota) const { return peer.contagem(rota); }

    static constexpr const char* kSenha = "segredo1";
    // The id as the peer gave it; the session's firebaseLocalUID is its MD5.
    QString localId;
};

// The guard renews when less than 300 s remain before the stored expiry.
TEST_F(TokenNuvem, TokenFicaEmUsoAte300sAntesDaValidadeDepoisERenovado)
{
    // Just after the log in the token is kept.
    verificarTokenFirebase();
    EXPECT_EQ(chamadas("token"), 0);

    const struct
    {
        qint64 segundosAteValidade; // INT64_MIN: no expiry
        // 302 and 298 sit two seconds on either side of the limit, so the short time between
        // setting the expiry and checking it does not change the outcome.
        bool renova;
    } casos[] = {{3000, false}, {302, false}, {298, true}, {-10, true}, {INT64_MIN, true}};
    int renovacoes = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.segundosAteValidade);
        // A null date stands for an unknown expiry, which has to count as due.
        definirValidade(c.segundosAteValidade == INT64_MIN ? QDateTime()
                                                           : QDateTime::currentDateTime().addSecs(c.segundosAteValidade));
        const QString antes = SessaoGlobal.firebaseIdToken;
        verificarTokenFirebase();
        if (c.renova) ++renovacoes;
        // The count builds up over the cases: it stays at 0 for the first two and ends at 3.
        EXPECT_EQ(chamadas("token"), renovacoes);
        EXPECT_EQ(SessaoGlobal.firebaseIdToken != antes, c.renova);
        // The stored expiry already has 300 s taken off the token's lifetime, so a lifetime of
        // 3600 s gives 3300; the 10 s below that allow for the time the test takes.
        if (c.renova) EXPECT_GE(QDateTime::currentDateTime().secsTo(SessaoGlobal.firebaseTokenValidade), 3290);
    }
    // Renewing never fell back to a log in.
    EXPECT_EQ(chamadas("signInWithPassword"), 1);
}

TEST_F(TokenNuvem, RenovacaoUsaOTokenGuardadoQuandoASessaoNaoTem)
{
    // The refresh token is stored encrypted, so it is decrypted here to be compared with what the
    // renewal puts in the session.
    const QString guardado = descriptografar(lerINIString("Quorvel", "FirebaseRefreshToken", "config-local.ini", ""));
    ASSERT_FALSE(guardado.isEmpty());
    gravarSessao(&TSessaoGlobal::firebaseRefreshToken, QString());
    gravarSessao(&TSessaoGlobal::firebaseIdToken, QString());

    EXPECT_TRUE(renovarTokenFirebase());
    EXPECT_EQ(chamadas("token"), 1);
    // The renewal also puts the stored token back in the session, so the next one finds it there.
    EXPECT_EQ(SessaoGlobal.firebaseRefreshToken, guardado);
    EXPECT_FALSE(SessaoGlobal.firebaseIdToken.isEmpty());

    // Without the web API key nothing is asked.
    gravarSessao(&TSessaoGlobal::firebaseApiKey, QString());
    // The result is false and the count stays at 1, so the missing key is noticed before a request
    // goes out.
    EXPECT_FALSE(renovarTokenFirebase());
    EXPECT_EQ(chamadas("token"), 1);
}

TEST_F(TokenNuvem, RespostasIncompletasDaRenovacao)
{
    // Without refresh_token the previous one stays.
    const QString refresh = SessaoGlobal.firebaseRefreshToken;
    // Kept to show that the id token did change although the refresh token did not.
    const QString id = SessaoGlobal.firebaseIdToken;
    ASSERT_TRUE(peer.roteiro({{"rota", "token"}, {"omitir", QJsonArray{"refresh_token"}}}));
    EXPECT_TRUE(renovarTokenFirebase());
    EXPECT_EQ(SessaoGlobal.firebaseRefreshToken, refresh);
    EXPECT_NE(SessaoGlobal.firebaseIdToken, id);

    // Without id_token the guard logs in again.
    ASSERT_TRUE(peer.roteiro({{"rota", "token"}, {"omitir", QJsonArray{"id_token", "access_token"}}}));
    // Both id_token and access_token are left out of the answer, so the renewal has nothing to use
    // as a token. The expiry one second ago makes the guard try the renewal first, hence the
    // second token request and then the second login.
    definirValidade(QDateTime::currentDateTime().addSecs(-1));
    verificarTokenFirebase();
    EXPECT_EQ(chamadas("token"), 2);
    EXPECT_EQ(chamadas("signInWithPassword"), 2);
    EXPECT_FALSE(SessaoGlobal.firebaseIdToken.isEmpty());
}

TEST_F(TokenNuvem, RenovacaoRevogadaLevaAoLoginSilenciosoSemSegredoNosLogs)
{
    logAtivo = 1; // the diagnostic logs are written, and none may carry a secret
    // The same password set again revokes every refresh token of the account.
    ASSERT_TRUE(peer.alterarConta({{"email", "dono@loja.com"}, {"senha", kSenha}}));
    // Copied before the guard runs, because the silent login replaces it in the session.
    const QString revogado = SessaoGlobal.firebaseRefreshToken;
    definirValidade(QDateTime::currentDateTime().addSecs(-60));

    verificarTokenFirebase();

    // One renewal is tried and refused, then one login follows; the refused renewal is not
    // repeated.
    EXPECT_EQ(chamadas("token"), 1);
    EXPECT_EQ(chamadas("signInWithPassword"), 2);
    const QString novo = SessaoGlobal.firebaseRefreshToken;
    ASSERT_FALSE(novo.isEmpty());
    EXPECT_NE(novo, revogado);
    EXPECT_EQ(descriptografar(lerINIString("Quorvel", "FirebaseRefreshToken", "config-local.ini", "")), novo);
    // The login repeated silently must lead to the same account id, or the session would point to
    // another account.
    EXPECT_EQ(SessaoGlobal.firebaseLocalUID, gerarMD5(localId, 1));
    EXPECT_GE(QDateTime::currentDateTime().secsTo(SessaoGlobal.firebaseTokenValidade), 3290);

    // The password, the revoked and the new refresh token, and the current id token must not be
    // readable in the files searched below.
    const QList<QByteArray> segredos = {kSenha, revogado.toUtf8(), novo.toUtf8(), SessaoGlobal.firebaseIdToken.toUtf8()};
    int arquivos = 0;
    // Covers the whole test folder, hidden files included. The INI is searched too, and it passes
    // because its secrets are stored encrypted.
    QDirIterator it(pasta(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString nome = it.next();
        if (nome.endsWith(".key")) continue;
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray conteudo = f.readAll();
        for (const QByteArray& s : segredos) EXPECT_FALSE(conteudo.contains(s)) << nome.toStdString();
        if (nome.contains("/logs/")) ++arquivos;
    }
    // Without this count the search would also pass if no log had been written.
    EXPECT_GE(arquivos, 2); // the account id lines were logged
}

TEST_F(TokenNuvem, FalhaDeRedeNaRenovacaoChegaAQuemChamouOGuarda)
{
    // Only the renewal address is changed; the login address still works, so a wrong fallback to a
    // login would succeed and be counted.
    gravarINIString("Nuvem", "UrlToken", urlFechada(), "config-local.ini");
    definirValidade(QDateTime::currentDateTime().addSecs(-1));
    const QString id = SessaoGlobal.firebaseIdToken;
    // A network failure does not prove that the refresh token is bad, so the error goes to the
    // caller, the old token stays and no login is tried.
    EXPECT_THROW(verificarTokenFirebase(), ErroHttp);
    EXPECT_EQ(SessaoGlobal.firebaseIdToken, id);
    EXPECT_EQ(chamadas("signInWithPassword"), 1);
}

// Tells a final refusal of the account, such as a changed password, from a passing trouble, such
// as a time-out, which must leave the saved account as it was.
TEST_F(TokenNuvem, LoginSilenciosoEsqueceAContaSoQuandoRecusadaDeVez)
{
    const QString fechada = urlFechada();
    struct Caso
    {
        const char* nome;
        // Runs after the account has logged in and spoils the next login in the way the case
        // describes.
        std::function<void(const QString& email)> preparar;
        // Goes to definirEsquecerContaNuvemAoFalhar: true lets a final refusal erase the saved
        // account, false keeps the file as it is.
        bool programaPrincipal;
        bool recusaDefinitiva;
    };
    const Caso casos[] = {
        {"senha trocada", [&](const QString& e) { peer.alterarConta({{"email", e}, {"senha", "outra123"}}); }, true, true},
        {"conta apagada", [&](const QString& e) { peer.alterarConta({{"email", e}, {"apagar", true}}); }, true, true},
        {"conta desabilitada", [&](const QString& e) { peer.alterarConta({{"email", e}, {"desabilitada", true}}); }, true, true},
        {"credenciais inválidas",
         [&](const QString&) { peer.roteiro({{"rota", "signInWithPassword"}, {"erro", "INVALID_LOGIN_CREDENTIALS"}}); }, true, true},
        {"muitas tentativas",
         [&](const QString&) { peer.roteiro({{"rota", "signInWithPassword"}, {"erro", "TOO_MANY_ATTEMPTS_TRY_LATER"}}); }, true,
         false},
        {"falha do serviço",
         [&](const QString&) { peer.roteiro({{"rota", "signInWithPassword"}, {"erro", "INTERNAL_ERROR"}, {"status", 503}}); },
         true, false},
        {"resposta que não é JSON",
         [&](const QString&) { peer.roteiro({{"rota", "signInWithPassword"}, {"corpoBruto", "<html>erro</html>"}}); }, true, false},
        {"tempo esgotado",
         [&](const QString&) {
             // The answer takes 1500 ms and the limit is 300 ms, so the client gives up first.
             peer.roteiro({{"rota", "signInWithPassword"}, {"atrasoMs", 1500}});
             gravarINIInteger("Nuvem", "TempoLimiteMs", 300, "config-local.ini");
         },
         true, false},
        {"sem rede", [&](const QString&) { gravarINIString("Nuvem", "UrlIdentidade", fechada, "config-local.ini"); }, true, false},
        // The servers never forget the account: they only lose the session's tokens.
        {"servidor, senha trocada", [&](const QString& e) { peer.alterarConta({{"email", e}, {"senha", "outra123"}}); }, false,
         true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes the address set by the case without network; the case after it could not log in
        // otherwise.
        peer.apontarConfiguracao();
        // A new account for each case, because an earlier one may have been deleted, disabled or
        // given another password.
        const QString email = QStringLiteral("conta%1@loja.com").arg(++n);
        entrar(email, kSenha);
        // Taken after the login and before preparar, so it holds the account as saved by a good
        // login.
        const QMap<QString, QString> antes = chavesConta();
        const QString uid = SessaoGlobal.firebaseLocalUID;
        const QString id = SessaoGlobal.firebaseIdToken;
        c.preparar(email);
        definirEsquecerContaNuvemAoFalhar(c.programaPrincipal);

        loginFirebaseAutomatico();

        const QMap<QString, QString> depois = chavesConta();
        // The file is erased when both hold: the refusal is final and the program is allowed to
        // forget. The server case meets the first condition but not the second, so its keys must
        // stay.
        if (c.recusaDefinitiva && c.programaPrincipal) {
            for (const QString& k : kChavesConta)
                EXPECT_EQ(depois.value(k).toStdString(), k == "FirebaseEmailVerified" ? "false" : "") << k.toStdString();
            EXPECT_TRUE(SessaoGlobal.firebaseRefreshToken.isEmpty());
        } else {
            for (const QString& k : kChavesConta)
                EXPECT_EQ(depois.value(k).toStdString(), antes.value(k).toStdString()) << k.toStdString();
        }
        // The account id names the open database and the administrator: it stays either way.
        EXPECT_EQ(SessaoGlobal.firebaseLocalUID.toStdString(), uid.toStdString());
        // The session tokens depend on the refusal alone: a final one empties them in the server
        // case too, while a passing trouble keeps the id token.
        if (c.recusaDefinitiva) {
            EXPECT_TRUE(SessaoGlobal.firebaseIdToken.isEmpty());
            EXPECT_TRUE(SessaoGlobal.firebaseRefreshToken.isEmpty());
        } else {
            // The comparison is made before the macro sees it, so a failure prints no token.
            EXPECT_TRUE(SessaoGlobal.firebaseIdToken == id);
        }
    }
}

TEST_F(TokenNuvem, SemEmailGuardadoOLoginSilenciosoNaoPede)
{
    gravarINIString("Quorvel", "Firebaseemail", "", "config-local.ini");
    // An empty id token sends the guard to the silent login; it is still empty at the end, so no
    // renewal filled it either.
    gravarSessao(&TSessaoGlobal::firebaseIdToken, QString());
    verificarTokenFirebase();
    EXPECT_EQ(chamadas("signInWithPassword"), 1);
    EXPECT_TRUE(SessaoGlobal.firebaseIdToken.isEmpty());
}

// The second task has to wait for the renewal in progress and then find the token already fresh.
TEST_F(TokenNuvem, DuasTarefasAoMesmoTempoRenovamUmaSoVez)
{
    definirValidade(QDateTime::currentDateTime().addSecs(-1));
    // A slow answer keeps the first renewal running while the second task arrives.
    ASSERT_TRUE(peer.roteiro({{"rota", "token"}, {"atrasoMs", 400}}));
    // Holds both threads until the two have arrived, so that they enter the guard close together.
    std::latch largada(2);
    QString vistos[2];
    auto tarefa = [&](int i) {
        largada.arrive_and_wait();
        verificarTokenFirebase();
        // Read through lerSessao, because the other thread may be changing the session at this
        // moment.
        vistos[i] = lerSessao(&TSessaoGlobal::firebaseIdToken);
    };
    std::thread a(tarefa, 0), b(tarefa, 1);
    a.join();
    b.join();
    EXPECT_EQ(chamadas("token"), 1);
    EXPECT_EQ(chamadas("signInWithPassword"), 1);
    EXPECT_FALSE(vistos[0].isEmpty());
    // Equal tokens show that the second task used the result of the first renewal and not the
    // expired token or another one.
    EXPECT_TRUE(vistos[0] == vistos[1]);
}

// Tokens that live less than the 300 s margin twice over are due as soon as they arrive.
class TokenNuvemVidaCurta : public TokenNuvem
{
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, where the peer is started.
    TokenNuvemVidaCurta() { opcoesPeer = {"--validade", "5"}; }
};

TEST_F(TokenNuvemVidaCurta, ValidadeVemDoTempoDeVidaDaResposta)
{
    // A lifetime of 5 s less the margin of 300 s puts the stored expiry at -295 s, already in the
    // past.
    EXPECT_LT(QDateTime::currentDateTime().secsTo(SessaoGlobal.firebaseTokenValidade), -290);
    verificarTokenFirebase();
    verificarTokenFirebase();
    // Two checks in a row renew twice, since the new token is due as well, and neither falls back
    // to a login.
    EXPECT_EQ(chamadas("token"), 2);
    EXPECT_EQ(chamadas("signInWithPassword"), 1);
}
