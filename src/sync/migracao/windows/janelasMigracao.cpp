#include "sync/migracao/windows/janelasMigracao.h"

#include "core/ganchos.h"
#include "sync/migracao/windows/uMigracaoInicial.h"

#include <QApplication>

void registrarJanelasMigracao()
{
    ganchos().menu.registrarJanela(
        QStringLiteral("TformMigracaoInicial"),
        [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformMigracaoInicial(pai); });
    ganchos().assistente.abrirMigracao = []() {
        TformMigracaoInicial janela(QApplication::activeWindow());
        janela.exec();
    };
}
