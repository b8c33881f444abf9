#include "servers/comum/limiteTentativas.h"

#include "core/text/funcaoSoNumeros.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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

namespace {
constexpr int kEsperaInicialSegundos = 60;
constexpr int kTetoParSegundos = 3600;
constexpr int kTetoContaSegundos = 15 * 60;
constexpr int kEsquecerContagemSegundos = 24 * 3600;
constexpr int kConhecidoDias = 30;
const QString kSeparador = QStringLiteral("\n");

QString dataTexto(const QDateTime& d) { return d.toUTC().toString(Qt::ISODateWithMs); }
QDateTime textoData(const QString& t) { return QDateTime::fromString(t, Qt::ISODateWithMs).toUTC(); }
}

QString chaveContaLogin(const QString& digitado)
{
    const QString t = digitado.trimmed().toLower();
    if (t.contains(u'@')) return t;
    const QString digitos = soNumeros(t);
    return digitos.isEmpty() ? t : digitos;
}

LimiteLogin::LimiteLogin(QString arquivo, Relogio relogio) : m_arquivo(std::move(arquivo)), m_relogio(std::move(relogio))
{
    carregar();
}

LimiteLogin::~LimiteLogin() { gravar(); }

QDateTime LimiteLogin::agora() const { return m_relogio ? m_relogio() : QDateTime::currentDateTimeUtc(); }

int LimiteLogin::esperaCrescente(const Contagem& c, const QDateTime& agora, int tetoSegundos)
{
    if (c.falhas < kMaximoFalhasLogin) return 0;
    const int dobras = std::min(c.falhas - kMaximoFalhasLogin, 16);
    const qint64 espera = std::min<qint64>(tetoSegundos, qint64(kEsperaInicialSegundos) << dobras);
    return int(std::max<qint64>(0, agora.secsTo(c.ultima.addSecs(espera))));
}

int LimiteLogin::esperaEndereco(const QString& endereco)
{
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    auto it = m_enderecos.find(endereco);
    if (it == m_enderecos.end()) return 0;
    while (!it->empty() && it->front().secsTo(t) >= kJanelaFalhasLoginSegundos) it->pop_front();
    if (int(it->size()) < kMaximoFalhasLogin) return 0;
    return int(std::max<qint64>(1, t.secsTo((*it)[it->size() - size_t(kMaximoFalhasLogin)].addSecs(kJanelaFalhasLoginSegundos))));
}

int LimiteLogin::reservar(const QString& endereco, const QString& conta, bool porConta)
{
    int espera = esperaEndereco(endereco);
    if (espera > 0) return espera;
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    // Another attempt of the address may have been reserved since the look above.
    std::deque<QDateTime>& doEndereco = m_enderecos[endereco];
    if (int(doEndereco.size()) >= kMaximoFalhasLogin && doEndereco[doEndereco.size() - size_t(kMaximoFalhasLogin)].secsTo(t) < kJanelaFalhasLoginSegundos)
        return int(std::max<qint64>(1, t.secsTo(doEndereco[doEndereco.size() - size_t(kMaximoFalhasLogin)].addSecs(kJanelaFalhasLoginSegundos))));
    const QString par = endereco + kSeparador + conta;
    espera = esperaCrescente(m_pares.value(par), t, kTetoParSegundos);
    const auto conhecido = m_conhecidos.constFind(par);
    const bool ehConhecido = conhecido != m_conhecidos.cend() && conhecido->daysTo(t) < kConhecidoDias;
    if (porConta && !ehConhecido) espera = std::max(espera, esperaCrescente(m_contas.value(conta), t, kTetoContaSegundos));
    if (espera > 0) return espera;
    if (m_enderecos.size() + m_pares.size() > 4096) limpar(t);
    m_enderecos[endereco].push_back(t);
    while (int(m_enderecos[endereco].size()) > kMaximoFalhasLogin) m_enderecos[endereco].pop_front();
    Contagem& p = m_pares[par];
    ++p.falhas;
    p.ultima = t;
    if (porConta) {
        Contagem& c = m_contas[conta];
        ++c.falhas;
        c.ultima = t;
    }
    m_mudou = true;
    gravarSeHora(t);
    return 0;
}

