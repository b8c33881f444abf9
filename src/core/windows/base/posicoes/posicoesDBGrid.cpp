/*
 * Moves a grid's column layout between the columns of its ModeloConsulta, the header on screen and
 * the stored settings. Two separate stores are used: the full layout is keyed by window and grid
 * name and matched by field, while the title menu's choices are keyed by parent and grid name and
 * matched by column index. Loading a layout rewrites the model's columns first and then brings the
 * header into line, so that logical and visual positions agree afterwards.
 */
#include "core/windows/base/posicoes/posicoesDBGrid.h"

#include "core/settings/funcaoPosicoes.h"
#include "core/records/modeloConsulta.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTableView>

namespace {
// The query model behind the grid, also when it shows the rows through a proxy (an in-memory
// filter keeps the columns as they are).
ModeloConsulta* modeloDe(QTableView* grade)
{
    // Null also comes back for a grid without a model or with a model of another type, since
    // qobject_cast turns both into null. Only one level of proxy is unwrapped.
    if (!grade) return nullptr;
    if (auto* p = qobject_cast<QAbstractProxyModel*>(grade->model())) return qobject_cast<ModeloConsulta*>(p->sourceModel());
    return qobject_cast<ModeloConsulta*>(grade->model());
}

// First part of the key for stored visibility: the name of the grid's direct parent, which need
// not be the window. Moving the grid into another container changes the key.
QString paiDe(QTableView* grade) { return grade->parentWidget() ? grade->parentWidget()->objectName() : QString(); }

void mostrarColuna(QTableView* grade, int coluna, bool visivel)
{
    grade->setColumnHidden(coluna, !visivel);
    // A column hidden by design and shown later needs a width again.
    if (visivel && grade->columnWidth(coluna) <= 0) {
        if (auto* m = modeloDe(grade); m && coluna < m->colunas().size()) grade->setColumnWidth(coluna, m->colunas()[coluna].largura);
    }
}
}

void aplicarLarguras(QTableView* grade)
{
    ModeloConsulta* m = modeloDe(grade);
    if (!m) return;
    for (int i = 0; i < m->colunas().size(); ++i) grade->setColumnWidth(i, m->colunas()[i].largura);
}

bool salvarColunasDBGrid(QTableView* grade, QWidget* janela)
{
    ModeloConsulta* m = modeloDe(grade);
    if (!m || !janela) return false;
    const QHeaderView* h = grade->horizontalHeader();
    QList<LayoutColuna> lista;
    // Walks the visual positions, so the list is stored in the order the user sees. With columns
    // A, B, C and C dragged to the front, it holds C, A, B.
    for (int v = 0; v < h->count(); ++v) {
        const int logica = h->logicalIndex(v);
        if (logica < 0 || logica >= m->colunas().size()) continue;
        const ColunaGrade& c = m->colunas()[logica];
        const bool oculta = h->isSectionHidden(logica);
        // A hidden section reports size 0, so the width in the model's column is stored in its
        // place.
        lista << LayoutColuna{c.campo, c.titulo, oculta ? c.largura : h->sectionSize(logica), !oculta};
    }
    return gravarLayoutColunas(janela->objectName(), grade->objectName(), lista);
}

bool carregarColunasDBGrid(QTableView* grade, QWidget* janela)
{
    ModeloConsulta* m = modeloDe(grade);
    if (!m || !janela) return false;
    const auto salvo = lerLayoutColunas(janela->objectName(), grade->objectName());
    if (!salvo || salvo->isEmpty()) return false;

    // Saved columns in their order, with their titles and widths; a field the grid no longer
    // has is skipped, a designed column the file lacks goes at the end.
    const QList<ColunaGrade> desenho = m->colunas();
    // novas and visiveis grow together, so one index means the same column in both. usadas marks
    // the designed columns already placed: two columns on one field are matched to two saved
    // entries in turn.
    QList<ColunaGrade> novas;
    QList<bool> visiveis;
    QList<bool> usadas(desenho.size(), false);
    for (const LayoutColuna& s : *salvo) {
        for (int i = 0; i < desenho.size(); ++i) {
            if (usadas[i] || desenho[i].campo != s.campo) continue;
            ColunaGrade c = desenho[i];
            if (!s.titulo.isEmpty()) c.titulo = s.titulo;
            if (s.largura > 0) c.largura = s.largura;
            novas << c;
            visiveis << s.visivel;
            usadas[i] = true;
            break;
        }
    }
    // With a design of A, B, C and a file holding C, X, A, the loop above leaves C, A and this one
    // appends B.
    for (int i = 0; i < desenho.size(); ++i)
        if (!usadas[i]) {
            novas << desenho[i];
            // Has to be read before definirColunas below, while i still names the designed column
            // in the header.
            visiveis << !grade->isColumnHidden(i);
        }
    m->definirColunas(novas);
    QHeaderView* h = grade->horizontalHeader();
    for (int i = 0; i < novas.size(); ++i) {
        // Going from left to right, each move puts section i in place i and shifts only the places
        // after it, so those already set stay right.
        if (h->visualIndex(i) != i) h->moveSection(h->visualIndex(i), i);
        // Shown first and hidden last: the header remembers the size of a section it hides and
        // gives it back when the column is shown again.
        h->showSection(i);
        grade->setColumnWidth(i, novas[i].largura);
        grade->setColumnHidden(i, !visiveis[i]);
    }
    return true;
}

