/*
 * Turns a grid's visible columns and rows, or rows computed in memory, into a report and opens it
 * in the preview. m_colunas is the working copy of the columns: the list widget mirrors it row by
 * row, the editor changes the entry at m_colunaEditada, and prepararRelatorio builds from it. The
 * caller sets the fields before showing the window, since the first showEvent reads them to load
 * the columns. imprimir then prepares the report, passes it on with m_tabela and waits until the
 * preview is closed.
 */
#include "core/windows/relatorios/uRelatorioGenerico.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/funcaoLog.h"
#include "core/mensagens.h"
#include "core/reports/funcaoExportarRelatorio.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "platform/areaTransferencia.h"
#include "platform/pastaPrograma.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kArquivoConfig = kArquivoConfigLocal;
const QString kSecao = QStringLiteral("relatoriogenerico");
const QString kChave = QStringLiteral("checkImprimirAutomatico");
}

TformRelatorioGenerico::TformRelatorioGenerico(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formRelatorioGenerico"), pai, Opcoes{.guardarPosicao = false})
{
    setWindowTitle(QStringLiteral(".:: Configuração do Relatório ::."));
    resize(350, 480);

    m_checkImprimirAutomatico = new QCheckBox(QStringLiteral("Sempre Imprimir Automaticamente"), this);
    m_checkImprimirAutomatico->setObjectName(QStringLiteral("checkImprimirAutomatico"));
    // clicked answers to the user alone, so the setChecked in showEvent does not write the setting
    // back to the INI file.
    connect(m_checkImprimirAutomatico, &QCheckBox::clicked, this, [this](bool marcado) {
        gravarINIString(kSecao, kChave, marcado ? QStringLiteral("true") : QStringLiteral("false"), kArquivoConfig);
    });

    m_listaTitulos = new QListWidget(this);
    m_listaTitulos->setObjectName(QStringLiteral("ListaTitulos"));
    m_listaTitulos->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Copiar Dados no Formato Tabular (Excel)..."), this,
                    &TformRelatorioGenerico::copiarDadosTabular);
    // The position comes in the viewport's coordinates, so it is the viewport that maps it to the
    // screen.
    connect(m_listaTitulos, &QListWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(m_listaTitulos->viewport()->mapToGlobal(p)); });
    connect(m_listaTitulos, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { editarColuna(m_listaTitulos->row(item)); });
    // The tick of a column decides whether it is printed.
    connect(m_listaTitulos, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The row of the item is also its index in m_colunas. A title changed by the editor fires
        // this too, and then the same tick is stored again.
        const int i = m_listaTitulos->row(item);
        if (i >= 0 && i < m_colunas.size()) m_colunas[i].imprimir = item->checkState() == Qt::Checked;
    });

    m_grupoEditar = new QGroupBox(QStringLiteral("Editar Coluna"), this);
    m_rotuloTitulo = new QLabel(m_grupoEditar);
    m_edTitulo = new QLineEdit(m_grupoEditar);
    m_edTitulo->setObjectName(QStringLiteral("edTitulo"));
    m_edLargura = new QLineEdit(m_grupoEditar);
    m_edLargura->setObjectName(QStringLiteral("edLargura"));
    m_edLargura->setMaxLength(3);
    // At most three digits, so a width runs from 0 to 999; the empty text is let through so that
    // the number can be retyped.
    m_edLargura->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), m_edLargura));
    auto* btnConfirmar = new QToolButton(m_grupoEditar);
    btnConfirmar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnConfirmar->setToolTip(QStringLiteral("Confirmar"));
    auto* btnRemover = new QToolButton(m_grupoEditar);
    btnRemover->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    btnRemover->setToolTip(QStringLiteral("Remover Coluna"));
    connect(btnConfirmar, &QToolButton::clicked, this, &TformRelatorioGenerico::confirmarColuna);
    connect(btnRemover, &QToolButton::clicked, this, &TformRelatorioGenerico::removerColuna);
    // Typing changes the column at once.
    connect(m_edTitulo, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited is not sent for setText, so filling the editor in editarColuna does not come
        // back here.
        if (m_colunaEditada < 0 || m_colunaEditada >= m_colunas.size()) return;
        m_colunas[m_colunaEditada].titulo = t;
        if (auto* item = m_listaTitulos->item(m_colunaEditada)) item->setText(t);
    });
    connect(m_edLargura, &QLineEdit::textEdited, this, [this](const QString& t) {
        // An emptied field keeps the last width typed: deleting 120 from the end stores 12, then
        // 1, and the empty text leaves 1.
        if (m_colunaEditada < 0 || m_colunaEditada >= m_colunas.size() || t.isEmpty()) return;
        m_colunas[m_colunaEditada].largura = t.toInt();
    });
    auto* layoutEditar = new QVBoxLayout(m_grupoEditar);
    layoutEditar->addWidget(m_rotuloTitulo);
    layoutEditar->addWidget(m_edTitulo);
    auto* linhaLargura = new QHBoxLayout;
    linhaLargura->addWidget(new QLabel(QStringLiteral("Largura:"), m_grupoEditar));
    linhaLargura->addWidget(m_edLargura);
    linhaLargura->addWidget(btnConfirmar);
    linhaLargura->addWidget(btnRemover);
    layoutEditar->addLayout(linhaLargura);
    m_grupoEditar->hide();

    m_btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    m_btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    auto* btnFechar = new QPushButton(QStringLiteral("Fechar [ESC]"), this);
    connect(m_btnImprimir, &QPushButton::clicked, this, &TformRelatorioGenerico::imprimir);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_checkImprimirAutomatico);
    layout->addWidget(new QLabel(QStringLiteral("Imprimir as Colunas:"), this));
    layout->addWidget(m_listaTitulos, 1);
    layout->addWidget(m_grupoEditar);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_btnImprimir);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
}

