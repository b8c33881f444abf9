#include "platform/processos/sinais.h"

#include <QSocketNotifier>

#include <ibase.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
struct sigaction g_anteriorTerm, g_anteriorInt;

// The database client library answers SIGTERM and SIGINT as well: in a thread of its own it
// ends every connection of the process at once, while the close path asked for here is still
// using them (a server's worker answering a phone, a window saving), and the program crashed
// in its stop. A program that takes the signals itself refuses that shutdown (any answer but
// 0 to the confirmation refuses it); its connections close as its own close path ends them.
int recusarEncerramentoDoBancoPorSinal(const int motivo, const int, void*) { return motivo == fb_shutrsn_signal ? 1 : 0; }

std::atomic<int> g_pedidos{0}; // lock-free: safe in a handler

void aoSinal(int sinal)
{
    // The second request ends the process as the signal's default does: the database client
    // library may have put its own handler before this one (it calls ours too), so the reset
    // of the first delivery is not enough.
    if (g_pedidos.fetch_add(1) > 0) {
        struct sigaction padrao = {};
        padrao.sa_handler = SIG_DFL;
        sigemptyset(&padrao.sa_mask);
        ::sigaction(sinal, &padrao, nullptr);
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, sinal);
        ::sigprocmask(SIG_UNBLOCK, &s, nullptr);
        ::raise(sinal);
        ::_exit(128 + sinal);
    }
    const int salvo = errno;
    const unsigned char b = static_cast<unsigned char>(sinal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
    errno = salvo;
}
}

PedidoEncerramento::PedidoEncerramento(std::function<void(int)> aoPedir, int prazoSegundos)
    : m_aoPedir(std::move(aoPedir)), m_prazoSegundos(prazoSegundos)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_pedidos = 0;
    m_notificador = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notificador, &QSocketNotifier::activated, m_notificador, [this] {
        unsigned char b = 0;
        while (::read(g_pipe[0], &b, 1) == 1) {
            vigiarPrazo();
            if (m_aoPedir) m_aoPedir(b);
        }
    });
    static const bool recusado = [] {
        ISC_STATUS_ARRAY st{};
        return fb_shutdown_callback(st, recusarEncerramentoDoBancoPorSinal, fb_shut_confirmation, nullptr) == 0;
    }();
    (void)recusado;
    struct sigaction sa = {};
    sa.sa_handler = aoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &sa, &g_anteriorTerm);
    ::sigaction(SIGINT, &sa, &g_anteriorInt);
}

void PedidoEncerramento::vigiarPrazo()
{
    if (m_prazoSegundos <= 0 || m_vigiando) return;
    m_vigiando = true;
    // The close path has its bound whatever it waits for (a database that does not answer):
    // past it the process leaves without it. Nothing the thread touches is destroyed before
    // the process ends.
    std::thread([segundos = m_prazoSegundos] {
        std::this_thread::sleep_for(std::chrono::seconds(segundos));
        std::fprintf(stderr, "O encerramento passou de %d s; o programa sai sem esperar mais.\n", segundos);
        std::fflush(stderr);
        std::_Exit(1);
    }).detach();
}

PedidoEncerramento::~PedidoEncerramento()
{
    if (!m_notificador) return;
    ::sigaction(SIGTERM, &g_anteriorTerm, nullptr);
    ::sigaction(SIGINT, &g_anteriorInt, nullptr);
    delete m_notificador;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}
