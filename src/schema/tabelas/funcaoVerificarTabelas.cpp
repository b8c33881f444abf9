#include "schema/tabelas/funcaoVerificarTabelas.h"

#include "schema/tabelas/dialetoSchema.h"

void verificarTabelas(QSqlDatabase db)
{
    const DialetoSchema d = dialetoSchema(db);
    // One catalogue read for all tables, so that a start on a complete database sends no
    // create statement at all. When the catalogue cannot be read every table is tried: on
    // Firebird the create of an existing table fails, on SQLite IF NOT EXISTS skips it.
    QStringList lidas;
    const bool catalogoLido = lerTabelasUsuario(db, &lidas);
    const QSet<QString> existentes(lidas.cbegin(), lidas.cend());
    QStringList comandos;
    for (const TabelaSchema& t : tabelasSchema())
        if (!catalogoLido || !existentes.contains(t.nome)) comandos << comandoCriarTabela(t, d);
    executarDefinicoes(db, comandos);
}
