#pragma once
// Waiting on a state in a test: the event loop runs until the condition holds, so a test on a
// loaded machine waits as long as it needs and no longer.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Only a hung program or peer ends a wait by time: the guard is the test's own limit under
// CTest, which a loaded machine never reaches while things still move.
inline constexpr int kGuardaEsperaMs = 600000;

// False when the condition did not hold within prazoMs.
inline bool esperarAte(const std::function<bool()>& condicao, int prazoMs = kGuardaEsperaMs)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > prazoMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
