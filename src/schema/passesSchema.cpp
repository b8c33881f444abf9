#include "schema/passesSchema.h"

#include "schema/derivados/funcaoBuscaTexto.h"
#include "schema/funcaoCartoesAndamento.h"
#include "schema/funcaoComandasTravas.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/funcaoImpressoesProducao.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "schema/funcaoPedidosTokens.h"
#include "schema/derivados/funcaoResumoVendas.h"
#include "schema/derivados/funcaoSaldosCaixa.h"
#include "schema/derivados/funcaoSaldosEstoque.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "schema/tabelas/funcaoVerificarTodosCamposSQLite.h"

bool executarPassesSchema(QSqlDatabase db, const EscritorLog& log, QString* erro)
{
    verificarTabelas(db);
    // Indexes stand on their own: a column pass that stopped early does not keep them away.
    QHash<QString, QSet<QString>> lidas;
    const bool colunas = VerificarTodosCamposSQLite(db, log, erro, &lidas);
    verificarIndices(db);
    verificarResumoVendas(db);
    verificarSaldosEstoque(db);
    verificarSaldosCaixa(db);
    // The program's own tables beside the schema's, from one read of the catalogue.
    QStringList proprias;
    if (lerTabelasUsuario(db, &proprias)) {
        verificarNumeracaoFiscal(db, &proprias);
        verificarImpressoesProducao(db, &proprias);
        verificarCartoesAndamento(db, &proprias, colunas ? &lidas : nullptr);
        verificarComandasTravas(db, &proprias);
        verificarPedidosTokens(db, &proprias);
    }
    verificarBuscaTexto(db);
    return colunas;
}
