#pragma once
#include <QString>

// Access passwords of employees (pessoas.senha).
//
// A password is compared without regard to letter case and to blanks around it, so what is
// hashed is its normalised form: lower case (full case mapping, accented letters included),
// then trimmed. The stored form is a salted slow hash (libsodium Argon2id, interactive limits)
// written as "$qv1$" + base64(16-byte salt) + "$" + base64(16-byte digest): 50 characters, the
// width the column has in every database and the cloud documents. The prefix names the cost
// ("$qv0$": libsodium's minimum, made only while tests ask for it). A standard Argon2 string
// ("$argon2id$...") is also checked. Rows written before the hash still hold the password
// plain or encrypted by criptografar; conferirSenha accepts such a value and says that the row
// should get the hash.

// The normalised form that is hashed and compared.
QString normalizarSenha(const QString& senha);

// The stored form of a password: the hash of its normalised form, a fresh salt each call.
// Empty when the normalised password is empty (nobody logs in with a blank password) or
// hashing failed.
QString gerarHashSenha(const QString& senha);

// True when the stored value is a hash (our form or a standard Argon2 string).
bool ehHashSenha(const QString& armazenada);

// True when the typed password matches the stored value. A stored hash is checked only as a
// hash; any other stored value is an older form (plain, or encrypted by criptografar), and a
// match with it (or with a hash below the current cost) sets *precisaAtualizar so that the
// caller replaces it by gerarHashSenha(digitada).
// An empty stored value or an empty normalised password never matches.
bool conferirSenha(const QString& digitada, const QString& armazenada, bool* precisaAtualizar = nullptr);

// The stamp of a stored password: what a login opened by that password keeps, so that it ends
// when the password changes. It is derived from the stored value (no column of its own): every
// change writes a new hash with a fresh salt, so even the same password typed again gives a new
// stamp, and the conversion of an older form to the hash at login changes it too (the login
// takes the stamp after it). 32 hexadecimal digits of a one-way digest; empty for an empty
// stored value (nobody logs in without a password). The account's administrator has no row: the
// stamp of the account password as stored decrypted (carimboSenhaConta) plays that part.
QString carimboSenha(const QString& armazenada);

// At most kHashesSimultaneos hashes run at once in a process (each takes 64 MiB and a core for
// a fraction of a second): the others wait their turn, so a burst of logins cannot exhaust the
// memory. A server that would rather refuse than keep a thread waiting takes the turn first
// with VezSenha and answers "try later" when it does not come in time; the hashes the holder
// runs meanwhile use that turn.
inline constexpr int kHashesSimultaneos = 2;
class VezSenha
{
public:
    explicit VezSenha(int esperaMs);
    ~VezSenha();
    VezSenha(const VezSenha&) = delete;
    VezSenha& operator=(const VezSenha&) = delete;
    bool obtida() const { return m_obtida; }

private:
    bool m_obtida = false;
};

// Tests only: new hashes use libsodium's minimum cost, so that a test suite logging many people
// in stays fast. Checking a stored hash always uses the cost its prefix names.
void usarCustoMinimoSenhaEmTestes(bool minimo);