void ordenarDBGrid(QTableView* grade, int coluna)
{
    ModeloConsulta* m = modeloDe(grade);
    if (!m || !m->aberto() || m->linhas() == 0 || coluna < 0 || coluna >= m->colunas().size()) return;
    m->ordenar(m->colunas()[coluna].campo);
    grade->horizontalHeader()->setSortIndicatorShown(true);
    // The direction is read back after ordenar, which picks it, so the arrow agrees with the rows.
    grade->horizontalHeader()->setSortIndicator(coluna, m->ordem());
    // Without a current cell the column is -1, which max turns into 0. Row count and index come
    // from the grid's own model, because a proxy may have filtered out every row that m still
    // holds.
    if (grade->model()->rowCount() > 0) grade->setCurrentIndex(grade->model()->index(0, std::max(0, grade->currentIndex().column())));
    grade->scrollToTop();
}

void salvarColunasVisiveis(QTableView* grade)
{
    ModeloConsulta* m = modeloDe(grade);
    if (!m) return;
    for (int i = 0; i < m->colunas().size(); ++i) gravarColunaVisivel(paiDe(grade), grade->objectName(), i, !grade->isColumnHidden(i));
}

void montarMenuColunas(QTableView* grade, QMenu* menu, const QString& obrigatorios)
{
    ModeloConsulta* m = modeloDe(grade);
    if (!m || !menu) return;
    garantirPastaConfigs();
    menu->clear();
    const QString pai = paiDe(grade);
    // The menu comes from the caller and may outlive the grid, so the items hold a pointer that
    // turns null with it.
    QPointer<QTableView> alvo(grade);
    for (int i = 0; i < m->colunas().size(); ++i) {
        const ColunaGrade& c = m->colunas()[i];
        auto* item = menu->addAction(c.titulo);
        item->setCheckable(true);
        item->setChecked(true);
        item->setData(i);
        const QString guardado = lerColunaVisivel(pai, grade->objectName(), i);
        if (guardado == QLatin1String("-1")) mostrarColuna(grade, i, true);
        if (guardado == QLatin1String("0")) {
            mostrarColuna(grade, i, false);
            item->setChecked(false);
        }
        // Comes after the stored choice in order to override it: a required column stored as
        // hidden is shown again.
        if (campoObrigatorio(c.campo, obrigatorios)) {
            item->setEnabled(false);
            item->setChecked(true);
            mostrarColuna(grade, i, true);
        }
        QObject::connect(item, &QAction::triggered, menu, [alvo, i, item] {
            if (!alvo) return;
            // The new state comes from the grid, not from the tick Qt has just toggled. The
            // setChecked below brings the tick into line and does not emit triggered, so this does
            // not run again.
            const bool visivel = alvo->isColumnHidden(i);
            mostrarColuna(alvo, i, visivel);
            item->setChecked(visivel);
            salvarColunasVisiveis(alvo);
        });
    }
}

QMenu* oferecerMenuColunas(QTableView* grade, const QString& obrigatorios)
{
    if (!grade) return nullptr;
    auto* menu = new QMenu(grade);
    montarMenuColunas(grade, menu, obrigatorios);
    QHeaderView* h = grade->horizontalHeader();
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context, so the connection ends when the menu is deleted.
    QObject::connect(h, &QHeaderView::customContextMenuRequested, menu,
                     [menu, h](const QPoint& p) { menu->popup(h->mapToGlobal(p)); });
    return menu;
}
