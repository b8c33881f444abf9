#include "core/session/notificacaoSessao.h"

#include <QCoreApplication>

NotificacaoSessao& NotificacaoSessao::instancia()
{
    static NotificacaoSessao* n = [] {
        auto* o = new NotificacaoSessao;
        // Slots of windows run in the GUI thread, whichever thread asked first.
        if (auto* app = QCoreApplication::instance()) o->moveToThread(app->thread());
        return o;
    }();
    return *n;
}
