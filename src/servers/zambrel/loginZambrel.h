#pragma once
#include "servers/comum/tokensServidor.h"

#include <httplib.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Logins of the order-tab web app and the check of its token on every data route.
//
// Three kinds of user log in through POST /set_login with {"usuario", "senha"} (and
// "comanda" for a table's QR code): the account administrator (the account e-mail and
// password, conferirSenhaConta), a registered person (by e-mail, CPF/CNPJ digits or phone
// digits, with the project's password check conferirSenha), and a customer at a table who
// scanned its QR code and types the first characters (4 or more) of the tab's open order. The
// answer gives the profile, the person, a signed token that expires (tokensServidor.h), the
// web app's rights and the user's address.
//
// The web app sends the token as "Authorization: Bearer <token>". A data route without a
// valid token answers 401 {"codigo": "token_invalido", "mensagem", "perfil": "publico"}; a
// request that names another profile or person than its token answers 403.

// The rights of the web app, in the order the login answer lists them.
const QStringList& permissoesMovel();

// Validity of the tokens: [formZambrel] validadetokenhoras (12) and, for a table's QR login,
// validadetokenqrcodehoras (4), whole hours in config-local.ini.
int validadeTokenHoras();
int validadeTokenQrCodeHoras();

// The token of a person (or "admin" with the administrator's id) for this account, valid from
// now for the hours of its kind.
QString funcaoTokenLogin(const QString& pessoaId, const QString& perfil);

// The permission object text of a person ("admin": every right), members in the list's order;
// {"erropermissoes": "erro"} when the rights cannot be read.
QString funcaoObterPermissoes(const QString& pessoaIdOuAdmin);
// The fields of the first address of that owner, as its row document's fields; {} without one.
QJsonObject funcaoObterEndereco(const QString& origemId);
// Whether an open sale of that tab has an id that begins with the typed code (4 characters
// or more, compared in lower case).
bool funcaoQrCodeLogin(const QString& comanda, const QString& codigo);

// POST /set_login.
void uSetLogin(const httplib::Request& req, httplib::Response& res);

// Who a data request is: the token's contents, after checking that the perfil and pid the
// request names (when it names them) are its token's. Fills the refusal (401/403) and answers
// nothing when the request may not go on.
std::optional<DadosToken> exigirLogin(const httplib::Request& req, httplib::Response& res);

// Staff sees the shop's rows; customers and tables only their own.
bool perfilEquipe(const QString& perfil);