// Prepares the window on its first show only, so a later show neither reloads the columns nor
// prints again.
void TformRelatorioGenerico::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (m_mostrado) return;
    m_mostrado = true;
    m_checkImprimirAutomatico->setChecked(lerINIString(kSecao, kChave, kArquivoConfig, QStringLiteral("false"))
                                          == QLatin1String("true"));
    // Columns given earlier with definirColunas are kept; the grid is read only when there are
    // none.
    if (m_colunas.isEmpty()) carregarColunas();
    // After the window is on screen, so the preview opens above it.
    QTimer::singleShot(0, this, &TformRelatorioGenerico::aoMostrar);
}

// imprimir returns once the preview is closed, so with automatic printing the warning about a
// missing title comes after the preview.
void TformRelatorioGenerico::aoMostrar()
{
    if (m_checkImprimirAutomatico->isChecked()) imprimir();
    if (titulorelatorio.trimmed().isEmpty()) mensagens().avisar(QStringLiteral("AVISO: Título do Relatório não informado"));
    m_btnImprimir->setFocus();
}

// Replaces the columns with those of the grid, dropping ticks, titles and widths changed so far.
// Without both the grid and the query the list ends up empty.
void TformRelatorioGenerico::carregarColunas()
{
    m_colunas.clear();
    if (dbgridRecebida && queryRecebida) {
        // The columns the user sees, in screen order.
        const QHeaderView* h = dbgridRecebida->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            // v is the position on screen and logica the column's index in the model, which must
            // also be its index in queryRecebida->colunas(). With columns A, B, C and C dragged to
            // the front, v = 0 gives logica = 2, so C comes first in the report.
            const int logica = h->logicalIndex(v);
            if (logica < 0 || logica >= queryRecebida->colunas().size() || h->isSectionHidden(logica)) continue;
            const ColunaGrade& c = queryRecebida->colunas()[logica];
            m_colunas << ColunaRelatorio{c.campo, c.titulo, h->sectionSize(logica)};
        }
    }
    atualizarLista();
}

// Call it before the window is shown: a list that is not empty keeps showEvent from reading the
// grid.
void TformRelatorioGenerico::definirColunas(const QList<ColunaRelatorio>& colunas)
{
    m_colunas = colunas;
    atualizarLista();
}

void TformRelatorioGenerico::atualizarLista()
{
    // setFlags and setCheckState on an item already in the list fire itemChanged. Unblocked, the
    // handler would run after setFlags, when the item has no tick yet, and clear imprimir in
    // m_colunas before it is read for the tick.
    const QSignalBlocker bloqueio(m_listaTitulos);
    m_listaTitulos->clear();
    for (const ColunaRelatorio& c : m_colunas) {
        auto* item = new QListWidgetItem(c.titulo, m_listaTitulos);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.imprimir ? Qt::Checked : Qt::Unchecked);
    }
    // The rows may have moved, so an index held by the editor could now point at another column.
    m_grupoEditar->hide();
    m_colunaEditada = -1;
}

// Opens the editor on one column; an index outside m_colunas is ignored. m_colunaEditada stays set
// until the editor is confirmed or the list is rebuilt, and the typing handlers write to that
// column.
void TformRelatorioGenerico::editarColuna(int indice)
{
    if (indice < 0 || indice >= m_colunas.size()) return;
    m_colunaEditada = indice;
    m_listaTitulos->setCurrentRow(indice);
    m_rotuloTitulo->setText("Título (campo: " + m_colunas[indice].campo + ")");
    m_edTitulo->setText(m_colunas[indice].titulo);
    m_edLargura->setText(QString::number(m_colunas[indice].largura));
    m_grupoEditar->show();
    m_edTitulo->setFocus();
}

// Typing has already stored the values, so this mainly closes the editor. An empty title or width
// keeps it open.
void TformRelatorioGenerico::confirmarColuna()
{
    if (m_colunaEditada < 0 || m_colunaEditada >= m_colunas.size()) return;
    if (m_edTitulo->text().isEmpty() || m_edLargura->text().isEmpty()) return;
    m_colunas[m_colunaEditada].titulo = m_edTitulo->text();
    m_colunas[m_colunaEditada].largura = m_edLargura->text().toInt();
    if (auto* item = m_listaTitulos->item(m_colunaEditada)) item->setText(m_edTitulo->text());
    m_grupoEditar->hide();
    m_colunaEditada = -1;
}

