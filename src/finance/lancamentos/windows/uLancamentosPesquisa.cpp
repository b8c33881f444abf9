/*
 * Shows the company's financial entries and is the starting point for what is done with them:
 * settling, generating instalments, balances, documents and reports. Boxes and preset ids are
 * gathered into one filter, which becomes the SQL query; the settlement radios act afterwards, in
 * memory, on the rows already fetched. Most actions end in filtrarSePronto(), which queries again
 * and reapplies that second filter. Openers set the public ids before showing the window, and the
 * show event copies the cash box and the person into their boxes. The last regular query is kept
 * for printing documents of the whole filter.
 */
#include "finance/lancamentos/windows/uLancamentosPesquisa.h"

#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoConfiguracoes.h"
#include "core/funcaoLog.h"
#include "core/startup/ganchosInicio.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/campos/delegadoCoresLinha.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/data/conexao/uBanco.h"
#include "finance/fiados/windows/comumConta.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/caixas/windows/uCaixasFechamentoConsulta.h"
#include "finance/documentos/windows/uCarnes.h"
#include "finance/lancamentos/windows/uLancamentosBalanco.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/lancamentos/windows/uLancamentosGerar.h"
#include "finance/lancamentos/windows/uLancamentosQuitacao.h"
#include "finance/documentos/windows/uRecibo.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Creates an editable combo, so a category or payment form missing from the list can still be
// typed as a filter.
QComboBox* listaEditavel(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(true);
    c->setMinimumContentsLength(12);
    // Its list is filled on show: the box grows to show the longest choice whole.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}
}

