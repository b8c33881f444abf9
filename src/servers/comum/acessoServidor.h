#pragma once
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Who may go on using a login of the servers' web pages. A login (a Zambrel token, a Velmora
// session) was given to a person of one company; it stays that person's only while the person
// is active and her password the one it was opened with, and that company's only while it is the
// servers' selected company. Both servers
// ask this at every request, beside the token's or session's own checks (a Velmora order in
// the transaction that writes it: pessoasComPermissaoECarimbo).

// The rights of the phones, in the order Zambrel's login answer lists them. A person holding
// any of them is staff on the phones; one holding none is a customer.
const QStringList& permissoesMovel();

// What a login (a Zambrel token, a Velmora session) keeps of the password it was opened with:
// the password's stamp (carimboSenha, core/access) under the tokens' secret, so that what a
// phone holds says nothing of the password. Empty for an empty stamp (no password).
QString carimboAcesso(const QString& carimboDaSenha);
// The administrator's: of the account password (carimboSenhaConta).
QString carimboAcessoConta();

enum class SituacaoPessoa { Ativa, Inativa, Falhou };
// The person behind a login as she stands now: active or not, the stamp of her password
// (carimboAcesso) and whether she holds one of the phones' rights (staff). One statement by
// the person's key with the count of her phones' rights beside it, its one row read in the call
// that runs it, kept prepared on the thread's connection (formBanco().linhaPreparada): it sees a
// change committed by any station a moment ago and costs the request the one round trip the
// person's read already was. A person who is not there is inactive.
struct PessoaAcesso
{
    SituacaoPessoa situacao = SituacaoPessoa::Falhou;
    QString carimbo;
    bool equipe = false;
};
PessoaAcesso lerPessoaAcesso(const QString& pessoaId, QString* erro = nullptr);

// Whether a login given to that person with that stamp may go on: the person active and her
// password the one it was opened with. *equipe: she holds a phones' right now.
enum class AcessoPessoa { Valido, Inativa, SenhaTrocada, Falhou };
AcessoPessoa conferirAcessoPessoa(const QString& pessoaId, const QString& carimbo, bool* equipe = nullptr, QString* erro = nullptr);

// Whether a login's stamp is the stamp of the password as stored now (carimboAcesso of it),
// compared in constant time.
bool carimboDoAcessoConfere(const QString& atual, const QString& doLogin);

// For a writer that checks the logins whose writes it does together, in its own transaction:
// the people of the list who hold the right now (pessoasComPermissao: an inactive person holds
// none) and the stamp of each one's password as stored now (carimboAcesso), in one statement.
// False with erro when the read failed.
bool pessoasComPermissaoECarimbo(const QSqlDatabase& db, const QString& permissao, const QStringList& pessoas,
                                 QSet<QString>* comPermissao, QHash<QString, QString>* carimbos, QString* erro = nullptr);

// The message for a login of a person no longer active, or of another company.
QString mensagemAcessoEncerrado();
// The message for a login whose password was changed since it was opened.
QString mensagemSenhaAlterada();
