/*
 * Shows the rows of a query in a read-only table and keeps the user's row current across reloads
 * and filtering. A reload notes the view row, the column and a key, lets the model fetch the rows,
 * then sets the row again by key, or by number when the key is not found. Background loads do that
 * second half when aberturaConcluida arrives, and rows of later batches are checked for a key
 * still awaited. An optional filter proxy may sit between model and view, so two helpers translate
 * row numbers between them.
 */
#include "core/windows/base/uGradeConsulta.h"

#include "core/mensagens.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/data/conexao/uBanco.h"
#include "core/windows/base/posicoes/posicoesDBGrid.h"

#include <QAbstractProxyModel>
#include <QHeaderView>

#include <algorithm>

namespace {
// The grid may show the rows through a proxy (an in-memory filter); rows of the interface are
// rows of the query model.
int linhaDaFonte(const QAbstractItemModel* visao, const QModelIndex& i)
{
    if (!i.isValid()) return -1;
    if (auto* p = qobject_cast<const QAbstractProxyModel*>(visao)) return p->mapToSource(i).row();
    return i.row();
}

QModelIndex indiceDaVisao(QAbstractItemModel* visao, ModeloConsulta* fonte, int linha, int coluna)
{
    // A row the filter hides has no place in the view, so this returns an invalid index; callers
    // test isValid before using it.
    if (auto* p = qobject_cast<QAbstractProxyModel*>(visao)) return p->mapFromSource(fonte->index(linha, coluna));
    return fonte->index(linha, coluna);
}
}

TGradeConsulta::TGradeConsulta(const QString& nome, QWidget* pai)
    : QTableView(pai)
{
    setObjectName(nome);
    m_modelo = new ModeloConsulta(this);
    setModel(m_modelo);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    // Every row one fixed height: a list of many thousand rows costs the view nothing per row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) { ordenarDBGrid(this, coluna); });
    connect(m_modelo, &ModeloConsulta::aberturaConcluida, this, [this](bool ok, const QString& erro) {
        // With every row there, manterLinha can search the whole model. With batches still to come
        // only the first rows are searched, and the key is remembered for the rowsInserted handler
        // below.
        if (ok && m_modelo->completo())
            manterLinha(m_chavePendente, m_linhaPendente, m_colunaPendente);
        else if (ok)
            manterLinhaQuandoChegar(m_chavePendente, m_linhaPendente, m_colunaPendente);
        emit recarregada(ok, erro);
    });
    // An awaited key belongs to the load that set it; a reset brings other rows, so the wait ends
    // here.
    connect(m_modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_chaveAguardada.clear(); });
    connect(m_modelo, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int primeira, int ultima) {
        if (m_chaveAguardada.isEmpty()) return;
        // m_indiceProvisorio is persistent and follows its row when others are inserted before it.
        // A difference therefore means the cursor was moved, and jumping to the key would take it
        // away from the user.
        if (currentIndex() != m_indiceProvisorio) {
            m_chaveAguardada.clear();
            return;
        }
        const int campo = m_modelo->indiceCampo(campoChave);
        for (int l = primeira; l <= ultima; ++l)
            if (m_modelo->valor(l, campo).toString() == m_chaveAguardada) {
                m_chaveAguardada.clear();
                const QModelIndex i = indiceDaVisao(model(), m_modelo, l, std::max(0, currentIndex().column()));
                if (!i.isValid()) return;
                setCurrentIndex(i);
                scrollTo(i);
                return;
            }
    });
}

void TGradeConsulta::recarregarEmSegundoPlano(const ConsultaSQL& consulta, ModeloConsulta::Entrega entrega)
{
    // Read before the load starts, because the current index is lost once the new rows replace the
    // old. The row number is the view's, not the model's, as it is later clamped against the
    // view's row count.
    m_chavePendente = chaveAtual();
    m_linhaPendente = currentIndex().isValid() ? currentIndex().row() : 0;
    m_colunaPendente = std::max(0, currentIndex().column());
    m_modelo->abrirEmSegundoPlano(consulta, entrega);
}

void TGradeConsulta::usarFiltroEmMemoria()
{
    if (m_filtro) return;
    m_filtro = new ModeloFiltroMemoria(this);
    m_filtro->definirFonte(m_modelo);
    setModel(m_filtro);
    connect(m_filtro, &ModeloFiltroMemoria::filtroConcluido, this,
            [this] { manterLinha(m_chaveDoFiltro, 0, m_colunaDoFiltro); });
}

void TGradeConsulta::filtrarEmMemoria(const QString& texto)
{
    usarFiltroEmMemoria();
    const QString chave = chaveAtual();
    m_filtro->filtrar(texto);
    // Row 0 as the fallback puts the cursor on the first match when the filter hides the row that
    // was current.
    manterLinha(chave, 0, std::max(0, currentIndex().column()));
}

void TGradeConsulta::filtrarEmMemoriaEmEtapas(const QString& texto)
{
    usarFiltroEmMemoria();
    // A pass under way keeps the row of the first key, not one it showed meanwhile.
    if (!m_filtro->filtrando()) {
        m_chaveDoFiltro = chaveAtual();
        m_colunaDoFiltro = std::max(0, currentIndex().column());
    }
    m_filtro->filtrarEmEtapas(texto);
}

void TGradeConsulta::definirColunas(const QList<ColunaGrade>& colunas)
{
    m_modelo->definirColunas(colunas);
    aplicarLarguras();
}

void TGradeConsulta::aplicarLarguras() { ::aplicarLarguras(this); }

int TGradeConsulta::linhaAtual() const
{
    // Without a cursor the first row of the view counts, mapped back to the model: a filter that
    // shows model rows 4 and 7 gives 4.
    const int l = linhaDaFonte(model(), currentIndex());
    if (l >= 0) return l;
    if (model()->rowCount() == 0) return -1;
    return linhaDaFonte(model(), model()->index(0, 0));
}