// Builds the filter panel, adds buttons to the base's row, and prepares the grid and menu. No
// query is wanted while this runs: the handlers go through filtrarSePronto(), which holds back
// until the window has been shown.
TformLancamentosPesquisa::TformLancamentosPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formLancamentosPesquisa"), pai)
{
    setWindowTitle(QStringLiteral("Financeiro: Lançamentos, Caixa, Contas a Pagar, Sangrias, Contas a Receber ::."));
    resize(1100, 650);
    // Memory mode is what lets the grid offer filtroMemoria(), on which the settlement filter is
    // installed.
    modoFiltro = ModoFiltro::Memoria;
    tabela = QStringLiteral("lancamentos");

    auto* operacoes = new QGroupBox(QStringLiteral("Operações"), painelFiltros());
    operacoes->setObjectName(QStringLiteral("grupoOperacoes"));
    auto* lo = new QGridLayout(operacoes);
    const std::pair<int, const char*> caixas[] = {
        {kOperacaoPagar, "Contas a Pagar"}, {kOperacaoReceber, "Contas a Receber"}, {kOperacaoTransferencia, "Transferências"},
        {kOperacaoDebito, "Débito"},        {kOperacaoCredito, "Crédito"},          {kOperacaoFechamento, "Fechamentos"}};
    int n = 0;
    // The boxes are stored under their operation code, so other methods find them by code and not
    // by position. They fill two columns: the fourth box has n = 3 and lands in row 1, column 1.
    for (const auto& [op, rotulo] : caixas) {
        auto* c = new QCheckBox(QString::fromUtf8(rotulo), operacoes);
        c->setObjectName(QStringLiteral("checkOperacao%1").arg(op));
        checkOperacao.insert(op, c);
        lo->addWidget(c, n / 2, n % 2);
        ++n;
        // The clicked signal comes from the user, not from setChecked(). Presets and quick filters
        // can therefore change several boxes without one query per box.
        connect(c, &QCheckBox::clicked, this, [this] { filtrarSePronto(); });
    }

    auto* periodo = new QWidget(painelFiltros());
    auto* lp = new QGridLayout(periodo);
    lp->setContentsMargins(0, 0, 0, 0);
    checkVencimento = new QCheckBox(QStringLiteral("Filtrar por Vencimento?"), periodo);
    checkVencimento->setObjectName(QStringLiteral("checkVencimento"));
    dataInicio = new CampoData(QDate::currentDate(), periodo);
    dataFim = new CampoData(QDate::currentDate(), periodo);
    horaInicio = new QTimeEdit(QTime(0, 0, 1), periodo);
    horaFim = new QTimeEdit(QTime(23, 59, 59), periodo);
    for (QTimeEdit* t : {horaInicio, horaFim}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dataInicio->setObjectName(QStringLiteral("dataInicio"));
    dataFim->setObjectName(QStringLiteral("dataFim"));
    lp->addWidget(checkVencimento, 0, 0, 1, 2);
    lp->addWidget(dataInicio, 1, 0);
    lp->addWidget(horaInicio, 1, 1);
    lp->addWidget(dataFim, 2, 0);
    lp->addWidget(horaFim, 2, 1);

    auto* campos = new QWidget(painelFiltros());
    auto* lc = new QGridLayout(campos);
    lc->setContentsMargins(0, 0, 0, 0);
    edPessoa = new CampoPesquisa({.escolher = escolherPessoaConta, .tabela = "pessoas"}, campos);
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    // Choosing a person just records the id, and the list changes at the next filtering. Choosing
    // a cash box, below, filters at once.
    connect(edPessoa, &CampoPesquisa::idEscolhido, this, [this](const QString& id) { pessoaid = id; });
    edCaixa = new CampoPesquisa({.escolher = [](QWidget* p) { return escolherCaixaPesquisa(p); }, .tabela = "caixas"},
                                campos);
    edCaixa->setObjectName(QStringLiteral("edCaixa"));
    connect(edCaixa, &CampoPesquisa::idEscolhido, this, [this](const QString& id) {
        caixaid = id;
        filtrarSePronto();
    });
    edCategoria = listaEditavel(campos, "edCategoria");
    edForma = listaEditavel(campos, "edForma");
    edObservacoes = new QLineEdit(campos);
    edObservacoes->setObjectName(QStringLiteral("edObservacoes"));
    edDocumento = new QLineEdit(campos);
    edDocumento->setObjectName(QStringLiteral("edDocumento"));
    for (QLineEdit* e : {edObservacoes, edDocumento})
        connect(e, &QLineEdit::returnPressed, this, [this] { filtrarSePronto(); });
    lc->addWidget(new QLabel(QStringLiteral("Pessoa"), campos), 0, 0);
    lc->addWidget(edPessoa, 0, 1);
    lc->addWidget(new QLabel(QStringLiteral("Caixa"), campos), 0, 2);
    lc->addWidget(edCaixa, 0, 3);
    lc->addWidget(new QLabel(QStringLiteral("Categoria"), campos), 1, 0);
    lc->addWidget(edCategoria, 1, 1);
    lc->addWidget(new QLabel(QStringLiteral("Forma de Pagamento"), campos), 1, 2);
    lc->addWidget(edForma, 1, 3);
    lc->addWidget(new QLabel(QStringLiteral("Observações"), campos), 2, 0);
    lc->addWidget(edObservacoes, 2, 1);
    lc->addWidget(new QLabel(QStringLiteral("Documento"), campos), 2, 2);
    lc->addWidget(edDocumento, 2, 3);

    auto* quitacao = new QGroupBox(QStringLiteral("Quitação"), painelFiltros());
    quitacao->setObjectName(QStringLiteral("grupoQuitacao"));
    auto* lq = new QVBoxLayout(quitacao);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), quitacao);
    rbPendente = new QRadioButton(QStringLiteral("Pendente"), quitacao);
    rbQuitado = new QRadioButton(QStringLiteral("Quitado"), quitacao);
    rbTodos->setObjectName(QStringLiteral("rbTodos"));
    rbPendente->setObjectName(QStringLiteral("rbPendente"));
    rbQuitado->setObjectName(QStringLiteral("rbQuitado"));
    // The group makes the three radios exclusive. None is checked here, so until a choice is made
    // quitacaoEscolhida() answers Nenhum.
    auto* grupoQuitacao = new QButtonGroup(this);
    for (QRadioButton* r : {rbTodos, rbPendente, rbQuitado}) {
        lq->addWidget(r);
        grupoQuitacao->addButton(r);
        // Settlement is judged on rows already loaded, so this applies the memory filter without a
        // new database query.
        connect(r, &QRadioButton::clicked, this, [this] { aplicarFiltroQuitacao(); });
    }

    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar->setAutoDefault(false);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrarSePronto(); });
    lbTotal = new QLabel(QStringLiteral("Total de Lançamentos: 0"), painelFiltros());
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    auto* direita = new QVBoxLayout;
    direita->addWidget(btnFiltrar);
    direita->addWidget(lbTotal);
    direita->addStretch(1);
    layoutFiltros()->addWidget(operacoes);
    layoutFiltros()->addWidget(periodo);
    layoutFiltros()->addWidget(campos, 1);
    layoutFiltros()->addWidget(quitacao);
    layoutFiltros()->addLayout(direita);

    btnCadastrar->setText(QStringLiteral("Novo"));
    btnQuitar = new QPushButton(QStringLiteral("Quitar"), this);
    btnQuitar->setObjectName(QStringLiteral("btnDarBaixa"));
    btnBalanco = new QPushButton(QStringLiteral("Balanço"), this);
    btnBalanco->setObjectName(QStringLiteral("btnBalanco"));
    btnGerar = new QPushButton(QStringLiteral("Gerar"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    connect(btnBalanco, &QPushButton::clicked, this, [this] { abrirBalanco(); });
    connect(btnGerar, &QPushButton::clicked, this, [this] { gerarParcelasDaLista(); });
    connect(btnQuitar, &QPushButton::clicked, this, [this] { quitar(); });
    // Finds the base window's button row by position: the third item of the layout that holds
    // btnCadastrar. That item must exist, as it is used directly. If it is not a horizontal
    // layout, the three buttons are not inserted. A change to the base's layout has to be matched
    // here.
    if (auto* botoes = qobject_cast<QHBoxLayout*>(btnCadastrar->parentWidget()->layout()->itemAt(2)->layout())) {
        botoes->insertWidget(3, btnQuitar);
        botoes->insertWidget(4, btnBalanco);
        botoes->insertWidget(5, btnGerar);
    }
    // Null receiver and method drop whatever is connected to this button's click, so the base's
    // own printing does not run alongside imprimirLista().
    disconnect(btnImprimir, &QPushButton::clicked, nullptr, nullptr);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { imprimirLista(); });

    grade()->definirColunas({
        {"operacaonome", QStringLiteral("Operação"), 110},
        {"categoria", QStringLiteral("Categoria"), 140},
        {"valor", QStringLiteral("Valor Total"), 90, FormatoCampo::Moeda},
        {"valorquitado", QStringLiteral("Valor Quitado"), 90, FormatoCampo::Moeda},
        {"vencimento", QStringLiteral("Vencimento"), 85},
        {"emissao", QStringLiteral("Emissao"), 125},
        {"parcela", QStringLiteral("Parcela"), 55},
        {"documento", QStringLiteral("Documento"), 80},
        {"comissao", QStringLiteral("Comissão"), 80, FormatoCampo::Moeda},
        {"formadepagamento", QStringLiteral("Pagamento"), 110},
        {"descricao", QStringLiteral("Descricao"), 200},
        {"pessoanome", QStringLiteral("Pessoa"), 160},
        {"funcionarionome", QStringLiteral("Responsável"), 130},
    });
    // The row passed to corDaLinha is looked up in modelo(), the query's model. It must be a row
    // number of that model and not a position in the filtered view.
    grade()->setItemDelegate(new DelegadoCoresLinha(grade(), [this](int linha) { return corDaLinha(linha); }));
    grade()->oferecerMenuColunas(QStringLiteral("categoria, emissao, valor"));
    // Rows can arrive by a reset or by insertion, so the count listens to both. The filter model
    // gets its own pair of connections in aplicarFiltroQuitacao().
    auto contar = [this] { lbTotal->setText(QStringLiteral("Total de Lançamentos: %1").arg(linhasMostradas())); };
    connect(modelo(), &QAbstractItemModel::modelReset, this, contar);
    connect(modelo(), &QAbstractItemModel::rowsInserted, this, contar);
    montarMenu();
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// Builds the menu bar: quick filters, documents and reports, then options. Three actions are kept
// in members because their state or text changes later, in aoMostrar(), filtrarPorFuncionario()
// and atualizarOnline().
void TformLancamentosPesquisa::montarMenu()
{
    menu = new QMenuBar(this);
    layout()->setMenuBar(menu);
    QMenu* rapidos = menu->addMenu(QStringLiteral("Filtros Rápidos"));
    for (const FiltroRapidoLancamentos& f : filtrosRapidosLancamentos()) {
        QAction* a = rapidos->addAction(f.legenda);
        a->setObjectName(QStringLiteral("Menu") + f.nome);
        // The action holds a reference to f and not a copy, so the list behind
        // filtrosRapidosLancamentos() has to outlive this window.
        connect(a, &QAction::triggered, this, [this, &f] { aplicarFiltroRapido(f); });
    }
    QMenu* documentos = menu->addMenu(QStringLiteral("Documentos"));
    using A = AlvoDocumento;
    using M = ModeloDocumento;
    // Adds one submenu per document model, with one action per target. The inner lambda copies the
    // model and the target because it runs long after this helper has returned.
    auto submenu = [&](const QString& titulo, M modelo, QList<std::pair<const char*, A>> itens) {
        QMenu* s = documentos->addMenu(titulo);
        for (const auto& [rotulo, alvo] : itens)
            s->addAction(QString::fromUtf8(rotulo), this, [this, modelo, alvo] { imprimirDocumento(modelo, alvo); });
    };
    submenu(QStringLiteral("Imprimir Carnês de Pagamentos"), M::Carne01,
            {{"para o Lançamento Selecionado...", A::Selecionado},
             {"para o Grupo de Parcelas do Lançamento Selecionado...", A::Serie},
             {"para Todos do Filtro Atual...", A::FiltroAtual}});
    submenu(QStringLiteral("Imprimir Promissória"), M::Promissoria,
            {{"para o Lançamento Selecionado...", A::Selecionado},
             {"para o Grupo de Parcelas do Lançamento Selecionado...", A::Serie},
             {"para Todos do Filtro Atual...", A::FiltroAtual}});
    submenu(QStringLiteral("Imprimir Duplicata"), M::Duplicata,
            {{"para o Grupo de Parcelas do Lançamento Selecionado...", A::Serie},
             {"para o Lançamento Selecionado...", A::Selecionado},
             {"para Todos do Filtro Atual...", A::FiltroAtual}});
    QAction* recibo = documentos->addAction(QStringLiteral("Imprimir Recibo de Pagamento..."), this,
                                            [this] { imprimirRecibo(); });
    recibo->setObjectName(QStringLiteral("Recibo1"));
    QMenu* relatorios = documentos->addMenu(QStringLiteral("Relatórios"));
    const std::pair<const char*, int> porPessoa[] = {{"Contas a Receber por Cliente...", kOperacaoReceber},
                                                      {"Contas a Pagar por Fornecedor...", kOperacaoPagar},
                                                      {"Créditos por Pessoa...", kOperacaoCredito},
                                                      {"Débitos por Pessoa...", kOperacaoDebito}};
    for (const auto& [rotulo, op] : porPessoa)
        relatorios->addAction(QString::fromUtf8(rotulo), this,
                              [this, op] { relatorioSaldoPorPessoa(op, dataInicio->date(), dataFim->date()); });
    documentos->addAction(QStringLiteral("Relatório Mensal MEI..."), this, [this] { relatorioMensalMEI(); })
        ->setObjectName(QStringLiteral("RelatrioMensalMEI1"));

    QMenu* opcoes = menu->addMenu(QStringLiteral("Opções"));
    opcoes->addAction(QStringLiteral("Mostrar Lançamentos Excluídos..."), this, [this] { mostrarExcluidos(); });
    acaoFuncionario = opcoes->addAction(QStringLiteral("Filtrar por Funcionário..."), this, [this] { filtrarPorFuncionario(); });
    acaoFuncionario->setObjectName(QStringLiteral("MenuFiltrarPorFuncionario"));
    opcoes->addAction(QStringLiteral("Mostrar/Ocultar Filtros..."), this, [this] {
        painelFiltros()->setVisible(!painelFiltros()->isVisible());
    });
    acaoTrocarEmpresa = opcoes->addAction(QStringLiteral("Trocar Empresa"), this, [this] {
        // An empty answer means no company came back, and the list stays as it is. Otherwise the
        // new query picks up the company from the session.
        if (!ganchosInicial().exigirEmpresa().isEmpty()) filtrarSePronto();
    });
    acaoAtualizarOnline = opcoes->addAction(QStringLiteral("Atualizar Dados Online..."), this, [this] { atualizarOnline(); });
    acaoAtualizarOnline->setObjectName(QStringLiteral("AtualizarDadosOnline1"));
}

// Returns the window to a neutral state before another set of presets. The employee filter, the
// hours, the typed texts and the settlement radio keep their values. No query is run here; the
// caller decides when to filter.
void TformLancamentosPesquisa::limparPredefinicoes()
{
    for (QCheckBox* c : checkOperacao) c->setChecked(false);
    checkVencimento->setChecked(false);
    caixaid.clear();
    pessoaid.clear();
    contratoid.clear();
    projetoid.clear();
    itemid.clear();
    animalid.clear();
    comercioid.clear();
    osid.clear();
    osDocumentos.clear();
    edCaixa->limpar();
    edPessoa->limpar();
    dataInicio->setDate(QDate::currentDate());
    dataFim->setDate(QDate::currentDate());
}

// Sets the boxes to exactly the given operations: those absent from the list are unchecked, and an
// empty list unchecks them all.
void TformLancamentosPesquisa::marcarOperacoes(const QList<int>& operacoes)
{
    for (auto it = checkOperacao.cbegin(); it != checkOperacao.cend(); ++it) it.value()->setChecked(operacoes.contains(it.key()));
}

// Covers the current month from its first to its last day. In February 2024, daysInMonth() is 29,
// giving 1 to 29 February.
void TformLancamentosPesquisa::periodoMesAtual()
{
    const QDate hoje = QDate::currentDate();
    dataInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    dataFim->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

// Takes a snapshot of the filter as it stands, used by the query and by the balance window. Links
// come from the id fields and not from the boxes' text, so ids preset by an opener count even
// where this window has no box for them. The settlement choice is left out because it is applied
// in memory.
FiltroLancamentos TformLancamentosPesquisa::filtroAtual() const
{
    FiltroLancamentos f;
    f.porVencimento = checkVencimento->isChecked();
    f.inicio = dataInicio->date();
    f.fim = dataFim->date();
    f.horaInicio = horaInicio->time();
    f.horaFim = horaFim->time();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    for (auto it = checkOperacao.cbegin(); it != checkOperacao.cend(); ++it)
        if (it.value()->isChecked()) f.operacoes << it.key();
    f.caixaid = caixaid;
    f.pessoaid = pessoaid;
    f.funcionarioid = funcionarioid;
    f.contratoid = contratoid;
    f.projetoid = projetoid;
    f.itemid = itemid;
    f.animalid = animalid;
    f.comercioid = comercioid;
    f.osid = osid;
    f.osDocumentos = osDocumentos;
    // Surrounding blanks are trimmed, so a box holding just spaces counts as empty.
    f.categoria = edCategoria->currentText().trimmed();
    f.formaPagamento = edForma->currentText().trimmed();
    f.documento = edDocumento->text().trimmed();
    f.observacoes = edObservacoes->text().trimmed();
    return f;
}

FiltroQuitacao TformLancamentosPesquisa::quitacaoEscolhida() const
{
    if (rbPendente->isChecked()) return FiltroQuitacao::Pendente;
    if (rbQuitado->isChecked()) return FiltroQuitacao::Quitado;
    if (rbTodos->isChecked()) return FiltroQuitacao::Todos;
    return FiltroQuitacao::Nenhum;
}

ConsultaSQL TformLancamentosPesquisa::consulta()
{
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) +
                   QStringLiteral(": Extrato dos Lançamentos ::."));
    if (m_mostrarExcluidos) {
        // The flag serves one query. Clearing it here makes the next filtering return to the
        // regular entries.
        m_mostrarExcluidos = false;
        return consultaLancamentosExcluidos();
    }
    m_consultaAtual = consultaLancamentos(filtroAtual());
    // The query text is logged when modoProducao is 0, and skipped for other values.
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(m_consultaAtual.texto, QStringLiteral("lancamentos.extrato.sql"), {});
    return m_consultaAtual;
}

