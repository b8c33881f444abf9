#pragma once
#include <QSqlDatabase>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Derived data that the database keeps through triggers (the sales summary, the kept
// balances): a built set is marked by the comment on one of its triggers, so a database
// whose triggers went missing, or that never had them, is built again at the next start.

// Of the triggers named, how many are active, and how many of those carry the mark; false when
// the catalogue cannot be read.
bool lerGatilhosSchema(const QSqlDatabase& db, const QStringList& nomes, const QString& marca, int* ativos,
                       int* marcados);

// As above, and in the same read of the catalogue, of the routines (stored procedures) named,
// each given with its mark, how many carry their own mark in their comment: a routine's mark
// tells which text of it the database holds, apart from the mark of the set its trigger keeps.
bool lerGatilhosSchema(const QSqlDatabase& db, const QStringList& nomes, const QString& marca, int* ativos,
                       int* marcados, const QList<QPair<QString, QString>>& rotinas, int* rotinasMarcadas);

// The same for one trigger: whether it is active, and whether it carries the mark (built).
bool lerGatilhoSchema(const QSqlDatabase& db, const QString& nome, const QString& marca, bool* ativo,
                      bool* construido);

// The same on this thread's main connection through its statement kept prepared
// (TformBanco::linhaPreparada), which sees what is committed: for a check made before every
// search.
bool lerGatilhoSchemaPreparado(const QString& nome, const QString& marca, bool* ativo, bool* construido);

// The statements in order, in one transaction: all of them or none. False with the reason.
bool executarEmTransacaoSchema(const QSqlDatabase& db, const QStringList& comandos, QString* erro = nullptr);
