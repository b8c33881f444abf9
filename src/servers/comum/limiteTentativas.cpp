/*
 * Decides how long a client must wait after failed or repeated attempts, and words the message it
 * gets. LimiteTentativas is a plain sliding window per key. LimiteLogin keeps four tables: by
 * address, by address and login, by login, and of the addresses known for a login. Its reservar
 * looks for a wait in them and, finding none, counts the attempt as a failure at once; acertou or
 * desfazer then takes it back. One lock guards the tables, and a thread copies them under it and
 * writes the copy to the file, which the constructor loads.
 */
#include "servers/comum/limiteTentativas.h"

#include "core/text/funcaoSoNumeros.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Keys that stopped failing leave the table as others come, so it holds only recent ones.
constexpr int kChavesAntesDeLimpar = 4096;
}

// Both limits are raised to at least 1: with a maximo of 0, espera would read one past the end of
// the list.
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
    // With a maximo of 3, a janela of 60 and failures at seconds 0, 10 and 20, a call at second 25
    // finds the key free at 60 and returns 35. secsTo drops fractions of a second, so the floor of
    // 1 keeps a held key from getting 0.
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

namespace {
QString aguardeMinutos(int segundos)
{
    // Rounds up, so that the client does not come back too early: 61 seconds give 2 minutes, 60
    // give 1.
    const int minutos = std::max(1, (segundos + 59) / 60);
    return QStringLiteral("Aguarde %1 %2 e tente novamente.").arg(minutos).arg(minutos == 1 ? QStringLiteral("minuto") : QStringLiteral("minutos"));
}
}

QString mensagemAguardeTentativas(int segundos) { return QStringLiteral("Muitas tentativas sem sucesso. ") + aguardeMinutos(segundos); }

QString mensagemAguardeCadastros(int segundos)
{
    return QStringLiteral("Muitos cadastros feitos deste endereço na última hora. ") + aguardeMinutos(segundos);
}

namespace {
constexpr int kEsperaInicialSegundos = 60;
constexpr int kTetoParSegundos = 3600;
constexpr int kTetoContaSegundos = 15 * 60;
// Both forgetting times must stay above the caps of the waits (a day against an hour, an hour
// against 15 minutes), or a count could be dropped while its key still waits.
constexpr int kEsquecerContagemSegundos = 24 * 3600;
constexpr int kEsquecerContaSegundos = 3600;
constexpr int kConhecidoDias = 30;
constexpr int kGravarACadaMs = 1000;
// Part of the keys of m_pares and m_conhecidos, which also go to the file: with another separator
// the stored pairs would no longer match.
const QString kSeparador = QStringLiteral("\n");

QString dataTexto(const QDateTime& d) { return d.toUTC().toString(Qt::ISODateWithMs); }
QDateTime textoData(const QString& t) { return QDateTime::fromString(t, Qt::ISODateWithMs).toUTC(); }

// Past the cap the oldest keys go first, down to seven eighths of it, so that the sort is
// paid once every few hundred new keys.
template <typename Valor, typename Tempo>
void apararTabela(QHash<QString, Valor>& tabela, Tempo tempo)
{
    if (tabela.size() <= kMaximoChavesLogin) return;
    std::vector<QDateTime> tempos;
    tempos.reserve(size_t(tabela.size()));
    for (auto it = tabela.cbegin(); it != tabela.cend(); ++it) tempos.push_back(tempo(*it));
    // With 8193 keys, 7168 stay and 1025 go. nth_element puts the 1025th oldest time in its place
    // without sorting the whole list.
    const size_t sair = size_t(tabela.size() - kMaximoChavesLogin / 8 * 7);
    std::nth_element(tempos.begin(), tempos.begin() + qsizetype(sair - 1), tempos.end());
    const QDateTime corte = tempos[sair - 1];
    // Several keys may share the cut-off time, so this count keeps the loop from erasing more than
    // planned.
    size_t saiu = 0;
    for (auto it = tabela.begin(); it != tabela.end();)
        if (saiu < sair && tempo(*it) <= corte) {
            it = tabela.erase(it);
            ++saiu;
        } else {
            ++it;
        }
}
}