// The common way to refresh. It does nothing before the first show or while the filter button is
// disabled, so early signals cause no query. The current row's id is handed to filtrar(), or an
// empty id if the list has no rows. The settlement filter follows, because the rows have changed.
void TformLancamentosPesquisa::filtrarSePronto()
{
    if (!formularioExibido || !btnFiltrar->isEnabled()) return;
    filtrar(temLinhas() ? idAtual() : QString());
    aplicarFiltroQuitacao();
}

// Counts what passes the memory filter. If the grid has no such filter, it counts the rows of the
// query's model.
int TformLancamentosPesquisa::linhasMostradas() const
{
    if (ModeloFiltroMemoria* f = grade()->filtroMemoria()) return f->rowCount();
    return modelo()->linhas();
}

// Applies the settlement choice to the loaded rows and updates the count. The first call installs
// the condition; later calls ask the filter to evaluate it again.
void TformLancamentosPesquisa::aplicarFiltroQuitacao()
{
    if (ModeloFiltroMemoria* f = grade()->filtroMemoria()) {
        // Installing once keeps the two connections below from piling up with each refresh, which
        // would recount the rows several times per change.
        if (!m_condicaoInstalada) {
            m_condicaoInstalada = true;
            // The count follows the rows shown, after the filter followed a new query.
            auto contar = [this] { lbTotal->setText(QStringLiteral("Total de Lançamentos: %1").arg(linhasMostradas())); };
            connect(f, &QAbstractItemModel::modelReset, this, contar);
            connect(f, &QAbstractItemModel::rowsInserted, this, contar);
            // The condition reads the radios each time it is evaluated, not when it is installed.
            // A change of radio therefore needs just reaplicar(), with no new condition.
            f->definirCondicao([this](int linha) {
                return passaFiltroQuitacao(quitacaoEscolhida(), modelo()->valor(linha, "operacao").toInt(),
                                           modelo()->valor(linha, "valor").toDouble(),
                                           modelo()->valor(linha, "valorquitado").toDouble());
            });
        } else {
            f->reaplicar();
        }
    }
    lbTotal->setText(QStringLiteral("Total de Lançamentos: %1").arg(linhasMostradas()));
}

