#include "schema/funcaoImpressoesProducao.h"

#include "schema/tabelas/dialetoSchema.h"

#include <QStringList>

void verificarImpressoesProducao(QSqlDatabase db, const QStringList* lidas)
{
    QStringList tabelas;
    if (lidas) tabelas = *lidas;
    else if (!lerTabelasUsuario(db, &tabelas)) return;
    if (tabelas.contains(QLatin1String("impressoesproducao"))) return;
    const bool sqlite = dialetoSchema(db) == DialetoSchema::SQLite;
    QStringList comandos{(sqlite ? QStringLiteral("CREATE TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE ")) +
                         QStringLiteral("\"impressoesproducao\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, "
                                        "\"comercioid\" varchar(32) NOT NULL, \"localid\" varchar(32), "
                                        "\"reserva\" varchar(32) NOT NULL, \"sistema\" varchar(255), "
                                        "\"processo\" integer DEFAULT 0 NOT NULL, \"fila\" varchar(255), "
                                        "\"trabalho\" integer DEFAULT 0 NOT NULL, \"falha\" varchar(500) DEFAULT '' NOT NULL, "
                                        "\"datahora\" timestamp)")};
    // Indexes, as every other of the schema, only on the server's database.
    if (!sqlite)
        comandos << QStringLiteral("CREATE INDEX idx_impressoesproducao_comercioid ON \"impressoesproducao\" (\"comercioid\")");
    executarDefinicoes(db, comandos);
}
