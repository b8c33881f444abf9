#pragma once
#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a shutdown, `kill`, Ctrl+C in a terminal) into a call on the thread
// that owns this object, once its event loop runs, so the program leaves by its own close path
// instead of dying in the middle of a write. The handler writes one byte to a pipe, the only
// work a signal handler may safely do; the pipe's notifier makes the call.
//
// After the first signal the default action is back, so a second one ends a close path that
// hangs. One object at a time; destroying it restores the previous handlers.
class PedidoEncerramento
{
public:
    explicit PedidoEncerramento(std::function<void(int sinal)> aoPedir);
    ~PedidoEncerramento();
    PedidoEncerramento(const PedidoEncerramento&) = delete;
    PedidoEncerramento& operator=(const PedidoEncerramento&) = delete;
    bool instalado() const { return m_notificador != nullptr; }

private:
    std::function<void(int)> m_aoPedir;
    QSocketNotifier* m_notificador = nullptr;
};