// Drops the column from the report alone, the grid keeps it; rebuilding the list also closes the
// editor.
void TformRelatorioGenerico::removerColuna()
{
    if (m_colunaEditada < 0 || m_colunaEditada >= m_colunas.size()) return;
    m_colunas.removeAt(m_colunaEditada);
    atualizarLista();
}

// Patches the template with the columns, collects the rows and expands both into relatorio. It
// returns false only when the template cannot be read, and then m_tabela still holds the rows of
// the previous report.
bool TformRelatorioGenerico::prepararRelatorio(RelatorioPronto* relatorio, QString* erro)
{
    QString modelo;
    if (!lerModeloRelatorio(QString::fromLatin1(kModeloGenerico), &modelo, erro)) return false;
    const QString gerado = montarModeloGenerico(modelo, m_colunas, conteudorodape, campototalmoeda);

    // A copy of the patched template beside the program, for whoever adjusts the template;
    // the report itself is built from memory, so a read-only folder does not stop printing.
    QSaveFile f(caminhoPrograma(QString::fromLatin1(kModeloGenericoGerado)));
    if (f.open(QIODevice::WriteOnly)) {
        // The UTF-8 byte order mark, by which editors recognise the encoding of the accented text.
        f.write("\xEF\xBB\xBF");
        f.write(gerado.toUtf8());
        // QSaveFile replaces the old copy only in commit, so a failed write leaves that copy whole
        // and is just logged.
        if (!f.commit()) gravarLog("Não foi possível gravar " + f.fileName(), "log-relatorio-generico", "\\");
    }

    // The rows the grid shows, in its order: a row a filter in memory leaves out is not printed
    // nor counted in the totals.
    std::unique_ptr<FonteModeloConsulta> fonte;
    if (queryRecebida) {
        // Must come before the rows are counted below, or rows not fetched yet would be missing
        // from the list.
        queryRecebida->buscarTodas();
        std::optional<QList<int>> mostradas;
        const QAbstractItemModel* visao = dbgridRecebida ? dbgridRecebida->model() : nullptr;
        const auto* filtro = qobject_cast<const QAbstractProxyModel*>(visao);
        // Row numbers of the grid can be translated only if it shows the query directly or through
        // one proxy over it; with another model mostradas stays unset.
        if (visao && (visao == queryRecebida || (filtro && filtro->sourceModel() == queryRecebida))) {
            QList<int> linhas;
            for (int r = 0; r < visao->rowCount(); ++r)
                if (!dbgridRecebida->isRowHidden(r)) linhas << (filtro ? filtro->mapToSource(filtro->index(r, 0)).row() : r);
            // Unset means no selection of rows. Of 5 rows with row 2 hidden, linhas is 0, 1, 3, 4
            // and 4 < 5, so it is passed on; with none hidden, 5 < 5 fails. A proxy's list is
            // passed even when complete, as its order may differ from the query's.
            if (filtro || linhas.size() < queryRecebida->linhas()) mostradas = linhas;
        }
        fonte = std::make_unique<FonteModeloConsulta>(*queryRecebida, mostradas);
    }
    // The query wins over fonteRecebida when both are set. linhas may point into fonte, so it is
    // valid only inside this method.
    const FonteRelatorio* linhas = fonte ? static_cast<const FonteRelatorio*>(fonte.get()) : fonteRecebida;
    *relatorio = expandirModeloRelatorio(gerado, variaveisPadraoRelatorio(titulorelatorio), linhas);
    m_tabela = linhas ? tabelaRelatorio(*linhas, m_colunas) : QList<QStringList>();
    return true;
}

void TformRelatorioGenerico::imprimir()
{
    RelatorioPronto r;
    QString erro;
    if (!prepararRelatorio(&r, &erro)) {
        mensagens().erro(erro);
        return;
    }
    visualizarRelatorio(r, titulorelatorio, this, m_tabela);
    // The 1.5 seconds start when the preview has closed. With this as the context, the timer is
    // dropped if the window is destroyed first.
    if (m_checkImprimirAutomatico->isChecked()) QTimer::singleShot(1500, this, &QDialog::accept);
}

// Takes the query itself, not m_colunas, so ticks, new titles and removed columns make no
// difference to the copy. Rows that come from fonteRecebida are not copied.
void TformRelatorioGenerico::copiarDadosTabular()
{
    if (!queryRecebida) return;
    copiarTextoAreaTransferencia(dataSetParaTextoTab(*queryRecebida));
}

// The window lives on the stack and exec blocks, so grade has to stay alive only until this
// returns. The fields are set before exec because showing the window reads them.
void imprimirGrade(QWidget* pai, const QString& titulo, TGradeConsulta* grade, const QString& campoTotalMoeda,
                   const QString& rodape)
{
    TformRelatorioGenerico r(pai);
    r.titulorelatorio = titulo;
    r.queryRecebida = grade->modelo();
    r.dbgridRecebida = grade;
    r.campototalmoeda = campoTotalMoeda;
    r.conteudorodape = rodape;
    r.exec();
}
