#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Login tokens of the servers' web apps. A token names the account, the person, the profile,
// the moment it stops being valid, the company it was given in and the stamp of the password it
// was opened with (carimboAcesso, acessoServidor.h), and is signed with HMAC-SHA-256 under a
// secret made for this installation:
//   base64url(conta \x1f pessoa \x1f perfil \x1f expiry in Unix seconds \x1f empresa \x1f carimbo) "." base64url(mac)
// Nothing in it is secret; it cannot be made or changed without the secret, and it is refused
// after its expiry, for another account or in another company (a token of an earlier form,
// without a company or a stamp, is refused: its phone logs in again). The stamp is compared by
// the request's check of the person (exigirLogin), which reads her anyway. The secret (32 random bytes) is
// kept encrypted by criptografar in config-local.ini [Servidores] segredotokens, created at
// first use and shared by both servers of the installation.

struct DadosToken
{
    QString conta;  // the account id (firebaseLocalId)
    QString pessoa; // the person id ("qrcode<tab>" for a table's QR login)
    QString perfil; // "admin", "funcionario", "cliente", "qrcode"
    QDateTime validade;
    QString empresa; // the company it was given in; empty when made: the selected company
    QString carimbo; // of the password it was opened with; empty for a table's QR login
    // Not part of the token: whether its holder is staff now (the administrator, or a person
    // holding a phones' right at this request), set by the request's check.
    bool equipe = false;
};

QString gerarTokenLogin(const DadosToken& dados);

// The token's contents when it is well formed, signed by this installation, not expired, of
// the account given and of the company given (the selected company when none is given);
// nothing otherwise.
std::optional<DadosToken> conferirTokenLogin(const QString& token, const QString& conta);
std::optional<DadosToken> conferirTokenLogin(const QString& token, const QString& conta, const QString& empresa);

// The code a table's QR carries, so that only who reads that QR logs in at that tab: the
// HMAC of the account, the company and the tab number under the same secret, its first 12
// bytes in base64url (16 characters, 96 bits): short enough for a small QR, far beyond
// guessing. A code made for another company, account or tab never matches.
QString codigoQrComanda(const QString& conta, const QString& empresaId, int comanda);
bool conferirCodigoQrComanda(const QString& codigo, const QString& conta, const QString& empresaId, int comanda);

// The secret itself (created when missing); empty when it cannot be kept encrypted.
QByteArray segredoTokens();
