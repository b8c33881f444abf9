/*
 * Edits one project and shows what is linked to it: entries, contracts, negotiations, service
 * orders, tasks and responsible people. The constructor builds one tab per subject, and
 * aoCarregar() fills the link names, the lists and the members from the project's id. Many actions
 * go through salvarProjeto() first and stop when it refuses, so what they open can refer to a
 * stored project; afterwards the lists are read again. Members have a load of their own. Closing
 * passes through done(), which asks about unsaved edits, and printing sends a grid's current
 * content to the generic report.
 */
#include "modules/servicos/contratos/windows/uProjetosFormulario.h"

#include "core/windows/base/controlesJanela.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/ganchosCadastros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "modules/servicos/contratos/funcaoContratos.h"
#include "modules/servicos/contratos/funcaoProjetos.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/abrirPorNome.h"
#include "modules/servicos/contratos/windows/uContratosFormulario.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/contratos/windows/uProjetosPesquisa.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/categorias/windows/uGruposFuncao.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// One creation button of the "Negociações" tab: the type number handed on to abrirNegociacao, the
// caption and the widget's object name.
struct BotaoNegociacao
{
    int tipo;
    const char* texto;
    const char* nome;
};
// Captions hold accented letters and are read with fromUtf8; the object names are plain ASCII. The
// type number is also the key in botoesNegociacao, so it must stay unique.
const BotaoNegociacao kNegociacoes[] = {{0, "Nova Venda", "btnNovaVenda"},         {1, "Nova Compra", "btnNovaCompra"},
                                        {2, "Novo Orçamento", "btnNovoOrcamento"}, {3, "Nova Solicitação", "btnNovaSolicitacao"},
                                        {4, "Saída", "btnSaida"},                 {5, "Produção", "btnProducao"}};

// The report of each list: its grid's name in the window and the title's fixed part.
struct ListaProjeto
{
    const char* lista;
    const char* texto;
};
// The first text is the key shared with botaoImprimirLista and the grid map in imprimirLista, so
// the three must agree. The order here is the order in which imprimirTudo prints.
const ListaProjeto kListas[] = {{"financeiro", " - Relatório Financeiro do Projeto: "},
                                {"contratos", " - Relatório de Contratos do Projeto: "},
                                {"negociacoes", " - Relatório de Negociações do Projeto: "},
                                {"os", " - Relatório de Ordens de Serviço do Projeto: "},
                                {"tarefas", " - Relatório de Tarefas do Projeto: "},
                                {"membros", " - Relatório dos Responsáveis pelo Projeto: "}};

// Turns an empty id into a null QVariant of string type, so a link without a choice is handed to
// the record as null and not as an empty string.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
}

TformProjetosFormulario::TformProjetosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formProjetosFormulario"), QStringLiteral("projetos"), pai)
{
    // Closing is this window's own rule (it saves, or asks, itself).
    m_perguntarAoFechar = false;
    setWindowTitle(QStringLiteral(".:: Projetos - Formulário de Cadastro ::."));
    resize(1000, 640);
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };
    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    // The pages are built in the order the tabs are meant to appear. "Continuar..." moves to index
    // 1 by number, so "Financeiro" has to stay the second page.
    montarDados();
    montarFinanceiro();
    montarContratos();
    montarNegociacoes();
    montarOperacional();
    montarResponsaveis();
    montarBotoesDaJanela();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(areaRolavel(abas, this), 1);
    layout->addWidget(barraBotoes());
}

// Adds a print button for one list to a page's bar and keeps it in botoesImprimir under the list's
// key. The "Operacional" page has two grids but a single button, registered as "os", so that
// button prints the tasks as well. A list without rows is skipped by imprimirLista.
void TformProjetosFormulario::botaoImprimirLista(QWidget* pagina, QHBoxLayout* barra, const QString& lista)
{
    QPushButton* botao = criarBotao(QStringLiteral("Imprimir"), QStringLiteral("btnImprimir_") + lista, pagina);
    botoesImprimir.insert(lista, botao);
    barra->addWidget(botao);
    connect(botao, &QPushButton::clicked, this, [this, lista] {
        imprimirLista(lista);
        if (lista == QLatin1String("os")) imprimirLista(QStringLiteral("tarefas"));
    });
}