void LimiteLogin::descontar(const QString& endereco, const QString& conta)
{
    auto e = m_enderecos.find(endereco);
    if (e != m_enderecos.end() && !e->empty()) e->pop_back();
    const auto menos = [](QHash<QString, Contagem>& tabela, const QString& chave) {
        auto it = tabela.find(chave);
        if (it != tabela.end() && --it->falhas <= 0) tabela.erase(it);
    };
    menos(m_pares, endereco + kSeparador + conta);
    menos(m_contas, conta);
    m_mudou = true;
}

void LimiteLogin::acertou(const QString& endereco, const QString& conta)
{
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    descontar(endereco, conta);
    const QString par = endereco + kSeparador + conta;
    m_pares.remove(par);
    m_conhecidos[par] = t;
    gravarSeHora(t);
}

void LimiteLogin::desfazer(const QString& endereco, const QString& conta)
{
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    descontar(endereco, conta);
    gravarSeHora(t);
}

void LimiteLogin::limpar(const QDateTime& t)
{
    for (auto it = m_enderecos.begin(); it != m_enderecos.end();) {
        while (!it->empty() && it->front().secsTo(t) >= kJanelaFalhasLoginSegundos) it->pop_front();
        it = it->empty() ? m_enderecos.erase(it) : std::next(it);
    }
    for (auto* tabela : {&m_pares, &m_contas})
        for (auto it = tabela->begin(); it != tabela->end();)
            it = it->ultima.secsTo(t) >= kEsquecerContagemSegundos ? tabela->erase(it) : std::next(it);
    for (auto it = m_conhecidos.begin(); it != m_conhecidos.end();)
        it = it->daysTo(t) >= kConhecidoDias ? m_conhecidos.erase(it) : std::next(it);
}

void LimiteLogin::carregar()
{
    if (m_arquivo.isEmpty()) return;
    QFile f(m_arquivo);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject enderecos = o.value("enderecos").toObject();
    for (auto it = enderecos.begin(); it != enderecos.end(); ++it)
        for (const QJsonValue& v : it->toArray()) m_enderecos[it.key()].push_back(textoData(v.toString()));
    const auto lerContagens = [](const QJsonObject& origem, QHash<QString, Contagem>& destino) {
        for (auto it = origem.begin(); it != origem.end(); ++it) {
            const QJsonObject c = it->toObject();
            destino.insert(it.key(), {c.value("falhas").toInt(), textoData(c.value("ultima").toString())});
        }
    };
    lerContagens(o.value("pares").toObject(), m_pares);
    lerContagens(o.value("contas").toObject(), m_contas);
    const QJsonObject conhecidos = o.value("conhecidos").toObject();
    for (auto it = conhecidos.begin(); it != conhecidos.end(); ++it) m_conhecidos.insert(it.key(), textoData(it->toString()));
    limpar(agora());
}

void LimiteLogin::gravarSeHora(const QDateTime& t)
{
    if (m_arquivo.isEmpty() || !m_mudou) return;
    if (m_gravado.isValid() && m_gravado.msecsTo(t) < 1000 && m_gravado <= t) return;
    QJsonObject enderecos, pares, contas, conhecidos;
    for (auto it = m_enderecos.cbegin(); it != m_enderecos.cend(); ++it) {
        QJsonArray a;
        for (const QDateTime& d : *it) a.append(dataTexto(d));
        if (!a.isEmpty()) enderecos.insert(it.key(), a);
    }
    for (auto it = m_pares.cbegin(); it != m_pares.cend(); ++it) pares.insert(it.key(), QJsonObject{{"falhas", it->falhas}, {"ultima", dataTexto(it->ultima)}});
    for (auto it = m_contas.cbegin(); it != m_contas.cend(); ++it) contas.insert(it.key(), QJsonObject{{"falhas", it->falhas}, {"ultima", dataTexto(it->ultima)}});
    for (auto it = m_conhecidos.cbegin(); it != m_conhecidos.cend(); ++it) conhecidos.insert(it.key(), dataTexto(*it));
    QSaveFile f(m_arquivo);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(QJsonObject{{"enderecos", enderecos}, {"pares", pares}, {"contas", contas}, {"conhecidos", conhecidos}})
                .toJson(QJsonDocument::Compact));
    if (f.commit()) {
        m_gravado = t;
        m_mudou = false;
    }
}

void LimiteLogin::gravar()
{
    QMutexLocker l(&m_trava);
    m_gravado = QDateTime();
    gravarSeHora(agora());
}
