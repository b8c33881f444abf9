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

// What the server said a failed statement met, by the codes of its status vector, never by the
// words of its message: each failure the server reports with one of these codes (through the Qt
// driver or the data layer's own statements alike) is kept with the text it was reported in, and
// a text that holds that report is known by them. Any other text, whatever its words, has none.
struct FalhaServidor
{
    bool conflito = false;       // isc_update_conflict: the row was changed by a transaction that committed since
    bool impasse = false;        // isc_deadlock
    bool travada = false;        // isc_lock_conflict: held by another transaction, no wait
    bool esperaEsgotada = false; // isc_lock_timeout: still held when the wait ran out
    bool chaveDuplicada = false; // isc_unique_key_violation (or isc_no_dup): the key is another row's
    // Another station's transaction changed or holds the row.
    bool concorrencia() const { return conflito || impasse || travada || esperaEsgotada; }
};
FalhaServidor falhaDoServidor(const QString& erro);

// Whether a database error says the row was changed or held by another station's transaction
// (the server's codes, falhaDoServidor, or mensagemRegistroOcupado they became): a Transacao runs
// its work again from the start, unless the wait was spent already.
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