// The company and the parent project are built by hand because they are picked, not typed; the
// other fields come from the table given to montarCampos, which ties a control to its column. The
// two link boxes sit above and below those fields.
void TformProjetosFormulario::montarDados()
{
    QWidget* dados = novaPagina(abas, QStringLiteral("Dados"));
    edEmpresa = new CampoVinculo(QStringLiteral("edEmpresa"), dados);
    edProjetoPai = new CampoVinculo(QStringLiteral("edProjetoPai"), dados);
    auto* fd = new QFormLayout;
    fd->addRow(QStringLiteral("Empresa"), edEmpresa);
    static_cast<QVBoxLayout*>(dados->layout())->addLayout(fd);
    montarCampos(dados, {
        {.rotulo = "Nome", .coluna = "nome", .nome = "edNome"},
        {.rotulo = "Categoria", .coluna = "categoria", .nome = "edCategoria"},
        {.rotulo = "Data Inicial", .coluna = "datainicial", .formato = FormatoEdicao::Data, .nome = "datainicial"},
        {.rotulo = "Data Final", .coluna = "datafinal", .formato = FormatoEdicao::Data, .nome = "datafinal"},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "A descrição pode ter no máximo %1 caracteres."},
        {.rotulo = "Status", .coluna = "status", .nome = "Status", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Ativo"), kProjetoAtivo},
                    {QStringLiteral("Encerrado"), kProjetoEncerrado},
                    {QStringLiteral("Cancelado"), kProjetoCancelado}}},
    });
    auto* fp = new QFormLayout;
    fp->addRow(QStringLiteral("Projeto Pai"), edProjetoPai);
    static_cast<QVBoxLayout*>(dados->layout())->addLayout(fp);
    // These pointers are fetched by column name, so this must come after montarCampos has created
    // the controls. The later code, such as the focus in validar() and the report title, relies on
    // them.
    edNome = controle<QLineEdit>(QStringLiteral("nome"));
    edCategoria = controle<QLineEdit>(QStringLiteral("categoria"));
    datainicial = controle<QDateTimeEdit>(QStringLiteral("datainicial"));
    datafinal = controle<QDateTimeEdit>(QStringLiteral("datafinal"));
    edDescricao = controle<QPlainTextEdit>(QStringLiteral("descricao"));
    grupoStatus = grupo(QStringLiteral("status"));
    btnContinuar = criarBotao(QStringLiteral("Continuar..."), QStringLiteral("btnContinuar"), dados);
    dados->layout()->addWidget(btnContinuar);

    // Saves the project before the company window opens. The new company is set in the record
    // after that save, so it is not part of it. Closing the window without a choice keeps the
    // present company.
    edEmpresa->aoEscolher = [this] {
        if (!salvarProjeto()) return;
        TformEmpresasPesquisa e(this);
        e.somentePesquisa = 1;
        e.exec();
        if (e.itemSelecionado.isEmpty()) return;
        registro().definir(QStringLiteral("empresaid"), e.itemSelecionado);
        mostrarNomes();
    };
    // Unlike the company, an empty pick is written here as null: closing the search without
    // choosing clears the parent project. mostrarNomes() then refreshes the box from the record.
    edProjetoPai->aoEscolher = [this] {
        if (!salvarProjeto()) return;
        const QString pai = escolherNaPesquisa<TformProjetosPesquisa>(this);
        registro().definir(QStringLiteral("projetopaiid"), textoOuNulo(pai));
        mostrarNomes();
    };
    // Moves on to the finance tab when the save succeeds; on a refusal validar() has already shown
    // the first tab and focused the field.
    connect(btnContinuar, &QPushButton::clicked, this, [this] {
        if (salvarProjeto()) abas->setCurrentIndex(1);
    });
}

