/*
 * Hooks the migration window into two places: the menu gets a factory that returns a new window
 * owned by the given parent, the wizard a blocking modal run.
 */
#include "sync/migracao/windows/janelasMigracao.h"

#include "core/ganchos.h"
#include "core/startup/ganchosInicio.h"
#include "sync/migracao/windows/uMigracaoInicial.h"

#include <QApplication>

void registrarJanelasMigracao()
{
    ganchosMenu().registrarJanela(
        QStringLiteral("TformMigracaoInicial"),
        [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformMigracaoInicial(pai); });
    ganchosAssistente().abrirMigracao = []() {
        TformMigracaoInicial janela(QApplication::activeWindow());
        janela.exec();
    };
}
