// Stand-in of the cloud identity service and of its secure-token service, on one loopback
// port, for the tests and for local demo runs. It answers the REST calls the product makes,
// with the same answer shapes and error codes:
//
//   POST /v1/accounts:signInWithPassword   POST /v1/accounts:signUp
//   POST /v1/accounts:sendOobCode          POST /v1/accounts:update
//   POST /v1/accounts:lookup
//   POST /v1/token                         (form or JSON body, grant_type=refresh_token)
//
// Every call needs ?key=; with --chave only that key is accepted. Id tokens are signed JWTs
// that expire after --validade seconds; refresh tokens last until the account is disabled,
// removed or its password changed. Accounts live in memory, or in the --dados file.
//
// Control calls of the stand-in only (no key), for tests:
//   GET  /__contagem   calls answered per route, and per kind of mail sent
//   POST /__conta      {"email", "senha", "verificado", "desabilitada", "apagar"}: creates or
//                      changes an account directly; answers {"localId"}
//   POST /__roteiro    {"rota", "erro", "status", "atrasoMs", "omitir": [...], "corpoBruto",
//                      "vezes"}: how the next calls of a route answer (an error code, a delay,
//                      members left out, a body that is not JSON)
//
// Options: --porta N (0, the default, takes any free port), --host H (127.0.0.1), --dados FILE,
// --validade SECONDS (3600), --chave KEY, --projeto ID (quorvel), --max-tentativas N (5 wrong
// passwords in a row lock the account for 60 s; 0 never), --verificar-automaticamente (the
// verification mail counts as clicked at once: there is no mail on a demo machine),
// --protecao-enumeracao (answers as a project with e-mail enumeration protection on: a log in
// with an unknown e-mail or a wrong password both get INVALID_LOGIN_CREDENTIALS, and a
// password reset for an unknown e-mail is answered as sent), --sair-com-stdin (ends when its
// standard input closes, as when the test that started it ends).
// Prints "porta <n>" once it listens.

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

// Runs an in-memory account store behind an HTTP server, with main parsing options, loading saved
// state, binding the port and sending each GET, POST and DELETE to Servico::atender. That method
// picks the route, applies a scripted answer if one is queued, checks the key and hands the body
// to the route's handler, which returns a Resposta that is written out as JSON. Accounts, refresh
// tokens, counters and scripts are shared between request threads under one mutex. Changes to
// accounts and refresh tokens are written back by salvar, so that a restart with the same data
// file still honours tokens issued before it. carregar must run before the first request, because
// it sets up the key that signs id tokens.
struct Opcoes
{
    std::string host = "127.0.0.1";
    int porta = 0;
    QString dados;
    int validade = 3600;
    QString chave;
    QString projeto = QStringLiteral("quorvel");
    int maxTentativas = 5;
    bool verificarAutomaticamente = false;
    bool protecaoEnumeracao = false;
    bool sairComStdin = false;
};

// One account, keyed in m_contas by localId. The e-mail is stored trimmed and in lower case, since
// the lookup compares it exactly. The password is kept only as the hash of salt plus password.
struct Conta
{
    QString localId;
    QString email;
    QString sal;
    QString hashSenha;
    bool verificado = false;
    bool desabilitada = false;
    // Wrong passwords in a row. Neither this nor bloqueadaAte is written to the data file, so a
    // restart clears them.
    int falhas = 0;
    // Epoch second at which the lock ends; 0 means it was not locked. A lock set at second 1000
    // holds through 1059 and a log in at 1060 is tried again.
    qint64 bloqueadaAte = 0;
};

// A scripted answer for the next calls of one route. The members combine in a fixed order: the
// delay first, then corpoBruto, which wins over erro; omitir matters only when neither of those
// two is set and the call is really handled.
struct Roteiro
{
    QString rota;
    QString erro;
    int status = 400;
    int atrasoMs = 0;
    QStringList omitir;
    QByteArray corpoBruto;
    // Calls still to be answered this way; atender lowers it and drops the entry when it reaches
    // zero.
    int vezes = 1;
};

// What a handler returns: the HTTP status and the JSON body, kept apart from httplib so that
// atender can still remove members before sending.
struct Resposta
{
    int status = 200;
    QJsonObject corpo;
};

qint64 agora() { return QDateTime::currentSecsSinceEpoch(); }

// Draws n characters from the system generator, each index from 0 to tam - 1. The alphabet must be
// a non-empty Latin-1 string ending in a null, as its length is measured with strlen.
QString aleatorio(int n, const char* alfabeto)
{
    const int tam = int(std::strlen(alfabeto));
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i) s += QLatin1Char(alfabeto[QRandomGenerator::system()->bounded(tam)]);
    return s;
}

