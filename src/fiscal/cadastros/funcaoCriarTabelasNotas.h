#pragma once
#include <QSqlDatabase>
#include <QString>

// The fiscal work tables of nfdados.db (the SQLite work file of ConexaNF, in the working
// folder): an empty schema of NFC-e and NF-e field tables and a flat per-price table that
// nothing fills, kept because the issuer register ensures it. Each table is created with
// CREATE TABLE IF NOT EXISTS, so a table already there keeps the columns it has.

// The working folder's nfdados.db.
QString arquivoTabelasNotas();

// Creates the 26 tables in order on db (default: ConexaNF, pointed at arquivoTabelasNotas()).
// Stops at the first statement that fails: false with the database's text in erro.
bool criarTabelasNotas(QString* erro = nullptr);
bool criarTabelasNotas(QSqlDatabase db, QString* erro);
