#include "servers/comum/limiteTentativas.h"

#include <algorithm>

namespace {
// Keys that stopped failing leave the table as others come, so it holds only recent ones.
constexpr int kChavesAntesDeLimpar = 4096;
}

LimiteTentativas::LimiteTentativas(int maximo, int janelaSegundos, Relogio relogio)
    : m_maximo(std::max(1, maximo)), m_janela(std::max(1, janelaSegundos)), m_relogio(std::move(relogio))
{
}

QDateTime LimiteTentativas::agora() const { return m_relogio ? m_relogio() : QDateTime::currentDateTimeUtc(); }

void LimiteTentativas::descartarVelhas(std::deque<QDateTime>& lista, const QDateTime& agora) const
{
    while (!lista.empty() && lista.front().secsTo(agora) >= m_janela) lista.pop_front();
}

int LimiteTentativas::espera(const QString& chave)
{
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    const auto it = m_falhas.find(chave);
    if (it == m_falhas.end()) return 0;
    descartarVelhas(*it, t);
    if (int(it->size()) < m_maximo) return 0;
    // The key tries again when enough of its failures have left the window.
    const QDateTime livre = (*it)[it->size() - size_t(m_maximo)].addSecs(m_janela);
    return std::max<qint64>(1, t.secsTo(livre));
}

void LimiteTentativas::registrar(const QString& chave)
{
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    if (m_falhas.size() >= kChavesAntesDeLimpar) {
        for (auto it = m_falhas.begin(); it != m_falhas.end();) {
            descartarVelhas(*it, t);
            it = it->empty() ? m_falhas.erase(it) : std::next(it);
        }
    }
    std::deque<QDateTime>& lista = m_falhas[chave];
    descartarVelhas(lista, t);
    lista.push_back(t);
    // More than the limit is never needed to know how long the key waits.
    while (int(lista.size()) > m_maximo) lista.pop_front();
}

void LimiteTentativas::esquecer(const QString& chave)
{
    QMutexLocker l(&m_trava);
    m_falhas.remove(chave);
}

QString mensagemAguardeTentativas(int segundos)
{
    const int minutos = std::max(1, (segundos + 59) / 60);
    return QStringLiteral("Muitas tentativas sem sucesso. Aguarde %1 %2 e tente novamente.")
        .arg(minutos)
        .arg(minutos == 1 ? QStringLiteral("minuto") : QStringLiteral("minutos"));
}

TentativaLogin::TentativaLogin(LimiteTentativas& limite, const QString& endereco, const QString& conta)
    : m_limite(limite), m_endereco(QStringLiteral("endereco:") + endereco), m_conta(QStringLiteral("conta:") + conta.trimmed().toLower())
{
}

int TentativaLogin::espera() const { return std::max(m_limite.espera(m_endereco), m_limite.espera(m_conta)); }

void TentativaLogin::falhou() const
{
    m_limite.registrar(m_endereco);
    m_limite.registrar(m_conta);
}

void TentativaLogin::acertou() const { m_limite.esquecer(m_conta); }
