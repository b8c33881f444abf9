#pragma once
// Measuring helpers of the window benchmarks.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest gap between two ticks of a 1 ms timer: how long the GUI thread was busy at once.
class MedidorBloqueio
{
public:
    MedidorBloqueio()
    {
        m_tique.setTimerType(Qt::PreciseTimer);
        m_tique.setInterval(1);
        QObject::connect(&m_tique, &QTimer::timeout, [this] {
            m_maior = std::max(m_maior, m_relogio.nsecsElapsed() / 1e6);
            m_relogio.restart();
        });
    }
    void iniciar()
    {
        m_maior = 0;
        m_relogio.start();
        m_tique.start();
    }
    double parar()
    {
        m_tique.stop();
        return m_maior;
    }
    // parar for a measured call that returns without running the loop again (a scan that
    // confirms its dialog and writes the line before it returns): the stretch since the last
    // tick is a hold too.
    double pararNoFim()
    {
        m_maior = std::max(m_maior, m_relogio.nsecsElapsed() / 1e6);
        return parar();
    }
    // Goes on measuring after parar, the longest stall so far kept.
    void continuar()
    {
        m_relogio.start();
        m_tique.start();
    }

private:
    QTimer m_tique;
    QElapsedTimer m_relogio;
    double m_maior = 0;
};

// Runs the loop until it has nothing pending. A change leaves chained posted events behind (a
// label's new text relayouts its page, then the tab widget around it, one event at a time, and
// the repaint comes last), which one processEvents call leaves to whatever comes next.
inline void esvaziarLaco()
{
    QAbstractEventDispatcher* laco = QAbstractEventDispatcher::instance();
    for (int passo = 0; passo < 100 && laco->processEvents(QEventLoop::AllEvents); ++passo) {
    }
}

// Lets the event loop run for ms milliseconds.
inline void esperarMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}
