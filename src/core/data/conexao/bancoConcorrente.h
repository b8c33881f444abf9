#pragma once
#include "core/data/conexao/uBanco.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// Several stations on one database: whose clock orders the money, what happens when two of
// them change one row, and what the user is told while the server cannot be reached.

// The clocks. Times that order money and stock (entries, movements, counts, openings and
// closings) are the database server's, never a station's: stations whose clocks disagree
// would otherwise put a payment outside every period or a sale before a later count.
//
// The station's own clock. Tests shift it (desvioMs) to play a station whose clock is off.
QDateTime agoraEstacao();
void definirDesvioRelogioEstacao(qint64 desvioMs);
// The server's time now, read on db (inside db's transaction when one is open); on SQLite the
// station's. Nothing with erro when the server cannot be asked.
std::optional<QDateTime> horaDoServidor(const QSqlDatabase& db, QString* erro = nullptr);
// The server's time without a round trip: the station's clock corrected by the difference
// measured when this thread's main connection opened (none measured: the station's).
QDateTime agoraDoBanco();
// That difference (server minus station) in milliseconds; nothing before it is measured.
std::optional<qint64> diferencaRelogioServidorMs();
// A station more than this off the server is warned at login.
inline constexpr qint64 kDiferencaRelogioAvisoMs = 60000;

// Whether a database error says the row was changed or locked by another station's
// transaction (the work is done again from the start), and whether it says the connection to
// the server is gone.
bool erroConflitoConcorrente(const QString& erro);
bool erroConexaoPerdida(const QSqlError& erro);
// The message for the user while the database server cannot be reached.
QString mensagemServidorInacessivel();
// The text of a failed statement on db for the user: that message when the connection is
// gone, else the database's own text.
QString textoErroBanco(const QSqlDatabase& db, const QSqlError& erro);

// Whether the row of that table and id can be taken now: another station's transaction holding
// it (a register taken by a payment) is waited for limiteMs at most, in a short transaction of
// its own on db's attachment that takes nothing and ends at once. *ocupada true when the other
// station still held it then, so the caller tells the user what is busy instead of waiting
// behind a station that may never let go. Outside Firebird the row is always free. False with
// erro on a database error.
bool linhaLivreEm(const QSqlDatabase& db, const QString& tabela, const QString& id, int limiteMs, bool* ocupada,
                  QString* erro = nullptr);
// How long a station waits for a row another one holds before it is told.
inline constexpr int kEsperaLinhaOcupadaMs = 5000;

// Updates the given columns of the row with that id, stamped as atualizarLinha does, only
// while the row still holds the given values (condicoes: column -> value), so that two
// stations changing one row cannot both go by what they read before: the rows changed (0 or
// 1), -1 on error.
int atualizarLinhaSe(const QSqlDatabase& db, const QString& tabela, const QString& id, QVariantMap campos,
                     const QVariantMap& condicoes, QString* erro = nullptr);
