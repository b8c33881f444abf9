#pragma once
// Waiting on a state in a test: the event loop runs until the condition holds, so a test on a
// loaded machine waits as long as it needs and no longer.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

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
        // processEvents returns at once when nothing is pending: without a pause every waiting
        // test would spin a core, and a loaded machine is what the waits are for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
