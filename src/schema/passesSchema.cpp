#include "schema/passesSchema.h"

#include "schema/funcaoBuscaTexto.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "schema/funcaoResumoVendas.h"
#include "schema/funcaoSaldosCaixa.h"
#include "schema/funcaoSaldosEstoque.h"
#include "schema/funcaoVerificarTabelas.h"
#include "schema/funcaoVerificarTodosCamposSQLite.h"

bool executarPassesSchema(QSqlDatabase db, const EscritorLog& log, QString* erro)
{
    verificarTabelas(db);
    // Indexes stand on their own: a column pass that stopped early does not keep them away.
    const bool colunas = VerificarTodosCamposSQLite(db, log, erro);
    verificarIndices(db);
    verificarResumoVendas(db);
    verificarSaldosEstoque(db);
    verificarSaldosCaixa(db);
    verificarNumeracaoFiscal(db);
    verificarBuscaTexto(db);
    return colunas;
}
