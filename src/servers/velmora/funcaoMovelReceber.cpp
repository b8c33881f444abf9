#include "servers/velmora/funcaoMovelReceber.h"

#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "servers/comum/inicioServidor.h"
#include "servers/velmora/paginaMovel.h"

bool movelAbrirVendaComanda(QSqlDatabase& db, int comanda, const QString& identificacao, const QString& funcionario,
                            QString* id, BaseTotaisComercio* base, QString* erro)
{
    // Any open document of the tab takes the order, whatever its type.
    CabecalhoPedido c;
    c.comanda = comanda;
    // An empty identification names nothing: the tab keeps its name (a new one is named by its number).
    if (!identificacao.trimmed().isEmpty()) c.identificacao = identificacao;
    c.funcionarioId = funcionario;
    c.imovelId = imovelDaEstacao();
    VendaPedido v;
    if (!vendaDaComandaPedido(db, c, &v, erro)) return false;
    *id = v.id;
    *base = v.base;
    if (!v.existe) registrarLogUsuario("Pedido #" + id->left(5).toUpper() + " criado com sucesso!");
    return true;
}

std::optional<PrecoPedido> movelPrecoItem(const QSqlDatabase& db, const QString& precoId, QString* erro)
{
    QHash<QString, PrecoPedido> precos;
    if (!lerPrecosPedido(db, {precoId}, false, &precos, erro)) return std::nullopt;
    return precos.value(precoId);
}
