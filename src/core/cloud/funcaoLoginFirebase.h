#pragma once
#include "core/cloud/httpCliente.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRecursiveMutex>
#include <QString>

// The owner's cloud account at the identity service and its tokens.
//
// Settings in config-local.ini, section "Nuvem" (defaults = the real services):
//   ApiKey          web API key of the cloud project (installation data; no built-in value)
//   UrlIdentidade   identity service base address, https://identitytoolkit.googleapis.com/
//   UrlToken        secure-token service base address, https://securetoken.googleapis.com/
//   TempoLimiteMs   time-out to connect and of each read or write of a request to them, 30000
//   PrazoTotalMs    deadline of a whole request, however slowly the answer keeps coming, 60000
//   LimiteRespostaKB  largest answer accepted from them, in KB, 1024 (theirs are a few KB)
//
// Token values and passwords are never logged or shown; the refresh token and the
// password reach config-local.ini only through criptografar.

struct ConfiguracaoNuvem
{
    QString apiKey;
    QString urlIdentidade; // ends with '/'
    QString urlToken;      // ends with '/'
    int tempoLimiteMs = 30000;
    int prazoTotalMs = 60000;
    qint64 limiteRespostaBytes = 1024 * 1024;
};

ConfiguracaoNuvem lerConfiguracaoNuvem();
// Main window creation and the servers' start: the web API key of the settings into the
// session, where every identity and token request takes it from.
void carregarChaveNuvemNaSessao();

// POST of a JSON body to <UrlIdentidade><caminho>?key=<session's web API key>.
RespostaHttp enviarIdentidade(const QString& caminho, const QJsonObject& corpo);

// What a log in or sign-up answer gives (a member missing or null reads as its default).
struct DadosLoginNuvem
{
    QString idToken;
    QString refreshToken;
    QString localId;
    int expiresIn = 3600;
};
DadosLoginNuvem lerDadosLogin(const QJsonObject& resposta);
// The account key: lower-case MD5 of the account id; empty for an empty id (the digest of
// an empty text would name a database and an administrator that do not exist).
QString uidDaConta(const QString& localId);
// Writes the answer's tokens and ids into the session (under the session lock); the expiry
// becomes now + (expiresIn - 300) s, or none when definirValidade is false. Only for an answer
// that gave an id token: a refused log in never touches the session's account.
void aplicarLoginNaSessao(const DadosLoginNuvem& dados, bool definirValidade);

// The answer body as a JSON object; ErroHttp when no answer arrived or it is not an object.
QJsonObject objetoResposta(const RespostaHttp& resposta);
// The service's error code of an error answer ("EMAIL_NOT_FOUND", "TOO_MANY_ATTEMPTS_TRY_LATER"...,
// without the explanation that may follow " : "); empty when there is none.
QString codigoErroNuvem(const RespostaHttp& resposta);

// The guard run right before a cloud request: keeps the id token while 300 s or more remain
// before its expiry, else refreshes it, else logs in silently. The request then reads
// firebaseIdToken, which is still empty when both failed. A failure of the network during
// the refresh is thrown (ErroHttp) to the caller.
void verificarTokenFirebase();
// Exchanges the refresh token (the session's, else the stored one) for a new id token. True
// when a non-empty id token was obtained. Throws ErroHttp when the service gave no answer.
bool renovarTokenFirebase();
// Silent log in with the e-mail and password saved by the cloud login. The saved account is
// forgotten only when the service rejects those credentials for good (wrong password,
// unknown or disabled account) and this is the desktop program; a network failure, a
// time-out or a temporary refusal (too many attempts, a service fault) changes nothing. A
// refusal for good drops the session's tokens but never its account id and UID.
void loginFirebaseAutomatico();

// One renewal at a time: the guard, the refresh and the silent log in run under it (it may be
// taken again by the same thread).
QRecursiveMutex& travaRenovacaoToken();

// Whether a silent log in rejected for good forgets the saved account. The desktop program
// does (its executable is named "quorvel"); the servers only empty the session.
bool esquecerContaNuvemAoFalhar();
void definirEsquecerContaNuvemAoFalhar(bool esquecer);
