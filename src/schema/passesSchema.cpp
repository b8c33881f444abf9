#include "schema/passesSchema.h"

#include "schema/funcaoCriarIndices.h"
#include "schema/funcaoVerificarTabelas.h"
#include "schema/funcaoVerificarTodosCamposSQLite.h"

bool executarPassesSchema(QSqlDatabase db, const EscritorLog& log, QString* erro)
{
    verificarTabelas(db);
    if (!VerificarTodosCamposSQLite(db, log, erro)) return false;
    verificarIndices(db);
    return true;
}
