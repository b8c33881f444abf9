#pragma once
#include "servers/comum/acessoServidor.h"
#include "servers/comum/tokensServidor.h"

#include <httplib.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class LimiteLogin;

// Logins of the order-tab web app and the check of its token on every data route.
//
// Three kinds of user log in through POST /set_login with {"usuario", "senha"} (and
// "comanda" for a table's QR code): the account administrator (the account e-mail and
// password, conferirSenhaConta), a registered person (by e-mail, CPF/CNPJ digits or phone
// digits, with the project's password check conferirSenha; a login two active people answer to
// is refused with "login_ambiguo" and the owner told in the log), and a customer at a table who
// scanned its table's QR code, which carries the table's signed code (codigoQrComanda). The
// answer gives the profile, the person, a signed token that expires (tokensServidor.h), the
// web app's rights and the user's address.
//
// The web app sends the token as "Authorization: Bearer <token>". A data route without a
// valid token answers 401 {"codigo": "token_invalido", "mensagem", "perfil": "publico"}; a
// request that names another profile or person than its token answers 403. A token stays valid
// only while its person is active and her password (the account's, for the administrator) is
// the one it was opened with; the check reads the person once per request, and also tells
// whether she is staff at that moment (DadosToken::equipe): what staff reads and writes follows
// the rights held now, not the profile the login found.

// The rights of the web app, in the order the login answer lists them: permissoesMovel().

// Validity of the tokens: [formZambrel] validadetokenhoras (12) and, for a table's QR login,
// validadetokenqrcodehoras (4), whole hours in config-local.ini.
int validadeTokenHoras();
int validadeTokenQrCodeHoras();

// The token of a person (or "admin" with the administrator's id) for this account, valid from
// now for the hours of its kind, with the stamp of the password stored now; empty for a person
// who is not active (or could not be read).
QString funcaoTokenLogin(const QString& pessoaId, const QString& perfil);

// The permission object text of a person ("admin": every right), members in the list's order;
// {"erropermissoes": "erro"} when the rights cannot be read.
QString funcaoObterPermissoes(const QString& pessoaIdOuAdmin);
// The fields of the first address of that owner, as its row document's fields; {} without one.
QJsonObject funcaoObterEndereco(const QString& origemId);
// Whether the code is the signed code of that tab of this server's account and company.
bool funcaoQrCodeLogin(const QString& comanda, const QString& codigo);
// What a table's QR code holds: the web app's address (origem, "http://host:port") with the
// tab and its code; empty when the tokens' secret cannot be read.
QString enderecoQrComanda(const QString& origem, int comanda);

// GET /qrcode_comandas (the administrator): the QR codes of the shop's tabs, [{numero,
// endereco, svg}], addressed as the administrator's browser reached the server.
void qrCodesComandas(const httplib::Request& req, httplib::Response& res);

// POST /set_login. Failed logins count in falhas (limiteTentativas.h: per address, per address
// with the person found or the table, per person); past a limit the answer is 429 with how long
// to wait, and nothing is hashed.
void uSetLogin(const httplib::Request& req, httplib::Response& res, LimiteLogin& falhas);

// Who a data request is: the token's contents, after checking that the perfil and pid the
// request names (when it names them) are its token's. Fills the refusal (401/403) and answers
// nothing when the request may not go on.
std::optional<DadosToken> exigirLogin(const httplib::Request& req, httplib::Response& res);

// The profiles of staff's logins (the administrator, an employee at login). Whether a request
// is staff's now is exigirLogin's DadosToken::equipe.
bool perfilEquipe(const QString& perfil);
