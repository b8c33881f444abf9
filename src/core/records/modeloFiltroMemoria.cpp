#include "core/records/modeloFiltroMemoria.h"

#include "core/text/funcaoRemoverAcentos.h"
#include "core/records/modeloConsulta.h"

#include <algorithm>
#include <numeric>

namespace {
// Between two fields' texts, so a match never runs from one field into the next.
constexpr QChar kSeparador = QChar(0x1F);
}

ModeloFiltroMemoria::ModeloFiltroMemoria(QObject* pai)
    : QAbstractProxyModel(pai)
{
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

QString ModeloFiltroMemoria::textoDobrado(int linha) const
{
    QString t;
    if (m_campos.isEmpty()) {
        for (const ColunaGrade& c : m_fonte->colunas()) t += m_fonte->texto(linha, c.campo) + kSeparador;
    } else {
        for (const QString& c : m_campos) t += m_fonte->texto(linha, c) + kSeparador;
    }
    return dobrar(t);
}

bool ModeloFiltroMemoria::aceita(int linhaFonte) const
{
    if (m_condicao && !m_condicao(linhaFonte)) return false;
    return m_dobrado.isEmpty() || m_textos[linhaFonte].contains(m_dobrado);
}

void ModeloFiltroMemoria::dobrarTextos()
{
    if (m_textosProntos || !m_fonte) return;
    const int n = m_fonte->linhas();
    m_textos.clear();
    m_textos.reserve(n);
    for (int i = 0; i < n; ++i) m_textos << textoDobrado(i);
    m_textosProntos = true;
}

void ModeloFiltroMemoria::definirCondicao(Condicao condicao)
{
    m_condicao = std::move(condicao);
    reaplicar();
}

void ModeloFiltroMemoria::reaplicar()
{
    beginResetModel();
    m_linhas.clear();
    const int n = m_fonte ? m_fonte->linhas() : 0;
    for (int i = 0; i < n; ++i)
        if (aceita(i)) m_linhas << i;
    refazerInverso();
    endResetModel();
}

void ModeloFiltroMemoria::reaplicarSobreListadas(const QVector<int>& extras)
{
    const int n = m_fonte ? m_fonte->linhas() : 0;
    QVector<int> candidatas = m_linhas;
    for (int e : extras)
        if (e >= 0 && e < n && (e >= m_inverso.size() || m_inverso[e] < 0)) candidatas << e;
    std::sort(candidatas.begin(), candidatas.end());
    beginResetModel();
    m_linhas.clear();
    for (int i : candidatas)
        if (i < n && aceita(i)) m_linhas << i;
    refazerInverso();
    endResetModel();
}

void ModeloFiltroMemoria::refazerInverso()
{
    m_inverso.fill(-1, m_fonte ? m_fonte->linhas() : 0);
    for (int i = 0; i < m_linhas.size(); ++i) m_inverso[m_linhas[i]] = i;
}

void ModeloFiltroMemoria::refazer()
{
    beginResetModel();
    m_textos.clear();
    m_textosProntos = false;
    m_linhas.clear();
    if (m_fonte) {
        if (!m_dobrado.isEmpty()) dobrarTextos();
        const int n = m_fonte->linhas();
        for (int i = 0; i < n; ++i)
            if (aceita(i)) m_linhas << i;
    }
    refazerInverso();
    endResetModel();
}

void ModeloFiltroMemoria::linhasNovas(int primeira, int ultima)
{
    // The source only appends rows (further rows of its query).
    QVector<int> novas;
    for (int i = primeira; i <= ultima; ++i) {
        if (m_textosProntos) m_textos.insert(i, textoDobrado(i));
        if (aceita(i)) novas << i;
    }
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
    const QString dobrado = dobrar(texto.trimmed());
    const bool estreita = !m_dobrado.isEmpty() && dobrado.contains(m_dobrado);
    m_texto = texto;
    if (dobrado == m_dobrado) return;
    beginResetModel();
    m_dobrado = dobrado;
    if (!m_dobrado.isEmpty()) dobrarTextos();
    if (estreita) {
        // Every row that contains the longer text contains the shorter one.
        QVector<int> ficam;
        ficam.reserve(m_linhas.size());
        for (int l : m_linhas)
            if (aceita(l)) ficam << l;
        m_linhas = std::move(ficam);
    } else {
        m_linhas.clear();
        const int n = m_fonte ? m_fonte->linhas() : 0;
        for (int i = 0; i < n; ++i)
            if (aceita(i)) m_linhas << i;
    }
    refazerInverso();
    endResetModel();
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