// The tables as they were at one moment: the file is written from it off the logins' lock.
struct LimiteLogin::Copia
{
    QHash<QString, std::deque<QDateTime>> enderecos;
    QHash<QString, Contagem> pares;
    QHash<QString, ContagemConta> contas;
    QHash<QString, Conhecido> conhecidos;
};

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
    // Started after the load, since the thread reads the same tables; without a file there is no
    // thread.
    if (!m_arquivo.isEmpty()) m_gravador = std::thread([this] { gravador(); });
}

LimiteLogin::~LimiteLogin()
{
    if (m_gravador.joinable()) {
        {
            // m_parar changes under the lock that gravador waits with, so the wake-up cannot fall
            // between its test and its wait.
            QMutexLocker l(&m_trava);
            m_parar = true;
            m_acordar.wakeAll();
        }
        m_gravador.join();
    }
    gravar();
}

QDateTime LimiteLogin::agora() const { return m_relogio ? m_relogio() : QDateTime::currentDateTimeUtc(); }

// The wait runs from the last failure: 10 failures give 60 seconds, 12 give 240, and 16 would give
// 3840 but stop at a cap of 3600. With 12 failures, the last one 100 seconds ago, 140 seconds are
// left.
int LimiteLogin::esperaCrescente(const Contagem& c, const QDateTime& agora, int tetoSegundos)
{
    if (c.falhas < kMaximoFalhasLogin) return 0;
    // Bounds the shift, which a very large count would otherwise push past the 64-bit value.
    const int dobras = std::min(c.falhas - kMaximoFalhasLogin, 16);
    const qint64 espera = std::min<qint64>(tetoSegundos, qint64(kEsperaInicialSegundos) << dobras);
    return int(std::max<qint64>(0, agora.secsTo(c.ultima.addSecs(espera))));
}

// The caller holds m_trava. An address whose failures have all left the window is erased here, so
// no empty entry stays behind.
int LimiteLogin::esperaEnderecoTravado(const QString& endereco, const QDateTime& t)
{
    auto it = m_enderecos.find(endereco);
    if (it == m_enderecos.end()) return 0;
    while (!it->empty() && it->front().secsTo(t) >= kJanelaFalhasLoginSegundos) it->pop_front();
    if (it->empty()) {
        m_enderecos.erase(it);
        return 0;
    }
    if (int(it->size()) < kMaximoFalhasLogin) return 0;
    return int(std::max<qint64>(1, t.secsTo((*it)[it->size() - size_t(kMaximoFalhasLogin)].addSecs(kJanelaFalhasLoginSegundos))));
}

int LimiteLogin::esperaEndereco(const QString& endereco)
{
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    return esperaEnderecoTravado(endereco, t);
}

