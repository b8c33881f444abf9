#pragma once
#include "core/data/conexao/reconexaoBanco.h"
#include "core/data/conexao/relogioServidor.h"
#include "core/data/conexao/uBanco.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// Several stations on one database: whose clock orders the money (relogioServidor.h), what
// happens when two of them change one row (here; the data layer's transaction, transacaoBanco.cpp,
// answers it), and what the user is told while the server cannot be reached (reconexaoBanco.h).

// How long a write transaction waits for a row another station's transaction holds before it
// fails (every write transaction carries the wait itself: a Transacao of either kind, and any
// statement the Qt driver runs outside one).
inline constexpr int kEsperaLinhaOcupadaMs = 5000;

// Whether a database error says the row was changed or held by another station's transaction
// (the server's words, or mensagemRegistroOcupado they became): a Transacao runs its work again
// from the start, unless the wait was spent already.
bool erroConflitoConcorrente(const QString& erro);
// The server's words for another station's row as the user reads them (mensagemRegistroOcupado),
// marking that this thread met the row (the Transacao in course runs again whatever message a
// step then gives); any other error as it is.
QString textoConflitoParaUsuario(const QString& erro);
// What the user is told, in place of the server's words, when a row stayed held for the whole
// wait or others kept changing it; a routine that knows the row says its own (the sale's, the
// register's).
QString mensagemRegistroOcupado();

// Takes the row of that table and id in the caller's transaction (SELECT ... WITH LOCK), so
// that what the transaction reads next and the write it decides are done with no other
// station changing the row in between: the parent row of an "at most one" rule (a room for
// its open stay, a register for its session), a row a decision is made on. Another station's
// hold is waited for kEsperaLinhaOcupadaMs at most, then false with erro =
// mensagemRegistroOcupado(), a conflict (erroConflitoConcorrente); so does a row changed by a
// station that ended after this transaction began, for the Transacao to run again. Outside
// Firebird nothing is taken (true). False with erro on a database error.
bool tomarLinha(const QSqlDatabase& db, const QString& tabela, const QString& id, QString* erro = nullptr);

// Updates the given columns of the row with that id, stamped as atualizarLinha does, only
// while the row still holds the given values (condicoes: column -> value), so that two
// stations changing one row cannot both go by what they read before: the rows changed (0 or
// 1), -1 on error.
int atualizarLinhaSe(const QSqlDatabase& db, const QString& tabela, const QString& id, QVariantMap campos,
                     const QVariantMap& condicoes, QString* erro = nullptr);
