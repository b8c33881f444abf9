#pragma once
// A kitchen printer slow to answer, for as long as a test needs: every print of Zambrel's queue
// holds just before its tickets go out (where the print sound is called) until soltar(). Gone,
// it lets go, stops the queue and takes its hold back.
#include "servers/zambrel/pedidos/impressaoZambrel.h"

#include <condition_variable>
#include <mutex>

class RetencaoImpressaoZambrel
{
public:
    RetencaoImpressaoZambrel()
    {
        definirAvisoImpressaoZambrel([this](const QString&) {
            std::unique_lock l(m_trava);
            m_sinal.wait(l, [this] { return m_solta; });
        });
    }
    ~RetencaoImpressaoZambrel()
    {
        soltar();
        FilaImpressaoZambrel::instancia().parar();
        definirAvisoImpressaoZambrel({});
    }
    RetencaoImpressaoZambrel(const RetencaoImpressaoZambrel&) = delete;
    RetencaoImpressaoZambrel& operator=(const RetencaoImpressaoZambrel&) = delete;

    void soltar()
    {
        {
            std::lock_guard l(m_trava);
            m_solta = true;
        }
        m_sinal.notify_all();
    }

private:
    std::mutex m_trava;
    std::condition_variable m_sinal;
    bool m_solta = false;
};
