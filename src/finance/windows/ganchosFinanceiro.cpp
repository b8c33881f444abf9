#include "finance/windows/ganchosFinanceiro.h"

#include "core/ganchos.h"
#include "finance/windows/uCaixasEscolha.h"

void registrarJanelasFinanceiro()
{
    ganchos().caixas.escolherCaixa = [](QWidget* pai) { return escolherCaixaPesquisa(pai); };
}
