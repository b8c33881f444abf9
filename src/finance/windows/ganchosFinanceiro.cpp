/*
 * Connects finance windows to the hooks held by ganchos(), so that other modules can open them
 * without knowing their classes. Menu windows are registered by name with a function that makes a
 * new one for the given parent, while the other hooks are functions called directly with ids or
 * payment data. The hooks have their targets only after registrarJanelasFinanceiro has run.
 */
#include "finance/windows/ganchosFinanceiro.h"

#include "core/ganchos.h"
#include "finance/windows/uCaixasEscolha.h"
#include "finance/windows/uCaixasPesquisa.h"
#include "finance/windows/uLancamentosFormulario.h"
#include "finance/windows/uMercadoPagoConfig.h"
#include "finance/windows/uMercadoPagoPagamento.h"
#include "finance/windows/uStoneConfig.h"
#include "finance/windows/uStonePagamento.h"

void registrarJanelasFinanceiro()
{
    Ganchos& g = ganchos();
    g.menu.registrarJanela(QStringLiteral("TformCaixasPesquisa"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformCaixasPesquisa(pai);
    });
    // The permission editor links an employee to a register picked in lookup mode.
    g.permissoes.escolherCaixa = [](QWidget* pai) { return escolherCaixaPesquisa(pai); };
    g.itens.abrirLancamento = [](QWidget* pai, const QString& lancamentoId, const QString& itemId) {
        // Both ids are set before exec, which shows the window and returns only once it is closed.
        TformLancamentosFormulario f(pai);
        f.id = lancamentoId;
        f.itemid = itemId;
        f.exec();
    };
    g.menu.registrarJanela(QStringLiteral("TformStoneConfig"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformStoneConfig(pai);
    });
    g.menu.registrarJanela(QStringLiteral("TformMercadoPagoConfig"),
                           [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformMercadoPagoConfig(pai); });
    // The card terminals of the payment buttons; the tab comes as text ("0": none).
    g.vendas.pagarStone = [](QWidget* pai, const QString& comercioId, const QString& comanda, const QString& metodo,
                             double valor, const QString& pessoa, int parcelas) {
        // toInt gives 0 for text that is no number, so an empty tab counts as none just as "0"
        // does, and " 12 " becomes 12. The value goes last here, unlike in the hook's own
        // parameters.
        stoneChamarPagamento(pai, comercioId, comanda.trimmed().toInt(), metodo, parcelas, pessoa, valor);
    };
    g.vendas.pagarMercadoPago = [](QWidget* pai, const QString& comercioId, const QString& comanda, const QString& metodo,
                                   double valor, const QString& pessoa, int parcelas) {
        funcaoMercadoPagoChamarPagamento(pai, comercioId, comanda.trimmed().toInt(), metodo, parcelas, pessoa, valor);
    };
}