void TformProjetosFormulario::montarFinanceiro()
{
    QWidget* fin = novaPagina(abas, QStringLiteral("Financeiro"));
    QHBoxLayout* bf = barraNaPagina(fin);
    lbExtrato = criarRotuloClicavel(QStringLiteral("Extrato dos Lançamentos Financeiros"), QStringLiteral("lbExtrato"), fin);
    btnGerar = criarBotao(QStringLiteral("Gerar"), QStringLiteral("btnGerar"), fin);
    btnAdicionarLancamento = criarBotao(QStringLiteral("Adicionar"), QStringLiteral("btnAdicionarLancamento"), fin);
    btnEditarLancamento = criarBotao(QStringLiteral("Editar"), QStringLiteral("btnEditarLancamento"), fin);
    btnExtrato = criarBotao(QStringLiteral("Extrato"), QStringLiteral("btnExtrato"), fin);
    btnExcluirLancamento = criarBotao(QStringLiteral("Excluir"), QStringLiteral("btnExcluirLancamento"), fin);
    btnQuitar = criarBotao(QStringLiteral("Quitar"), QStringLiteral("btnQuitar"), fin);
    bf->addWidget(lbExtrato);
    bf->addStretch(1);
    for (QPushButton* b : {btnGerar, btnAdicionarLancamento, btnEditarLancamento, btnExtrato, btnExcluirLancamento, btnQuitar})
        bf->addWidget(b);
    botaoImprimirLista(fin, bf, QStringLiteral("financeiro"));
    // Takes the column set shared by linked entries and adds the issue date at its end, for this
    // window alone.
    gridFinanceiro = gradeNaPagina(fin, QStringLiteral("gridFinanceiro"),
                                   colunasLancamentosVinculados(QStringLiteral("Pessoa"), 220)
                                       << ColunaGrade{"emissao", QStringLiteral("Emissão"), 130});

    // The clickable title reads the project's lists again; the statement window belongs to
    // btnExtrato.
    connect(lbExtrato, &QPushButton::clicked, this, &TformProjetosFormulario::carregarListas);
    connect(btnGerar, &QPushButton::clicked, this, [this] {
        abrirComSalvar([this] { ganchosVendas().gerarParcelas(this, {{QStringLiteral("projetoid"), id}}); });
    });
    connect(btnAdicionarLancamento, &QPushButton::clicked, this, [this] {
        abrirComSalvar([this] {
            // A fresh id makes this a new entry, preset with the session's cash box and this
            // project. The id is read inside the action, after the project has been saved.
            abrirLancamento(this, {.id = novoId(), .caixaid = lerSessao(&TSessaoGlobal::caixaId), .projetoid = id});
        });
    });
    connect(btnEditarLancamento, &QPushButton::clicked, this, [this] {
        abrirComSalvar([this] {
            // The row is tested inside the action, so the project is saved and the lists are
            // reloaded even when there is no entry to edit.
            if (gridFinanceiro->temLinhas())
                abrirLancamento(this, {.id = gridFinanceiro->chaveAtual()});
        });
    });
    connect(btnExtrato, &QPushButton::clicked, this, [this] {
        abrirComSalvar([this] {
            ExtratoLancamentos extrato;
            extrato.projetoid = id;
            abrirExtrato(this, extrato);
        });
    });
    // Removal is a change of status: the entry's row is handed over with kStatusLancamentoRemovido
    // as its new status, along with the right the user needs. The lists are read again whatever
    // the outcome.
    connect(btnExcluirLancamento, &QPushButton::clicked, this, [this] {
        if (!gridFinanceiro->temLinhas()) return;
        excluirLinha(OpcoesExcluirLinha{.tabela = QStringLiteral("lancamentos"),
                                        .id = gridFinanceiro->chaveAtual(),
                                        .permissao = textoPermissao(Permissao::ExcluirLancamentosFinanceiros),
                                        .rotulo = QStringLiteral("Lançamento"),
                                        .novoStatus = kStatusLancamentoRemovido});
        carregarListas();
    });
    connect(btnQuitar, &QPushButton::clicked, this, [this] {
        if (!gridFinanceiro->temLinhas()) return;
        // The operation and the amount come from the current row, so the query must return both
        // columns under these names.
        quitarLancamento(this, gridFinanceiro->chaveAtual(), gridFinanceiro->valorAtual(QStringLiteral("operacao")).toInt(),
                         gridFinanceiro->valorAtual(QStringLiteral("valor")).toDouble());
        carregarListas();
    });
}

