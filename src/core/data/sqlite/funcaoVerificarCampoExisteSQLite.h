#pragma once
#include <QSqlDatabase>
#include <QString>

// True when the table of the database has that column (names compared with case). Both names
// are bound values, so any text may be asked about. Without db, the main connection Banco.
bool campoExiste(const QString& tabela, const QString& coluna);
bool campoExiste(const QSqlDatabase& db, const QString& tabela, const QString& coluna);