int LimiteLogin::reservar(const QString& endereco, const QString& conta, bool porConta)
{
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    int espera = esperaEnderecoTravado(endereco, t);
    if (espera > 0) return espera;
    const QString par = endereco + kSeparador + conta;
    const bool temConta = !conta.isEmpty();
    if (temConta) {
        espera = esperaCrescente(m_pares.value(par), t, kTetoParSegundos);
        const auto conhecido = m_conhecidos.constFind(par);
        const bool ehConhecido = conhecido != m_conhecidos.cend() && conhecido->ultima.daysTo(t) < kConhecidoDias;
        // This window is fixed from inicio, not sliding: after 20 successes and a start 400
        // seconds ago, the wait is 200 seconds.
        if (ehConhecido && conhecido->acertos >= kMaximoAcertosLogin && conhecido->inicio.secsTo(t) < kJanelaAcertosLoginSegundos)
            espera = std::max<int>(espera, std::max<qint64>(1, t.secsTo(conhecido->inicio.addSecs(kJanelaAcertosLoginSegundos))));
        if (porConta && !ehConhecido) {
            auto c = m_contas.find(conta);
            // An expired count is dropped here because limpar runs only at the load and when a
            // table is past its cap.
            if (c != m_contas.end() && c->todas.ultima.secsTo(t) >= kEsquecerContaSegundos) {
                m_contas.erase(c);
                c = m_contas.end();
            }
            if (c != m_contas.end()) {
                // The addresses that failed for the login wait the whole growing wait; a new one
                // the first step at most, and only for failures since the login's last success.
                const bool falhouAqui = m_pares.contains(par);
                // With 13 failures in both counts, the last one 10 seconds ago, an address that
                // failed before waits 480 - 10 = 470 seconds and a new one 60 - 10 = 50.
                espera = std::max(espera, falhouAqui ? esperaCrescente(c->todas, t, kTetoContaSegundos)
                                                     : esperaCrescente(c->desdeAcerto, t, kEsperaInicialSegundos));
            }
        }
    }
    if (espera > 0) return espera;
    std::deque<QDateTime>& doEndereco = m_enderecos[endereco];
    doEndereco.push_back(t);
    while (int(doEndereco.size()) > kMaximoFalhasLogin) doEndereco.pop_front();
    const auto contar = [&t](Contagem& c) {
        // The former time is kept so that descontar can put it back if the attempt did not fail.
        c.anterior = c.ultima;
        ++c.falhas;
        c.ultima = t;
    };
    if (temConta) {
        contar(m_pares[par]);
        if (porConta) {
            ContagemConta& c = m_contas[conta];
            contar(c.todas);
            contar(c.desdeAcerto);
        }
    }
    // Comes after the counting because it may erase entries, which would invalidate the references
    // taken above.
    aparar(t);
    m_mudou = true;
    return 0;
}

// Takes back one attempt counted by reservar, the newest one of the address. The callers hold
// m_trava.
void LimiteLogin::descontar(const QString& endereco, const QString& conta)
{
    auto e = m_enderecos.find(endereco);
    if (e != m_enderecos.end() && !e->empty()) e->pop_back();
    if (e != m_enderecos.end() && e->empty()) m_enderecos.erase(e);
    m_mudou = true;
    if (conta.isEmpty()) return;
    // An attempt that did not fail leaves the time of the last failure where it was.
    const auto menos = [](Contagem& c) {
        c.ultima = c.anterior;
        return --c.falhas <= 0;
    };
    auto p = m_pares.find(endereco + kSeparador + conta);
    if (p != m_pares.end() && menos(*p)) m_pares.erase(p);
    auto c = m_contas.find(conta);
    if (c != m_contas.end()) {
        // Another success for the login may have cleared this count since the attempt was
        // reserved, and it must not go below zero.
        if (c->desdeAcerto.falhas > 0) menos(c->desdeAcerto);
        if (menos(c->todas)) m_contas.erase(c);
    }
}

void LimiteLogin::acertou(const QString& endereco, const QString& conta)
{
    const QDateTime t = agora();
    QMutexLocker l(&m_trava);
    descontar(endereco, conta);
    if (conta.isEmpty()) return;
    const QString par = endereco + kSeparador + conta;
    m_pares.remove(par);
    auto c = m_contas.find(conta);
    // Only desdeAcerto is cleared: todas goes on holding up the addresses that failed for this
    // login, so a success elsewhere does not free them.
    if (c != m_contas.end()) c->desdeAcerto = Contagem();
    Conhecido& k = m_conhecidos[par];
    if (!k.inicio.isValid() || k.inicio.secsTo(t) >= kJanelaAcertosLoginSegundos) {
        k.inicio = t;
        k.acertos = 0;
    }
    ++k.acertos;
    k.ultima = t;
    aparar(t);
}

void LimiteLogin::desfazer(const QString& endereco, const QString& conta)
{
    QMutexLocker l(&m_trava);
    descontar(endereco, conta);
}

qsizetype LimiteLogin::chaves()
{
    QMutexLocker l(&m_trava);
    return m_enderecos.size() + m_pares.size() + m_contas.size() + m_conhecidos.size();
}