void TformProjetosFormulario::montarContratos()
{
    QWidget* con = novaPagina(abas, QStringLiteral("Contratos"));
    QHBoxLayout* bc = barraNaPagina(con);
    btnAdicionarContrato = criarBotao(QStringLiteral("Adicionar"), QStringLiteral("btnAdicionarContrato"), con);
    btnEditarContrato = criarBotao(QStringLiteral("Editar"), QStringLiteral("btnEditarContrato"), con);
    bc->addStretch(1);
    bc->addWidget(btnAdicionarContrato);
    bc->addWidget(btnEditarContrato);
    botaoImprimirLista(con, bc, QStringLiteral("contratos"));
    gridContratos = gradeNaPagina(con, QStringLiteral("gridContratos"),
                                  {{"numero", QStringLiteral("Número"), 80},
                                   {"nome", QStringLiteral("Nome"), 220},
                                   {"datainicial", QStringLiteral("Data Inicial"), 90},
                                   {"datafinal", QStringLiteral("Data Final"), 90},
                                   {"valor", QStringLiteral("Valor"), 90, FormatoCampo::Moeda},
                                   {"contratadonome", QStringLiteral("Contratado"), 180},
                                   {"contratantenome", QStringLiteral("Contratante"), 180}});
    connect(btnAdicionarContrato, &QPushButton::clicked, this, [this] { abrirContrato(true); });
    connect(btnEditarContrato, &QPushButton::clicked, this, [this] { abrirContrato(false); });
    connect(gridContratos, &QTableView::doubleClicked, this, [this] { abrirContrato(false); });
}

void TformProjetosFormulario::montarNegociacoes()
{
    QWidget* neg = novaPagina(abas, QStringLiteral("Negociações"));
    QHBoxLayout* bn = barraNaPagina(neg);
    for (const BotaoNegociacao& b : kNegociacoes) {
        QPushButton* botao = criarBotao(QString::fromUtf8(b.texto), QString::fromLatin1(b.nome), neg);
        botoesNegociacao.insert(b.tipo, botao);
        bn->addWidget(botao);
        // The type is copied into the lambda, so each button keeps its own number after the loop
        // variable is gone.
        connect(botao, &QPushButton::clicked, this, [this, t = b.tipo] { abrirNegociacao(t); });
    }
    bn->addStretch(1);
    botaoImprimirLista(neg, bn, QStringLiteral("negociacoes"));
    gridNegociacoes = gradeNaPagina(neg, QStringLiteral("gridNegociacoes"),
                                    {{"tiponome", QStringLiteral("Tipo"), 110, FormatoCampo::Texto},
                                     {"identificacao", QStringLiteral("Identificação"), 130},
                                     {"pessoanome", QStringLiteral("Pessoa"), 200},
                                     {"abertura", QStringLiteral("Abertura"), 130},
                                     {"fechamento", QStringLiteral("Fechamento"), 130},
                                     {"total", QStringLiteral("Total"), 90, FormatoCampo::Moeda}});
    connect(gridNegociacoes, &QTableView::doubleClicked, this, [this] {
        if (!gridNegociacoes->temLinhas()) return;
        // Opens the stored document by its key. Type and subtype are read from the row besides the
        // displayed "tiponome", so the query has to supply "tipo" and "subtipo" too.
        abrirVenda(this, {.id = gridNegociacoes->chaveAtual(),
                          .tipo = gridNegociacoes->valorAtual(QStringLiteral("tipo")).toInt(),
                          .subtipo = gridNegociacoes->valorAtual(QStringLiteral("subtipo")).toInt()});
    });
}

