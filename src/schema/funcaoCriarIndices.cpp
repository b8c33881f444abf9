#include "schema/funcaoCriarIndices.h"

#include "schema/tabelas/dialetoSchema.h"

void verificarIndices(QSqlDatabase db)
{
    if (dialetoSchema(db) == DialetoSchema::Firebird) {
        // One catalogue read for all indexes; the names are stored in upper case.
        QSet<QString> existentes;
        if (lerIndicesExistentes(db, &existentes)) {
            QStringList comandos;
            for (const IndiceSchema& i : indicesSchema())
                if (!existentes.contains(i.nome.toUpper())) comandos << comandoCriarIndice(i);
            executarDefinicoes(db, comandos);
        }
    }
    // Offers made before these columns existed behave as plain offers: one unit at the
    // complement's own price. These rows are not re-stamped: the values read the same.
    QSqlQuery q(db);
    executarSchema(q, QStringLiteral("UPDATE \"complementos\" SET \"quantidade\" = ? WHERE \"quantidade\" IS NULL"), {1});
    executarSchema(q, QStringLiteral("UPDATE \"complementos\" SET \"preconovo\" = ? WHERE \"preconovo\" IS NULL"), {0});
}