const char* const kAlfanumerico = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const char* const kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Shared by the unknown e-mail and the wrong password answers of entrar, so that the two cannot be
// told apart when enumeration protection is on.
const QString kCredenciaisInvalidas = QStringLiteral("INVALID_LOGIN_CREDENTIALS");

// SHA-256 of the UTF-8 text as 64 hex characters. It serves both the salted passwords and the keys
// of m_refresh, so changing it invalidates every password and refresh token in an existing data
// file.
QString hashHex(const QString& texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Base64 in the form JWTs require: "-" and "_" in place of "+" and "/", and no "=" at the end. The
// single byte 0xFF gives "_w", not "/w==".
QByteArray b64url(const QByteArray& b)
{
    return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The identity service's error shape; the token service's is a little different.
Resposta erroIdentidade(const QString& codigo, int status = 400)
{
    // The same code goes both in the outer message and in the errors list, as clients may read
    // either place.
    QJsonObject item{{"message", codigo}, {"domain", "global"}, {"reason", "invalid"}};
    return {status, QJsonObject{{"error", QJsonObject{{"code", status}, {"message", codigo}, {"errors", QJsonArray{item}}}}}};
}

// Same outer shape as erroIdentidade, but with a status text instead of the errors list. atender
// must choose between the two by route when it plays a scripted error.
Resposta erroToken(const QString& codigo, int status = 400)
{
    return {status, QJsonObject{{"error", QJsonObject{{"code", status}, {"message", codigo}, {"status", "INVALID_ARGUMENT"}}}}};
}

bool emailValido(const QString& e)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(e).hasMatch();
}

class Servico
{
public:
    explicit Servico(Opcoes o) : m_op(std::move(o)) {}

    // Prepares the signing key and reads the data file, if there is one. A file that does not
    // exist yet is not an error: the first salvar creates it. On false, erro holds the message for
    // the user and the service must not be started.
    bool carregar(QString* erro)
    {
        // A fresh random key of 32 bytes is made first, so that there is one even without a data
        // file. Id tokens signed with it stop validating when the process ends, unless salvar has
        // stored it.
        m_segredo = QByteArray(32, Qt::Uninitialized);
        for (char& c : m_segredo) c = char(QRandomGenerator::system()->bounded(256));
        if (m_op.dados.isEmpty() || !QFile::exists(m_op.dados)) return true;
        QFile f(m_op.dados);
        if (!f.open(QIODevice::ReadOnly)) {
            *erro = "não foi possível ler " + m_op.dados;
            return false;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        if (!doc.isObject()) {
            *erro = m_op.dados + " não é um arquivo de dados válido";
            return false;
        }
        const QJsonObject o = doc.object();
        const QByteArray segredo = QByteArray::fromBase64(o.value("segredo").toString().toLatin1());
        // The stored key replaces the random one, which keeps id tokens from an earlier run valid
        // until they expire.
        if (!segredo.isEmpty()) m_segredo = segredo;
        for (const QJsonValue v : o.value("contas").toArray()) {
            const QJsonObject c = v.toObject();
            Conta conta;
            conta.localId = c.value("localId").toString();
            conta.email = c.value("email").toString();
            conta.sal = c.value("sal").toString();
            conta.hashSenha = c.value("hashSenha").toString();
            conta.verificado = c.value("verificado").toBool();
            conta.desabilitada = c.value("desabilitada").toBool();
            // An entry without a localId is dropped: it would have no usable key, and token()
            // takes an empty id to mean an unknown refresh token.
            if (!conta.localId.isEmpty()) m_contas.insert(conta.localId, conta);
        }
        const QJsonObject r = o.value("refresh").toObject();
        for (auto it = r.begin(); it != r.end(); ++it) m_refresh.insert(it.key(), it.value().toString());
        return true;
    }

    // Entry point of every request, called from httplib's worker threads at the same time. It
    // takes the lock in two short stretches, for the counter and scripts and later for the
    // handler, and holds it neither while sleeping nor while parsing.
    void atender(const httplib::Request& req, httplib::Response& res)
    {
        const QString caminho = QString::fromStdString(req.path);
        // Control calls leave here, before the counter, the scripts and the key check, so they
        // need no key and do not disturb what a test counts.
        if (caminho.startsWith("/__")) return controle(caminho, req, res);

        QString rota;
        // 13 is the length of "/v1/accounts:", so "/v1/accounts:lookup" gives "lookup".
        if (caminho.startsWith("/v1/accounts:")) rota = caminho.mid(13);
        else if (caminho == "/v1/token") rota = QStringLiteral("token");
        static const QStringList rotas = {"signInWithPassword", "signUp", "sendOobCode", "update", "lookup", "token"};
        if (req.method != "POST" || !rotas.contains(rota)) {
            responder(res, erroIdentidade(QStringLiteral("NOT_FOUND"), 404));
            return;
        }

        Roteiro roteiro;
        bool temRoteiro = false;
        {
            std::lock_guard<std::mutex> l(m_trava);
            // Counted before scripts and the key check, so calls that end in a scripted error or a
            // refused key are included.
            ++m_contagem[rota];
            // The oldest script of the route is used first and only one applies per call. Two
            // scripts for "token" with vezes 2 and 1 cover three calls: the first script answers
            // two of them, the second the third.
            for (int i = 0; i < m_roteiros.size(); ++i) {
                if (m_roteiros[i].rota != rota) continue;
                // Copied before the count is lowered, because the list entry may be removed on the
                // next lines and the copy is used after the lock is released.
                roteiro = m_roteiros[i];
                temRoteiro = true;
                if (--m_roteiros[i].vezes <= 0) m_roteiros.removeAt(i);
                break;
            }
        }
        // The sleep happens outside the lock; inside it, one delayed route would hold up every
        // other request, control calls included.
        if (temRoteiro && roteiro.atrasoMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(roteiro.atrasoMs));
        // Sent as HTML, to let a test see how the client copes with an answer that is not JSON,
        // such as a gateway's error page.
        if (temRoteiro && !roteiro.corpoBruto.isEmpty()) {
            res.status = roteiro.status;
            res.set_content(roteiro.corpoBruto.toStdString(), "text/html; charset=UTF-8");
            return;
        }
        if (temRoteiro && !roteiro.erro.isEmpty()) {
            responder(res, rota == "token" ? erroToken(roteiro.erro, roteiro.status)
                                           : erroIdentidade(roteiro.erro, roteiro.status));
            return;
        }

        // Checked after the scripts, so a scripted error or raw body is sent whatever key the call
        // carries.
        if (const auto recusa = conferirChave(req)) {
            responder(res, *recusa);
            return;
        }

        Resposta r;
        if (rota == "token") {
            // token() takes m_trava itself. It must not be called with the lock held, since
            // std::mutex is not recursive and the thread would block on itself.
            r = token(req);
        } else {
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &pe);
            if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
                r = {400, QJsonObject{{"error", QJsonObject{{"code", 400},
                                                            {"message", "Invalid JSON payload received."},
                                                            {"status", "INVALID_ARGUMENT"}}}}};
            } else {
                const QJsonObject corpo = doc.object();
                // Held for the whole handler: these work with pointers into m_contas, which
                // another thread could otherwise remove, and they call salvar, which expects the
                // lock.
                std::lock_guard<std::mutex> l(m_trava);
                if (rota == "signInWithPassword") r = entrar(corpo);
                else if (rota == "signUp") r = criar(corpo);
                else if (rota == "sendOobCode") r = enviarCodigo(corpo);
                else if (rota == "lookup") r = consultar(corpo);
                else r = atualizar(corpo);
            }
        }
        // Removes top-level members only, and from whatever the handler answered, errors included.
        // Leaving out "idToken" from a log in gives a 200 without a token.
        if (temRoteiro)
            for (const QString& m : roteiro.omitir) r.corpo.remove(m);
        responder(res, r);
    }

private:
    static void responder(httplib::Response& res, const Resposta& r)
    {
        res.status = r.status;
        res.set_content(QJsonDocument(r.corpo).toJson(QJsonDocument::Indented).toStdString(),
                        "application/json; charset=UTF-8");
    }

    // Returns the refusal, or nothing when the call may go on. No key gives 403 and a wrong one
    // 400; without a configured key any non-empty value passes.
    std::optional<Resposta> conferirChave(const httplib::Request& req) const
    {
        const QString chave = QString::fromStdString(req.get_param_value("key"));
        if (chave.isEmpty())
            return Resposta{403, QJsonObject{{"error", QJsonObject{{"code", 403},
                                                                   {"message", "Method doesn't allow unregistered callers "
                                                                               "(callers without established identity). "
                                                                               "Please use API Key or other form of API "
                                                                               "consumer identity to call this API."},
                                                                   {"status", "PERMISSION_DENIED"}}}}};
        if (!m_op.chave.isEmpty() && chave != m_op.chave)
            return Resposta{400, QJsonObject{{"error", QJsonObject{{"code", 400},
                                                                   {"message", "API key not valid. Please pass a valid API key."},
                                                                   {"status", "INVALID_ARGUMENT"}}}}};
        return std::nullopt;
    }

    Conta* contaPorEmail(const QString& email)
    {
        for (Conta& c : m_contas)
            if (c.email == email) return &c;
        return nullptr;
    }

    // Builds header.payload.signature, signed with HMAC-SHA256 over the first two parts exactly as
    // encoded. The claims are a snapshot: an e-mail verified later shows in email_verified only
    // once a new token is issued. With validade 3600, a token made at second 1000 carries exp
    // 4600.
    QString novoIdToken(const Conta& c)
    {
        const qint64 t = agora();
        const QJsonObject cabecalho{{"alg", "HS256"}, {"kid", "quorvel-peer"}, {"typ", "JWT"}};
        const QJsonObject carga{
            {"iss", "https://securetoken.google.com/" + m_op.projeto},
            {"aud", m_op.projeto},
            {"auth_time", t},
            {"user_id", c.localId},
            {"sub", c.localId},
            {"iat", t},
            {"exp", t + m_op.validade},
            {"email", c.email},
            {"email_verified", c.verificado},
            {"jti", aleatorio(16, kAlfanumerico)},
            {"firebase", QJsonObject{{"identities", QJsonObject{{"email", QJsonArray{c.email}}}},
                                     {"sign_in_provider", "password"}}},
        };
        const QByteArray base = b64url(QJsonDocument(cabecalho).toJson(QJsonDocument::Compact)) + '.'
            + b64url(QJsonDocument(carga).toJson(QJsonDocument::Compact));
        return QString::fromLatin1(base + '.' + b64url(QMessageAuthenticationCode::hash(base, m_segredo, QCryptographicHash::Sha256)));
    }

    // Keeps only the hash of the token against the account id; the token itself exists in the
    // answer alone. The caller has to call salvar for it to survive a restart.
    QString novoRefreshToken(const Conta& c)
    {
        const QString t = QStringLiteral("AMf-vB") + aleatorio(90, kBase64Url);
        m_refresh.insert(hashHex(t), c.localId);
        return t;
    }

    // The account of a valid id token, or the error answer.
    Conta* contaDoIdToken(const QString& idToken, Resposta* erro)
    {
        // The signature is recomputed and compared before the payload is parsed, so the claims
        // read below are those novoIdToken wrote. erro is filled only when null is returned.
        const QList<QByteArray> partes = idToken.toLatin1().split('.');
        if (partes.size() != 3
            || b64url(QMessageAuthenticationCode::hash(partes[0] + '.' + partes[1], m_segredo, QCryptographicHash::Sha256))
                   != partes[2]) {
            *erro = erroIdentidade(QStringLiteral("INVALID_ID_TOKEN"));
            return nullptr;
        }
        const QJsonObject carga = QJsonDocument::fromJson(
                                      QByteArray::fromBase64(partes[1], QByteArray::Base64UrlEncoding))
                                      .object();
        // A token is already expired at the second of its exp: with exp 4600 it works at 4599 and
        // is refused at 4600.
        if (qint64(carga.value("exp").toDouble()) <= agora()) {
            *erro = erroIdentidade(QStringLiteral("TOKEN_EXPIRED"));
            return nullptr;
        }
        // The account is looked up afresh, because it may have been removed or disabled since the
        // token was signed.
        auto it = m_contas.find(carga.value("user_id").toString());
        if (it == m_contas.end()) {
            *erro = erroIdentidade(QStringLiteral("USER_NOT_FOUND"));
            return nullptr;
        }
        if (it->desabilitada) {
            *erro = erroIdentidade(QStringLiteral("USER_DISABLED"));
            return nullptr;
        }
        return &*it;
    }

    // Common answer of log in and sign up. Tokens are made only when comToken is set, and then a
    // refresh entry is added to m_refresh, which is why both callers run salvar afterwards.
    Resposta respostaLogin(const QString& tipo, Conta& c, bool comToken)
    {
        QJsonObject o{{"kind", tipo}, {"localId", c.localId}, {"email", c.email}};
        if (tipo.endsWith("VerifyPasswordResponse")) {
            o.insert("displayName", "");
            o.insert("registered", true);
        }
        if (comToken) {
            o.insert("idToken", novoIdToken(c));
            o.insert("refreshToken", novoRefreshToken(c));
            o.insert("expiresIn", QString::number(m_op.validade));
        }
        return {200, o};
    }

    // Log in by password. The order of the checks decides the answer: a disabled account is
    // reported before a lock, and a locked one is refused even with the right password.
    Resposta entrar(const QJsonObject& corpo)
    {
        const QString email = corpo.value("email").toString().trimmed().toLower();
        const QString senha = corpo.value("password").toString();
        if (email.isEmpty() || !emailValido(email)) return erroIdentidade(QStringLiteral("INVALID_EMAIL"));
        if (senha.isEmpty()) return erroIdentidade(QStringLiteral("MISSING_PASSWORD"));
        Conta* c = contaPorEmail(email);
        if (!c) return erroIdentidade(m_op.protecaoEnumeracao ? kCredenciaisInvalidas : QStringLiteral("EMAIL_NOT_FOUND"));
        if (c->desabilitada) return erroIdentidade(QStringLiteral("USER_DISABLED : The user account has been disabled by an administrator."));
        if (c->bloqueadaAte > agora())
            return erroIdentidade(QStringLiteral(
                "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to many "
                "failed login attempts. You can immediately restore it by resetting your password or you can try "
                "again later."));
        if (hashHex(c->sal + senha) != c->hashSenha) {
            // With the limit at 5, the fifth wrong password still gets the ordinary wrong password
            // answer and sets the lock; the sixth try gets TOO_MANY_ATTEMPTS_TRY_LATER. With the
            // limit at 0 the test stops early and nothing is counted.
            if (m_op.maxTentativas > 0 && ++c->falhas >= m_op.maxTentativas) {
                // Starts the count again, so after the 60 seconds it takes a full run of wrong
                // passwords to lock the account once more.
                c->falhas = 0;
                c->bloqueadaAte = agora() + 60;
            }
            return erroIdentidade(m_op.protecaoEnumeracao ? kCredenciaisInvalidas : QStringLiteral("INVALID_PASSWORD"));
        }
        c->falhas = 0;
        const Resposta r = respostaLogin(QStringLiteral("identitytoolkit#VerifyPasswordResponse"), *c,
                                         corpo.value("returnSecureToken").toBool());
        salvar();
        return r;
    }

    // Sign up. The password is taken as sent, without trimming, and its length is counted in
    // UTF-16 units. The existing address is checked last, so a weak password for a taken e-mail
    // answers WEAK_PASSWORD.
    Resposta criar(const QJsonObject& corpo)
    {
        const QString email = corpo.value("email").toString().trimmed().toLower();
        const QString senha = corpo.value("password").toString();
        if (email.isEmpty()) return erroIdentidade(QStringLiteral("MISSING_EMAIL"));
        if (!emailValido(email)) return erroIdentidade(QStringLiteral("INVALID_EMAIL"));
        if (senha.isEmpty()) return erroIdentidade(QStringLiteral("MISSING_PASSWORD"));
        if (senha.size() < 6) return erroIdentidade(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
        if (contaPorEmail(email)) return erroIdentidade(QStringLiteral("EMAIL_EXISTS"));
        Conta& c = novaConta(email, senha);
        const Resposta r = respostaLogin(QStringLiteral("identitytoolkit#SignupNewUserResponse"), c,
                                         corpo.value("returnSecureToken").toBool());
        salvar();
        return r;
    }

    // Inserts an account and returns a reference to the stored entry, not to the local copy, so
    // the callers' later changes reach m_contas. The caller checks beforehand that the e-mail is
    // free and saves afterwards.
    Conta& novaConta(const QString& email, const QString& senha)
    {
        Conta c;
        // Must come before definirSenha, which uses the localId to revoke tokens.
        do c.localId = aleatorio(28, kAlfanumerico);
        while (m_contas.contains(c.localId));
        c.email = email;
        definirSenha(c, senha);
        return *m_contas.insert(c.localId, c);
    }

    // A new salt is drawn each time, so setting the same password again still gives another hash.
    // Refresh tokens of the account end here; id tokens already issued run until their exp.
    void definirSenha(Conta& c, const QString& senha)
    {
        c.sal = aleatorio(16, kAlfanumerico);
        c.hashSenha = hashHex(c.sal + senha);
        revogar(c.localId);
    }

    void revogar(const QString& localId)
    {
        // erase returns the next entry, so the iterator is advanced in just one of the two
        // branches; one account may own many refresh tokens.
        for (auto it = m_refresh.begin(); it != m_refresh.end();)
            it = it.value() == localId ? m_refresh.erase(it) : std::next(it);
    }

    // Sends no mail: it only counts what would have been sent. A verification is counted under
    // both "sendOobCode", by atender, and "VERIFY_EMAIL", here.
    Resposta enviarCodigo(const QJsonObject& corpo)
    {
        const QString tipo = corpo.value("requestType").toString();
        const QString kind = QStringLiteral("identitytoolkit#GetOobConfirmationCodeResponse");
        if (tipo == "VERIFY_EMAIL") {
            Resposta erro;
            Conta* c = contaDoIdToken(corpo.value("idToken").toString(), &erro);
            if (!c) return erro;
            ++m_contagem["VERIFY_EMAIL"];
            if (m_op.verificarAutomaticamente) {
                c->verificado = true;
                salvar();
            }
            return {200, QJsonObject{{"kind", kind}, {"email", c->email}}};
        }
        if (tipo == "PASSWORD_RESET") {
            const QString email = corpo.value("email").toString().trimmed().toLower();
            if (email.isEmpty()) return erroIdentidade(QStringLiteral("MISSING_EMAIL"));
            if (!emailValido(email)) return erroIdentidade(QStringLiteral("INVALID_EMAIL"));
            if (!contaPorEmail(email)) {
                if (!m_op.protecaoEnumeracao) return erroIdentidade(QStringLiteral("EMAIL_NOT_FOUND"));
                // Same body as for a known address, but left out of the PASSWORD_RESET count, so a
                // test can still tell that no mail would have gone out.
                return {200, QJsonObject{{"kind", kind}, {"email", email}}};
            }
            ++m_contagem["PASSWORD_RESET"];
            return {200, QJsonObject{{"kind", kind}, {"email", email}}};
        }
        return erroIdentidade(QStringLiteral("INVALID_REQ_TYPE : Unsupported request parameters."));
    }

    // Answers with the account's present values. passwordHash is a fixed text and not the stored
    // hash.
    Resposta atualizar(const QJsonObject& corpo)
    {
        Resposta erro;
        Conta* c = contaDoIdToken(corpo.value("idToken").toString(), &erro);
        if (!c) return erro;
        const QJsonObject provedor{{"providerId", "password"}, {"federatedId", c->email}, {"email", c->email}, {"rawId", c->email}};
        return {200, QJsonObject{{"kind", "identitytoolkit#SetAccountInfoResponse"},
                                 {"localId", c->localId},
                                 {"email", c->email},
                                 {"providerUserInfo", QJsonArray{provedor}},
                                 {"passwordHash", "UkVEQUNURUQ="},
                                 {"emailVerified", c->verificado}}};
    }

    // The account of an id token (what a service does to check the bearer of a request).
    Resposta consultar(const QJsonObject& corpo)
    {
        Resposta erro;
        Conta* c = contaDoIdToken(corpo.value("idToken").toString(), &erro);
        if (!c) return erro;
        const QJsonObject usuario{{"localId", c->localId},
                                  {"email", c->email},
                                  {"emailVerified", c->verificado},
                                  {"disabled", c->desabilitada}};
        return {200, QJsonObject{{"kind", "identitytoolkit#GetAccountInfoResponse"}, {"users", QJsonArray{usuario}}}};
    }

    // Exchanges a refresh token for a new id token. The refresh token is handed back unchanged and
    // stays valid for further calls, so no state changes and nothing is saved.
    Resposta token(const httplib::Request& req)
    {
        QString tipo = QString::fromStdString(req.get_param_value("grant_type"));
        QString refresh = QString::fromStdString(req.get_param_value("refresh_token"));
        // httplib puts the fields of a form body among the request parameters, which the two lines
        // above read. A JSON body is not parsed by it, so here both values are replaced by those
        // of the body.
        if (req.get_header_value("Content-Type").find("application/json") == 0) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            tipo = o.value("grant_type").toString();
            refresh = o.value("refresh_token").toString();
        }
        if (tipo != "refresh_token") return erroToken(QStringLiteral("INVALID_GRANT_TYPE"));
        if (refresh.isEmpty()) return erroToken(QStringLiteral("MISSING_REFRESH_TOKEN"));
        std::lock_guard<std::mutex> l(m_trava);
        const QString localId = m_refresh.value(hashHex(refresh));
        if (localId.isEmpty()) return erroToken(QStringLiteral("INVALID_REFRESH_TOKEN"));
        auto it = m_contas.find(localId);
        if (it == m_contas.end()) return erroToken(QStringLiteral("USER_NOT_FOUND"));
        // Disabling an account leaves its entries in m_refresh and refuses them here, so they work
        // again if the account is enabled.
        if (it->desabilitada) return erroToken(QStringLiteral("USER_DISABLED"));
        const QString id = novoIdToken(*it);
        return {200, QJsonObject{{"access_token", id},
                                 {"expires_in", QString::number(m_op.validade)},
                                 {"token_type", "Bearer"},
                                 {"refresh_token", refresh},
                                 {"id_token", id},
                                 {"user_id", localId},
                                 {"project_id", m_op.projeto}}};
    }

    // Handles the test calls with the lock held from start to end, so it sees and changes the
    // state between two handlers, not in the middle of one. A body that is not a JSON object is
    // read as an empty one.
    void controle(const QString& caminho, const httplib::Request& req, httplib::Response& res)
    {
        std::lock_guard<std::mutex> l(m_trava);
        if (caminho == "/__contagem" && req.method == "GET") {
            QJsonObject o;
            for (auto it = m_contagem.begin(); it != m_contagem.end(); ++it) o.insert(it.key(), it.value());
            return responder(res, {200, o});
        }
        const QJsonObject corpo = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        if (caminho == "/__conta" && req.method == "POST") {
            const QString email = corpo.value("email").toString().trimmed().toLower();
            Conta* c = contaPorEmail(email);
            if (corpo.value("apagar").toBool()) {
                if (c) {
                    // Tokens go first, because c points into the map and is no longer valid once
                    // the account is removed. Deleting an unknown e-mail also answers 200, so
                    // tests can clean up without checking.
                    revogar(c->localId);
                    m_contas.remove(c->localId);
                    salvar();
                }
                return responder(res, {200, QJsonObject{}});
            }
            if (!c) {
                // Only a new account needs a valid e-mail and a password; for an existing one,
                // members that are absent leave their values as they are.
                if (!emailValido(email) || corpo.value("senha").toString().isEmpty())
                    return responder(res, {400, QJsonObject{{"erro", "e-mail válido e senha são necessários"}}});
                c = &novaConta(email, corpo.value("senha").toString());
            } else if (corpo.contains("senha")) {
                definirSenha(*c, corpo.value("senha").toString());
            }
            if (corpo.contains("verificado")) c->verificado = corpo.value("verificado").toBool();
            if (corpo.contains("desabilitada")) c->desabilitada = corpo.value("desabilitada").toBool();
            salvar();
            return responder(res, {200, QJsonObject{{"localId", c->localId}}});
        }
        if (caminho == "/__roteiro" && req.method == "POST") {
            Roteiro r;
            r.rota = corpo.value("rota").toString();
            r.erro = corpo.value("erro").toString();
            // The default applies when status is absent: 502 for a raw body without an error code,
            // 400 otherwise. So {"rota": "token", "corpoBruto": "x"} answers 502 with the text x.
            r.status = corpo.value("status").toInt(r.erro.isEmpty() && corpo.contains("corpoBruto") ? 502 : 400);
            r.atrasoMs = corpo.value("atrasoMs").toInt();
            for (const QJsonValue v : corpo.value("omitir").toArray()) r.omitir << v.toString();
            r.corpoBruto = corpo.value("corpoBruto").toString().toUtf8();
            // At least one call, so a vezes of 0 or less still queues a script that is used once.
            r.vezes = qMax(1, corpo.value("vezes").toInt(1));
            m_roteiros.append(r);
            return responder(res, {200, QJsonObject{}});
        }
        responder(res, {404, QJsonObject{{"erro", "rota de controle desconhecida"}}});
    }

    // Called with m_trava held.
    void salvar()
    {
        // Without a data file the state lives in memory only.
        if (m_op.dados.isEmpty()) return;
        QJsonArray contas;
        for (const Conta& c : m_contas)
            contas.append(QJsonObject{{"localId", c.localId},
                                      {"email", c.email},
                                      {"sal", c.sal},
                                      {"hashSenha", c.hashSenha},
                                      {"verificado", c.verificado},
                                      {"desabilitada", c.desabilitada}});
        QJsonObject refresh;
        for (auto it = m_refresh.begin(); it != m_refresh.end(); ++it) refresh.insert(it.key(), it.value());
        const QJsonObject o{{"segredo", QString::fromLatin1(m_segredo.toBase64())}, {"contas", contas}, {"refresh", refresh}};
        // QSaveFile writes to a temporary file and replaces the real one on commit, so an
        // interrupted write leaves the previous data intact.
        QSaveFile f(m_op.dados);
        if (f.open(QIODevice::WriteOnly)) {
            // Restricted to the owner before writing, as the content includes the signing key and
            // the password hashes.
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(QJsonDocument(o).toJson());
            if (!f.commit()) std::fprintf(stderr, "falha ao gravar %s\n", qUtf8Printable(m_op.dados));
        }
    }

    Opcoes m_op;
    // Guards every member below it, except m_segredo, which only changes in carregar, before
    // requests are served.
    std::mutex m_trava;
    QMap<QString, Conta> m_contas;
    QHash<QString, QString> m_refresh; // SHA-256 of the refresh token -> account id
    QByteArray m_segredo;              // signs the id tokens
    // Calls per route name, plus the two mail kinds in capitals, in the same map; /__contagem
    // returns it whole.
    QMap<QString, int> m_contagem;
    QList<Roteiro> m_roteiros;
};