// Puts service orders and tasks in an inner tab widget under one shared button bar. The double
// click opens the current row, while the two buttons create a new record linked to the project.
void TformProjetosFormulario::montarOperacional()
{
    QWidget* op = novaPagina(abas, QStringLiteral("Operacional"));
    QHBoxLayout* bo = barraNaPagina(op);
    btnNovaOs = criarBotao(QStringLiteral("Nova Ordem de Serviço"), QStringLiteral("btnNovaOs"), op);
    btnNovaTarefa = criarBotao(QStringLiteral("Nova Tarefa Simples"), QStringLiteral("btnNovaTarefa"), op);
    bo->addWidget(btnNovaOs);
    bo->addWidget(btnNovaTarefa);
    bo->addStretch(1);
    botaoImprimirLista(op, bo, QStringLiteral("os"));
    auto* abasOp = new QTabWidget(op);
    abasOp->setObjectName(QStringLiteral("abasOperacional"));
    op->layout()->addWidget(abasOp);
    gridOs = new TGradeConsulta(QStringLiteral("gridOs"), abasOp);
    gridOs->definirColunas({{"abertura", QStringLiteral("Abertura"), 130},
                            {"fechamento", QStringLiteral("Fechamento"), 130},
                            {"descricao", QStringLiteral("Descrição"), 400}});
    gridTarefas = new TGradeConsulta(QStringLiteral("gridTarefas"), abasOp);
    gridTarefas->definirColunas({{"inicio", QStringLiteral("Data de Início"), 130},
                                 {"conclusaoprevista", QStringLiteral("Conclusão Prevista"), 130},
                                 {"conclusaoefetiva", QStringLiteral("Conclusão Efetiva"), 130},
                                 {"descricao", QStringLiteral("Descrição"), 350}});
    abasOp->addTab(gridOs, QStringLiteral("Ordens de Serviço"));
    abasOp->addTab(gridTarefas, QStringLiteral("Tarefas"));
    connect(btnNovaOs, &QPushButton::clicked, this, [this] { abrirOs(true); });
    connect(btnNovaTarefa, &QPushButton::clicked, this, [this] { abrirTarefa(true); });
    connect(gridOs, &QTableView::doubleClicked, this, [this] { abrirOs(false); });
    connect(gridTarefas, &QTableView::doubleClicked, this, [this] { abrirTarefa(false); });
}

void TformProjetosFormulario::montarResponsaveis()
{
    QWidget* resp = novaPagina(abas, QStringLiteral("Responsáveis"));
    QHBoxLayout* br = barraNaPagina(resp);
    btnAdicionarMembro = criarBotao(QStringLiteral("Adicionar Membro"), QStringLiteral("btnAdicionarMembro"), resp);
    btnRemoverMembro = criarBotao(QStringLiteral("Remover Membro"), QStringLiteral("btnRemoverMembro"), resp);
    br->addWidget(btnAdicionarMembro);
    br->addWidget(btnRemoverMembro);
    br->addStretch(1);
    botaoImprimirLista(resp, br, QStringLiteral("membros"));
    gridMembros = gradeNaPagina(resp, QStringLiteral("gridMembros"),
                                {{"pessoanome", QStringLiteral("Nome da Pessoa"), 250},
                                 {"funcaonome", QStringLiteral("Função"), 150},
                                 {"imovelnome", QStringLiteral("Imóvel"), 150},
                                 {"comodonome", QStringLiteral("Cômodo"), 150}});
    connect(btnAdicionarMembro, &QPushButton::clicked, this, &TformProjetosFormulario::adicionarMembro);
    connect(btnRemoverMembro, &QPushButton::clicked, this, &TformProjetosFormulario::removerMembro);
}

