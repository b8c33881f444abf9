#pragma once
#include "core/settings/funcaoConfigINI.h"
#include "servers/comum/limiteTentativas.h"
#include "servers/velmora/paginaMovel.h"

#include <httplib.h>

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

// Logins of the waiters' pages. A login is a session: 128 random bits in the cookie
// "qvmovel" (HttpOnly, SameSite=Strict, Path=/). The sessions are kept in a file beside the
// settings (sessoes-velmora.json, mode 0600) under a hash of their token, never the token, so
// a restart of the server keeps every phone logged in and its open pages' forms valid (the form
// token is derived from the session's). Two phones behind one address have their own sessions, and a
// phone whose address changes stays logged in. A session ends at logoff, when its validity
// runs out ([formStatusServidor] validadesessaohoras, whole hours, 12 by default), or at its
// next use after its person was set inactive, lost every phones' right or had her password
// changed (the session keeps the password's stamp, carimboAcesso; the account's for the
// administrator).
//
// Who may log in: the account administrator (the account e-mail and password, as in every
// program) or an active person found by the digits of the CPF/CNPJ or by the e-mail, with the
// project's password check, who holds one of the phones' rights (conferirAcessoMovel); a login
// two active people answer to opens for neither, and the owner is told in the log. Failed
// logins are limited per phone address, per address with the person and per person
// (limiteTentativas.h), counted in a file beside the settings so that a restart keeps them:
// past a limit the page says how long to wait, and nothing is hashed. A session keeps the
// company it was made in; one kept from before without it is refused (its phone logs in again).

inline constexpr const char* kCookieSessaoMovel = "qvmovel";

// A person's sessions at most: a self-service restaurant's table phones may share one login,
// so the bound is far above the tables of a shop, and only bounds what a flood of logins costs.
// Past it the session that ends is one never used after its login, else one of the address
// that logged in as that person the most (LimiteLogin bounds how often one address may),
// never a phone alone on its address while an address holds two.
inline constexpr int kSessoesPorPessoaMovel = 256;

class SessoesMovel
{
public:
    SessoesMovel();
    // A new session for the user, logged in from that client address, with a form token of its
    // own; answers the session's token.
    QString criar(UsuarioMovel usuario, const QString& endereco = {});
    // The user of a valid session (its use noted); nothing for an unknown or expired token.
    std::optional<UsuarioMovel> conferir(const QString& token);
    // Whether the token's session was ended to make room for the person's newer logins (the
    // login page then says why).
    bool encerradaPeloLimite(const QString& token);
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
        quint64 uso = 0;   // of its last use, since the start (0: not used since)
        bool usada = false; // used after its login (a phone at work, not a login of a flood)
        QString endereco;   // the client address of its login
    };
    void carregar();
    void gravar() const;
    QMutex m_trava;
    QString m_arquivo;
    QHash<QString, Sessao> m_sessoes; // by the hash of the token
    quint64 m_feitas = 0;
    quint64 m_usos = 0;
    // The hashes of the sessions ended for the person's limit, the oldest dropped past a bound.
    QHash<QString, quint64> m_encerradas;
    std::deque<QString> m_ordemEncerradas;
    LimiteLogin m_falhas{caminhoArquivoINI(QStringLiteral("tentativas-login-velmora.json"))};
};

int validadeSessaoHoras();

// The session token the request's cookie carries; empty without one.
QString tokenSessaoMovel(const httplib::Request& req);

// The login page, and the login itself for POST /efetuarlogin (fields "login" and "senha").
// A successful login creates the session and sets its cookie in res.
QString movelPaginaLogin(const httplib::Request& req, httplib::Response& res, SessoesMovel& sessoes);

// Whether a session's user may go on with the waiters' pages, asked at every request: the
// session's company is the server's, and the user is the administrator or an active person
// holding one of the phones' rights (permissoesMovel). A customer's password opens nothing
// here. motivo: the user's message otherwise; Falhou when the database could not tell.
// pessoaNaGravacao: the request's write reads the person with what it writes, in its own
// transaction (an order: pessoasComPermissaoECarimbo), and asks here again only when she fails
// it; only what needs no read (the company, the administrator's stamp) is asked now.
enum class AcessoMovel { Valido, Encerrado, Falhou };
AcessoMovel conferirAcessoMovel(const UsuarioMovel& usuario, QString* motivo = nullptr, bool pessoaNaGravacao = false);

// The login page with a message (a session that ended).
QString movelPaginaLoginAviso(const httplib::Request& req, const QString& mensagem);

// Ends the request's session and expires its cookie.
void movelLogoff(const httplib::Request& req, httplib::Response& res, SessoesMovel& sessoes);
