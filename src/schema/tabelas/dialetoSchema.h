#pragma once
#include "schema/tabelas/tabelasSchema.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

// What differs between the two dialects of the schema: the head of the create statement and
// the catalogue reads (Firebird RDB$ tables, SQLite sqlite_master and pragma_table_info). The
// type texts are the same in both: SQLite takes Firebird's type names as they are.
//
// Every statement of the schema passes goes through executarSchema, which counts them, so a
// start on an up-to-date database can be measured (comandosSchemaEnviados).

enum class DialetoSchema { Firebird, SQLite };

DialetoSchema dialetoSchema(const QSqlDatabase& db);

// The statement that creates a table, one line per column in the create order:
// CREATE TABLE "<table>" ( on Firebird, CREATE TABLE IF NOT EXISTS "<table>" ( on SQLite.
// A type written with NOT NULL glued to it gets a blank before NOT NULL.
QString comandoCriarTabela(const TabelaSchema& t, DialetoSchema d);
// ALTER TABLE "<table>" ADD "<column>" <type>, the type text as the list gives it.
QString comandoAdicionarColuna(const QString& tabela, const ColunaSchema& c);
// CREATE INDEX <name> ON "<table>" ("<column>", ...); the name goes unquoted, so Firebird keeps
// it in upper case.
QString comandoCriarIndice(const IndiceSchema& i);

// The catalogue query that lists the persistent user tables, in the catalogue's order.
QString consultaTabelasUsuario(DialetoSchema d);
// Runs it; names without the blanks with which Firebird pads them.
bool lerTabelasUsuario(const QSqlDatabase& db, QStringList* tabelas, QString* erro = nullptr);
// Every column of every user table, in one catalogue read: table -> its column names.
bool lerColunasExistentes(const QSqlDatabase& db, QHash<QString, QSet<QString>>* colunas, QString* erro = nullptr);
// The names (upper case) of the user indexes of a Firebird database, in one catalogue read.
bool lerIndicesExistentes(const QSqlDatabase& db, QSet<QString>* indices, QString* erro = nullptr);

// Executes one statement with its values bound in order. False with the database's message.
bool executarSchema(QSqlQuery& q, const QString& sql, const QVariantList& valores = {}, QString* erro = nullptr);
// Runs definition statements whose failures are ignored one by one (a table or index that
// exists, a column the table lacks). They go in one transaction: one commit instead of one per
// statement. Firebird checks some things only at commit (a lock held by another workstation);
// when the commit fails, the connection is reopened, which ends the failed transaction on the
// server, and the statements run again one at a time, so that one rejected statement does not
// keep the others out.
void executarDefinicoes(QSqlDatabase db, const QStringList& comandos);
// The message of the last error of a query, as the database gave it.
QString textoErroSchema(const QSqlQuery& q);

// Statements sent through executarSchema since the last reset (all threads).
quint64 comandosSchemaEnviados();
void zerarComandosSchema();