void TGradeConsulta::definirLinhaAtual(int linha)
{
    const QModelIndex i = indiceDaVisao(model(), m_modelo, linha, std::max(0, currentIndex().column()));
    if (!i.isValid()) return;
    setCurrentIndex(i);
    scrollTo(i);
}

void TGradeConsulta::moverLinha(int passo)
{
    const int visiveis = model()->rowCount();
    if (visiveis == 0) return;
    const QModelIndex atual = currentIndex();
    int linha = (atual.isValid() ? atual.row() : 0) + passo;
    // Further rows must be asked for before clamping. On row 99 of 100 a step of 1 gives 100; if
    // fetchMore adds rows the cursor goes there, otherwise the clamp, which reads rowCount again,
    // leaves it on 99.
    if (linha >= visiveis && model()->canFetchMore(QModelIndex())) model()->fetchMore(QModelIndex());
    linha = std::clamp(linha, 0, model()->rowCount() - 1);
    setCurrentIndex(model()->index(linha, std::max(0, atual.column())));
}

bool TGradeConsulta::recarregar(const ConsultaSQL& consulta, const QString& manterChave, QString* erro)
{
    return recarregarCom([&] { return m_modelo->abrir(formBanco().Banco(), consulta, erro); }, manterChave);
}

bool TGradeConsulta::recarregarCompleta(const ConsultaSQL& consulta, const QString& manterChave, QString* erro)
{
    return recarregarCom([&] { return m_modelo->abrirCompleta(consulta, erro); }, manterChave);
}

bool TGradeConsulta::recarregarCom(const std::function<bool()>& abrir, const QString& manterChave)
{
    // Taken before abrir runs, since filling the model invalidates the current index. When abrir
    // fails, no row is restored.
    const int linhaAnterior = currentIndex().isValid() ? currentIndex().row() : 0;
    const int colunaAnterior = std::max(0, currentIndex().column());
    if (!abrir()) return false;
    manterLinha(manterChave, linhaAnterior, colunaAnterior);
    return true;
}

bool TGradeConsulta::recarregarTodas(const ConsultaSQL& consulta, const QString& falha)
{
    QString erro;
    if (!recarregar(consulta, QString(), &erro)) {
        mensagens().erro(comDetalheTecnico(falha, erro));
        return false;
    }
    m_modelo->buscarTodas();
    return true;
}

void TGradeConsulta::manterLinha(const QString& chave, int linhaAnterior, int colunaAnterior)
{
    if (model()->rowCount() == 0) return;
    // localizar answers in model rows, hence the mapping. If the key is empty, not found or hidden
    // by the filter, the old view row number serves, clamped to the rows there now: row 12 of a
    // list that shrank to 5 rows becomes row 4.
    const int fonte = chave.isEmpty() ? -1 : m_modelo->localizar(campoChave, chave);
    QModelIndex i = fonte >= 0 ? indiceDaVisao(model(), m_modelo, fonte, colunaAnterior) : QModelIndex();
    if (!i.isValid()) i = model()->index(std::clamp(linhaAnterior, 0, model()->rowCount() - 1), colunaAnterior);
    setCurrentIndex(i);
    scrollTo(i);
}

void TGradeConsulta::manterLinhaQuandoChegar(const QString& chave, int linhaAnterior, int colunaAnterior)
{
    m_chaveAguardada.clear();
    if (model()->rowCount() == 0) return;
    int fonte = -1;
    if (!chave.isEmpty()) {
        const int campo = m_modelo->indiceCampo(campoChave);
        for (int l = 0; l < m_modelo->linhas() && fonte < 0; ++l)
            if (m_modelo->valor(l, campo).toString() == chave) fonte = l;
    }
    QModelIndex i = fonte >= 0 ? indiceDaVisao(model(), m_modelo, fonte, colunaAnterior) : QModelIndex();
    if (!i.isValid()) i = model()->index(std::clamp(linhaAnterior, 0, model()->rowCount() - 1), colunaAnterior);
    setCurrentIndex(i);
    scrollTo(i);
    if (fonte < 0 && !chave.isEmpty()) {
        // Recorded after setCurrentIndex, so that m_indiceProvisorio is the row just chosen here;
        // the rowsInserted handler takes any other current row for a move by the user and gives up
        // the key.
        m_chaveAguardada = chave;
        m_indiceProvisorio = currentIndex();
    }
}

bool TGradeConsulta::carregarLayout() { return carregarColunasDBGrid(this, window()); }

bool TGradeConsulta::salvarLayout() { return salvarColunasDBGrid(this, window()); }

void TGradeConsulta::oferecerMenuLinha(QMenu* menu, std::function<void()> antes)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context, so deleting it ends the connection and the captured
    // pointer is not used again. The position is in viewport coordinates, which indexAt expects
    // and popup needs turned into screen ones. A click below the last row leaves the cursor alone
    // but still opens the menu.
    connect(this, &QWidget::customContextMenuRequested, menu, [this, menu, antes](const QPoint& p) {
        const QModelIndex i = indexAt(p);
        if (i.isValid()) definirLinhaAtual(i.row());
        if (antes) antes();
        menu->popup(viewport()->mapToGlobal(p));
    });
}

void TGradeConsulta::aoDuploCliqueLinha(std::function<void()> acao)
{
    connect(this, &QTableView::doubleClicked, this, [this, acao](const QModelIndex& i) {
        if (i.isValid()) definirLinhaAtual(i.row());
        acao();
    });
}

QMenu* TGradeConsulta::oferecerMenuColunas(const QString& obrigatorios) { return ::oferecerMenuColunas(this, obrigatorios); }
