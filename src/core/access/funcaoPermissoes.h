#pragma once
#include <QHash>
#include "core/access/tabelaPermissoes.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QObject;

// Named rights of the people who work with the programs. A right is a text (the caption of
// the permission editor's box, or a text composed the same way); it is held per person and per
// company as a row of "permissoes" whose id is derived from the person, the right's key and
// the company, and whose "permissao" holds a marker derived from that id and the person.
// Revoking keeps the row with kPermissaoRevogada, so the change travels like any other.
// The administrator (the account owner) holds every right without rows.
//
// Every check is one read by primary key (permissoesConcedidas: one read for several rights,
// pessoasComPermissao for several people); nothing is cached. Any thread may call these with
// its own connection (formBanco().Banco() is per thread).

inline constexpr const char* kPermissaoRevogada = "nao-permitido-ok";

// The right's key: accents removed, A-Z lower-cased, every blank removed.
QString chavePermissao(const QString& permissao);
// Row id for a person, a right and a company (empty company: none selected).
QString idLinhaPermissao(const QString& pessoaId, const QString& permissao, const QString& empresaId);
// The value that marks the row as granted.
QString marcadorPermissao(const QString& idLinha, const QString& pessoaId);

// Whether the person (empty: the logged user) holds the right in the selected company. With
// mostrarMensagem a "no" is also told to the user. Any failure answers "no": an unreadable
// database denies everybody, the administrator included, and a check without a person (nobody
// logged in) is denied. A person holds no right while her "pessoas" row is not active; the
// logged user holds none either once her row is gone or her password is no longer the one she
// logged in with, and her session is then ended and she is told why (funcaoSessaoFuncionario.h)
// in place of the refusal. Her row is read in the rights' own statement, no round trip more.
// The administrator needs no row.
bool verificarPermissao(const QString& permissao, bool mostrarMensagem = true, const QString& pessoaId = QString());

// The rights of the list that the person (empty: the logged user) holds in the selected
// company, read in one query: the answers verificarPermissao gives without a message, each
// right as given. Any failure answers none, with *lido false (the read itself failed, as
// opposed to rights not held).
QSet<QString> permissoesConcedidas(const QStringList& permissoes, const QString& pessoaId = QString(),
                                   bool* lido = nullptr);

// The people of the list who hold the right in the selected company, read in one query in db's
// transaction (with their own rows: an inactive person holds none), for a writer that checks the
// several people's orders it writes together. No session is ended here. False with erro when
// the read failed.
// senhas (when given): each person's password as stored, read in the same statement, for a writer
// that also checks that a login's password is still the one it was opened with.
bool pessoasComPermissao(const QSqlDatabase& db, const QString& permissao, const QStringList& pessoas,
                         QSet<QString>* comPermissao, QString* erro = nullptr, QHash<QString, QString>* senhas = nullptr);

// Whether the person's row of the right holds the grant (the administrator: always), whether or
// not she may use it now: what the permission editor shows and saves back for her, so an
// inactive employee keeps her rights for the day she is active again.
bool permissaoGravada(const QString& pessoaId, Permissao permissao);

// The refusal verificarPermissao tells the user for a right not held, and its text (for a
// routine that answers it to its caller).
void avisarSemPermissao(const QString& permissao);
QString mensagemSemPermissao(const QString& permissao);

// For show handlers of work windows: checks the logged user and, on "no", asks the window to
// close once the handler has returned (a queued close). Never throws. Answers the check so
// the handler can skip loading what the user may not see.
bool exigirPermissao(const QString& permissao, bool mostrarMensagem, QObject* janela);

// Grants or revokes the right for the person in the selected company. A right never granted
// is not written when revoked. False, without a message, when the write failed (the reason
// in erro).
bool gravarPermissao(const QString& pessoaId, const QString& permissao, bool conceder, QString* erro = nullptr);

// The same, for a right of the table (the way code names a right).
bool verificarPermissao(Permissao permissao, bool mostrarMensagem = true, const QString& pessoaId = QString());
bool exigirPermissao(Permissao permissao, bool mostrarMensagem, QObject* janela);
bool gravarPermissao(const QString& pessoaId, Permissao permissao, bool conceder, QString* erro = nullptr);