// Gives the delegate a colour from the operation, the amounts and the due date compared with
// today. A row outside the model yields an empty string; this guards against a paint request for a
// row that is no longer there.
QString TformLancamentosPesquisa::corDaLinha(int linha) const
{
    if (linha < 0 || linha >= modelo()->linhas()) return {};
    return corLinhaLancamento(modelo()->valor(linha, "operacao").toInt(), modelo()->valor(linha, "valor").toDouble(),
                              modelo()->valor(linha, "valorquitado").toDouble(),
                              modelo()->valor(linha, "vencimento").toDate(), QDate::currentDate());
}

// Sets operations, period and settlement first and queries once at the end. The setters used here
// do not emit clicked, so the boxes' handlers stay quiet while the state is half changed.
void TformLancamentosPesquisa::aplicarFiltroRapido(const FiltroRapidoLancamentos& f)
{
    marcarOperacoes(f.operacoes);
    const QDate hoje = QDate::currentDate();
    // The filter carries functions of today's date and not fixed dates, so a window left open
    // overnight still gets the right period.
    dataInicio->setDate(f.inicio(hoje));
    dataFim->setDate(f.fim(hoje));
    checkVencimento->setChecked(f.porVencimento);
    switch (f.quitacao) {
    case FiltroQuitacao::Pendente: rbPendente->setChecked(true); break;
    case FiltroQuitacao::Quitado: rbQuitado->setChecked(true); break;
    default: rbTodos->setChecked(true); break;
    }
    filtrarSePronto();
}

