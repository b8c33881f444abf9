#pragma once
#include "core/settings/funcaoConfigINI.h"
#include "servers/comum/limiteTentativas.h"
#include "servers/velmora/paginaMovel.h"

#include <httplib.h>

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// Logins of the waiters' pages. A login is a session: 128 random bits in the cookie
// "qvmovel" (HttpOnly, SameSite=Strict, Path=/). The sessions are kept in a file beside the
// settings (sessoes-velmora.json, mode 0600) under a hash of their token, never the token, so
// a restart of the server keeps every phone logged in and its open pages' forms valid (the form
// token is derived from the session's). Two phones behind one address have their own sessions, and a
// phone whose address changes stays logged in. A session ends at logoff or when its validity
// runs out: [formStatusServidor] validadesessaohoras, whole hours (12 by default).
//
// Who may log in: the account administrator (the account e-mail and password, as in every
// program) or an active person found by the digits of the CPF/CNPJ or by the e-mail, with the
// project's password check. Failed logins are limited per phone address, per address with the
// person and per person (limiteTentativas.h), counted in a file beside the settings so that a
// restart keeps them: past a limit the page says how long to wait, and nothing is hashed.

inline constexpr const char* kCookieSessaoMovel = "qvmovel";

class SessoesMovel
{
public:
    SessoesMovel();
    // A new session for the user, with a form token of its own; answers the session's token.
    QString criar(UsuarioMovel usuario);
    // The user of a valid session; nothing for an unknown or expired token.
    std::optional<UsuarioMovel> conferir(const QString& token);
    void encerrar(const QString& token);
    // Forgets the sessions in memory; the next use reads them again from the file.
    void limpar();
    // The failed logins of this server.
    LimiteLogin& falhas() { return m_falhas; }

private:
    struct Sessao
    {
        UsuarioMovel usuario;
        QDateTime validade;
        quint64 ordem = 0; // of its making, since the start: the older of two of one validity
    };
    void carregar();
    void gravar() const;
    QMutex m_trava;
    QString m_arquivo;
    QHash<QString, Sessao> m_sessoes; // by the hash of the token
    quint64 m_feitas = 0;
    LimiteLogin m_falhas{caminhoArquivoINI(QStringLiteral("tentativas-login-velmora.json"))};
};

int validadeSessaoHoras();

// The session token the request's cookie carries; empty without one.
QString tokenSessaoMovel(const httplib::Request& req);

// The login page, and the login itself for POST /efetuarlogin (fields "login" and "senha").
// A successful login creates the session and sets its cookie in res.
QString movelPaginaLogin(const httplib::Request& req, httplib::Response& res, SessoesMovel& sessoes);

// Ends the request's session and expires its cookie.
void movelLogoff(const httplib::Request& req, httplib::Response& res, SessoesMovel& sessoes);
