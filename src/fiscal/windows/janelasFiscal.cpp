#include "fiscal/windows/janelasFiscal.h"

#include "core/ganchos.h"
#include "fiscal/windows/uCancelarNF.h"
#include "fiscal/windows/uCartaCorrecao.h"
#include "fiscal/windows/uEmitente.h"
#include "fiscal/windows/uFiscalGerar.h"
#include "fiscal/windows/uFiscalExplorarNotas.h"
#include "fiscal/windows/uFiscalInutilizarNFe.h"
#include "fiscal/windows/uOperacoesFiscaisPesquisa.h"

#include <QApplication>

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
    ganchos().menu.registrarJanela(QStringLiteral("TformFiscalInutilizarNFe"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformFiscalInutilizarNFe(pai);
    });
    ganchos().menu.registrarJanela(QStringLiteral("TformCartaCorrecao"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformCartaCorrecao(pai);
    });
    ganchos().menu.registrarJanela(QStringLiteral("TformFiscalExplorarNotas"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformFiscalExplorarNotas(pai);
    });
    // The sale window's cancellation of a sale with an invoice: true once the tax authority
    // confirmed the invoice's cancellation.
    ganchos().vendas.cancelarNotaFiscal = [](const QString& comercioId, const QString& chaveNfe) {
        TformCancelarNF f(QApplication::activeWindow());
        f.comercioid = comercioId;
        f.chavenfe = chaveNfe;
        f.exec();
        return f.confirmado();
    };
}
