/*
 * Creates "pedidostokens", and on Firebird an index on its "datahora", when the list of tables
 * lacks it; a failed read of that list changes nothing.
 */
#include "schema/funcaoPedidosTokens.h"

#include "schema/tabelas/dialetoSchema.h"

#include <QStringList>

void verificarPedidosTokens(QSqlDatabase db, const QStringList* lidas)
{
    QStringList tabelas;
    if (lidas) tabelas = *lidas;
    else if (!lerTabelasUsuario(db, &tabelas)) return;
    if (tabelas.contains(QLatin1String("pedidostokens"))) return;
    const bool sqlite = dialetoSchema(db) == DialetoSchema::SQLite;
    // The primary key refuses a second row for the same token. "situacao" and "datahora" have no
    // default, so each insert must give both.
    QStringList comandos{(sqlite ? QStringLiteral("CREATE TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE ")) +
                         QStringLiteral("\"pedidostokens\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, "
                                        "\"situacao\" integer NOT NULL, \"datahora\" timestamp NOT NULL)")};
    // Indexes, as every other of the schema, only on the server's database.
    if (!sqlite) comandos << QStringLiteral("CREATE INDEX idx_pedidostokens_datahora ON \"pedidostokens\" (\"datahora\")");
    executarDefinicoes(db, comandos);
}
