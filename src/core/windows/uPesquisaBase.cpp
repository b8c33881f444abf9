#include "core/windows/uPesquisaBase.h"

#include "core/funcaoExcluirLinha.h"
#include "core/mensagens.h"
#include "core/modeloConsulta.h"
#include "core/uBanco.h"
#include "core/windows/funcaoPosicoesDBGrid.h"
#include "core/windows/uRelatorioGenerico.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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

    m_modelo = new ModeloConsulta(this);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("ExibeDados"));
    m_grade->setModel(m_modelo);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setAlternatingRowColors(true);
    m_grade->verticalHeader()->hide();
    m_grade->verticalHeader()->setDefaultSectionSize(m_grade->fontMetrics().height() + 8);
    m_grade->horizontalHeader()->setSectionsMovable(true);
    m_grade->horizontalHeader()->setHighlightSections(false);
    m_grade->horizontalHeader()->setStretchLastSection(false);
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { ordenarDBGrid(m_grade, coluna); });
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
    btnSelecionar->hide();
    connect(btnCadastrar, &QPushButton::clicked, this, [this] { cadastrar(); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(btnSelecionar, &QPushButton::clicked, this, &TformPesquisaBase::selecionar);
    connect(btnImprimir, &QPushButton::clicked, this, &TformPesquisaBase::imprimir);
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
    layout->addWidget(m_grade, 1);
    layout->addLayout(botoes);

    atalho(QKeySequence(Qt::Key_F2), [this] { cadastrar(); });
    atalho(QKeySequence(Qt::Key_F3), [this] { abrirOuSelecionar(); });
}

void TformPesquisaBase::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous()) return;
    itemSelecionado.clear();
    if (!m_preparado) {
        m_preparado = true;
        aplicarLarguras(m_grade);
    }
    aplicarModoPesquisa();
    if (!aoMostrar()) return;
    filtrar();
    carregarColunasDBGrid(m_grade, this);
}

void TformPesquisaBase::aplicarModoPesquisa()
{
    const bool picker = modoPesquisa == 1;
    btnSelecionar->setVisible(picker);
    btnExcluir->setVisible(!picker);
    btnImprimir->setVisible(!picker);
}

void TformPesquisaBase::done(int resultado)
{
    salvarColunasDBGrid(m_grade, this);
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
    const int linhaAnterior = linhaAtual();
    const int colunaAnterior = std::max(0, m_grade->currentIndex().column());
    const ConsultaSQL c = consulta();
    QString erro;
    if (!m_modelo->abrir(formBanco().Banco(), c, &erro)) {
        mensagens().erro(comDetalheTecnico(mensagemErroConsulta(), erro));
        return;
    }
    if (m_modelo->linhas() == 0) return;
    int linha = manterId.isEmpty() ? -1 : m_modelo->localizar(QStringLiteral("id"), manterId);
    if (linha < 0) linha = std::clamp(linhaAnterior, 0, m_modelo->linhas() - 1);
    m_grade->setCurrentIndex(m_modelo->index(linha, colunaAnterior));
    m_grade->scrollTo(m_grade->currentIndex());
}

int TformPesquisaBase::linhaAtual() const
{
    const QModelIndex i = m_grade->currentIndex();
    return i.isValid() ? i.row() : (m_modelo->linhas() > 0 ? 0 : -1);
}

bool TformPesquisaBase::temLinhas() const { return m_modelo->linhas() > 0; }

QVariant TformPesquisaBase::valorSelecionado(const QString& campo) const { return m_modelo->valor(linhaAtual(), campo); }

QString TformPesquisaBase::idAtual() const { return valorSelecionado(QStringLiteral("id")).toString(); }

void TformPesquisaBase::moverLinha(int passo)
{
    if (!temLinhas()) return;
    int linha = linhaAtual() + passo;
    if (linha >= m_modelo->linhas() && m_modelo->canFetchMore(QModelIndex())) m_modelo->fetchMore(QModelIndex());
    linha = std::clamp(linha, 0, m_modelo->linhas() - 1);
    m_grade->setCurrentIndex(m_modelo->index(linha, std::max(0, m_grade->currentIndex().column())));
}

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
    TformRelatorioGenerico relatorio(this);
    relatorio.titulorelatorio = tituloRelatorio();
    relatorio.dbgridRecebida = m_grade;
    relatorio.queryRecebida = m_modelo;
    relatorio.exec();
}

bool TformPesquisaBase::excluirAtual(const QString& tabela, const QString& permissao, const QString& rotulo,
                                     int novoStatus, const QString& verbo, int confirmar)
{
    if (!temLinhas()) return false;
    if (!excluirLinha(tabela, idAtual(), permissao, rotulo, confirmar, novoStatus, verbo)) return false;
    filtrar();
    return true;
}
