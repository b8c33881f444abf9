#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// What every page of the waiters' server shares: escaping of the values written into a page,
// the page head with the navigation bar, the footer, element ids made from names, the link
// stamp and the alerts.
//
// Every value that comes from the database or the request goes through html() (element text
// and attribute values in double quotes) or jsTexto() (a JavaScript string literal, safe both
// inside a <script> and inside a double-quoted onclick attribute). Nothing else is pasted.

// The user a login admitted; each request carries its own.
struct UsuarioMovel
{
    QString id;
    QString nome;
    // The session's form token: every form that changes something carries it (field
    // kCampoTokenFormulario), so a page of another site cannot post in the waiter's name.
    QString tokenFormulario;
    // The company the login was made in: the session ends when the server serves another.
    QString empresaId;
    // The stamp of the password the login was made with (carimboAcesso): the session ends when
    // the password changes.
    QString carimbo;
};

inline constexpr const char* kCampoTokenFormulario = "token";
// The hidden input with the user's form token.
QString campoTokenFormulario(const UsuarioMovel& usuario);
// Whether the request's form carries the user's token (compared in constant time).
bool tokenFormularioValido(const UsuarioMovel& usuario, const QString& recebido);

// Text escaped for HTML: & < > " ' become entities.
QString html(const QString& texto);
// A JavaScript string literal in single quotes: quotes, backslashes, line ends, < > & and the
// double quote escaped as \uXXXX, so that it closes neither a script nor an attribute.
QString jsTexto(const QString& texto);

// Money as the waiter reads it on every page: "R$ 1.294,00" (grouping, two decimals), escaped.
QString moedaMovel(double valor);

// A name cleaned for element ids and captions: accents removed, then only A-Z, a-z, 0-9,
// the blank, "(", "," and "." kept, in their order.
QString idHTMLDoNome(const QString& texto);

// A link stamp: the MD5 of the current date and time in 32 upper-case hexadecimal digits. It
// only makes each link unique.
QString carimboLink();

// "<div class="alert alert-<cor>" role="alert">" + conteudo + "</div>"; conteudo is HTML
// already made safe by the caller.
QString alertaMovel(const QString& cor, const QString& conteudo);

// The icon address of the login page and the brand link: [formStatusServidor] enderecoicone,
// a path of this server by default.
QString enderecoIcone();

// The page head: html element, viewport, title, the local style sheets and scripts, and the
// navigation bar with the monitors and the tab search.
QString movelCabecalho();
// The footer: company, the user's name with the logoff link, the site, the version and the
// client's address.
QString movelRodape(const UsuarioMovel& usuario, const QString& enderecoCliente);

// Lines joined with CR LF after each line.
QString juntarLinhas(const QStringList& linhas);

// The server's user log: lines the requests add and the window shows on demand. Any thread
// may add; it is emptied when it passes 1000 lines so that it never grows without end.
void registrarLogUsuario(const QString& texto);
// Takes every pending line out of the log.
QStringList retirarLogUsuario();
