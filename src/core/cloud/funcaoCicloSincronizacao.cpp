/*
 * Runs one repeating task on the global thread pool: it calls the step hook, then sleeps on a
 * condition variable until the interval passes or a stop is asked. The atomic flag admits one task
 * at a time; the mutex guards the stop flag.
 */
#include "core/cloud/funcaoCicloSincronizacao.h"

#include "core/cloud/ganchosNuvem.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <exception>

namespace {
QMutex trava;
QWaitCondition acordar;
std::atomic<bool> ativo{false};
bool parar = false;
}

bool cicloSincronizacaoAtivo() { return ativo.load(); }

bool iniciarCicloSincronizacao(int intervaloMs)
{
    bool esperado = false;
    if (!ativo.compare_exchange_strong(esperado, true)) return false;
    {
        QMutexLocker l(&trava);
        parar = false;
    }
    QThreadPool::globalInstance()->start([intervaloMs]() {
        for (;;) {
            {
                QMutexLocker l(&trava);
                if (parar) break;
            }
            const std::function<void()> p = ganchosSincronizacao().passo.funcao();
            try {
                // Support mode switches production off at run time: tested at every cycle.
                if (p && SessaoGlobal.modoProducao == 1 && formBanco().conectado()) p();
            } catch (const std::exception&) {
            }
            // Tested again under the lock that the wait releases, so a stop asked while the step
            // ran is seen here and not slept through for the whole interval.
            QMutexLocker l(&trava);
            if (parar) break;
            acordar.wait(&trava, intervaloMs);
            if (parar) break;
        }
        ativo = false;
    });
    return true;
}

void pararCicloSincronizacao()
{
    QMutexLocker l(&trava);
    parar = true;
    acordar.wakeAll();
}
