/*
 * Looks the column up in the database's own catalogue; a query that fails also answers false, so
 * false alone does not prove the column is missing.
 */
#include "core/data/sqlite/funcaoVerificarCampoExisteSQLite.h"

#include "core/data/conexao/uBanco.h"

#include <QSqlQuery>

bool campoExiste(const QString& tabela, const QString& coluna) { return campoExiste(formBanco().Banco(), tabela, coluna); }

bool campoExiste(const QSqlDatabase& db, const QString& tabela, const QString& coluna)
{
    QSqlQuery q(db);
    // Both statements take the table first and the column second, the order bound below.
    if (ehFirebird(db))
        q.prepare(QStringLiteral(" SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE"
                                 " RDB$RELATION_NAME = ?"
                                 " AND RDB$FIELD_NAME = ?"));
    else
        q.prepare(QStringLiteral("SELECT \"type\" FROM pragma_table_info(?) WHERE \"name\" = ?"));
    q.addBindValue(tabela);
    q.addBindValue(coluna);
    return q.exec() && q.next();
}
