#pragma once
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlDriver;

// The data layer's one transaction: a unit of work stored whole or not at all, run again when
// another station met it, on the driver's transaction or on one of the client library's own.

// The steps of a unit of work on the connection they run on; false, with the reason, stops it.
using PassosTransacao = std::function<bool(QSqlDatabase&, QString*)>;
// How many times a unit of work runs at most when other stations keep meeting it.
inline constexpr int kTentativasTransacao = 40;

// The data layer's one transaction, by one rule:
// - Inside a transaction the data layer opened on db's connection in this thread (a Transacao
//   of either kind, or a caller's own begin on the connection), the steps join it: they run once
//   and that transaction's end decides; a conflict inside goes up for it to run again.
// - Otherwise it opens its own: all of the steps are stored, or nothing. When another station
//   changed or holds a row the steps need (erroConflitoConcorrente), everything is undone and
//   run again from the start, up to tentativas runs in all: the steps start from what they read,
//   never from what an earlier run left in the caller's variables (1 for steps that cannot).
// - Every write transaction waits for a row another station holds kEsperaLinhaOcupadaMs at
//   most (the Qt driver's and the data layer's own alike): a row still held then ends it at
//   once, undone, with ocupada (mensagemRegistroOcupado() when empty) unless a step said the
//   row's own message; so does a conflict that outlasted every run. The Qt driver gives its
//   transactions (its own begin, and the one each statement outside it runs in) no bound of
//   its own: the bound comes from the programs' own isc_start_transaction (transacaoBanco.cpp),
//   which the driver's plugin calls in place of the client library's and which gives a start
//   without parameters the bounded wait. A program that links without it would wait for good;
//   test_funcaoExecutarSQL.cpp's EscritaEsperaAlgunsSegundosPorTodosOsCaminhosEDizEmPortugues
//   pins it on every path.
// - A conflict is told by the server's codes (falhaDoServidor), on either kind of transaction.
// - propria: on a Firebird attachment the transaction is the data layer's own (the order
//   servers), whose statements stay prepared from one transaction to the next; its steps go
//   through ConsultaPreparada and the helpers built on it, and a Qt statement on db, which
//   would run outside it and commit on its own, is refused by the connection's driver
//   (driverFirebird.h; executarSQL refuses one made before). Elsewhere it is the driver's.
// False with the reason in erro: the step's own, or the database's (the unreachable server's
// message when the connection is gone).
struct Transacao
{
    int tentativas = kTentativasTransacao;
    bool propria = false;
    // What the user is told when a row the steps need stayed held by another station, or
    // changed by others through every run (the sale's message for a sale's writes).
    QString ocupada;
    bool executar(QSqlDatabase db, const PassosTransacao& passos, QString* erro = nullptr) const;
};

// Whether this thread runs the steps of a Transacao propria on db's
// connection now.
bool emTransacaoNativa(const QSqlDatabase& db);
bool emTransacaoNativa(const QSqlDriver* driver);
