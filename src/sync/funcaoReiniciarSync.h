#pragma once
#include "schema/tabelas/tabelasSchema.h"

#include <QSqlDatabase>
#include <QString>

// Resets the sync flag of the rows of every user table of the database (the tables of the
// catalogue that belong to the schema, in the catalogue's order), writing its progress into log:
// first the catalogue query, last "Rotina de ReiniciarSync Terminado!".
//
// modo 1: one UPDATE per table sets "sincronizado" = 1 where it is not 1, "dataupdate" left as
//   it is, so nothing pending is uploaded; "Sucesso: <table>" or
//   "Erro: <message> na tabela <table>", and the next table follows.
// any other modo m (0 marks every row for upload again): every table but "estoques"; each row
//   whose "sincronizado" is not m gets "dataupdate" = now (UTC) and "sincronizado" = m, one row
//   at a time: the select, then "<id> sincronizado = <m>" per row, or "Erro: <message>" and
//   the next row follows.
// Rows whose "sincronizado" is NULL are touched by neither mode: they are pending anyway.
//
// False, with the reason in erro and without the final line, when the catalogue or the rows
// of a table cannot be read.
bool ReiniciarSync(QSqlDatabase db, const EscritorLog& log, int modo, QString* erro = nullptr);
