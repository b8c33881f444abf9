#pragma once
#include "schema/tabelas/tabelasSchema.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

// Makes sure every column of every table of the schema exists and adds each missing one with
// ALTER TABLE ... ADD. An existing column is never changed nor dropped.
//
// For each missing column it writes "Campo #<column>@<table> não existe e será criado agora!"
// into log before the statement runs; a rejected statement shows "AVISO 168: " and the
// database's message, and the pass goes on. A table that is missing altogether is created
// whole with its create statement ("Tabela #<table> não existe e será criada agora!"), with
// one message for the table when that fails.
//
// False, with the reason in erro, when the catalogue cannot be read: the pass ends there.
// lidas: the catalogue as read, for the program's own tables' checks that follow.
bool VerificarTodosCamposSQLite(QSqlDatabase db, const EscritorLog& log, QString* erro = nullptr,
                                QHash<QString, QSet<QString>>* lidas = nullptr);
