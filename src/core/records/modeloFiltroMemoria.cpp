#include "core/records/modeloFiltroMemoria.h"

#include "core/text/funcaoRemoverAcentos.h"
#include "core/records/modeloConsulta.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace {
// Between two fields' texts, so a match never runs from one field into the next.
constexpr QChar kSeparador = QChar(0x1F);
// The longest the event loop is held at once by folding or by a pass of filtrarEmEtapas: a
// keystroke or a repaint waits for no more than that.
constexpr qint64 kFatiaNs = 4'000'000;
// Rows looked at between two readings of the clock.
constexpr int kLinhasPorLeitura = 64;
}

ModeloFiltroMemoria::ModeloFiltroMemoria(QObject* pai)
    : QAbstractProxyModel(pai)
{
    m_preparo.setInterval(0);
    connect(&m_preparo, &QTimer::timeout, this, &ModeloFiltroMemoria::prepararEmFatias);
    m_temporizadorPasso.setInterval(0);
    connect(&m_temporizadorPasso, &QTimer::timeout, this, [this] { etapa(kFatiaNs); });
}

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
    m_textos.reserve(m_fonte->linhas());
    while (m_textos.size() < ate) m_textos << textoDobrado(static_cast<int>(m_textos.size()), campos);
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
    m_textos.reserve(n);
    while (m_textos.size() < n) {
        for (int k = 0; k < kLinhasPorLeitura && m_textos.size() < n; ++k)
            m_textos << textoDobrado(static_cast<int>(m_textos.size()), campos);
        if (t.nsecsElapsed() >= kFatiaNs) return;
    }
    m_preparo.stop();
}

bool ModeloFiltroMemoria::aceitaDobrado(int linhaFonte, const QString& dobrado) const
{
    if (m_condicao && !m_condicao(linhaFonte)) return false;
    return dobrado.isEmpty() || m_textos[linhaFonte].contains(dobrado);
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

void ModeloFiltroMemoria::reaplicarSobreListadas(const QVector<int>& extras)
{
    const int n = m_fonte ? m_fonte->linhas() : 0;
    QVector<int> candidatas = m_linhas;
    for (int e : extras)
        if (e >= 0 && e < n && (e >= m_inverso.size() || m_inverso[e] < 0)) candidatas << e;
    std::sort(candidatas.begin(), candidatas.end());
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
    m_passo = Passo();
    m_temporizadorPasso.stop();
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
    m_passo = Passo();
    m_temporizadorPasso.stop();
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
    m_passo = Passo();
    m_temporizadorPasso.stop();
    m_passo.ativo = true;
    m_passo.dobrado = dobrado;
    if (sobreListadas) {
        m_passo.sobreListadas = true;
        m_passo.candidatas = m_linhas;
        const int n = m_fonte ? m_fonte->linhas() : 0;
        for (int e : extras)
            if (e >= 0 && e < n && (e >= m_inverso.size() || m_inverso[e] < 0)) m_passo.candidatas << e;
        std::sort(m_passo.candidatas.begin(), m_passo.candidatas.end());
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
    m_passo = Passo();
    m_passo.ativo = true;
    m_passo.dobrado = dobrado;
    m_temporizadorPasso.start();
}

void ModeloFiltroMemoria::etapa(qint64 limiteNs)
{
    if (!m_passo.ativo || !m_fonte) {
        m_temporizadorPasso.stop();
        return;
    }
    QElapsedTimer t;
    t.start();
    Passo& p = m_passo;
    const bool comTexto = !p.dobrado.isEmpty();
    const QVector<CampoBusca> campos = comTexto ? camposBusca() : QVector<CampoBusca>();
    const int n = m_fonte->linhas();
    const int total = p.sobreListadas ? static_cast<int>(p.candidatas.size()) : n;
    while (p.proxima < total) {
        for (int k = 0; k < kLinhasPorLeitura && p.proxima < total; ++k) {
            const int i = p.sobreListadas ? p.candidatas[p.proxima] : p.proxima;
            ++p.proxima;
            // Rows are folded in order: one not folded yet is the next to fold.
            if (comTexto)
                while (m_textos.size() <= i) m_textos << textoDobrado(static_cast<int>(m_textos.size()), campos);
            if (aceitaDobrado(i, p.dobrado)) p.aceitas << i;
        }
        if (p.proxima < total && limiteNs >= 0 && t.nsecsElapsed() >= limiteNs) {
            if (!m_temporizadorPasso.isActive()) m_temporizadorPasso.start();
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
