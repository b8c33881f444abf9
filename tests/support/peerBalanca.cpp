/*
 * Plays a scale on a pseudo-terminal: definir prepares the reply bytes, and the notifier's handler
 * writes them once for each kENQ byte it reads on the master side. The handler runs from the Qt
 * event loop, so a request is answered only while the test lets events be processed.
 */
#include "support/peerBalanca.h"

#include <QSocketNotifier>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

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
    m_notificador = std::make_unique<QSocketNotifier>(m_mestre, QSocketNotifier::Read);
    QObject::connect(m_notificador.get(), &QSocketNotifier::activated, [this] {
        char buf[64];
        const ssize_t n = ::read(m_mestre, buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != balancafalsa::kENQ) continue;
            ++perguntas;
            // The request is counted even when the reply is empty and nothing is written.
            if (!m_resposta.isEmpty() && ::write(m_mestre, m_resposta.constData(), size_t(m_resposta.size())) < 0)
                return;
        }
    });
}

BalancaFalsa::~BalancaFalsa()
{
    // The notifier must go before the descriptor it watches is closed.
    m_notificador.reset();
    if (m_mestre >= 0) ::close(m_mestre);
    if (m_escravo >= 0) ::close(m_escravo);
}

void BalancaFalsa::definir(balancafalsa::Estado estado, double kg)
{
    const std::string r = balancafalsa::resposta(estado, kg);
    m_resposta = QByteArray(r.data(), qsizetype(r.size()));
}
