/*
 * Picks a visible top-level window by its exact title, marks it with a property and queues its
 * closing on the event loop.
 */
#include "fiscal/documento/windows/fecharJanelaPeloTitulo.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
const char* const kFechamentoPedido = "fechamentoPedido";
}

void funcaoFecharJanelaPeloTitulo(const QString& titulo)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle() != titulo || w->property(kFechamentoPedido).toBool()) continue;
        // Queued, so the caller does not wait; a second call meanwhile finds the next window.
        w->setProperty(kFechamentoPedido, true);
        QPointer<QWidget> alvo(w);
        QMetaObject::invokeMethod(
            w,
            [alvo] {
                if (!alvo) return;
                // Cleared before closing, so a window that refuses to close can be asked again.
                alvo->setProperty(kFechamentoPedido, false);
                alvo->close();
            },
            Qt::QueuedConnection);
        return;
    }
}
