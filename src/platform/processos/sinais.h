#pragma once
#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a shutdown, `kill`, Ctrl+C in a terminal) into a call on the thread
// that owns this object, once its event loop runs, so the program leaves by its own close path
// instead of dying in the middle of a write. The handler writes one byte to a pipe, the only
// work a signal handler may safely do; the pipe's notifier makes the call.
//
// A second signal ends the process at once, as the signal's default does, so it ends a close
// path that hangs. With prazoSegundos, the close path after the first signal has that bound:
// past it the process leaves (exit status 1) without waiting for the rest. One object at a
// time; destroying it restores the previous handlers.
class PedidoEncerramento
{
public:
    explicit PedidoEncerramento(std::function<void(int sinal)> aoPedir, int prazoSegundos = 0);
    ~PedidoEncerramento();
    PedidoEncerramento(const PedidoEncerramento&) = delete;
    PedidoEncerramento& operator=(const PedidoEncerramento&) = delete;
    bool instalado() const { return m_notificador != nullptr; }

private:
    void vigiarPrazo();
    std::function<void(int)> m_aoPedir;
    int m_prazoSegundos = 0;
    bool m_vigiando = false;
    QSocketNotifier* m_notificador = nullptr;
};
