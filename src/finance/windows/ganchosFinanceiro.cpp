#include "finance/windows/ganchosFinanceiro.h"

#include "core/ganchos.h"
#include "finance/windows/uCaixasEscolha.h"
#include "finance/windows/uCaixasPesquisa.h"
#include "finance/windows/uLancamentosFormulario.h"

void registrarJanelasFinanceiro()
{
    Ganchos& g = ganchos();
    g.menu.registrarJanela(QStringLiteral("TformCaixasPesquisa"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformCaixasPesquisa(pai);
    });
    // The permission editor links an employee to a register picked in lookup mode.
    g.permissoes.escolherCaixa = [](QWidget* pai) { return escolherCaixaPesquisa(pai); };
    g.itens.abrirLancamento = [](QWidget* pai, const QString& lancamentoId, const QString& itemId) {
        TformLancamentosFormulario f(pai);
        f.id = lancamentoId;
        f.itemid = itemId;
        f.exec();
    };
}