// Prepares the window each time the program shows it. Spontaneous events come from the window
// system, such as a restore after minimising, and must not refill the lists. The preparation
// precedes the base's handler, and the settlement filter follows it.
void TformLancamentosPesquisa::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) {
        QStringList formas, categorias;
        listarCategorias(QStringLiteral("formasdepagamentos"), formas);
        if (formas.isEmpty()) formas = formasPagamentoPadrao();
        listarCategorias(QStringLiteral("categoriasdelancamentos"), categorias);
        for (auto [caixa, itens] : {std::pair{edForma, formas}, std::pair{edCategoria, categorias}}) {
            // Clearing an editable combo also clears its text, so the text is saved and put back;
            // a preset or an earlier choice survives the refill.
            const QString texto = caixa->currentText();
            caixa->clear();
            // The blank first item lets the user go back to no filter on this field.
            caixa->addItem(QString());
            caixa->addItems(itens);
            caixa->setCurrentText(texto);
        }
        // From here on filtrarSePronto() is allowed to query.
        formularioExibido = true;
        btnFiltrar->setEnabled(true);
        // An opener sets just the id field; this passes it to the box, so that the box agrees with
        // the filter in use.
        if (!caixaid.isEmpty()) edCaixa->definirId(caixaid);
        if (!pessoaid.isEmpty()) edPessoa->definirId(pessoaid);
    }
    TformPesquisaBase::showEvent(e);
    if (!e->spontaneous()) aplicarFiltroQuitacao();
}

