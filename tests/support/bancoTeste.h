#pragma once
// Small database helpers of the tests: a statement run with bound values, one value, one row.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

struct ConsultaSQL;

// Runs sql with valores bound in order; fails the test, with the database's error and the
// statement, when it does not run.
void executarSQL(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {});
// The first column of the first row; an invalid value when the statement fails or has no row.
QVariant valorSQL(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {});
// Every column of the row of tabela with that id, names in lower case; empty when there is none.
QVariantMap linhaSQL(const QSqlDatabase& db, const QString& tabela, const QString& id);
// The first row of a statement run with valores bound, by column name as the database gives it;
// empty when there is none (the test fails when the statement does not run).
QVariantMap primeiraLinha(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {});

// The "id" column of every row a built query (text and bound values) returns, in its order.
QStringList idsDaConsulta(const QSqlDatabase& db, const ConsultaSQL& consulta);

// How many statements of other connections are running a row's taking (SELECT ... WITH LOCK)
// now, as the server's monitoring tables show them: the stations waiting there for a row
// another one holds. Read in a transaction of its own. trecho: another part of the text that
// names the statements waited in (a sequence's update).
int esperandoLinha(const QSqlDatabase& db, const QString& trecho = QStringLiteral("WITH LOCK"));
