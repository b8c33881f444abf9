/*
 * Keeps the session's cloud tokens usable. verificarTokenFirebase reads them and either keeps
 * them, has renovarTokenFirebase exchange the refresh token, or falls back to
 * loginFirebaseAutomatico with the saved account. Both requests go through a client built from the
 * settings just read, while the API key comes from the session, so carregarChaveNuvemNaSessao has
 * to run first. The renewal lock is taken before the session lock and held through the network
 * call; the session lock covers only the copying of fields.
 */
#include "core/cloud/funcaoLoginFirebase.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/funcaoLog.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/settings/uCriptografia.h"
#include "core/session/uVariaveisGlobais.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <atomic>

namespace {
const QString kArquivo = kArquivoConfigLocal;
const QString kSecaoNuvem = QStringLiteral("Nuvem");
const QString kSecaoConta = QStringLiteral("Quorvel");
const QString kUrlIdentidadePadrao = QStringLiteral("https://identitytoolkit.googleapis.com/");
const QString kUrlTokenPadrao = QStringLiteral("https://securetoken.googleapis.com/");
constexpr int kTempoLimitePadraoMs = 30000;
constexpr int kPrazoTotalPadraoMs = 60000;
constexpr int kLimiteRespostaPadraoKB = 1024;
// A token counts as due this long before the expiry the service gave.
constexpr int kMargemSegundos = 300;

// -1: decided by the executable's name.
std::atomic<int> g_esquecerConta{-1};

QString comBarraFinal(QString url)
{
    if (!url.endsWith('/')) url += '/';
    return url;
}

QString texto(const QJsonObject& o, const QString& nome)
{
    const QJsonValue v = o.value(nome);
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Takes the value as a number or as text, so 3600 and "3600" both give 3600. A missing member,
// null, text that is no integer or a number such as 3600.5 gives padrao.
int inteiro(const QJsonObject& o, const QString& nome, int padrao)
{
    const QJsonValue v = o.value(nome);
    if (v.isDouble()) return v.toInt(padrao);
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : padrao;
}

bool producao() { return SessaoGlobal.modoProducao == 1; }

void registrar(const QString& linha, const QString& nome = QStringLiteral("loginFirebase"))
{
    if (!producao()) gravarLog(linha, nome, QStringLiteral("\\"));
}

// The service refused these credentials; asking again with them cannot succeed.
bool recusaDefinitiva(const RespostaHttp& r)
{
    if (r.status < 400 || r.status >= 500) return false;
    static const QStringList codigos = {
        QStringLiteral("EMAIL_NOT_FOUND"),  QStringLiteral("INVALID_PASSWORD"),
        QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("USER_DISABLED"),
        QStringLiteral("INVALID_EMAIL"),    QStringLiteral("MISSING_PASSWORD"),
    };
    // codigoErroNuvem has already cut the explanation, so the whole code can be compared. An
    // unlisted or empty code answers false, which loginFirebaseAutomatico treats as temporary, and
    // the saved account survives.
    return codigos.contains(codigoErroNuvem(r));
}

HttpCliente clienteNuvem(const ConfiguracaoNuvem& cfg)
{
    HttpCliente cliente;
    cliente.definirTempoLimite(cfg.tempoLimiteMs, cfg.tempoLimiteMs);
    cliente.definirPrazoTotal(cfg.prazoTotalMs);
    cliente.definirLimiteResposta(cfg.limiteRespostaBytes);
    return cliente;
}

void esquecerContaSalva()
{
    const QString vazio;
    // One write: another program reading the file never sees half an account.
    gravarINIValores(kSecaoConta,
                     {{QStringLiteral("FirebaseLocalId"), vazio},
                      {QStringLiteral("FirebaseLocalUID"), vazio},
                      {QStringLiteral("Firebaseemail"), vazio},
                      {QStringLiteral("SenhaAdministrador"), vazio},
                      {QStringLiteral("FirebaseRefreshToken"), vazio},
                      {QStringLiteral("FirebaseEmailVerified"), QStringLiteral("false")}},
                     kArquivo);
    // renovarTokenFirebase prefers the session's refresh token to the stored one, so clearing the
    // file alone would leave the account renewable.
    gravarSessao(&TSessaoGlobal::firebaseRefreshToken, vazio);
}
}

ConfiguracaoNuvem lerConfiguracaoNuvem()
{
    const ArquivoINI ini(kArquivo);
    ConfiguracaoNuvem c;
    c.apiKey = ini.lerString(kSecaoNuvem, QStringLiteral("ApiKey"), QString()).trimmed();
    const QString identidade = ini.lerString(kSecaoNuvem, QStringLiteral("UrlIdentidade"), QString()).trimmed();
    const QString token = ini.lerString(kSecaoNuvem, QStringLiteral("UrlToken"), QString()).trimmed();
    // Callers append paths such as "v1/token" straight to the base, so the slash must be there; a
    // blank setting counts as absent.
    c.urlIdentidade = comBarraFinal(identidade.isEmpty() ? kUrlIdentidadePadrao : identidade);
    c.urlToken = comBarraFinal(token.isEmpty() ? kUrlTokenPadrao : token);
    const int tempo = ini.lerInteger(kSecaoNuvem, QStringLiteral("TempoLimiteMs"), kTempoLimitePadraoMs);
    c.tempoLimiteMs = tempo > 0 ? tempo : kTempoLimitePadraoMs;
    const int prazo = ini.lerInteger(kSecaoNuvem, QStringLiteral("PrazoTotalMs"), kPrazoTotalPadraoMs);
    c.prazoTotalMs = prazo > 0 ? prazo : kPrazoTotalPadraoMs;
    const int limiteKB = ini.lerInteger(kSecaoNuvem, QStringLiteral("LimiteRespostaKB"), kLimiteRespostaPadraoKB);
    // Widened to 64 bits before multiplying: 4000000 KB is 4096000000 bytes, more than an int
    // holds. Zero or less falls back to 1024 KB, that is 1048576 bytes.
    c.limiteRespostaBytes = qint64(limiteKB > 0 ? limiteKB : kLimiteRespostaPadraoKB) * 1024;
    return c;
}

// Addresses and limits are read from the file again for each request, but the key is taken from
// the session, so a changed ApiKey needs this call to reach them.
void carregarChaveNuvemNaSessao()
{
    gravarSessao(&TSessaoGlobal::firebaseApiKey, lerConfiguracaoNuvem().apiKey);
}

RespostaHttp enviarIdentidade(const QString& caminho, const QJsonObject& corpo)
{
    const ConfiguracaoNuvem cfg = lerConfiguracaoNuvem();
    const QString chave = lerSessao(&TSessaoGlobal::firebaseApiKey);
    return clienteNuvem(cfg).post(cfg.urlIdentidade + caminho + "?key=" + QString::fromLatin1(QUrl::toPercentEncoding(chave)),
                        QJsonDocument(corpo).toJson(QJsonDocument::Compact), "application/json");
}

DadosLoginNuvem lerDadosLogin(const QJsonObject& o)
{
    DadosLoginNuvem d;
    d.idToken = texto(o, QStringLiteral("idToken"));
    d.refreshToken = texto(o, QStringLiteral("refreshToken"));
    d.localId = texto(o, QStringLiteral("localId"));
    d.expiresIn = inteiro(o, QStringLiteral("expiresIn"), 3600);
    return d;
}

QString uidDaConta(const QString& localId)
{
    return localId.isEmpty() ? QString() : gerarMD5(localId, 1);
}

void aplicarLoginNaSessao(const DadosLoginNuvem& d, bool definirValidade)
{
    const QString uid = uidDaConta(d.localId);
    // With expiresIn 3600 the stored expiry is 3300 s from now. An invalid QDateTime makes the
    // guard renew at its next run.
    const QDateTime validade = definirValidade
        ? QDateTime::currentDateTime().addSecs(qint64(d.expiresIn) - kMargemSegundos)
        : QDateTime();
    // A renewal running on a worker must not overwrite these with the tokens it asked for.
    QMutexLocker renovacao(&travaRenovacaoToken());
    // All five fields change under one lock, so a reader holding it cannot pair one account's
    // token with another's id. The renewal lock comes first, the same order as in the renewal
    // itself.
    QMutexLocker l(&travaSessao());
    SessaoGlobal.firebaseIdToken = d.idToken;
    SessaoGlobal.firebaseRefreshToken = d.refreshToken;
    SessaoGlobal.firebaseLocalId = d.localId;
    SessaoGlobal.firebaseLocalUID = uid;
    SessaoGlobal.firebaseTokenValidade = validade;
}

// An HTTP error whose body is a JSON object is returned like a success, so the caller has to look
// at its members or at the status.
QJsonObject objetoResposta(const RespostaHttp& r)
{
    if (!r.respondeu()) throw ErroHttp(r.erro);
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw ErroHttp(QStringLiteral("Resposta inválida do serviço (HTTP %1).").arg(r.status));
    return doc.object();
}

QString codigoErroNuvem(const RespostaHttp& r)
{
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    if (!doc.isObject()) return {};
    // "INVALID_PASSWORD : some text" ends as "INVALID_PASSWORD". Absent members read as empty
    // values in Qt's JSON classes, so a body of another shape gives an empty code.
    const QString mensagem = doc.object().value("error").toObject().value("message").toString();
    return mensagem.section(QStringLiteral(" : "), 0, 0).trimmed();
}

// Recursive because verificarTokenFirebase keeps it while calling renovarTokenFirebase and
// loginFirebaseAutomatico, which lock it again, as does aplicarLoginNaSessao; a plain mutex would
// deadlock there.
QRecursiveMutex& travaRenovacaoToken()
{
    static QRecursiveMutex trava;
    return trava;
}

bool esquecerContaNuvemAoFalhar()
{
    const int v = g_esquecerConta.load();
    if (v >= 0) return v == 1;
    if (!QCoreApplication::instance()) return false;
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName() == QLatin1String("quorvel");
}

void definirEsquecerContaNuvemAoFalhar(bool esquecer) { g_esquecerConta = esquecer ? 1 : 0; }

void verificarTokenFirebase()
{
    // Taken before the tokens are read: a thread that waited here while another renewed then sees
    // the new token and expiry and returns without a second request.
    QMutexLocker trava(&travaRenovacaoToken());
    QString idToken, refreshToken;
    QDateTime validade;
    {
        QMutexLocker l(&travaSessao());
        idToken = SessaoGlobal.firebaseIdToken;
        refreshToken = SessaoGlobal.firebaseRefreshToken;
        validade = SessaoGlobal.firebaseTokenValidade;
    }
    if (idToken.isEmpty() || refreshToken.isEmpty()) {
        loginFirebaseAutomatico();
        return;
    }
    const QDateTime agora = QDateTime::currentDateTime();
    // The stored expiry is already 300 s early and this asks for 300 s more, so a 3600 s token is
    // kept for about 3000 s. Without a valid expiry the token is renewed.
    if (validade.isValid() && agora < validade && agora.secsTo(validade) >= kMargemSegundos) return;
    // False leads to the silent log in; an ErroHttp passes through to the caller instead, with no
    // log in tried.
    if (renovarTokenFirebase()) return;
    loginFirebaseAutomatico();
}

bool renovarTokenFirebase()
{
    QMutexLocker trava(&travaRenovacaoToken());
    QString refreshToken = lerSessao(&TSessaoGlobal::firebaseRefreshToken);
    const QString chave = lerSessao(&TSessaoGlobal::firebaseApiKey);
    // When the session holds no refresh token, the stored one is decrypted and kept there, so
    // later renewals need not read the file.
    if (refreshToken.isEmpty()) {
        refreshToken = descriptografar(lerINIString(kSecaoConta, QStringLiteral("FirebaseRefreshToken"), kArquivo, QString()));
        gravarSessao(&TSessaoGlobal::firebaseRefreshToken, refreshToken);
    }
    if (refreshToken.isEmpty() || chave.isEmpty()) return false;

    const ConfiguracaoNuvem cfg = lerConfiguracaoNuvem();
    const RespostaHttp r = clienteNuvem(cfg).post(
        cfg.urlToken + "v1/token?key=" + QString::fromLatin1(QUrl::toPercentEncoding(chave)),
        "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(refreshToken),
        "application/x-www-form-urlencoded");
    // Thrown rather than answered false, since false would send verificarTokenFirebase on to a log
    // in over the same failing network.
    if (!r.respondeu()) throw ErroHttp(r.erro);

    if (r.sucesso()) {
        const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
        if (doc.isObject()) {
            const QJsonObject o = doc.object();
            const QString novoId = texto(o, QStringLiteral("id_token"));
            const QString novoRefresh = texto(o, QStringLiteral("refresh_token"));
            const int vida = inteiro(o, QStringLiteral("expires_in"), 3600);
            {
                QMutexLocker l(&travaSessao());
                // Written even when empty, so a 2xx answer without id_token leaves no old token in
                // use, and the false returned below starts the log in. An answer without a new
                // refresh token leaves the current one, which later renewals still need.
                SessaoGlobal.firebaseIdToken = novoId;
                if (!novoRefresh.isEmpty()) SessaoGlobal.firebaseRefreshToken = novoRefresh;
                SessaoGlobal.firebaseTokenValidade = QDateTime::currentDateTime().addSecs(qint64(vida) - kMargemSegundos);
            }
            registrar(novoId.isEmpty() ? QStringLiteral("Renovação do token sem id_token na resposta")
                                       : QStringLiteral("Token Firebase renovado com sucesso"));
            return !novoId.isEmpty();
        }
    }
    // An error answer is logged by its code; only a body without one is logged as it came.
    const QString codigo = codigoErroNuvem(r);
    registrar(QStringLiteral("Erro ao renovar token: %1 %2")
                  .arg(r.status)
                  .arg(codigo.isEmpty() ? trechoCorpoHttp(r.corpo) : codigo));
    return false;
}

void loginFirebaseAutomatico()
{
    QMutexLocker trava(&travaRenovacaoToken());
    QString email, senhaGuardada;
    {
        const ArquivoINI ini(kArquivo);
        email = ini.lerString(kSecaoConta, QStringLiteral("Firebaseemail"), QString());
        senhaGuardada = ini.lerString(kSecaoConta, QStringLiteral("SenhaAdministrador"), QString());
    }
    if (email.isEmpty()) return;

    try {
        const QJsonObject corpo{{"email", email},
                                {"password", descriptografar(senhaGuardada)},
                                {"returnSecureToken", true}};
        const RespostaHttp r = enviarIdentidade(QStringLiteral("v1/accounts:signInWithPassword"), corpo);
        // No answer, or a body that is not an object, throws here before anything in the session
        // is touched. A refusal with a JSON body goes on with an empty idToken.
        const DadosLoginNuvem d = lerDadosLogin(objetoResposta(r));

        if (d.idToken.isEmpty() && !recusaDefinitiva(r)) {
            // Too many attempts, a fault of the service, a key problem: the account is still
            // good, so the session and the saved keys stay as they are.
            registrar(QStringLiteral("Login automático não concluído (HTTP %1 %2); a conta salva foi mantida.")
                          .arg(r.status)
                          .arg(codigoErroNuvem(r)));
            return;
        }

        if (d.idToken.isEmpty()) {
            // Refused for good: the tokens of these credentials are dropped, but the account id
            // stays, since it names the open database and the administrator.
            {
                QMutexLocker l(&travaSessao());
                SessaoGlobal.firebaseIdToken.clear();
                SessaoGlobal.firebaseRefreshToken.clear();
                SessaoGlobal.firebaseTokenValidade = QDateTime();
            }
            registrar(QStringLiteral("Login Inválido! Confira suas informações.\r\rSe ainda não possui uma Conta, "
                                     "clique no botão \"Criar Conta\"."));
            // Where this answers false, the saved e-mail and password stay in the file, so the
            // next silent log in tries them again.
            if (esquecerContaNuvemAoFalhar()) esquecerContaSalva();
            return;
        }

        aplicarLoginNaSessao(d, true);
        registrar("FirebaseLocalId: " + d.localId);
        registrar("FirebaseLocalUID: " + uidDaConta(d.localId));
        if (!d.refreshToken.isEmpty()) {
            const QString cifrado = criptografar(d.refreshToken);
            // An empty result of criptografar is not written, so a token stored earlier is not
            // wiped.
            if (!cifrado.isEmpty())
                gravarINIString(kSecaoConta, QStringLiteral("FirebaseRefreshToken"), cifrado, kArquivo);
        }
    } catch (const std::exception& e) {
        // The exception ends here, unlike that of a renewal, so verificarTokenFirebase returns
        // normally and its caller has to look at the session's id token.
        registrar(QStringLiteral("Houve um exceção, provavelmente offline... não fazemos nada.. deixa o cara!\r\r")
                      + QString::fromStdString(e.what()),
                  QStringLiteral("erro_93_login_firebase"));
    }
}
