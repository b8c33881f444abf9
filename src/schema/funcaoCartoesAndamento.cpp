/*
 * Brings the table "cartoesandamento" to its present form: creates it with its index when it is
 * absent, or adds "caixaid" to one that lacks it. Table and column lists given by the caller spare
 * a catalogue read; when a list has to be read here and cannot be, nothing is changed.
 */
#include "schema/funcaoCartoesAndamento.h"

#include "schema/tabelas/dialetoSchema.h"

#include <QStringList>

void verificarCartoesAndamento(QSqlDatabase db, const QStringList* lidas, const QHash<QString, QSet<QString>>* colunasLidas)
{
    QStringList tabelas;
    if (lidas) tabelas = *lidas;
    else if (!lerTabelasUsuario(db, &tabelas)) return;
    if (tabelas.contains(QLatin1String("cartoesandamento"))) {
        QHash<QString, QSet<QString>> colunas;
        if (colunasLidas) colunas = *colunasLidas;
        else if (!lerColunasExistentes(db, &colunas)) return;
        // A column list that lacks this table also leads to the ALTER; if the column is there
        // after all, the statement fails and executarDefinicoes ignores it.
        if (!colunas.value(QStringLiteral("cartoesandamento")).contains(QStringLiteral("caixaid")))
            executarDefinicoes(db, {QStringLiteral("ALTER TABLE \"cartoesandamento\" ADD \"caixaid\" varchar(32)")});
        return;
    }
    const bool sqlite = dialetoSchema(db) == DialetoSchema::SQLite;
    QStringList comandos{(sqlite ? QStringLiteral("CREATE TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE ")) +
                         QStringLiteral("\"cartoesandamento\" (\"canal\" varchar(20) NOT NULL, "
                                        "\"identificacao\" varchar(64) NOT NULL, \"comercioid\" varchar(32) NOT NULL, "
                                        "\"estacao\" varchar(255) NOT NULL, \"caixaid\" varchar(32), "
                                        "\"valor\" double precision DEFAULT 0 NOT NULL, "
                                        "\"datahora\" timestamp, PRIMARY KEY (\"canal\", \"identificacao\"))")};
    // Queued after the table, which has to exist before its index.
    if (!sqlite)
        comandos << QStringLiteral("CREATE INDEX idx_cartoesandamento_comercioid ON \"cartoesandamento\" (\"comercioid\")");
    executarDefinicoes(db, comandos);
}
