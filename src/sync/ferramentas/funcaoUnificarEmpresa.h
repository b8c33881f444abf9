#pragma once
#include "schema/tabelas/tabelasSchema.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Company unification: every row of every table that has a company column moves to one
// company id and waits for upload again, so the cloud copy follows.

// The active companies (id, name), by name.
QList<QPair<QString, QString>> listarEmpresasAtivas(const QSqlDatabase& db, QString* erro = nullptr);

// Sets "empresaid" = novaId, "sincronizado" = 0 and "dataupdate" = now (UTC, to the second) on
// every row whose company differs from novaId (a NULL company is not moved), table by table of
// the catalogue: "Sucesso: <table>" per table moved, last " *** Rotina Finalizada ***".
// All tables change in one transaction: on a failure nothing changes, the log gets
// "Erro: <message> na tabela <table>" and the answer is false.
bool unificarEmpresa(QSqlDatabase db, const QString& novaId, const EscritorLog& log, QString* erro = nullptr);
