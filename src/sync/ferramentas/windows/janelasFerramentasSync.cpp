/*
 * Fills the menu hooks with window factories and one action, and sets the start-up hook that opens
 * the account data window. A factory returns a new window with pai as its parent and leaves
 * showing it to the caller, whereas the action and the start-up hook build theirs on the stack and
 * block in exec until it closes. The lambdas capture nothing, so they stay valid after this
 * function returns.
 */
#include "sync/ferramentas/windows/janelasFerramentasSync.h"

#include "core/ganchos.h"
#include "core/startup/ganchosInicio.h"
#include "sync/ferramentas/windows/uFerramentasSync.h"

#include <QApplication>

void registrarJanelasFerramentasSync()
{
    GanchosMenu& menu = ganchosMenu();
    menu.registrarJanela(QStringLiteral("TformSincronicaoStatus"),
                         [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformSincronicaoStatus(pai); });
    menu.registrarJanela(QStringLiteral("TformMeusDados"),
                         [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformMeusDados(pai); });
    menu.registrarJanela(QStringLiteral("TformLimparDados"),
                         [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformLimparDados(pai); });
    menu.registrarJanela(QStringLiteral("TformTransferenciaConta"),
                         [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformTransferenciaConta(pai); });
    menu.registrarAcao(QStringLiteral("TformFiscalExportarImportar"), [] {
        TformExportarOperacoesFiscais janela(QApplication::activeWindow());
        janela.exec();
    });
    ganchosInicial().abrirMeusDados = [] {
        TformMeusDados janela(QApplication::activeWindow());
        janela.exec();
    };
}
