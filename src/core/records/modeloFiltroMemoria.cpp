#include "core/records/modeloFiltroMemoria.h"

#include "core/text/funcaoContemTexto.h"
#include "core/text/funcaoRemoverAcentos.h"
#include "core/records/modeloConsulta.h"

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace {
// Between two fields' texts, so a match never runs from one field into the next.
constexpr QChar kSeparador = QChar(0x1F);
// The longest the event loop is held at once by folding or by a pass of filtrarEmEtapas: a
// keystroke or a repaint waits for no more than that.
constexpr qint64 kFatiaNs = 4'000'000;
// Rows looked at between two readings of the clock.
constexpr int kLinhasPorLeitura = 64;
// Rows a thread compares at once in a sweep (a fraction of a millisecond), and the fewest rows
// left that are worth one.
constexpr int kLinhasPorBloco = 2048;
constexpr int kLinhasParaVarrer = 2 * kLinhasPorBloco;
// Pool threads that help a sweep at most: a few already make it a matter of a millisecond, and
// more would only take turns with the GUI thread on a busy machine.
constexpr int kAjudantes = 3;
}

// Blocks of rows are taken in turn by whoever is free: pool threads started with the sweep
// (only those free at once, none is waited for) and the GUI thread within its slices. Once
// every block is taken, the GUI thread does again the blocks still unfinished, so a pool
// thread the machine keeps waiting never holds the keystroke up: the first to finish a block
// gives its rows. The folded texts and candidates are copies (shared, never written), so a
// pool thread never reads what the model changes meanwhile.
struct ModeloFiltroMemoria::Varredura
{
    enum Estado : int { Aberto, DoPool, DaJanela };

    Textos textos;
    QVector<int> candidatas; // empty: the source rows themselves
    bool sobreListadas = false;
    QString trecho;
    int inicio = 0;
    int fim = 0;
    int blocos = 0;
    // The rows each block found, by who found them: a slot is written by one thread only.
    std::vector<QVector<int>> doPool;
    std::vector<QVector<int>> daJanela;
    std::unique_ptr<std::atomic<int>[]> estados;
    std::atomic<int> proximo{0};
    std::atomic<bool> parar{false};
    int retomado = 0; // the GUI thread's: blocks before it are finished

    void preparar()
    {
        blocos = (fim - inicio + kLinhasPorBloco - 1) / kLinhasPorBloco;
        doPool.resize(static_cast<size_t>(blocos));
        daJanela.resize(static_cast<size_t>(blocos));
        estados = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(blocos));
        for (int b = 0; b < blocos; ++b) estados[b].store(Aberto, std::memory_order_relaxed);
    }
    QVector<int> comparar(int b) const
    {
        const int de = inicio + b * kLinhasPorBloco;
        const int ate = std::min(fim, de + kLinhasPorBloco);
        const int* c = candidatas.constData();
        QVector<int> r;
        r.reserve(ate - de);
        for (int j = de; j < ate; ++j) {
            const int i = sobreListadas ? c[j] : j;
            if (contemTexto(textos[i], trecho)) r.append(i);
        }
        return r;
    }
    // The rows are published before the state that says so.
    bool concluir(int b, Estado quem)
    {
        int esperado = Aberto;
        return estados[b].compare_exchange_strong(esperado, quem, std::memory_order_release, std::memory_order_relaxed);
    }
    // A pool thread: the next block nobody took; false when none is left.
    bool fazerNoPool()
    {
        const int b = proximo.fetch_add(1, std::memory_order_relaxed);
        if (b >= blocos) return false;
        if (parar.load(std::memory_order_relaxed)) return true;
        doPool[static_cast<size_t>(b)] = comparar(b);
        concluir(b, DoPool);
        return true;
    }
    // The GUI thread: the next block nobody took, or else the first a pool thread has not
    // finished; false when every block is finished.
    bool fazerNaJanela()
    {
        int b = proximo.load(std::memory_order_relaxed) < blocos ? proximo.fetch_add(1, std::memory_order_relaxed) : blocos;
        if (b >= blocos) {
            while (retomado < blocos && estados[retomado].load(std::memory_order_relaxed) != Aberto) ++retomado;
            if (retomado == blocos) return false;
            b = retomado++;
        }
        QVector<int> r = comparar(b);
        daJanela[static_cast<size_t>(b)] = std::move(r);
        concluir(b, DaJanela);
        return true;
    }
    // Once fazerNaJanela said every block is finished.
    QVector<int> juntar()
    {
        qsizetype n = 0;
        for (int b = 0; b < blocos; ++b) n += parte(b).size();
        QVector<int> r;
        r.reserve(n);
        for (int b = 0; b < blocos; ++b) r += parte(b);
        return r;
    }
    const QVector<int>& parte(int b) const
    {
        return estados[b].load(std::memory_order_acquire) == DoPool ? doPool[static_cast<size_t>(b)] : daJanela[static_cast<size_t>(b)];
    }
};