// Adjusts what is offered at each showing: the online update and the company change depend on a
// registered hook, and settling is hidden when the window serves to pick an entry. False is
// returned if the user lacks the search permission.
bool TformLancamentosPesquisa::aoMostrar()
{
    acaoAtualizarOnline->setEnabled(ganchosFinanceiro().atualizarDaNuvem.definido());
    acaoTrocarEmpresa->setEnabled(ganchosInicial().exigirEmpresa.definido());
    btnQuitar->setVisible(modoPesquisa != kModoPesquisaSelecao);
    if (!exigirPermissao(Permissao::PesquisarLancamentosFinanceiros, true, this)) return false;
    return true;
}

QString TformLancamentosPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + QStringLiteral(" - Relatório de Lançamentos");
}

// A new entry inherits the cash box, sale, contract and animal of the list it was opened from. For
// an existing entry nothing is preset, so the list's context cannot replace links already
// recorded.
std::unique_ptr<TformFormularioBase> TformLancamentosPesquisa::criarFormulario(bool novo)
{
    auto f = std::make_unique<TformLancamentosFormulario>(this);
    if (novo) {
        f->caixaid = caixaid;
        f->comercioid = comercioid;
        f->contratoid = contratoid;
        f->animalid = animalid;
    }
    return f;
}

