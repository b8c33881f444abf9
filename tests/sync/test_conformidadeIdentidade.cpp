// The identity stand-in answers like the identity service's own emulator (npm firebase-tools):
// one table of sign-in, refresh and error cases, run against both.
#include "core/cloud/httpCliente.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/peers/peerIdentidade.h"
#include "support/portaLivre.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

namespace {
// An unset variable and an empty one count the same: both fall back to the ferramentas folder
// beside the binaries folder.
QString pastaFerramentas()
{
    const QString env = qEnvironmentVariable("QV_PASTA_FERRAMENTAS");
    return env.isEmpty() ? QStringLiteral(QV_PASTA_BINARIOS) + "/../ferramentas" : env;
}

struct Servico
{
    QString identidade; // base of accounts:*, ends with '/'
    QString token;      // base of the token service, ends with '/'

    // A body that is not a JSON object comes back as an empty object, so later lookups give empty
    // strings and the checks fail with a message instead of crashing.
    QJsonObject postar(const QString& url, const QByteArray& corpo, const QByteArray& tipo, int* status) const
    {
        HttpCliente h;
        h.definirTempoLimite(5000, 30000);
        const RespostaHttp r = h.post(url, corpo, tipo);
        *status = r.status;
        return QJsonDocument::fromJson(r.corpo).object();
    }
    // The route follows the colon: signUp becomes v1/accounts:signUp?key= and the key.
    QJsonObject conta(const QString& rota, const QJsonObject& corpo, int* status) const
    {
        return postar(identidade + "v1/accounts:" + rota + "?key=" + PeerIdentidade::kChave,
                      QJsonDocument(corpo).toJson(QJsonDocument::Compact), "application/json", status);
    }
    // This endpoint takes a form, not JSON. The token is percent-encoded because a raw plus sign
    // in a form body reads as a space. Its answer uses names such as user_id where the accounts
    // calls use localId.
    QJsonObject renovar(const QString& refresh, int* status) const
    {
        return postar(token + "v1/token?key=" + QString(PeerIdentidade::kChave),
                      "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(refresh),
                      "application/x-www-form-urlencoded", status);
    }
};

// Keeps the part before the first " : ", so "CODE : some detail" gives "CODE" and a message
// without detail is returned whole. An answer with no error gives an empty string.
QString codigo(const QJsonObject& o) { return o["error"].toObject()["message"].toString().section(" : ", 0, 0); }

// The table, against one service. Every line is a check of the shape the product relies on.
void executarTabela(const Servico& s)
{
    // A new random address per call, since signUp refuses an e-mail that already has an account.
    const QString email = QUuid::createUuid().toString(QUuid::Id128).left(12) + "@conformidade.com.br";
    int st = 0;
    const QJsonObject criada = s.conta("signUp", {{"email", email}, {"password", "senha-boa-1"}, {"returnSecureToken", true}}, &st);
    // A failed ASSERT leaves this function but not its caller, so the emulator test still goes on
    // to stop its process.
    ASSERT_EQ(st, 200) << QJsonDocument(criada).toJson().toStdString();
    const QString localId = criada["localId"].toString();
    ASSERT_FALSE(localId.isEmpty());

    struct Entrada
    {
        const char* caso;
        QString email;
        QString senha;
        int status;
        const char* erro; // nullptr: success
    };
    // The first row must stay a successful sign-in: it supplies the refresh token used after the
    // loop.
    const Entrada entradas[] = {
        {"entrar", email, "senha-boa-1", 200, nullptr},
        {"senha errada", email, "senha-errada", 400, "INVALID_PASSWORD"},
        {"e-mail desconhecido", "ninguem-" + email, "senha-boa-1", 400, "EMAIL_NOT_FOUND"},
    };
    QString refresh;
    for (const Entrada& e : entradas) {
        SCOPED_TRACE(e.caso);
        const QJsonObject r = s.conta("signInWithPassword", {{"email", e.email}, {"password", e.senha}, {"returnSecureToken", true}}, &st);
        EXPECT_EQ(st, e.status);
        // Error rows check that the body repeats the HTTP status in error.code, then skip the
        // success checks.
        if (e.erro) {
            EXPECT_EQ(codigo(r), e.erro);
            EXPECT_EQ(r["error"].toObject()["code"].toInt(), e.status);
            continue;
        }
        EXPECT_EQ(r["localId"].toString(), localId);
        EXPECT_EQ(r["email"].toString(), email);
        EXPECT_FALSE(r["idToken"].toString().isEmpty());
        // The lifetime is a number of seconds sent as JSON text, not as a JSON number.
        EXPECT_TRUE(r["expiresIn"].isString());
        refresh = r["refreshToken"].toString();
    }
    // Without a token from the successful row the renewal below would prove nothing, so the table
    // stops here.
    ASSERT_FALSE(refresh.isEmpty());

    const QJsonObject novo = s.renovar(refresh, &st);
    EXPECT_EQ(st, 200);
    EXPECT_EQ(novo["user_id"].toString(), localId);
    EXPECT_FALSE(novo["id_token"].toString().isEmpty());
    EXPECT_FALSE(novo["refresh_token"].toString().isEmpty());
    EXPECT_TRUE(novo["expires_in"].isString());
    EXPECT_EQ(novo["token_type"].toString(), "Bearer");

    const QJsonObject ruim = s.renovar("nao-e-um-token", &st);
    EXPECT_EQ(st, 400);
    EXPECT_EQ(codigo(ruim), "INVALID_REFRESH_TOKEN");

    const QJsonObject invalido = s.conta("lookup", {{"idToken", "nao-e-um-token"}}, &st);
    EXPECT_EQ(st, 400);
    EXPECT_EQ(codigo(invalido), "INVALID_ID_TOKEN");

    // Repeated wrong passwords: a wrong password until the service locks the account, then
    // TOO_MANY_ATTEMPTS_TRY_LATER, both as 400 error answers (the emulator never locks).
    QStringList codigos;
    // Kept last because a locked account would also refuse the sign-ins with the right password
    // above.
    for (int i = 0; i < 8; ++i) {
        codigos << codigo(s.conta("signInWithPassword", {{"email", email}, {"password", "outra-errada"}}, &st));
        EXPECT_EQ(st, 400);
    }
    // Three wrong passwords followed by five lock answers would leave two codes here; a service
    // that does not lock leaves one.
    codigos.removeDuplicates();
    for (const QString& c : codigos)
        EXPECT_TRUE(c == "INVALID_PASSWORD" || c == "TOO_MANY_ATTEMPTS_TRY_LATER") << c.toStdString();
}
}