// Walks all four tables in full. It takes no lock: the caller holds m_trava, or is the load, which
// runs before the thread exists.
void LimiteLogin::limpar(const QDateTime& t)
{
    for (auto it = m_enderecos.begin(); it != m_enderecos.end();) {
        while (!it->empty() && it->front().secsTo(t) >= kJanelaFalhasLoginSegundos) it->pop_front();
        it = it->empty() ? m_enderecos.erase(it) : std::next(it);
    }
    for (auto it = m_pares.begin(); it != m_pares.end();)
        it = it->ultima.secsTo(t) >= kEsquecerContagemSegundos ? m_pares.erase(it) : std::next(it);
    for (auto it = m_contas.begin(); it != m_contas.end();)
        it = it->todas.ultima.secsTo(t) >= kEsquecerContaSegundos ? m_contas.erase(it) : std::next(it);
    for (auto it = m_conhecidos.begin(); it != m_conhecidos.end();)
        it = it->ultima.daysTo(t) >= kConhecidoDias ? m_conhecidos.erase(it) : std::next(it);
}

void LimiteLogin::aparar(const QDateTime& t)
{
    const auto cheia = [](const auto& tabela) { return tabela.size() > kMaximoChavesLogin; };
    if (!cheia(m_enderecos) && !cheia(m_pares) && !cheia(m_contas) && !cheia(m_conhecidos)) return;
    limpar(t);
    apararTabela(m_enderecos, [](const std::deque<QDateTime>& d) { return d.empty() ? QDateTime() : d.back(); });
    apararTabela(m_pares, [](const Contagem& c) { return c.ultima; });
    apararTabela(m_contas, [](const ContagemConta& c) { return c.todas.ultima; });
    apararTabela(m_conhecidos, [](const Conhecido& c) { return c.ultima; });
}

// A missing file, or one that is not valid JSON, leaves the tables empty and the object starts
// without counts. No lock is needed, as the constructor calls this before it starts the thread.
void LimiteLogin::carregar()
{
    if (m_arquivo.isEmpty()) return;
    QFile f(m_arquivo);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const QDateTime t = agora();
    // A time that cannot be read, or that comes after now (written by a clock that ran fast),
    // would hold its key up for as long as it likes: it is dropped.
    const auto valida = [&t](const QJsonValue& v, QDateTime* d) {
        *d = textoData(v.toString());
        return d->isValid() && *d <= t;
    };
    const QJsonObject enderecos = o.value("enderecos").toObject();
    for (auto it = enderecos.begin(); it != enderecos.end(); ++it) {
        std::deque<QDateTime> lista;
        QDateTime d;
        for (const QJsonValue& v : it->toArray())
            if (valida(v, &d)) lista.push_back(d);
        // Old failures are dropped from the front of the list, so the times must ascend whatever
        // their order in the file.
        std::sort(lista.begin(), lista.end());
        while (int(lista.size()) > kMaximoFalhasLogin) lista.pop_front();
        if (!lista.empty()) m_enderecos.insert(it.key(), lista);
    }
    const auto lerContagem = [&](const QJsonObject& c, Contagem* destino) {
        destino->falhas = c.value("falhas").toInt();
        return destino->falhas > 0 && valida(c.value("ultima"), &destino->ultima);
    };
    const QJsonObject pares = o.value("pares").toObject();
    for (auto it = pares.begin(); it != pares.end(); ++it) {
        Contagem c;
        if (lerContagem(it->toObject(), &c)) m_pares.insert(it.key(), c);
    }
    const QJsonObject contas = o.value("contas").toObject();
    for (auto it = contas.begin(); it != contas.end(); ++it) {
        const QJsonObject c = it->toObject();
        ContagemConta cc;
        // A file of the former form held only the count from every address.
        if (!lerContagem(c.contains("todas") ? c.value("todas").toObject() : c, &cc.todas)) continue;
        // The single count of that form fills both parts, so addresses new to the login are held
        // up by it too.
        if (!c.contains("todas")) cc.desdeAcerto = cc.todas;
        else if (!lerContagem(c.value("desdeAcerto").toObject(), &cc.desdeAcerto)) cc.desdeAcerto = Contagem();
        m_contas.insert(it.key(), cc);
    }
    const QJsonObject conhecidos = o.value("conhecidos").toObject();
    for (auto it = conhecidos.begin(); it != conhecidos.end(); ++it) {
        Conhecido k;
        // An entry may also be a bare time. It is read as ultima alone, and inicio stays invalid,
        // so that the next success opens a new window in acertou.
        const QJsonObject c = it->isObject() ? it->toObject() : QJsonObject{{"ultima", *it}};
        if (!valida(c.value("ultima"), &k.ultima)) continue;
        if (valida(c.value("inicio"), &k.inicio)) k.acertos = c.value("acertos").toInt();
        else k.inicio = QDateTime();
        m_conhecidos.insert(it.key(), k);
    }
    limpar(t);
    aparar(t);
}