// Opens the window that suits the row. A cash closing has its own consultation window and returns
// before the edit permission is asked for, as that branch opens no entry for editing.
void TformLancamentosPesquisa::editar()
{
    if (!temLinhas()) return;
    const QString id = idAtual();
    if (valorSelecionado("operacao").toInt() == kOperacaoFechamento) {
        TformCaixasFechamentoConsulta c(this);
        c.fechamentoid = id;
        c.exec();
        return;
    }
    if (!verificarPermissao(Permissao::EditarLancamentosFinanceiros, true)) return;
    // Read before the entry opens, since the current row may differ afterwards. A removed entry is
    // reached from the deleted list, whose flag is already spent; refreshing would replace that
    // list with the regular one.
    const bool removido = valorSelecionado("status").toInt() == kStatusLancamentoRemovido;
    abrirLancamento(this, id);
    if (!removido) filtrarSePronto();
}

// The list is queried again only if excluirLinha reports success, so a refusal leaves it
// untouched.
void TformLancamentosPesquisa::excluir()
{
    // Removed, never "inactive": status 0 is a transfer waiting for confirmation.
    if (temLinhas() && excluirLinha(opcoesExcluirLancamento(idAtual()))) filtrar();
}

// Passes the row's id, operation and amount to the settlement check, then refreshes whatever the
// outcome, as no result is examined.
void TformLancamentosPesquisa::quitar()
{
    if (!temLinhas()) return;
    lancamentoVerificarQuitacao(this, idAtual(), valorSelecionado("operacao").toInt(),
                                valorSelecionado("valor").toDouble());
    filtrarSePronto();
}

// Needs the permission to delete entries, not merely to search them. The flag must be set before
// filtrar(), because consulta() reads it there and resets it. The settlement radio still applies
// to the deleted rows.
void TformLancamentosPesquisa::mostrarExcluidos()
{
    if (!verificarPermissao(Permissao::ExcluirLancamentosFinanceiros, true)) return;
    m_mostrarExcluidos = true;
    filtrar();
    aplicarFiltroQuitacao();
}

// An empty answer from the person search removes the employee filter, so cancelling is also the
// way to clear it. The menu text shows the filter in force, as there is no box for it in the
// panel.
void TformLancamentosPesquisa::filtrarPorFuncionario()
{
    const QString escolhido = escolherNaPesquisa<TformPessoasPesquisa>(this);
    funcionarioid = escolhido;
    if (escolhido.isEmpty())
        acaoFuncionario->setText(QStringLiteral("Filtrar por Funcionário..."));
    else
        acaoFuncionario->setText(QStringLiteral("Funcionário: ") +
                                 obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), escolhido, {}));
    filtrarSePronto();
}

// Queries balances per person for one operation and period, within the session's company, and
// shows them in the generic report. It has its own model, so the list on screen is not disturbed.
void TformLancamentosPesquisa::relatorioSaldoPorPessoa(int operacao, const QDate& inicio, const QDate& fim)
{
    const ConsultaSQL c = consultaSaldoPorPessoa(operacao, inicio, fim, lerSessao(&TSessaoGlobal::empresaId));
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(c.texto, QStringLiteral("lancamentos.qRelatorio.sql"), {});
    ModeloConsulta dados;
    QList<ColunaGrade> colunas;
    QList<ColunaRelatorio> colunasRelatorio;
    for (const ColunaSaldoPorPessoa& col : colunasSaldoPorPessoa(operacao)) {
        // Columns count as money unless they are the person's name or phone. A new text column
        // must be excluded here too, or it would be formatted as an amount.
        const bool dinheiro = col.campo != QLatin1String("pessoanome") && col.campo != QLatin1String("fone1");
        colunas << ColunaGrade{col.campo, col.titulo, col.largura, dinheiro ? FormatoCampo::MoedaRegional : FormatoCampo::Padrao};
        colunasRelatorio << ColunaRelatorio{col.campo, col.titulo, col.largura};
    }
    dados.definirColunas(colunas);
    QString erro;
    // A failed query shows its error and opens no report.
    if (!dados.abrir(formBanco().Banco(), c, &erro)) {
        mensagens().erro(QStringLiteral("Erro: ") + erro);
        return;
    }
    // Fetches the remaining rows first, so the report does not stop at a partly loaded result.
    dados.buscarTodas();
    TformRelatorioGenerico r(this);
    r.titulorelatorio = tituloSaldoPorPessoa(operacao, lerSessao(&TSessaoGlobal::empresaNome), inicio, fim);
    // The report receives a pointer to the local model. The model is declared before the report
    // and so outlives it; swapping the declarations would break that.
    r.queryRecebida = &dados;
    r.definirColunas(colunasRelatorio);
    r.conteudorodape = rodapeSaldoPorPessoa(operacao);
    r.exec();
}