TEST(ConformidadeIdentidade, StandInResponde)
{
    PeerIdentidade peer;
    QString erro;
    ASSERT_TRUE(peer.iniciar({}, &erro)) << erro.toStdString();
    executarTabela({peer.url(), peer.url()});
}

TEST(ConformidadeIdentidade, EmuladorDoServicoResponde)
{
    const QString firebase = pastaFerramentas() + "/node_modules/firebase-tools/lib/bin/firebase.js";
    if (!QFile::exists(firebase))
        GTEST_SKIP() << "firebase-tools ausente em " << qPrintable(pastaFerramentas()) << " (scripts/setup o instala do npm)";
    // The emulator refuses to start when a port it was given was taken in the meantime by
    // another program on this machine; it is then started again on other ports.
    QTemporaryDir pasta;
    // Declared after the temporary folder, so it is destroyed first: QProcess kills a process
    // still running before its working folder is removed.
    QProcess emulador;
    QString base, saida;
    bool pronto = false;
    for (int tentativa = 0; tentativa < 4 && !pronto; ++tentativa) {
        const quint16 porta = portaLivre(), hub = portaLivre(), log = portaLivre();
        QFile config(pasta.filePath("firebase.json"));
        // Each attempt reuses the same file name, and Truncate drops the previous attempt's ports.
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(QJsonDocument(QJsonObject{{"emulators", QJsonObject{{"auth", QJsonObject{{"port", porta}, {"host", "127.0.0.1"}}},
                                                                         {"hub", QJsonObject{{"port", hub}, {"host", "127.0.0.1"}}},
                                                                         {"logging", QJsonObject{{"port", log}, {"host", "127.0.0.1"}}},
                                                                         {"ui", QJsonObject{{"enabled", false}}}}}})
                         .toJson());
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", pasta.path()); // its settings and logs stay in the test's folder
        emulador.setProcessEnvironment(env);
        emulador.setWorkingDirectory(pasta.path());
        // Error output joins standard output, so the failure message below can show both.
        emulador.setProcessChannelMode(QProcess::MergedChannels);
        emulador.start("node", {firebase, "emulators:start", "--only", "auth", "--project", "demo-quorvel", "--config", config.fileName()});
        ASSERT_TRUE(emulador.waitForStarted(10000));
        base = QStringLiteral("http://127.0.0.1:%1/").arg(porta);
        HttpCliente h;
        h.definirTempoLimite(1000, 2000);
        // Node and the emulator start slowly on a loaded machine: it is waited for while it runs.
        const QDeadlineTimer prazo(kGuardaEsperaMs);
        // The loop ends when the emulator answers, when its process exits or when the deadline
        // passes. waitForFinished is the pause between polls: it lasts up to 200 ms, returns early
        // on an exit and lets QProcess notice it.
        while (!prazo.hasExpired() && emulador.state() == QProcess::Running)
            if ((pronto = h.get(base).sucesso())) break;
            else emulador.waitForFinished(200);
        if (!pronto) {
            // Output is gathered over the attempts, so a final failure shows why each one ended.
            saida += QString::fromUtf8(emulador.readAll());
            if (emulador.state() == QProcess::Running) break; // it ran and never answered: no retry helps
            emulador.waitForFinished(15000);
        }
    }
    ASSERT_TRUE(pronto) << saida.toStdString();
    // The emulator takes the public service's host name as the first part of the path, hence one
    // port with two bases.
    executarTabela({base + "identitytoolkit.googleapis.com/", base + "securetoken.googleapis.com/"});
    // Asks the process to end by itself first and kills it if it is still there after 15 seconds.
    emulador.terminate();
    if (!emulador.waitForFinished(15000)) emulador.kill();
}
