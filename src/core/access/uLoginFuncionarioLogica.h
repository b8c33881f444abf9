#pragma once
#include "core/settings/funcaoConfigINI.h"
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The employee login: who works at this computer. An employee is an active row of "pessoas"
// found by the digits of its CPF/CNPJ or by its e-mail, with its access password (see
// funcaoSenha.h); the administrator logs in with the account e-mail and the account password
// that the cloud login stored (encrypted) on this computer, without touching the database.
//
// Settings in config-local.ini, section Quorvel: Firebaseemail, SenhaAdministrador
// (encrypted), FirebaseLocalUID, and the remembered login checkLembrarLogin ("true"/"false"),
// edLogin and edSenha (encrypted).

inline constexpr const char* kSecaoLoginFuncionario = "Quorvel";

// The remembered login read when the login window opens. A remembered password that is not
// stored encrypted is not used (and is erased).
struct LoginLembrado
{
    bool lembrar = true;
    QString login;
    QString senha;
};
LoginLembrado lerLoginLembrado();

enum class ResultadoLoginFuncionario {
    LoginVazio,          // told "Informe o CPF ou E-mail..."; nothing changed
    SenhaVazia,          // told "Informe a senha..."; nothing changed
    Administrador,       // the administrator is logged in
    Funcionario,         // the employee is logged in
    SenhaIncorreta,      // a person was found, the password differs
    SenhaContaIncorreta, // no person, the login is the account's e-mail
    NaoCadastrado,       // no active person with that login
    LoginAmbiguo,        // two or more active people answer to that login: refused, told
    LoginNuvem,          // no person, the login is the stored account e-mail: the caller runs the
                         // administrator's cloud login
    ErroBanco,           // the lookup failed; told to the user; nothing changed
};

inline bool loginEfetuado(ResultadoLoginFuncionario r)
{
    return r == ResultadoLoginFuncionario::Administrador || r == ResultadoLoginFuncionario::Funcionario;
}

// One login attempt with the typed texts (login already trimmed or not). Messages go through
// mensagens(). On success the session's user becomes the person (or "Administrador"), tied to
// the password's stored form (usuarioSenha: see funcaoSessaoFuncionario.h), and the
// cash register and the property are cleared; a failed attempt leaves the user who was
// working logged in. Except for the empty-field and database-error cases, the remembered login
// is rewritten: kept (encrypted password) when lembrar is set and the attempt succeeded,
// erased otherwise. A person whose password was still stored in an older form gets the hash.
// The warning of a login on a station whose clock is more than a minute off the database
// server's (server minus station, in ms); empty within that minute. A successful login shows it.
QString mensagemRelogioDivergente(qint64 servidorMenosEstacaoMs);

ResultadoLoginFuncionario efetuarLoginFuncionario(const QString& login, const QString& senha, bool lembrar);

// The administrator's check, the same in every program that logs people in: the login is the
// account e-mail (blanks around it and letter case do not count) and the password is the
// account password that the cloud login stored encrypted, exactly. Answers the administrator's
// person id, empty when it does not match (or no account or encrypted password is stored).
QString conferirSenhaConta(const QString& login, const QString& senha);
// Whether the typed login is the account e-mail (the administrator's login), by the same rule.
bool ehLoginDaConta(const QString& login);

// The person a typed login names: the active row of "pessoas" whose "docfin" equals the
// login's digits (when it has any), whose e-mail equals the login in lower case, or (comTelefone,
// the order-tab app's login) whose "fone1" equals the digits, read in one query. A login names
// one person or nobody: when two or more active rows answer to it (the registers' uniqueness was
// broken by a door that does not keep it) nobody is picked, p.ambiguos holds their ids and the
// login refuses (mensagemLoginAmbiguo) and tells the owner (textoLoginAmbiguoParaDono), so that
// nobody logs in with another's password nor is locked out by a row that took her login. False
// with the reason in erro when the lookup failed; p.encontrada false when nobody matches.
struct PessoaDoLogin
{
    bool encontrada = false;
    QString id, nome, senha;
    QStringList ambiguos;
};
bool buscarPessoaLogin(const QString& login, PessoaDoLogin& p, QString* erro, bool comTelefone = false);
// What the user who typed such a login is told, and the line for the owner's log.
QString mensagemLoginAmbiguo();
QString textoLoginAmbiguoParaDono(const PessoaDoLogin& p);

// The stamp of the account password (carimboSenha of it as stored decrypted in config-local.ini):
// the administrator's logins end when it changes. Empty without one. Read again only when the
// file changed.
QString carimboSenhaConta();

// A person's password was right but stored in an older form: from now on only its hash is
// kept. Answers the hash stored; empty when the write failed, which does not stop the login (it
// is logged; the next login tries again).
QString atualizarSenhaPessoa(const QString& pessoaId, const QString& senha);
