/*
 * Runs the registered ticket-printing hook for one order and writes a failure to the error log
 * when modoProducao is 0. The calling thread is held until the hook has ended, whichever thread
 * runs it.
 */
#include "sales/impressao/funcaoImpressaoAutomaticaPedido.h"

#include "core/funcaoLog.h"
#include "sales/ganchosVendas.h"
#include "core/session/uVariaveisGlobais.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void impressaoAutomaticaPedido(const QString& comercioId)
{
    if (comercioId.isEmpty()) return;
    const auto imprimir = ganchosVendas().imprimirProducaoAutomatica.funcao();
    if (!imprimir) return;
    QString erro;
    bool ok = true;
    const auto passo = [&] {
        try {
            ok = imprimir(comercioId, &erro);
        } catch (const std::exception& e) {
            ok = false;
            erro = QString::fromUtf8(e.what());
        }
    };
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call made from the application's own thread would wait for itself forever,
    // so there the step runs directly.
    if (!app || QThread::currentThread() == app->thread())
        passo();
    else
        QMetaObject::invokeMethod(app, passo, Qt::BlockingQueuedConnection);
    if (!ok && SessaoGlobal.modoProducao.load() == 0)
        gravarLog(QStringLiteral("Impressão automática do pedido ") + comercioId + QStringLiteral(": ") + erro,
                  QStringLiteral("erros"), QStringLiteral("\\"));
}