// Replaces the base's save and cancel buttons, which are hidden and not deleted. "Fechar Janela"
// calls reject, which leads to done(), so this button gets the same question about unsaved edits
// as Esc.
void TformProjetosFormulario::montarBotoesDaJanela()
{
    btnSalvar->hide();
    btnCancelar->hide();
    btnImprimir = criarBotao(QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"), barraBotoes());
    btnFechar = criarBotao(QStringLiteral("Fechar Janela"), QStringLiteral("btnFechar"), barraBotoes());
    barraBotoes()->layout()->addWidget(btnImprimir);
    barraBotoes()->layout()->addWidget(btnFechar);
    connect(btnImprimir, &QPushButton::clicked, this, &TformProjetosFormulario::imprimirTudo);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

QString TformProjetosFormulario::permissao() const { return textoPermissao(Permissao::CadastrarProjetos); }

// Starting values of a new project, for the session's company and today's date. edicoesPendentes()
// compares with the same values, so a default added here does not count as something typed.
QVariantMap TformProjetosFormulario::valoresNovo() const
{
    return valoresNovoProjeto(lerSessao(&TSessaoGlobal::empresaId), QDate::currentDate());
}

// Runs at showing time: returns to the first tab and enables the buttons according to which
// windows and hooks are available at that moment, so a button whose target is not registered stays
// grey.
bool TformProjetosFormulario::aoMostrar()
{
    abas->setCurrentIndex(0);
    btnGerar->setEnabled(ganchosVendas().gerarParcelas.definido());
    for (QPushButton* b : {btnAdicionarLancamento, btnEditarLancamento}) b->setEnabled(lancamentoDisponivel());
    btnExtrato->setEnabled(extratoDisponivel());
    btnQuitar->setEnabled(quitacaoDisponivel());
    // as_const keeps the range loop from detaching the shared hash.
    for (QPushButton* b : std::as_const(botoesNegociacao)) b->setEnabled(vendaDisponivel());
    edCategoria->setFocus();
    return true;
}

void TformProjetosFormulario::aoCarregar()
{
    mostrarNomes();
    carregarListas();
    carregarMembros();
}

// Reads a column of the record as text. The cast is there because registro() is not const; the
// value is read and nothing is changed.
QString TformProjetosFormulario::coluna(const QString& nome) const
{
    return const_cast<TformProjetosFormulario*>(this)->registro().valor(nome).toString();
}

// True in the browsing and editing states, which are those of a project already in the database;
// in other states, such as a new record not yet written, it is false.
bool TformProjetosFormulario::armazenado() const
{
    const auto e = const_cast<TformProjetosFormulario*>(this)->registro().estado();
    return e == RegistroBuffer::Estado::Navegando || e == RegistroBuffer::Estado::Editando;
}

// The record holds ids while the boxes show names, so the names are looked up again. Call it after
// changing empresaid or projetopaiid, or the box keeps the former name.
void TformProjetosFormulario::mostrarNomes()
{
    edEmpresa->setText(obterNomeID(QStringLiteral("empresas"), QStringLiteral("nome"), coluna(QStringLiteral("empresaid")), QString()));
    edProjetoPai->setText(
        obterNomeID(QStringLiteral("projetos"), QStringLiteral("nome"), coluna(QStringLiteral("projetopaiid")), QString()));
}

// Hands category, name and start date to validarProjeto and lets the save go on when nothing is
// refused. A refusal may come without a message; the focus then is the only sign to the user.
bool TformProjetosFormulario::validar()
{
    const RecusaProjeto r = validarProjeto(coluna(QStringLiteral("categoria")), coluna(QStringLiteral("nome")),
                                           registro().valor(QStringLiteral("datainicial")));
    if (!r.recusada()) return true;
    if (!r.mensagem.isEmpty()) mensagens().avisar(r.mensagem);
    // The first tab holds these fields, so it is shown before the focus is set. A refusal that is
    // neither category nor name goes to the start date. The casts give the three branches one
    // common type.
    abas->setCurrentIndex(0);
    (r.campo == CampoProjeto::Categoria ? static_cast<QWidget*>(edCategoria)
     : r.campo == CampoProjeto::Nome    ? static_cast<QWidget*>(edNome)
                                        : static_cast<QWidget*>(datainicial))
        ->setFocus();
    return false;
}

// A record being browsed is first put into editing, so that gravar() has an open edit to write;
// one being created or edited goes straight on. The result tells callers whether they may
// continue, and they must stop on false.
bool TformProjetosFormulario::salvarProjeto()
{
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    return gravar();
}

// The new-project defaults are passed along so that an untouched new project does not count as
// edited.
bool TformProjetosFormulario::edicoesPendentes() const
{
    return registroComEdicoes(const_cast<TformProjetosFormulario*>(this)->registro(), valoresNovo());
}

bool TformProjetosFormulario::salvar() { return salvarProjeto(); }

// Both accept and reject end here, which makes it the one place for the closing question. An
// accepted close skips the question. When podeFecharComEdicoes answers false, the return keeps the
// window open.
void TformProjetosFormulario::done(int resultado)
{
    // Typed changes are never dropped without a word: saved, or left on a "no".
    if (resultado != QDialog::Accepted && !m_fechando && edicoesPendentes() &&
        !podeFecharComEdicoes(QStringLiteral("deste projeto"), [this] { return salvarProjeto(); }))
        return;
    // Set before the base call, so another pass through done() during closing does not ask again.
    m_fechando = true;
    TformFormularioBase::done(resultado);
}

// Reloads the five lists linked to the project; the members are left to carregarMembros().
void TformProjetosFormulario::carregarListas()
{
    QString erro;
    const std::pair<TGradeConsulta*, ConsultaSQL> listas[] = {
        {gridNegociacoes, consultaNegociacoesDoVinculo(QStringLiteral("projetoid"), id)},
        {gridFinanceiro, consultaLancamentosDoVinculo(QStringLiteral("projetoid"), id, true)},
        {gridTarefas, consultaTarefasDoVinculo(QStringLiteral("projetoid"), id, false)},
        {gridOs, consultaOsDoVinculo(QStringLiteral("projetoid"), id, false)},
        {gridContratos, consultaContratosProjeto(id)}};
    // The current key is passed along so the grid can return to the same row. The first failure
    // reports and ends the loop: if the tasks fail, negotiations and entries are already fresh,
    // while service orders and contracts keep their former rows.
    for (const auto& [g, c] : listas)
        if (!g->recarregar(c, g->chaveAtual(), &erro)) {
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar as listas do projeto."), erro));
            return;
        }
}

// Members are looked up by project and by the session's company, so the list depends on the
// company in use. No key is passed, so the previous row is not asked for again.
void TformProjetosFormulario::carregarMembros()
{
    QString erro;
    if (!gridMembros->recarregar(consultaMembrosProjeto(id, lerSessao(&TSessaoGlobal::empresaId)), QString(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os responsáveis do projeto."), erro));
    // The grid is hidden while it has no rows, and shown again by the first load that brings one.
    gridMembros->setVisible(gridMembros->temLinhas());
}

// Adds a person in steps: save, pick the person, check for a duplicate, choose the function,
// store. The save comes first because a membership refers to the project's id.
void TformProjetosFormulario::adicionarMembro()
{
    if (!salvarProjeto()) return;
    const QString pessoa = escolherPessoa(this);
    if (pessoa.isEmpty()) return;
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    QString erro;
    const std::optional<bool> ja = membroAtivoProjeto(formBanco().Banco(), id, empresa, pessoa, &erro);
    // This early check spares the user the function window for someone already on the list. An
    // empty answer means the check gave no result, and the flow goes on; adicionarMembroProjeto
    // reports a duplicate again at the end.
    if (ja && *ja) {
        mensagens().avisar(QStringLiteral("Esta pessoa já está adicionada na lista"));
        return;
    }
    TformGruposFuncao f(this);
    f.pessoaid = pessoa;
    f.tipo = 0;
    // A cancelled function window adds nobody.
    if (f.exec() != QDialog::Accepted || f.pessoaid.isEmpty()) return;
    // The person is taken from the function window and not from the earlier pick, because the
    // window was preset with it and its final value is what the user accepted.
    const ResultadoMembro r =
        adicionarMembroProjeto(formBanco().Banco(), id, empresa, {f.pessoaid, f.funcaoid, f.imovelid, f.localid}, &erro);
    if (r == ResultadoMembro::JaAdicionado) mensagens().avisar(QStringLiteral("Esta pessoa já está adicionada na lista"));
    if (r == ResultadoMembro::Falhou)
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao adicionar o membro ao projeto."), erro));
    // Reached after success, duplicate and failure alike, so the grid shows what is stored.
    carregarMembros();
}

void TformProjetosFormulario::removerMembro()
{
    if (!salvarProjeto()) return;
    if (!gridMembros->temLinhas()) return;
    QString erro;
    // The grid's key is the sole identification passed, so it must name the membership row itself,
    // not the person.
    if (!removerMembroProjeto(formBanco().Banco(), gridMembros->chaveAtual(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao remover o membro do projeto."), erro));
    carregarMembros();
}

// Common path of the finance buttons: save, act, read the lists again. A refused save stops before
// the action, which can therefore count on a stored project id.
void TformProjetosFormulario::abrirComSalvar(const std::function<void()>& acao)
{
    if (!salvarProjeto()) return;
    acao();
    carregarListas();
}

// Same order as abrirComSalvar. The project's id goes in the last argument, and the link argument
// before it is left empty.
void TformProjetosFormulario::abrirNegociacao(int tipo)
{
    if (!salvarProjeto()) return;
    abrirNovaNegociacao(this, tipo, QString(), id);
    carregarListas();
}

// A fresh id makes the contract window create a record. The project is preset just for a new
// contract; an existing one is opened by its key and keeps the link it has. Editing without a
// current row does nothing.
void TformProjetosFormulario::abrirContrato(bool novo)
{
    if (!novo && !gridContratos->temLinhas()) return;
    TformContratosFormulario c(this);
    c.id = novo ? novoId() : gridContratos->chaveAtual();
    if (novo) c.projetoid = id;
    c.exec();
    carregarListas();
}

void TformProjetosFormulario::abrirOs(bool nova)
{
    if (!nova && !gridOs->temLinhas()) return;
    TformOsFormulario o(this);
    o.id = nova ? novoId() : gridOs->chaveAtual();
    if (nova) o.projetoid = id;
    o.exec();
    if (nova) carregarListas();
}

void TformProjetosFormulario::abrirTarefa(bool nova)
{
    if (!nova && !gridTarefas->temLinhas()) return;
    TformTarefasFormulario t(this);
    if (nova) {
        t.id = novoId();
        t.projetoid = id;
    } else {
        t.id = gridTarefas->chaveAtual();
        // An existing task is opened together with its service order, read from the row, so the
        // query must return "osid" although the grid has no such column.
        t.osid = gridTarefas->valorAtual(QStringLiteral("osid")).toString();
    }
    t.exec();
    carregarListas();
}

// Prints one list by its key. An unknown key gives a null grid and ends here, as does a list
// without rows, so no blank report opens.
void TformProjetosFormulario::imprimirLista(const QString& lista)
{
    const QHash<QString, TGradeConsulta*> grades{{QStringLiteral("financeiro"), gridFinanceiro},
                                                  {QStringLiteral("contratos"), gridContratos},
                                                  {QStringLiteral("negociacoes"), gridNegociacoes},
                                                  {QStringLiteral("os"), gridOs},
                                                  {QStringLiteral("tarefas"), gridTarefas},
                                                  {QStringLiteral("membros"), gridMembros}};
    TGradeConsulta* g = grades.value(lista);
    if (!g || !g->temLinhas()) return;
    QString texto;
    for (const ListaProjeto& l : kListas)
        if (lista == QLatin1String(l.lista)) texto = QString::fromUtf8(l.texto);
    TformRelatorioGenerico r(this);
    // Joins company, list title and project, as in "EMPRESA X - Relatório Financeiro do Projeto:
    // Obra 1". The project's name is taken from the box, so a name typed and not yet saved appears
    // in the title.
    r.titulorelatorio = lerSessao(&TSessaoGlobal::empresaNome).toUpper() + texto + edNome->text();
    // The report receives the grid and its loaded model; no new query is made here, so the print
    // reflects the last load.
    r.queryRecebida = g->modelo();
    r.dbgridRecebida = g;
    r.exec();
}

// Opens the reports one after another in the order of kListas. It calls imprimirLista directly,
// because the "os" button also prints the tasks and going through it would print them twice.
void TformProjetosFormulario::imprimirTudo()
{
    for (const ListaProjeto& l : kListas) imprimirLista(QString::fromLatin1(l.lista));
}
