/*
 * Plays a scale on a pseudo-terminal in a selectable wire format. The notifier's handler reads
 * requests on the master side and answers each with the raw reply, if one is set, or else with one
 * built from the current state. A reply in two pieces leaves its second piece to a timer. Both run
 * from the Qt event loop, so the test has to let events be processed.
 */
#include "support/peers/peerBalanca.h"

#include <QSocketNotifier>
#include <QTimer>

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
void escrever(int fd, const QByteArray& b)
{
    if (!b.isEmpty() && ::write(fd, b.constData(), size_t(b.size())) < 0) return;
}
}

BalancaFalsa::BalancaFalsa()
{
    char nome[256] = {};
    termios modo{};
    cfmakeraw(&modo);
    if (openpty(&m_mestre, &m_escravo, nome, &modo, nullptr) != 0) {
        m_mestre = m_escravo = -1;
        return;
    }
    m_nome = QString::fromLocal8Bit(nome);
    // The second piece of an answer goes once the program has taken in the first.
    m_espera = std::make_unique<QTimer>();
    m_espera->setInterval(5);
    QObject::connect(m_espera.get(), &QTimer::timeout, [this] {
        int pendentes = 0;
        // pendentes is what the program has not yet read from its side: with 3 bytes left the
        // timer tries again in 5 ms, with 0 it stops and sends the second piece once.
        if (::ioctl(m_escravo, FIONREAD, &pendentes) == 0 && pendentes > 0) return;
        m_espera->stop();
        escrever(m_mestre, m_segunda);
    });
    m_notificador = std::make_unique<QSocketNotifier>(m_mestre, QSocketNotifier::Read);
    QObject::connect(m_notificador.get(), &QSocketNotifier::activated, [this] {
        char buf[64];
        const ssize_t n = ::read(m_mestre, buf, sizeof buf);
        const int novos = n > 0 ? balancafalsa::pedidos(m_familia, buf, size_t(n), m_pendente) : 0;
        for (int i = 0; i < novos; ++i) {
            ++perguntas;
            // A raw reply that is set but empty means silence, which is why m_bruta is optional:
            // unset, the state answers.
            if (m_bruta) {
                escrever(m_mestre, *m_bruta);
                if (!m_segunda.isEmpty()) m_espera->start();
            } else {
                const std::string r = balancafalsa::resposta(m_estado, m_kg, m_familia);
                escrever(m_mestre, QByteArray(r.data(), qsizetype(r.size())));
            }
        }
    });
}

BalancaFalsa::~BalancaFalsa()
{
    // The notifier and the timer both use the descriptors, so they go before these are closed.
    m_notificador.reset();
    m_espera.reset();
    if (m_mestre >= 0) ::close(m_mestre);
    if (m_escravo >= 0) ::close(m_escravo);
}

void BalancaFalsa::definir(balancafalsa::Estado estado, double kg)
{
    m_estado = estado;
    m_kg = kg;
    // A raw reply left in place would win over the new state in the handler.
    m_bruta.reset();
    m_segunda.clear();
}
