#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Every write of a row sets dataupdate (now, UTC) and sincronizado = 0, so the next cloud push
// uploads it; a new row without an id gets a new one. These helpers are the only place that
// stamps rows: callers pass the columns they change, never the stamp.
//
// They also refuse a row with a number its column cannot keep (problemaValoresLinha, the column
// types the schema library gives every program that links it), with a message for the user,
// before anything is sent: nothing is written.

// Stamps the column map (dataupdate, sincronizado) for the dialect of db.
void carimbarLinha(QVariantMap& campos, const QSqlDatabase& db);

// A date-time as the dialect stores it: a timestamp on Firebird, the SQL text on SQLite.
QVariant valorDataHora(const QSqlDatabase& db, const QDateTime& quando);

// True for a lower-case table or column name of letters, digits and '_'.
bool identificadorValido(const QString& nome);

// Inserts a stamped row; the id is campos["id"] or a new one. Answers the id, empty on error.
QString inserirLinha(const QSqlDatabase& db, const QString& tabela, QVariantMap campos, QString* erro = nullptr);

// Inserts stamped rows, each as inserirLinha would, every one checked before any is sent. On
// Firebird the rows of one set of columns go to the server together, several to a statement
// (textoBlocoInsercao), in the order given within each set. A failure can leave some rows
// written: the caller's transaction rolls back.
bool inserirLinhas(const QSqlDatabase& db, const QString& tabela, QList<QVariantMap> linhas, QString* erro = nullptr);

// Inserts a row exactly as given, without the stamp: only for rows that must not count as
// waiting for upload (a placeholder that the cloud's own copy replaces).
bool inserirLinhaSemCarimbo(const QSqlDatabase& db, const QString& tabela, const QVariantMap& campos,
                            QString* erro = nullptr);

// What ends a read of rows of one table so that it takes them for the transaction it runs in
// until that ends, as an update would: another station's write of them waits (bounded by the
// transaction) and then meets what this one stored. On SQLite a transaction that writes holds
// the whole file, so nothing is added.
QString clausulaTravarLinhas(const QSqlDatabase& db);

// Updates the given columns of the row with that id, stamped. False on error or when no row
// has the id.
bool atualizarLinha(const QSqlDatabase& db, const QString& tabela, const QString& id, QVariantMap campos,
                    QString* erro = nullptr);

// Updates the row when it exists, else inserts it with that id.
bool gravarLinha(const QSqlDatabase& db, const QString& tabela, const QString& id, QVariantMap campos,
                 QString* erro = nullptr);