ModeloFiltroMemoria::ModeloFiltroMemoria(QObject* pai)
    : QAbstractProxyModel(pai)
{
    m_preparo.setInterval(0);
    connect(&m_preparo, &QTimer::timeout, this, &ModeloFiltroMemoria::prepararEmFatias);
    m_temporizadorPasso.setInterval(0);
    connect(&m_temporizadorPasso, &QTimer::timeout, this, [this] { etapa(kFatiaNs); });
}

ModeloFiltroMemoria::~ModeloFiltroMemoria() { descartarPasso(); }

QString ModeloFiltroMemoria::dobrar(const QString& texto) { return removerAcentos(texto).toCaseFolded(); }

void ModeloFiltroMemoria::definirFonte(ModeloConsulta* fonte)
{
    if (m_fonte) disconnect(m_fonte, nullptr, this, nullptr);
    m_fonte = fonte;
    setSourceModel(fonte);
    if (fonte) {
        connect(fonte, &QAbstractItemModel::modelReset, this, &ModeloFiltroMemoria::refazer);
        connect(fonte, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int primeira, int ultima) { linhasNovas(primeira, ultima); });
        // The columns of the source are the columns shown here.
        connect(fonte, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    refazer();
}

void ModeloFiltroMemoria::definirCampos(const QStringList& campos)
{
    m_campos = campos;
    refazer();
}

QVector<ModeloFiltroMemoria::CampoBusca> ModeloFiltroMemoria::camposBusca() const
{
    QVector<CampoBusca> r;
    if (!m_fonte) return r;
    auto incluir = [&](const QString& campo) { r.append({m_fonte->indiceCampo(campo), m_fonte->colunaDoCampo(campo)}); };
    if (m_campos.isEmpty()) {
        for (const ColunaGrade& c : m_fonte->colunas()) incluir(c.campo);
    } else {
        for (const QString& c : m_campos) incluir(c);
    }
    return r;
}

QString ModeloFiltroMemoria::textoDobrado(int linha, const QVector<CampoBusca>& campos) const
{
    QString t;
    for (const CampoBusca& c : campos) {
        const QVariant v = m_fonte->valor(linha, c.indice);
        t += (c.coluna >= 0 ? textoColuna(m_fonte->colunas()[c.coluna], v) : textoCampo(v, FormatoCampo::Padrao)) + kSeparador;
    }
    return dobrar(t);
}

void ModeloFiltroMemoria::dobrarAte(int ate)
{
    if (!m_fonte || m_textos.size() >= ate) return;
    const QVector<CampoBusca> campos = camposBusca();
    while (m_textos.size() < ate) dobrarProxima(campos);
}

void ModeloFiltroMemoria::dobrarProxima(const QVector<CampoBusca>& campos)
{
    m_textos.acrescentar(textoDobrado(m_textos.size(), campos));
}

bool ModeloFiltroMemoria::textosProntos() const { return !m_fonte || m_textos.size() >= m_fonte->linhas(); }

void ModeloFiltroMemoria::prepararEmFatias()
{
    // A pass under way folds the rows it needs itself.
    if (m_passo.ativo) return;
    if (textosProntos()) {
        m_preparo.stop();
        return;
    }
    QElapsedTimer t;
    t.start();
    const QVector<CampoBusca> campos = camposBusca();
    const int n = m_fonte->linhas();
    while (m_textos.size() < n) {
        for (int k = 0; k < kLinhasPorLeitura && m_textos.size() < n; ++k) dobrarProxima(campos);
        if (t.nsecsElapsed() >= kFatiaNs) return;
    }
    m_preparo.stop();
}

bool ModeloFiltroMemoria::aceitaDobrado(int linhaFonte, const QString& dobrado) const
{
    if (m_condicao && !m_condicao(linhaFonte)) return false;
    return dobrado.isEmpty() || contemTexto(m_textos[linhaFonte], dobrado);
}

void ModeloFiltroMemoria::definirCondicao(Condicao condicao)
{
    m_condicao = std::move(condicao);
    reaplicar();
}

void ModeloFiltroMemoria::mostrar(QVector<int> linhas, bool fonteMudou)
{
    // The same rows as shown (a key that narrowed nothing): the view has nothing to redo, and
    // a reset of a long list is what a keystroke would wait for most.
    if (!fonteMudou && linhas == m_linhas) return;
    beginResetModel();
    m_linhas = std::move(linhas);
    refazerInverso();
    endResetModel();
}

void ModeloFiltroMemoria::reaplicar()
{
    const int n = m_fonte ? m_fonte->linhas() : 0;
    if (!m_dobrado.isEmpty()) dobrarAte(n);
    QVector<int> linhas;
    for (int i = 0; i < n; ++i)
        if (aceita(i)) linhas << i;
    mostrar(std::move(linhas));
    // A pass under way looked at rows with the condition as it was.
    reiniciarPasso();
}

QVector<int> ModeloFiltroMemoria::listadasComExtras(const QVector<int>& extras) const
{
    const int n = m_fonte ? m_fonte->linhas() : 0;
    QVector<int> novas;
    for (int e : extras)
        if (e >= 0 && e < n && (e >= m_inverso.size() || m_inverso[e] < 0)) novas << e;
    // The rows shown are in the source's order already: only the few extras are sorted in,
    // each once however often it was named.
    if (novas.isEmpty()) return m_linhas;
    std::sort(novas.begin(), novas.end());
    novas.erase(std::unique(novas.begin(), novas.end()), novas.end());
    QVector<int> r(m_linhas.size() + novas.size());
    std::merge(m_linhas.cbegin(), m_linhas.cend(), novas.cbegin(), novas.cend(), r.begin());
    return r;
}

void ModeloFiltroMemoria::reaplicarSobreListadas(const QVector<int>& extras)
{
    const int n = m_fonte ? m_fonte->linhas() : 0;
    const QVector<int> candidatas = listadasComExtras(extras);
    if (!m_dobrado.isEmpty() && !candidatas.isEmpty()) dobrarAte(candidatas.last() + 1);
    QVector<int> linhas;
    for (int i : candidatas)
        if (i < n && aceita(i)) linhas << i;
    mostrar(std::move(linhas));
    reiniciarPasso();
}

void ModeloFiltroMemoria::refazerInverso()
{
    m_inverso.fill(-1, m_fonte ? m_fonte->linhas() : 0);
    for (int i = 0; i < m_linhas.size(); ++i) m_inverso[m_linhas[i]] = i;
}

void ModeloFiltroMemoria::refazer()
{
    m_textos.clear();
    const int n = m_fonte ? m_fonte->linhas() : 0;
    // Rows found elsewhere answer for the condition alone; a text is still to be looked for.
    std::optional<QVector<int>> daTroca = std::exchange(m_linhasDaTroca, std::nullopt);
    if (daTroca
        && (!m_dobrado.isEmpty()
            || std::adjacent_find(daTroca->cbegin(), daTroca->cend(), std::greater_equal<>()) != daTroca->cend()
            || (!daTroca->isEmpty() && (daTroca->front() < 0 || daTroca->back() >= n))))
        daTroca.reset();
    if (!m_dobrado.isEmpty()) dobrarAte(n);
    QVector<int> linhas;
    if (daTroca) {
        linhas = std::move(*daTroca);
    } else {
        for (int i = 0; i < n; ++i)
            if (aceita(i)) linhas << i;
    }
    mostrar(std::move(linhas), true);
    reiniciarPasso();
    if (m_dobraAntecipada && !textosProntos()) m_preparo.start();
}

void ModeloFiltroMemoria::definirLinhasDaTroca(QVector<int> linhas) { m_linhasDaTroca = std::move(linhas); }

void ModeloFiltroMemoria::definirDobraAntecipada(bool ligada)
{
    m_dobraAntecipada = ligada;
    if (!ligada)
        m_preparo.stop();
    else if (!textosProntos())
        m_preparo.start();
}

void ModeloFiltroMemoria::linhasNovas(int primeira, int ultima)
{
    // The source only appends rows (further rows of its query).
    if (!m_dobrado.isEmpty()) dobrarAte(ultima + 1);
    QVector<int> novas;
    for (int i = primeira; i <= ultima; ++i)
        if (aceita(i)) novas << i;
    // A pass over the rows shown looks at these too; one over every row reaches them anyway.
    if (m_passo.ativo && m_passo.sobreListadas)
        for (int i = primeira; i <= ultima; ++i) m_passo.candidatas << i;
    if (m_dobraAntecipada && !textosProntos()) m_preparo.start();
    m_inverso.resize(m_fonte->linhas(), -1);
    if (novas.isEmpty()) return;
    const int inicio = static_cast<int>(m_linhas.size());
    beginInsertRows(QModelIndex(), inicio, inicio + static_cast<int>(novas.size()) - 1);
    for (int i = 0; i < novas.size(); ++i) {
        m_linhas << novas[i];
        m_inverso[novas[i]] = inicio + i;
    }
    endInsertRows();
}

void ModeloFiltroMemoria::filtrar(const QString& texto)
{
    // This text is now the newest: a pass under way for an older one ends unseen.
    descartarPasso();
    const QString dobrado = dobrar(texto.trimmed());
    const bool estreita = !m_dobrado.isEmpty() && dobrado.contains(m_dobrado);
    m_texto = texto;
    if (dobrado == m_dobrado) return;
    const int n = m_fonte ? m_fonte->linhas() : 0;
    if (!dobrado.isEmpty()) dobrarAte(n);
    QVector<int> linhas;
    if (estreita) {
        // Every row that contains the longer text contains the shorter one.
        linhas.reserve(m_linhas.size());
        for (int l : m_linhas)
            if (aceitaDobrado(l, dobrado)) linhas << l;
    } else {
        for (int i = 0; i < n; ++i)
            if (aceitaDobrado(i, dobrado)) linhas << i;
    }
    m_dobrado = dobrado;
    mostrar(std::move(linhas));
}

void ModeloFiltroMemoria::filtrarEmEtapas(const QString& texto)
{
    const QString dobrado = dobrar(texto.trimmed());
    m_texto = texto;
    if (m_passo.ativo && m_passo.dobrado == dobrado) return;
    // A pass under way may be of a changed condition: its rows are still to be looked at.
    const bool emCurso = m_passo.ativo;
    descartarPasso();
    if (dobrado == m_dobrado && !emCurso) {
        // Back to the text shown (a key typed and erased): nothing to look at.
        emit filtroConcluido();
        return;
    }
    // Every row that contains the longer text contains the shorter one.
    iniciarPasso(dobrado, !emCurso && !m_dobrado.isEmpty() && dobrado.contains(m_dobrado), {});
}

void ModeloFiltroMemoria::iniciarPasso(const QString& dobrado, bool sobreListadas, const QVector<int>& extras)
{
    descartarPasso();
    m_passo.ativo = true;
    m_passo.dobrado = dobrado;
    if (sobreListadas) {
        m_passo.sobreListadas = true;
        m_passo.candidatas = listadasComExtras(extras);
    }
    // The first slice at once: a short list is filtered before the call returns.
    etapa(kFatiaNs);
}

void ModeloFiltroMemoria::reaplicarEmEtapas() { iniciarPasso(m_dobrado, false, {}); }

void ModeloFiltroMemoria::reaplicarSobreListadasEmEtapas(const QVector<int>& extras)
{
    iniciarPasso(m_dobrado, true, extras);
}

void ModeloFiltroMemoria::concluirPasso()
{
    if (m_passo.ativo) etapa(-1);
}

void ModeloFiltroMemoria::reiniciarPasso()
{
    if (!m_passo.ativo) return;
    const QString dobrado = m_passo.dobrado;
    descartarPasso();
    m_passo.ativo = true;
    m_passo.dobrado = dobrado;
    m_temporizadorPasso.start();
}

void ModeloFiltroMemoria::descartarPasso()
{
    if (m_passo.varredura) m_passo.varredura->parar.store(true, std::memory_order_relaxed);
    m_passo = Passo();
    m_temporizadorPasso.stop();
}

void ModeloFiltroMemoria::etapa(qint64 limiteNs)
{
    if (!m_passo.ativo || !m_fonte) {
        m_temporizadorPasso.stop();
        return;
    }
    QElapsedTimer t;
    t.start();
    const auto esgotada = [&] { return limiteNs >= 0 && t.nsecsElapsed() >= limiteNs; };
    const auto continuarDepois = [&] {
        if (!m_temporizadorPasso.isActive()) m_temporizadorPasso.start();
    };
    Passo& p = m_passo;
    const bool comTexto = !p.dobrado.isEmpty();
    const QVector<CampoBusca> campos = comTexto ? camposBusca() : QVector<CampoBusca>();
    for (;;) {
        if (p.varredura) {
            Varredura& v = *p.varredura;
            while (v.fazerNaJanela())
                if (esgotada()) {
                    continuarDepois();
                    return;
                }
            p.proxima = v.fim;
            p.casadas = v.juntar();
            p.proximaCasada = 0;
            p.varredura.reset();
            if (!m_condicao) {
                if (p.aceitas.isEmpty())
                    std::swap(p.aceitas, p.casadas);
                else
                    p.aceitas += p.casadas;
                p.casadas.clear();
            }
        }
        // Rows that hold the text, left for the window's condition.
        while (p.proximaCasada < p.casadas.size()) {
            for (int k = 0; k < kLinhasPorLeitura && p.proximaCasada < p.casadas.size(); ++k) {
                const int i = p.casadas[p.proximaCasada++];
                if (!m_condicao || m_condicao(i)) p.aceitas << i;
            }
            if (p.proximaCasada < p.casadas.size() && esgotada()) {
                continuarDepois();
                return;
            }
        }
        p.casadas.clear();
        p.proximaCasada = 0;

        const int n = m_fonte->linhas();
        const int total = p.sobreListadas ? static_cast<int>(p.candidatas.size()) : n;
        if (p.proxima >= total) break;
        // Many rows left, all folded: their text is compared in a sweep.
        if (comTexto && total - p.proxima >= kLinhasParaVarrer
            && m_textos.size() > (p.sobreListadas ? p.candidatas[total - 1] : total - 1)) {
            auto v = std::make_shared<Varredura>();
            v->textos = m_textos;
            v->sobreListadas = p.sobreListadas;
            if (p.sobreListadas) v->candidatas = p.candidatas;
            v->trecho = p.dobrado;
            v->inicio = p.proxima;
            v->fim = total;
            v->preparar();
            p.varredura = v;
            const int ajudantes = std::min({v->blocos - 1, QThread::idealThreadCount() - 1, kAjudantes});
            for (int a = 0; a < ajudantes; ++a)
                if (!QThreadPool::globalInstance()->tryStart([v] {
                        while (v->fazerNoPool()) {}
                    }))
                    break;
            continue;
        }
        for (int k = 0; k < kLinhasPorLeitura && p.proxima < total; ++k) {
            const int i = p.sobreListadas ? p.candidatas[p.proxima] : p.proxima;
            ++p.proxima;
            // Rows are folded in order: one not folded yet is the next to fold.
            if (comTexto)
                while (m_textos.size() <= i) dobrarProxima(campos);
            if (aceitaDobrado(i, p.dobrado)) p.aceitas << i;
        }
        if (p.proxima < total && esgotada()) {
            continuarDepois();
            return;
        }
    }
    m_temporizadorPasso.stop();
    QVector<int> aceitas = std::move(p.aceitas);
    m_dobrado = p.dobrado;
    m_passo = Passo();
    mostrar(std::move(aceitas));
    emit filtroConcluido();
}

QModelIndex ModeloFiltroMemoria::mapToSource(const QModelIndex& indice) const
{
    if (!m_fonte || !indice.isValid() || indice.row() >= m_linhas.size()) return QModelIndex();
    return m_fonte->index(m_linhas[indice.row()], indice.column());
}

QModelIndex ModeloFiltroMemoria::mapFromSource(const QModelIndex& indiceFonte) const
{
    if (!indiceFonte.isValid() || indiceFonte.row() >= m_inverso.size()) return QModelIndex();
    const int l = m_inverso[indiceFonte.row()];
    return l < 0 ? QModelIndex() : createIndex(l, indiceFonte.column());
}

QModelIndex ModeloFiltroMemoria::index(int linha, int coluna, const QModelIndex& pai) const
{
    if (pai.isValid() || linha < 0 || linha >= m_linhas.size() || coluna < 0 || coluna >= columnCount()) return QModelIndex();
    return createIndex(linha, coluna);
}

QModelIndex ModeloFiltroMemoria::parent(const QModelIndex&) const { return QModelIndex(); }

int ModeloFiltroMemoria::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : static_cast<int>(m_linhas.size()); }

int ModeloFiltroMemoria::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() || !m_fonte ? 0 : m_fonte->columnCount();
}

bool ModeloFiltroMemoria::canFetchMore(const QModelIndex& pai) const { return m_fonte && m_fonte->canFetchMore(pai); }

void ModeloFiltroMemoria::fetchMore(const QModelIndex& pai)
{
    if (m_fonte) m_fonte->fetchMore(pai);
}
