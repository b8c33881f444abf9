/*
 * Creates "comandastravas" when the list of tables, given or read here, lacks it, and does nothing
 * when that list cannot be read.
 */
#include "schema/funcaoComandasTravas.h"

#include "schema/tabelas/dialetoSchema.h"

#include <QStringList>

void verificarComandasTravas(QSqlDatabase db, const QStringList* lidas)
{
    QStringList tabelas;
    if (lidas) tabelas = *lidas;
    else if (!lerTabelasUsuario(db, &tabelas)) return;
    if (tabelas.contains(QLatin1String("comandastravas"))) return;
    const bool sqlite = dialetoSchema(db) == DialetoSchema::SQLite;
    // The key is the pair, so two companies can each have a row for tab 5.
    executarDefinicoes(db, {(sqlite ? QStringLiteral("CREATE TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE ")) +
                            QStringLiteral("\"comandastravas\" (\"empresaid\" varchar(32) NOT NULL, \"comanda\" integer NOT NULL, "
                                           "PRIMARY KEY (\"empresaid\", \"comanda\"))")});
}
