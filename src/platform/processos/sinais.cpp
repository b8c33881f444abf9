#include "platform/processos/sinais.h"

#include <QSocketNotifier>

#include <ibase.h>

#include <cerrno>
#include <csignal>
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

void aoSinal(int sinal)
{
    const int salvo = errno;
    const unsigned char b = static_cast<unsigned char>(sinal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &b, 1);
    errno = salvo;
}
}

PedidoEncerramento::PedidoEncerramento(std::function<void(int)> aoPedir) : m_aoPedir(std::move(aoPedir))
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notificador = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notificador, &QSocketNotifier::activated, m_notificador, [this] {
        unsigned char b = 0;
        while (::read(g_pipe[0], &b, 1) == 1)
            if (m_aoPedir) m_aoPedir(b);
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
