/*
 * Gives the menu hooks two window factories, each under a class name, and then calls
 * registrarEmissaoFiscal. A factory runs when its window is asked for, uses only the parent it
 * receives and ignores the other arguments.
 */
#include "fiscal/windows/ganchosFiscal.h"

#include "core/ganchos.h"
#include "fiscal/windows/uEmitente.h"
#include "fiscal/windows/uFiscalGerar.h"
#include "fiscal/windows/uOperacoesFiscaisPesquisa.h"

void registrarJanelasFiscal()
{
    ganchos().menu.registrarJanela(QStringLiteral("TformOperacoesFiscaisPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformOperacoesFiscaisPesquisa(pai);
                                   });
    ganchos().menu.registrarJanela(QStringLiteral("TformEmitente"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformEmitente(pai);
    });
    registrarEmissaoFiscal();
}