void uso()
{
    std::fprintf(stderr,
                 "uso: quorvel-peer-identidade [--porta N] [--host H] [--dados ARQUIVO] [--validade SEGUNDOS]\n"
                 "                             [--chave CHAVE] [--projeto ID] [--max-tentativas N]\n"
                 "                             [--verificar-automaticamente] [--protecao-enumeracao]\n"
                 "                             [--sair-com-stdin]\n");
}
}

int main(int argc, char** argv)
{
    Opcoes op;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. A missing value prints the usage and ends with code 2.
        auto valor = [&]() -> QString {
            if (i + 1 >= argc) {
                uso();
                std::exit(2);
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        // Text that is not a number becomes 0: any free port here, no locking for
        // --max-tentativas, and 1 second for --validade, which has that as its minimum.
        if (a == "--porta") op.porta = valor().toInt();
        else if (a == "--host") op.host = valor().toStdString();
        else if (a == "--dados") op.dados = valor();
        else if (a == "--validade") op.validade = qMax(1, valor().toInt());
        else if (a == "--chave") op.chave = valor();
        else if (a == "--projeto") op.projeto = valor();
        else if (a == "--max-tentativas") op.maxTentativas = valor().toInt();
        else if (a == "--verificar-automaticamente") op.verificarAutomaticamente = true;
        else if (a == "--protecao-enumeracao") op.protecaoEnumeracao = true;
        else if (a == "--sair-com-stdin") op.sairComStdin = true;
        else {
            uso();
            return 2;
        }
    }

    Servico servico(op);
    QString erro;
    if (!servico.carregar(&erro)) {
        std::fprintf(stderr, "quorvel-peer-identidade: %s\n", qUtf8Printable(erro));
        return 1;
    }

    httplib::Server servidor;
    auto atender = [&](const httplib::Request& req, httplib::Response& res) { servico.atender(req, res); };
    // One handler takes all paths of these methods, so unknown routes and wrong methods get the
    // JSON 404 from atender and not httplib's own.
    servidor.Get(".*", atender);
    servidor.Post(".*", atender);
    servidor.Delete(".*", atender);

    // Binds before listening, so that the number chosen by the system for port 0 is known and can
    // be printed. Both ways of failing end up as a value not above zero.
    const int porta = op.porta > 0 ? (servidor.bind_to_port(op.host, op.porta) ? op.porta : -1)
                                   : servidor.bind_to_any_port(op.host);
    if (porta <= 0) {
        std::fprintf(stderr, "quorvel-peer-identidade: não foi possível escutar em %s:%d\n", op.host.c_str(), op.porta);
        return 1;
    }
    std::printf("porta %d\n", porta);
    // Standard output is buffered when it goes to a pipe; without the flush, a parent waiting for
    // the port line would not receive it.
    std::fflush(stdout);

    if (op.sairComStdin) {
        // The test that started us went away: stop with it.
        std::thread([&servidor] {
            char b[256];
            while (true) {
                // What is read is thrown away; only the end of input matters. A read interrupted
                // by a signal is tried again, and any other error counts as the end.
                const ssize_t n = ::read(STDIN_FILENO, b, sizeof b);
                if (n == 0 || (n < 0 && errno != EINTR)) break;
            }
            // Makes listen_after_bind return in the main thread. The thread is detached because it
            // may still be blocked in read when the server ends for another reason, and joining it
            // would then hang the exit.
            servidor.stop();
        }).detach();
    }
    return servidor.listen_after_bind() ? 0 : 1;
}