// Prints the grid, letting the checked operations decide which field is totalled. The boxes are
// read now, so a change made without filtering would also count.
void TformLancamentosPesquisa::imprimirLista()
{
    QList<int> marcadas;
    for (auto it = checkOperacao.cbegin(); it != checkOperacao.cend(); ++it)
        if (it.value()->isChecked()) marcadas << it.key();
    imprimirGrade(this, tituloRelatorio(), grade(), campoTotalImpressaoLancamentos(marcadas));
}

// Turns the chosen target into one of three inputs: a single entry, a series id or a query. The
// other two stay empty, which tells the document window what to print. With no rows in the list,
// nothing opens.
void TformLancamentosPesquisa::imprimirDocumento(ModeloDocumento modeloDoc, AlvoDocumento alvo)
{
    if (!temLinhas()) return;
    QString lancamento, serie;
    ConsultaSQL consulta;
    switch (alvo) {
    case AlvoDocumento::Selecionado: lancamento = idAtual(); break;
    case AlvoDocumento::Serie:
        // The instalments of a series share the value in origemid, so that value and not the row's
        // own id selects the group.
        serie = valorSelecionado("origemid").toString();
        if (serie.isEmpty()) {
            // An entry outside any series is its own series.
            lancamento = idAtual();
        }
        break;
    // Uses the query last run and not the boxes as they stand now, so the documents match what was
    // fetched. The settlement radio is not part of this query.
    case AlvoDocumento::FiltroAtual: consulta = m_consultaAtual; break;
    }
    abrirDocumentoLancamentos(this, modeloDoc, lancamento, serie, consulta);
}

// Unlike the other documents, the receipt also opens on an empty list, with no entry id.
void TformLancamentosPesquisa::imprimirRecibo()
{
    TformRecibo r(this);
    r.lancamentoid = temLinhas() ? idAtual() : QString();
    r.exec();
}

// Runs the registered update on a pool thread, so the window stays responsive. Without a
// registered function it returns at once. The action is disabled during the run, which keeps a
// second update from being started from this window.
void TformLancamentosPesquisa::atualizarOnline()
{
    const auto tarefa = ganchosFinanceiro().atualizarDaNuvem.funcao();
    if (!tarefa) return;
    acaoAtualizarOnline->setEnabled(false);
    // The user may close the window before the task ends. The guarded pointer turns null in that
    // case, and the final step checks it on the window's own thread.
    QPointer<TformLancamentosPesquisa> janela(this);
    QThreadPool::globalInstance()->start([tarefa, janela] {
        bool ok = true;
        // An exception must not leave the pool's thread, where it would end the program.
        try {
            tarefa();
        } catch (...) {
            ok = false; // swallowed: the list stays as it was
        }
        // Widgets may be touched only on the main thread, so the result is queued there. The
        // application is the context object because the window may already be gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [janela, ok] {
                if (!janela) return;
                if (ok)
                    janela->acaoAtualizarOnline->setText(
                        QStringLiteral("Atualizado: ") +
                        localeBR().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss")));
                // The action comes back after a failure too, so the user can try again; the time
                // and the refresh are for a success.
                janela->acaoAtualizarOnline->setEnabled(true);
                if (ok) janela->filtrarSePronto();
            },
            Qt::QueuedConnection);
    });
}

// The conditions come from the boxes as they are now, even if the list has not been filtered since
// they changed. The settlement radio has no effect on the balance.
void TformLancamentosPesquisa::abrirBalanco()
{
    if (!verificarPermissao(Permissao::ConsultarBalancosFinanceiros, true)) return;
    TformLancamentosBalanco b(this);
    b.condicoes = condicoesLancamentos(filtroAtual());
    b.exec();
}

// Opens the generator with the list's animal, contract, project and sale already linked. The inner
// block destroys the generator before the list is refreshed, which happens even when nothing was
// generated.
void TformLancamentosPesquisa::gerarParcelasDaLista()
{
    {
        TformLancamentosGerar g(this);
        g.animalid = animalid;
        g.contratoid = contratoid;
        g.projetoid = projetoid;
        g.comercioid = comercioid;
        g.exec();
    }
    filtrarSePronto();
}

// Starts the report on today's date, independent of the period in the filter panel.
void TformLancamentosPesquisa::relatorioMensalMEI()
{
    TformRelatorioMensalMEI m(this);
    m.preencher(QDate::currentDate());
    m.exec();
}

// Opens the list modally for one cash box. Setting caixaid is enough, as the show event fills the
// box from it; the name passed in is not used. No operation is checked and the period stays at
// today.
void abrirExtratoCaixa(QWidget* pai, const QString& caixaId, const QString& caixaNome)
{
    Q_UNUSED(caixaNome);
    TformLancamentosPesquisa p(pai);
    p.caixaid = caixaId;
    p.exec();
}
