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

// Whether a database error says the row was changed or locked by another station's
// transaction (the work is done again from the start).
bool erroConflitoConcorrente(const QString& erro);

// Whether the row of that table and id can be taken now: another station's transaction holding
// it (a register taken by a payment, a sale being written) is waited for limiteMs at most, in a
// short read-only transaction of its own on db's attachment that writes nothing and ends at
// once. *ocupada true when the other station still held it then, so the caller tells the user
// what is busy instead of waiting behind a station that may never let go. A row the caller's
// own transaction took or wrote already is free. Outside Firebird the row is always free. False
// with erro on a database error.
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