// Works on a copy and takes no lock itself; the caller holds m_travaArquivo. anterior is not
// stored, and an attempt still being checked when the copy was made is stored as a failure.
void LimiteLogin::escrever(const Copia& c)
{
    const auto contagem = [](const Contagem& k) { return QJsonObject{{"falhas", k.falhas}, {"ultima", dataTexto(k.ultima)}}; };
    QJsonObject enderecos, pares, contas, conhecidos;
    for (auto it = c.enderecos.cbegin(); it != c.enderecos.cend(); ++it) {
        QJsonArray a;
        for (const QDateTime& d : *it) a.append(dataTexto(d));
        if (!a.isEmpty()) enderecos.insert(it.key(), a);
    }
    for (auto it = c.pares.cbegin(); it != c.pares.cend(); ++it) pares.insert(it.key(), contagem(*it));
    for (auto it = c.contas.cbegin(); it != c.contas.cend(); ++it) {
        QJsonObject k{{"todas", contagem(it->todas)}};
        if (it->desdeAcerto.falhas > 0) k.insert("desdeAcerto", contagem(it->desdeAcerto));
        contas.insert(it.key(), k);
    }
    for (auto it = c.conhecidos.cbegin(); it != c.conhecidos.cend(); ++it)
        conhecidos.insert(it.key(), QJsonObject{{"ultima", dataTexto(it->ultima)}, {"inicio", dataTexto(it->inicio)}, {"acertos", it->acertos}});
    // QSaveFile writes a temporary file and replaces the real one at commit, so a write cut short
    // leaves the former counts in place.
    QSaveFile f(m_arquivo);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(QJsonObject{{"enderecos", enderecos}, {"pares", pares}, {"contas", contas}, {"conhecidos", conhecidos}})
                .toJson(QJsonDocument::Compact));
    f.commit();
}

void LimiteLogin::gravador()
{
    QMutexLocker l(&m_trava);
    while (!m_parar) {
        // The wait frees m_trava while it sleeps, so logins go on, and the destructor can end it
        // early.
        m_acordar.wait(&m_trava, kGravarACadaMs);
        if (m_parar || !m_mudou) continue;
        // The copy shares the tables' data until the next login changes them; the file is
        // written with the lock free.
        auto c = std::make_unique<Copia>(Copia{m_enderecos, m_pares, m_contas, m_conhecidos});
        // Cleared under the same lock as the copy, so a change made during the writing sets it
        // again for the next round.
        m_mudou = false;
        l.unlock();
        {
            QMutexLocker e(&m_travaArquivo);
            escrever(*c);
        }
        // The copy goes before the lock is taken again: while it exists, the next change to a
        // table would have to duplicate the shared data.
        c.reset();
        l.relock();
    }
}

void LimiteLogin::gravar()
{
    if (m_arquivo.isEmpty()) return;
    // The file lock is taken before m_trava here, while gravador frees m_trava before it takes the
    // file lock, so the two cannot block each other for good.
    QMutexLocker e(&m_travaArquivo);
    Copia c;
    {
        QMutexLocker l(&m_trava);
        c = Copia{m_enderecos, m_pares, m_contas, m_conhecidos};
        m_mudou = false;
    }
    escrever(c);
}
