#include "servers/velmora/funcaoMovelReceber.h"

#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "servers/comum/inicioServidor.h"
#include "servers/velmora/paginaMovel.h"

bool movelAbrirVendaComanda(QSqlDatabase& db, int comanda, const QString& identificacao, const QString& funcionario,
                            QString* id, BaseTotaisComercio* base, QString* erro)
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // Any open document of the tab takes the order, whatever its type.
    VendaPedido v;
    if (!lerVendaAbertaDaComanda(db, empresa, comanda, std::nullopt, &v, erro)) return false;
    if (v.existe) {
        *id = v.id;
        *base = v.base;
        if (v.identificacao == identificacao) return true;
        return atualizarLinha(db, QStringLiteral("comercios"), *id, {{"identificacao", identificacao}}, erro);
    }
    AberturaDocumento a;
    a.origem = kOrigemDocumentoMovel;
    a.identificacao = identificacao;
    a.comanda = comanda;
    a.empresaId = empresa;
    a.imovelId = imovelDaEstacao();
    a.funcionarioId = funcionario;
    *id = abrirDocumento(db, a, erro);
    if (id->isEmpty()) return false;
    *base = baseTotaisVendaNova(comanda);
    registrarLogUsuario("Pedido #" + id->left(5).toUpper() + " criado com sucesso!");
    return true;
}

std::optional<PrecoPedido> movelPrecoItem(const QSqlDatabase& db, const QString& precoId, QString* erro)
{
    QHash<QString, PrecoPedido> precos;
    if (!lerPrecosPedido(db, {precoId}, false, &precos, erro)) return std::nullopt;
    return precos.value(precoId);
}
