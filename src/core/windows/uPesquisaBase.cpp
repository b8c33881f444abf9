/*
 * Gives search windows their common behaviour: each real show resets the last pick, adapts the
 * buttons to the mode, asks aoMostrar() and then loads the grid from the derived window's
 * consulta(). The grid owns the current row and supplies the model, and the value readers combine
 * the two. Picking stores the row's id before closing, and every close passes through done(),
 * which saves the grid layout.
 */
#include "core/windows/uPesquisaBase.h"

#include "core/funcaoExcluirLinha.h"
#include "core/mensagens.h"
#include "core/modeloConsulta.h"
#include "core/uBanco.h"
#include "core/windows/uGradeConsulta.h"
#include "core/windows/uRelatorioGenerico.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

TformPesquisaBase::TformPesquisaBase(const QString& nome, QWidget* pai)
    : TformDialogoBase(nome, pai)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 600);

    m_painelFiltros = new QGroupBox(QStringLiteral("Filtros"), this);
    m_painelFiltros->setObjectName(QStringLiteral("PanelFiltros"));
    m_layoutFiltros = new QHBoxLayout(m_painelFiltros);

    m_grade = new TGradeConsulta(QStringLiteral("ExibeDados"), this);
    // Taken from the grid, not created here, so the rows read through m_modelo are those the grid
    // shows.
    m_modelo = m_grade->modelo();
    connect(m_grade, &QTableView::doubleClicked, this, [this] { abrirOuSelecionar(); });

    btnCadastrar = new QPushButton(QStringLiteral("Cadastrar"), this);
    btnEditar = new QPushButton(QStringLiteral("Editar"), this);
    btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    btnSelecionar = new QPushButton(QStringLiteral("Selecionar"), this);
    btnImprimir = new QPushButton(this);
    btnImprimir->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnImprimir->setToolTip(QStringLiteral("Imprimir"));
    btnFechar = new QPushButton(QStringLiteral("Fechar Janela"), this);
    btnCadastrar->setObjectName(QStringLiteral("btnCadastrar"));
    btnEditar->setObjectName(QStringLiteral("btnEditar"));
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // Hidden until aplicarModoPesquisa finds the window in picker mode.
    btnSelecionar->hide();
    connect(btnCadastrar, &QPushButton::clicked, this, [this] { cadastrar(); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(btnSelecionar, &QPushButton::clicked, this, &TformPesquisaBase::selecionar);
    connect(btnImprimir, &QPushButton::clicked, this, &TformPesquisaBase::imprimir);
    // reject() ends in done(), so the layout is saved on this path as well.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnCadastrar);
    botoes->addWidget(btnEditar);
    botoes->addWidget(btnExcluir);
    botoes->addWidget(btnImprimir);
    botoes->addStretch(1);
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_painelFiltros);
    // The stretch of 1 gives the grid all the spare height; filters and buttons keep their own.
    layout->addWidget(m_grade, 1);
    layout->addLayout(botoes);

    // Stays active in picker mode too, where a missing record can be registered before picking.
    atalho(QKeySequence(Qt::Key_F2), [this] { cadastrar(); });
    atalho(QKeySequence(Qt::Key_F3), [this] { abrirOuSelecionar(); });
}

void TformPesquisaBase::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window; handling them would clear the pick and run the query again.
    if (e->spontaneous()) return;
    // A window shown a second time must not report the pick of its previous use.
    itemSelecionado.clear();
    // The widths are applied on the first show only; later shows rely on carregarLayout.
    if (!m_preparado) {
        m_preparado = true;
        m_grade->aplicarLarguras();
    }
    aplicarModoPesquisa();
    // A refusal leaves before the query, so no rows are loaded for a user who may not see them.
    if (!aoMostrar()) return;
    filtrar();
    m_grade->carregarLayout();
}

void TformPesquisaBase::aplicarModoPesquisa()
{
    // Any value other than 1 counts as normal mode. "Cadastrar" and "Editar" aren't touched, so
    // they stay available in both.
    const bool picker = modoPesquisa == 1;
    btnSelecionar->setVisible(picker);
    btnExcluir->setVisible(!picker);
    btnImprimir->setVisible(!picker);
}

// accept(), reject() and the title bar's close button all end here, which makes it the one place
// to save the layout.
void TformPesquisaBase::done(int resultado)
{
    m_grade->salvarLayout();
    TformDialogoBase::done(resultado);
}

void TformPesquisaBase::keyPressEvent(QKeyEvent* e)
{
    // Keys a filter box leaves unused reach the window: they move the grid's row.
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        moverLinha(e->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    TformDialogoBase::keyPressEvent(e);
}

void TformPesquisaBase::filtrar(const QString& manterId)
{
    QString erro;
    // The model's error text is passed only as technical detail behind the window's own message.
    if (!m_grade->recarregar(consulta(), manterId, &erro)) mensagens().erro(comDetalheTecnico(mensagemErroConsulta(), erro));
}

int TformPesquisaBase::linhaAtual() const { return m_grade->linhaAtual(); }

bool TformPesquisaBase::temLinhas() const { return m_modelo->linhas() > 0; }

QVariant TformPesquisaBase::valorSelecionado(const QString& campo) const { return m_modelo->valor(linhaAtual(), campo); }

// Relies on the query returning a column named id; a null value becomes an empty string.
QString TformPesquisaBase::idAtual() const { return valorSelecionado(QStringLiteral("id")).toString(); }

void TformPesquisaBase::moverLinha(int passo) { m_grade->moverLinha(passo); }

// The order matters: an empty grid or a refusal from aoSelecionar() leaves itemSelecionado
// untouched, and the id is stored before accept() because the caller reads it once the window has
// closed.
void TformPesquisaBase::selecionar()
{
    if (!temLinhas()) return;
    if (!aoSelecionar()) return;
    itemSelecionado = idAtual();
    accept();
}

void TformPesquisaBase::abrirOuSelecionar()
{
    if (modoPesquisa == 1)
        selecionar();
    else
        editar();
}

void TformPesquisaBase::imprimir()
{
    // Lives on the stack and runs modally, so the grid and model lent to it outlast it.
    TformRelatorioGenerico relatorio(this);
    relatorio.titulorelatorio = tituloRelatorio();
    relatorio.dbgridRecebida = m_grade;
    relatorio.queryRecebida = m_modelo;
    relatorio.exec();
}

bool TformPesquisaBase::excluirAtual(const QString& tabela, const QString& permissao, const QString& rotulo,
                                     int novoStatus, const QString& verbo, int confirmar)
{
    // False covers both an empty grid and a deletion that didn't happen, and neither refreshes.
    if (!temLinhas()) return false;
    if (!excluirLinha(tabela, idAtual(), permissao, rotulo, confirmar, novoStatus, verbo)) return false;
    // Passes no id, so the row number is kept: if row 3 drops out of the filter, the row that
    // followed it becomes current.
    filtrar();
    return true;
}
