/*
 * Edits one contract in five tabs and lists the finance entries, negotiations, service orders and
 * tasks that point to it by contratoid. The constructor builds every page and fills the widget
 * pointers; aoMostrar then enables buttons by what the other modules offer, and aoCarregar fills
 * the boxes and grids. The contract's columns live in the record buffer, which most boxes are tied
 * to, while the amount and the links are moved by hand. Generating or adding entries and starting
 * a negotiation first go through salvarContrato, so the contract is stored before another row
 * refers to it, and the lists are read again afterwards.
 */
#include "modules/servicos/contratos/windows/uContratosFormulario.h"

#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/abrirPorNome.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Two texts for a link with no id: the first is there from the start and stays while the column is
// empty, the second replaces it after a search that ended without a choice.
const QString kNenhumInicial = QStringLiteral("** Nenhum **");
const QString kNenhum = QStringLiteral("* Nenhum *");
// Ids of the radios in grupoQuitacao; filtroFinanceiro turns the checked id back into a
// FiltroQuitacao.
constexpr int kQuitacaoTodos = 0, kQuitacaoPendente = 1, kQuitacaoQuitado = 2;

// One button of the Negociações tab. The tipo is both the key in botoesNegociacao and the value
// abrirNovaNegociacao receives, so it must differ from row to row.
struct BotaoNegociacao
{
    int tipo;
    // Holds accented letters, so it is read as UTF-8; nome is plain ASCII and is read as Latin-1.
    const char* texto;
    const char* nome;
};
// The order of the rows is the order of the buttons from left to right.
const BotaoNegociacao kNegociacoes[] = {{0, "Venda", "btnVenda"},       {1, "Compra", "btnCompra"},
                                        {2, "Orçamento", "btnOrcamento"}, {3, "Solicitação", "btnSolicitacao"},
                                        {4, "Saída", "btnSaida"},         {5, "Produção", "btnProducao"}};

// Turns an empty id into a null text, so that a link without a choice is stored as null and not as
// an empty string.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
}

// Builds the whole window before any record is shown. The page builders only create and connect;
// nothing here reads the contract, which waits for aoCarregar.
TformContratosFormulario::TformContratosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formContratosFormulario"), QStringLiteral("contratos"), pai)
{
    // Closing is this window's own rule (it saves, or asks, itself).
    m_perguntarAoFechar = false;
    setWindowTitle(QStringLiteral(".:: Contrato - Formulário ::."));
    resize(1000, 640);
    // The links call this member at the moment of the click, so a function put here later is the
    // one they use.
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };

    // Has to exist before the page builders run, since each page takes it as its parent. The order
    // of the tabs matters too: setCurrentIndex(0) elsewhere means Dados Básicos and
    // setCurrentIndex(1) means Financeiro.
    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    abas->addTab(paginaDadosBasicos(), QStringLiteral("Dados Básicos"));
    abas->addTab(paginaFinanceiro(), QStringLiteral("Financeiro"));
    abas->addTab(paginaNegociacoes(), QStringLiteral("Negociações"));
    abas->addTab(paginaOperacional(), QStringLiteral("Operacional"));
    abas->addTab(paginaDetalhes(), QStringLiteral("Informações Adicionais (Detalhes)"));
    montarBotoesDaJanela();

    auto* layout = new QVBoxLayout(this);
    // Only the tabs go in the scroll area; the button bar stays outside it and so remains in view
    // when the window is small.
    layout->addWidget(areaRolavel(abas, this), 1);
    layout->addWidget(barraBotoes());
}

// Stacks the contract's own fields, its links and the button that leads on to the finance tab.
QWidget* TformContratosFormulario::paginaDadosBasicos()
{
    auto* basicos = new QWidget(abas);
    auto* lb = new QVBoxLayout(basicos);
    lb->addWidget(caixaInformacoes(basicos));
    lb->addWidget(caixaVinculos(basicos));
    btnContinuar = criarBotao(QStringLiteral("Continuar"), QStringLiteral("btnContinuar"), basicos);
    lb->addWidget(btnContinuar, 0, Qt::AlignRight);
    lb->addStretch(1);
    // Moves on only after a successful save. When the save is refused the window stays on the
    // first tab.
    connect(btnContinuar, &QPushButton::clicked, this, [this] {
        if (salvarContrato()) abas->setCurrentIndex(1);
    });
    return basicos;
}

// Lays out number, name, dates, amount and status. Fields made by criarCampo name their column and
// so follow the record; edValor names none, which is why aoCarregar, salvarContrato and
// edicoesPendentes each handle it themselves.
QGroupBox* TformContratosFormulario::caixaInformacoes(QWidget* pai)
{
    auto* grupoInfo = new QGroupBox(QStringLiteral("Informações Básicas do Contrato"), pai);
    auto* li = new QGridLayout(grupoInfo);
    // criarCampo returns a general widget. The cast gives the concrete type and would give null if
    // the field were made with a format or type that yields another widget, so the two have to
    // change together.
    edNumero = qobject_cast<QLineEdit*>(criarCampo(grupoInfo, {.coluna = "numero", .nome = "edNumero", .dica = "Ex.: 001/2025"}));
    edNome = qobject_cast<QLineEdit*>(criarCampo(
        grupoInfo, {.coluna = "nome", .formato = FormatoEdicao::Maiusculas, .nome = "edNome",
                    .dica = "Ex.: CONTRATO DE PRESTAÇÃO DE SERVIÇOS"}));
    datainicial = qobject_cast<QDateTimeEdit*>(
        criarCampo(grupoInfo, {.coluna = "datainicial", .formato = FormatoEdicao::Data, .nome = "datainicial"}));
    datafinal = qobject_cast<QDateTimeEdit*>(
        criarCampo(grupoInfo, {.coluna = "datafinal", .formato = FormatoEdicao::Data, .nome = "datafinal"}));
    lbHoje = criarRotuloClicavel(QStringLiteral("Hoje?"), QStringLiteral("lbHoje"), grupoInfo);
    // The value is read by the kit's reader at the save: a text that is no amount is told and
    // stops the save, the window open with what was typed.
    edValor = new CampoMoeda(grupoInfo);
    edValor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->definirRotulo(QStringLiteral("Valor"));
    edValor->setToolTip(QStringLiteral("Valor Total"));
    QList<OpcaoCombo> status{{QStringLiteral("Ativo"), kContratoAtivo},
                             {QStringLiteral("Inativo"), kContratoInativo},
                             {QStringLiteral("Cancelado"), kContratoCancelado}};
    QWidget* caixaStatus = criarCampo(grupoInfo, {.rotulo = "Status", .coluna = "status", .nome = "Status",
                                                  .tipo = TipoCampo::Radios, .opcoes = status});
    // Asked for after criarCampo, which makes the radios of this column. excluirOperacional uses
    // the group to see whether a status is chosen.
    grupoStatus = grupo(QStringLiteral("status"));
    li->addWidget(new QLabel(QStringLiteral("Número"), grupoInfo), 0, 0);
    li->addWidget(edNumero, 1, 0);
    li->addWidget(new QLabel(QStringLiteral("Nome do Contrato"), grupoInfo), 0, 1, 1, 3);
    li->addWidget(edNome, 1, 1, 1, 3);
    li->addWidget(new QLabel(QStringLiteral("Data Inicial"), grupoInfo), 2, 0);
    li->addWidget(datainicial, 3, 0);
    li->addWidget(lbHoje, 2, 1);
    li->addWidget(new QLabel(QStringLiteral("Data Final"), grupoInfo), 2, 2);
    li->addWidget(datafinal, 3, 2);
    li->addWidget(new QLabel(QStringLiteral("Valor"), grupoInfo), 2, 3);
    li->addWidget(edValor, 3, 3);
    li->addWidget(caixaStatus, 4, 0, 1, 4);
    // Writes today to the record, not to the box; exibirRegistro then brings the box into step
    // with it.
    connect(lbHoje, &QPushButton::clicked, this, [this] {
        registro().definir(QStringLiteral("datainicial"), QDate::currentDate());
        exibirRegistro();
    });
    return grupoInfo;
}

// Builds the six link fields from one local table, so that a new link needs only a new row and its
// member pointer. Each row says where the id is stored, which table gives the name and which
// search picks it.
QGroupBox* TformContratosFormulario::caixaVinculos(QWidget* pai)
{
    auto* caixa = new QGroupBox(QStringLiteral("Vínculos"), pai);
    auto* lv = new QFormLayout(caixa);
    const auto pessoa = [this] { return escolherPessoa(this); };
    const struct
    {
        // The address of the window's member pointer, through which the loop stores the field it
        // has just created.
        CampoVinculo** campo;
        const char* nome;
        const char* rotulo;
        const char* coluna;
        const char* tabela;
        // Returns the id picked, or an empty text when nothing was; escolherVinculo treats the
        // empty text as clearing the link.
        std::function<QString()> escolher;
    } vinculos[] = {
        {&edContratante, "edContratante", "1° Pessoa (Contratante / Cliente)", "contratanteid", "pessoas", pessoa},
        {&edContratado, "edContratado", "2° Pessoa (Contratado/Prestador)", "contratadoid", "pessoas", pessoa},
        {&edImovel, "edImovel", "Imóvel", "imovelid", "imoveis",
         [this] { return escolherNaPesquisa<TformImoveisPesquisa>(this); }},
        {&edComodo, "edComodo", "Cômodo", "localid", "locais",
         [this] { return escolherNaPesquisa<TformComodosPesquisa>(this); }},
        {&edServico, "edServico", "Serviço", "servicoid", "itens", [this] { return escolherItemServicos(this, true); }},
        {&edEquipamento, "edEquipamento", "Equipamento", "equipamentoid", "itens",
         [this] { return escolherItemServicos(this, false); }},
    };
    for (const auto& v : vinculos) {
        auto* c = new CampoVinculo(QString::fromLatin1(v.nome), caixa);
        c->teclaAbre = true;
        c->setText(kNenhumInicial);
        lv->addRow(QString::fromUtf8(v.rotulo), c);
        *v.campo = c;
        // Kept in m_vinculos as well, because mostrarVinculos goes through that list to put the
        // names in the boxes after a load.
        const Vinculo vinculo{c, QString::fromLatin1(v.coluna), QString::fromLatin1(v.tabela)};
        m_vinculos.append(vinculo);
        // Copies the link and the search function into the closure: v belongs to a local array
        // that is gone by the time the user clicks.
        c->aoEscolher = [this, vinculo, escolher = v.escolher] {
            escolherVinculo(vinculo.campo, vinculo.coluna, vinculo.tabela, escolher);
        };
    }
    return caixa;
}

// Builds the filters, the buttons and the grid in this order. The grid comes last because its
// pop-up menu connects to the buttons and its row condition reads the filter boxes.
QWidget* TformContratosFormulario::paginaFinanceiro()
{
    auto* financeiro = new QWidget(abas);
    auto* lf = new QVBoxLayout(financeiro);
    lf->addLayout(filtrosFinanceiro(financeiro));
    lf->addLayout(botoesFinanceiro(financeiro));
    lf->addWidget(gradeFinanceiro(financeiro), 1);
    return financeiro;
}

// Builds the boxes that decide which finance entries are seen. Receivables and payables start
// checked, the other three kinds unchecked; filtroFinanceiro reads them all afresh whenever the
// filter runs.
QHBoxLayout* TformContratosFormulario::filtrosFinanceiro(QWidget* financeiro)
{
    auto* filtros = new QHBoxLayout;
    lbExtrato = criarRotuloClicavel(QStringLiteral("Extrato dos Lançamentos Financeiros"), QStringLiteral("lbExtrato"), financeiro);
    filtros->addWidget(lbExtrato);
    const auto caixa = [&](const QString& texto, const QString& nome, bool marcada) {
        auto* c = new QCheckBox(texto, financeiro);
        c->setObjectName(nome);
        c->setChecked(marcada);
        filtros->addWidget(c);
        // clicked is sent for the user's click and not for setChecked, so setting the starting
        // state does not run the filter while GridFinanceiro does not exist yet.
        connect(c, &QCheckBox::clicked, this, &TformContratosFormulario::aplicarFiltroFinanceiro);
        return c;
    };
    checkReceber = caixa(QStringLiteral("Contas a Receber"), QStringLiteral("checkReceber"), true);
    checkPagar = caixa(QStringLiteral("Contas a Pagar"), QStringLiteral("checkPagar"), true);
    checkCreditos = caixa(QStringLiteral("Créditos"), QStringLiteral("checkCreditos"), false);
    checkDebitos = caixa(QStringLiteral("Débitos"), QStringLiteral("checkDebitos"), false);
    checkTransferencias = caixa(QStringLiteral("Transferências"), QStringLiteral("checkTransferencias"), false);
    auto* caixaQuitacao = new QGroupBox(QStringLiteral("Quitação"), financeiro);
    auto* lq = new QHBoxLayout(caixaQuitacao);
    grupoQuitacao = new QButtonGroup(caixaQuitacao);
    for (const auto& [id, texto] : {std::pair{kQuitacaoTodos, QStringLiteral("Todos")},
                                    std::pair{kQuitacaoPendente, QStringLiteral("Pendente")},
                                    std::pair{kQuitacaoQuitado, QStringLiteral("Quitado")}}) {
        auto* r = new QRadioButton(texto, caixaQuitacao);
        grupoQuitacao->addButton(r, id);
        lq->addWidget(r);
    }
    // Like the boxes above, this does not send idClicked, so the filter waits for the user.
    grupoQuitacao->button(kQuitacaoTodos)->setChecked(true);
    connect(grupoQuitacao, &QButtonGroup::idClicked, this, &TformContratosFormulario::aplicarFiltroFinanceiro);
    filtros->addWidget(caixaQuitacao);
    filtros->addStretch(1);
    // A click on the title reads the entries again from the database, whereas the boxes only
    // filter the rows already read.
    connect(lbExtrato, &QPushButton::clicked, this, &TformContratosFormulario::carregarLancamentos);
    return filtros;
}

// Creates the finance buttons and their actions. Those that need the stored contract go through
// abrirComSalvar; deleting, settling and the booklets work on entries that exist already and do
// not save it first.
QHBoxLayout* TformContratosFormulario::botoesFinanceiro(QWidget* financeiro)
{
    auto* barraFin = new QHBoxLayout;
    btnGerar = criarBotao(QStringLiteral("Gerar"), QStringLiteral("btnGerar"), financeiro);
    btnAdicionar = criarBotao(QStringLiteral("Adicionar"), QStringLiteral("btnAdicionar"), financeiro);
    btnEditar = criarBotao(QStringLiteral("Editar"), QStringLiteral("btnEditar"), financeiro);
    btnExcluirLancamento = criarBotao(QStringLiteral("Excluir"), QStringLiteral("btnExcluirLancamento"), financeiro);
    btnQuitar = criarBotao(QStringLiteral("Quitar"), QStringLiteral("btnQuitar"), financeiro);
    btnExtrato = criarBotao(QStringLiteral("Extrato"), QStringLiteral("btnExtrato"), financeiro);
    btnCarnes = criarBotao(QStringLiteral("Carnês"), QStringLiteral("btnCarnes"), financeiro);
    btnImprimirFinanceiro = criarBotao(QStringLiteral("Imprimir..."), QStringLiteral("btnImprimirFinanceiro"), financeiro);
    for (QPushButton* b : {btnGerar, btnAdicionar, btnEditar, btnExcluirLancamento, btnQuitar, btnExtrato, btnCarnes,
                           btnImprimirFinanceiro})
        barraFin->addWidget(b);
    barraFin->addStretch(1);

    // Hands over a person for each direction, since the instalments may be receivable or payable.
    // The lambda runs after the save, so textoValor gives the amount just stored and not an older
    // one.
    connect(btnGerar, &QPushButton::clicked, this, [this] {
        abrirComSalvar([this] {
            ganchosVendas().gerarParcelas(this, {{QStringLiteral("contratoid"), id},
                                                  {QStringLiteral("pessoaid"), pessoaDoLancamento(kOperacaoReceber)},
                                                  {QStringLiteral("pessoaidPagar"), pessoaDoLancamento(kOperacaoPagar)},
                                                  {QStringLiteral("projetoid"), coluna(QStringLiteral("projetoid"))},
                                                  {QStringLiteral("edValorParcela"), QStringLiteral("0")},
                                                  {QStringLiteral("edValorTotal"), textoValor()}});
        });
    });
    // Makes the new entry's id here and sends the contract and its project along, which ties the
    // entry to both.
    connect(btnAdicionar, &QPushButton::clicked, this, [this] {
        abrirComSalvar([this] {
            abrirLancamento(this, {.id = novoId(),
                                   .caixaid = lerSessao(&TSessaoGlobal::caixaId),
                                   .pessoaid = pessoaDoLancamento(kOperacaoReceber),
                                   .pessoaidPagar = pessoaDoLancamento(kOperacaoPagar),
                                   .contratoid = id,
                                   .projetoid = coluna(QStringLiteral("projetoid"))});
        });
    });
    // The check for rows comes after the save, so this button saves the contract even when the
    // list is empty.
    connect(btnEditar, &QPushButton::clicked, this, [this] {
        abrirComSalvar([this] {
            if (GridFinanceiro->temLinhas())
                abrirLancamento(this, {.id = GridFinanceiro->chaveAtual()});
        });
    });
    // Passes the removed status as the one the entry is to take. The list is read again whether or
    // not the deletion went through.
    connect(btnExcluirLancamento, &QPushButton::clicked, this, [this] {
        if (!GridFinanceiro->temLinhas()) return;
        excluirLinha(OpcoesExcluirLinha{.tabela = QStringLiteral("lancamentos"),
                                        .id = GridFinanceiro->chaveAtual(),
                                        .permissao = textoPermissao(Permissao::ExcluirLancamentosFinanceiros),
                                        .rotulo = QStringLiteral("Lançamento"),
                                        .novoStatus = kStatusLancamentoRemovido});
        carregarLancamentos();
    });
    connect(btnQuitar, &QPushButton::clicked, this, &TformContratosFormulario::quitar);
    // Takes the period from the record after the save, so dates just typed count. An open end date
    // goes on as the null the record holds.
    connect(btnExtrato, &QPushButton::clicked, this, [this] {
        abrirComSalvar([this] {
            ExtratoLancamentos extrato;
            extrato.contratoid = id;
            extrato.projetoid = coluna(QStringLiteral("projetoid"));
            extrato.datainicial = registro().valor(QStringLiteral("datainicial"));
            extrato.datafinal = registro().valor(QStringLiteral("datafinal"));
            abrirExtrato(this, extrato);
        });
    });
    connect(btnCarnes, &QPushButton::clicked, this, [this] {
        // The filter decides only whether booklets may be issued, not which entries they hold.
        // With three active entries and a filter that hides all three, the message appears; with
        // one of them visible, the query below still covers all three.
        if (lancamentosVisiveis() == 0) {
            mensagens().informar(QStringLiteral("Nenhum lançamento disponível para emissão de carnê!"));
            return;
        }
        // The booklets see every active entry of the contract, whatever the view hides.
        const ConsultaSQL c = consultaLancamentosDoVinculo(QStringLiteral("contratoid"), id, false);
        abrirCarnes(this, c.texto, c.valores);
    });
    connect(btnImprimirFinanceiro, &QPushButton::clicked, this, &TformContratosFormulario::imprimirFinanceiro);
    return barraFin;
}

// Creates the finance list with a filter kept in memory, so that changing a box needs no new
// query.
TGradeConsulta* TformContratosFormulario::gradeFinanceiro(QWidget* financeiro)
{
    GridFinanceiro = new TGradeConsulta(QStringLiteral("GridFinanceiro"), financeiro);
    GridFinanceiro->definirColunas(colunasLancamentosVinculados());
    GridFinanceiro->usarFiltroEmMemoria();
    // The row number is one of the full model, not of the filtered view, so it is read from
    // modelo(). The condition builds the filter again for each row; that is why a call to
    // reaplicar is enough after a box changes.
    GridFinanceiro->filtroMemoria()->definirCondicao([this](int linha) {
        const ModeloConsulta* m = GridFinanceiro->modelo();
        return filtroFinanceiro().passa(m->valor(linha, "operacao").toInt(), m->valor(linha, "valor").toDouble(),
                                        m->valor(linha, "valorquitado").toDouble());
    });
    connect(GridFinanceiro, &QTableView::doubleClicked, this, &TformContratosFormulario::abrirLancamentoAtual);
    // The finance list's pop-up menu: the tab's buttons again (a disabled one does nothing).
    for (const auto& [texto, botao] : {std::pair{"Gerar Novos...", btnGerar}, {"Adicionar...", btnAdicionar},
                                       {"Editar...", btnEditar}, {"Quitar...", btnQuitar},
                                       {"Excluir...", btnExcluirLancamento}}) {
        // The texts contain no ids: each action is tied to its button, so what the button does and
        // whether it is enabled holds for the menu as well.
        auto* a = new QAction(QString::fromUtf8(texto), GridFinanceiro);
        connect(a, &QAction::triggered, botao, &QPushButton::click);
        GridFinanceiro->addAction(a);
    }
    GridFinanceiro->setContextMenuPolicy(Qt::ActionsContextMenu);
    return GridFinanceiro;
}

// Creates one button per row of kNegociacoes and the list of the contract's negotiations.
QWidget* TformContratosFormulario::paginaNegociacoes()
{
    auto* negociacoes = new QWidget(abas);
    auto* ln = new QVBoxLayout(negociacoes);
    auto* barraNeg = new QHBoxLayout;
    for (const BotaoNegociacao& b : kNegociacoes) {
        QPushButton* botao = criarBotao(QString::fromUtf8(b.texto), QString::fromLatin1(b.nome), negociacoes);
        // Kept by type so that aoMostrar can enable or disable them together.
        botoesNegociacao.insert(b.tipo, botao);
        barraNeg->addWidget(botao);
        // Copies the type into the closure rather than keeping a reference to the loop's row.
        connect(botao, &QPushButton::clicked, this, [this, t = b.tipo] { abrirNegociacao(t); });
    }
    btnImprimirNegociacoes = criarBotao(QStringLiteral("Imprimir"), QStringLiteral("btnImprimirNegociacoes"), negociacoes);
    barraNeg->addStretch(1);
    barraNeg->addWidget(btnImprimirNegociacoes);
    ln->addLayout(barraNeg);
    GridNegociacoes = new TGradeConsulta(QStringLiteral("GridNegociacoes"), negociacoes);
    // tipo and subtipo are not shown as columns, but the query must return them: the double click
    // below reads both to open the right sale window.
    GridNegociacoes->definirColunas({{"identificacao", QStringLiteral("Identificação"), 150},
                                     {"abertura", QStringLiteral("Abertura"), 130},
                                     {"fechamento", QStringLiteral("Fechamento"), 130},
                                     {"subtotal", QStringLiteral("Sub-total"), 90, FormatoCampo::Moeda},
                                     {"desconto", QStringLiteral("Desconto"), 90, FormatoCampo::Moeda},
                                     {"acrescimo", QStringLiteral("Acréscimo"), 90, FormatoCampo::Moeda},
                                     {"servico", QStringLiteral("Serviço"), 90, FormatoCampo::Moeda},
                                     {"frete", QStringLiteral("Frete"), 90, FormatoCampo::Moeda},
                                     {"total", QStringLiteral("Total"), 90, FormatoCampo::Moeda}});
    ln->addWidget(GridNegociacoes, 1);
    connect(btnImprimirNegociacoes, &QPushButton::clicked, this, &TformContratosFormulario::imprimirNegociacoes);
    connect(GridNegociacoes, &QTableView::doubleClicked, this, [this] {
        if (!GridNegociacoes->temLinhas()) return;
        abrirVenda(this, {.id = GridNegociacoes->chaveAtual(),
                          .tipo = GridNegociacoes->valorAtual(QStringLiteral("tipo")).toInt(),
                          .subtipo = GridNegociacoes->valorAtual(QStringLiteral("subtipo")).toInt()});
    });
    return negociacoes;
}

// Holds the lists of service orders and tasks. The buttons call abrirOs and abrirTarefa with true
// for a new row, the double clicks in the lists with false for the current one.
QWidget* TformContratosFormulario::paginaOperacional()
{
    auto* operacional = new QWidget(abas);
    auto* lo = new QVBoxLayout(operacional);
    auto* barraOp = new QHBoxLayout;
    btnNovaOs = criarBotao(QStringLiteral("Nova Ordem de Serviço"), QStringLiteral("btnNovaOs"), operacional);
    btnNovaTarefa = criarBotao(QStringLiteral("Nova Tarefa Simples"), QStringLiteral("btnNovaTarefa"), operacional);
    btnImprimirOperacional = criarBotao(QStringLiteral("Imprimir"), QStringLiteral("btnImprimirOperacional"), operacional);
    barraOp->addWidget(btnNovaOs);
    barraOp->addWidget(btnNovaTarefa);
    barraOp->addStretch(1);
    barraOp->addWidget(btnImprimirOperacional);
    lo->addLayout(barraOp);
    lo->addWidget(abasOperacional(operacional), 1);
    connect(btnNovaOs, &QPushButton::clicked, this, [this] { abrirOs(true); });
    connect(btnNovaTarefa, &QPushButton::clicked, this, [this] { abrirTarefa(true); });
    connect(btnImprimirOperacional, &QPushButton::clicked, this, &TformContratosFormulario::imprimirOperacional);
    return operacional;
}

// Builds the two lists with their pop-up deletions. Both deletions go through excluirOperacional
// and differ only in grid, table, permission and label.
QTabWidget* TformContratosFormulario::abasOperacional(QWidget* operacional)
{
    auto* abasOp = new QTabWidget(operacional);
    abasOp->setObjectName(QStringLiteral("abasOperacional"));
    GridOS = new TGradeConsulta(QStringLiteral("GridOS"), abasOp);
    GridOS->definirColunas({{"abertura", QStringLiteral("Abertura"), 130},
                            {"fechamento", QStringLiteral("Fechamento"), 130},
                            {"descricao", QStringLiteral("Descrição"), 400}});
    GridTarefas = new TGradeConsulta(QStringLiteral("GridTarefas"), abasOp);
    // osid is not among the columns, yet the query must return it, as abrirTarefa takes it from
    // the current row.
    GridTarefas->definirColunas({{"inicio", QStringLiteral("Início"), 130},
                                 {"conclusaoprevista", QStringLiteral("Previsão"), 130},
                                 {"conclusaoefetiva", QStringLiteral("Conclusão"), 130},
                                 {"descricao", QStringLiteral("Descrição"), 350}});
    abasOp->addTab(GridOS, QStringLiteral("Ordens de Serviço"));
    abasOp->addTab(GridTarefas, QStringLiteral("Tarefas"));
    abasOp->setCurrentIndex(0);
    acExcluirOs = new QAction(QStringLiteral("Excluir Ordem de Serviço..."), GridOS);
    GridOS->addAction(acExcluirOs);
    GridOS->setContextMenuPolicy(Qt::ActionsContextMenu);
    acExcluirTarefa = new QAction(QStringLiteral("Excluir Tarefa..."), GridTarefas);
    GridTarefas->addAction(acExcluirTarefa);
    GridTarefas->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(GridOS, &QTableView::doubleClicked, this, [this] { abrirOs(false); });
    connect(GridTarefas, &QTableView::doubleClicked, this, [this] { abrirTarefa(false); });
    connect(acExcluirOs, &QAction::triggered, this, [this] {
        excluirOperacional(GridOS, QStringLiteral("os"), textoPermissao(Permissao::ExcluirOrdensServicos),
                           QStringLiteral("Ordem de Serviço"));
    });
    connect(acExcluirTarefa, &QAction::triggered, this, [this] {
        excluirOperacional(GridTarefas, QStringLiteral("tarefas"), textoPermissao(Permissao::ExcluirTarefas),
                           QStringLiteral("Tarefa"));
    });
    return abasOp;
}

// Holds only the long description, which is tied to its column like the boxes of the first tab and
// trimmed by salvarContrato.
QWidget* TformContratosFormulario::paginaDetalhes()
{
    auto* detalhes = new QWidget(abas);
    auto* ld = new QVBoxLayout(detalhes);
    ld->addWidget(new QLabel(QStringLiteral("Descrição Detalhada do Contrato"), detalhes));
    edDescricao = qobject_cast<QPlainTextEdit*>(
        criarCampo(detalhes, {.coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
                              .mensagemTamanho = "A descrição pode ter no máximo %1 caracteres."}));
    ld->addWidget(edDescricao, 1);
    return detalhes;
}

// Hides the base window's save and cancel buttons, because this window saves as the user moves on
// or closes, and adds close and print in their bar.
void TformContratosFormulario::montarBotoesDaJanela()
{
    btnSalvar->hide();
    btnCancelar->hide();
    btnFechar = criarBotao(QStringLiteral("Fechar Janela [ESC]"), QStringLiteral("btnFechar"), barraBotoes());
    btnImprimir = criarBotao(QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"), barraBotoes());
    barraBotoes()->layout()->addWidget(btnFechar);
    barraBotoes()->layout()->addWidget(btnImprimir);
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        // A stored contract is saved as it closes; the focus leaves the box being typed in first.
        btnFechar->setFocus();
        // A contract not yet stored is not saved here: it goes straight to reject, and done then
        // asks about what was typed. For a stored one, a refused save keeps the window open.
        if (armazenado() && !salvarContrato()) return;
        reject();
    });
    connect(btnImprimir, &QPushButton::clicked, this, &TformContratosFormulario::imprimirTudo);
}

QString TformContratosFormulario::permissao() const { return textoPermissao(Permissao::CadastrarContratos); }

// The starting columns of a new contract, with the session's company and the project in projetoid,
// which therefore must be set before the record is created. edicoesPendentes passes the same
// values on when it looks for edits.
QVariantMap TformContratosFormulario::valoresNovo() const
{
    return valoresNovoContrato(lerSessao(&TSessaoGlobal::empresaId), projetoid);
}

// Sets the window up each time it is shown: first tab, focus on the number, and buttons enabled
// only where the module behind them is available. A button disabled here also silences the menu
// action tied to it, and the double click that ends in btnEditar->click().
bool TformContratosFormulario::aoMostrar()
{
    abas->setCurrentIndex(0);
    btnGerar->setEnabled(ganchosVendas().gerarParcelas.definido());
    for (QPushButton* b : {btnAdicionar, btnEditar}) b->setEnabled(lancamentoDisponivel());
    btnExtrato->setEnabled(extratoDisponivel());
    btnQuitar->setEnabled(quitacaoDisponivel());
    btnCarnes->setEnabled(carnesDisponivel());
    // as_const keeps the loop from detaching the Qt container, which a non-const range loop could
    // copy.
    for (QPushButton* b : std::as_const(botoesNegociacao)) b->setEnabled(vendaDisponivel());
    edNumero->setFocus();
    return true;
}

// Brings what the field kit does not fill into step with the record just loaded: the amount, the
// link names and the lists.
void TformContratosFormulario::aoCarregar()
{
    const QVariant v = registro().valor(QStringLiteral("valor"));
    // Must give the same text as textoValor. edicoesPendentes compares the box with it, and
    // another format would make an untouched contract look edited.
    edValor->setText(v.isNull() ? QString() : localeBR().toString(v.toDouble(), 'f', 2));
    mostrarVinculos();
    carregarLancamentos();
    carregarNegociacoes();
    carregarOperacional();
}

// Picks the party for an entry of the given operation. It reads the ids from the record, so a link
// just chosen counts at once.
QString TformContratosFormulario::pessoaDoLancamento(int operacao) const
{
    return pessoaDoLancamentoContrato(operacao, coluna(QStringLiteral("contratanteid")),
                                      coluna(QStringLiteral("contratadoid")));
}

// Reads a column of the record as text. A null becomes an empty text, so callers cannot tell the
// two apart. The cast is there because registro() is not const; the record is only read.
QString TformContratosFormulario::coluna(const QString& nome) const
{
    return const_cast<TformContratosFormulario*>(this)->registro().valor(nome).toString();
}

// True when the record is one being browsed or edited, that is, a row already in the table; a new
// contract gives false until its first save.
bool TformContratosFormulario::armazenado() const
{
    const auto e = const_cast<TformContratosFormulario*>(this)->registro().estado();
    return e == RegistroBuffer::Estado::Navegando || e == RegistroBuffer::Estado::Editando;
}

// The record's amount as the box shows it, with two decimals: 99.9 becomes "99,90", and a null
// gives an empty text.
QString TformContratosFormulario::textoValor() const
{
    const QVariant v = const_cast<TformContratosFormulario*>(this)->registro().valor(QStringLiteral("valor"));
    return v.isNull() ? QString() : localeBR().toString(v.toDouble(), 'f', 2);
}

// Replaces ids by names in the link fields, with one lookup for each link that is set.
void TformContratosFormulario::mostrarVinculos()
{
    for (const Vinculo& v : m_vinculos) {
        const QString valor = coluna(v.coluna);
        // A link without id keeps its box's text.
        if (!valor.isEmpty()) v.campo->setText(obterNomeID(v.tabela, QStringLiteral("nome"), valor, QString()));
    }
}

// Checks the record, not the boxes, and reports the first refusal only. The tab is switched before
// the focus is set, since a field on a hidden tab cannot take it. A refusal that concerns neither
// the name nor the start date shows its message and moves no focus.
bool TformContratosFormulario::validar()
{
    const RecusaContrato r = validarContrato(coluna(QStringLiteral("nome")), registro().valor(QStringLiteral("datainicial")),
                                             registro().valor(QStringLiteral("status")));
    if (!r.recusada()) return true;
    mensagens().avisar(r.mensagem);
    abas->setCurrentIndex(0);
    if (r.campo == CampoContrato::Nome) edNome->setFocus();
    if (r.campo == CampoContrato::DataInicial) datainicial->setFocus();
    return false;
}

// The one way this window saves: it trims the texts, reads the amount, stores the record and shows
// it again. Callers must stop on false, as the contract may then not exist in the table or may
// lack the last changes.
bool TformContratosFormulario::salvarContrato()
{
    // A record being browsed has to enter editing before columns are set. One already being edited
    // or newly created is left as it is.
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    for (const char* c : {"numero", "nome", "descricao"}) {
        const QString col = QString::fromLatin1(c);
        const QString v = coluna(col);
        // Writes only when trimming changes something: " 001 " is set to "001", while "001" is not
        // written again.
        if (v != v.trimmed()) registro().definir(col, v.trimmed());
    }
    // An empty box writes nothing to valor, so a contract may be stored without an amount.
    if (!edValor->vazio()) {
        abas->setCurrentIndex(0);
        const std::optional<double> v = edValor->lerValor();
        // Stops before gravar: nothing has reached the table, and the trimmed texts stay in the
        // record for the next try.
        if (!v) return false;
        registro().definir(QStringLiteral("valor"), *v);
    }
    // On a refusal or failure the user is taken to the first tab, where the required fields are.
    if (!gravar()) {
        abas->setCurrentIndex(0);
        return false;
    }
    // Needed because the texts may have been trimmed above; without it the boxes would still show
    // the old spaces.
    exibirRegistro();
    // The box shows what is stored, in the regional format.
    edValor->setText(textoValor());
    return true;
}

// Tests the amount first, as its box is not tied to the record. The comparison is of texts, not of
// numbers: with 99.9 stored, "99,90" counts as unchanged but "99,9" as an edit.
bool TformContratosFormulario::edicoesPendentes() const
{
    if (edValor->text().trimmed() != textoValor()) return true;
    return registroComEdicoes(const_cast<TformContratosFormulario*>(this)->registro(), valoresNovo());
}

// Sends the base window's save through the same path, so that the amount box is read there too.
bool TformContratosFormulario::salvar() { return salvarContrato(); }

// QDialog's accept and reject both end here, so this one place guards each of them. An accepted
// result closes without a question; otherwise, pending edits are offered to salvarContrato, and a
// false from podeFecharComEdicoes leaves the window open.
void TformContratosFormulario::done(int resultado)
{
    // Typed changes are never dropped without a word: saved, or left on a "no".
    if (resultado != QDialog::Accepted && !m_fechando && edicoesPendentes() &&
        !podeFecharComEdicoes(QStringLiteral("deste contrato"), [this] { return salvarContrato(); }))
        return;
    // Set before the base closes the window, so that a second call during the closing does not ask
    // again.
    m_fechando = true;
    TformFormularioBase::done(resultado);
}

// Runs a search and stores its result in one link. Here nome is the column's name, not a person's,
// and tabela is where the chosen id is looked up. Leaving the search without a choice clears the
// link.
void TformContratosFormulario::escolherVinculo(CampoVinculo* campo, const QString& nome, const QString& tabela,
                                               const std::function<QString()>& escolher)
{
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    const QString escolhido = escolher();
    registro().definir(nome, textoOuNulo(escolhido));
    const QString rotulo =
        escolhido.isEmpty() ? QString() : obterNomeID(tabela, QStringLiteral("nome"), escolhido, QString());
    campo->setText(escolhido.isEmpty() ? kNenhum : rotulo);
    // Proposes a contract name only when a client was just chosen and the name is still blank, so
    // a typed name is never replaced. The number comes from its box, and exibirRegistro is needed
    // to show the new name.
    if (nome == QLatin1String("contratanteid") && !escolhido.isEmpty() && coluna(QStringLiteral("nome")).trimmed().isEmpty()) {
        registro().definir(QStringLiteral("nome"), nomeAutomaticoContrato(edNumero->text(), rotulo));
        exibirRegistro();
    }
    // Each choice is saved at once. If the save is refused, the link stays in the record and goes
    // with the next one that succeeds.
    salvarContrato();
}

// Saves, runs the action and reads the finance list again. The action must have finished its work
// when it returns, or the list is read too early to show it; if the save fails it does not run at
// all.
void TformContratosFormulario::abrirComSalvar(const std::function<void()>& acao)
{
    if (!salvarContrato()) return;
    acao();
    carregarLancamentos();
}

// Gathers the finance tab's boxes into the value that the row condition tests.
FiltroFinanceiroContrato TformContratosFormulario::filtroFinanceiro() const
{
    FiltroFinanceiroContrato f;
    f.receber = checkReceber->isChecked();
    f.pagar = checkPagar->isChecked();
    f.creditos = checkCreditos->isChecked();
    f.debitos = checkDebitos->isChecked();
    f.transferencias = checkTransferencias->isChecked();
    switch (grupoQuitacao->checkedId()) {
    case kQuitacaoPendente: f.quitacao = FiltroQuitacao::Pendente; break;
    case kQuitacaoQuitado: f.quitacao = FiltroQuitacao::Quitado; break;
    default: f.quitacao = FiltroQuitacao::Todos; break;
    }
    return f;
}

// Runs the condition again over the rows in memory; the database is not read.
void TformContratosFormulario::aplicarFiltroFinanceiro() { GridFinanceiro->filtroMemoria()->reaplicar(); }

// Counts the rows that pass the filter, so it can be 0 while the contract has entries.
int TformContratosFormulario::lancamentosVisiveis() const { return GridFinanceiro->filtroMemoria()->rowCount(); }

// Reads the contract's entries again and then applies the filter boxes to them. It follows every
// action that may have changed an entry.
void TformContratosFormulario::carregarLancamentos()
{
    QString erro;
    const ConsultaSQL c = consultaLancamentosDoVinculo(QStringLiteral("contratoid"), id, false);
    gravarLog(c.texto, QStringLiteral("SQL-FINANCEIRO-CONTRATOS"), QStringLiteral("\\"));
    // Passes the current key so the list can return to the row the user was on; the other lists
    // pass an empty one.
    if (!GridFinanceiro->recarregar(c, GridFinanceiro->chaveAtual(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o financeiro do contrato."), erro));
    aplicarFiltroFinanceiro();
}

// Reads the contract's negotiations again, with no row to go back to.
void TformContratosFormulario::carregarNegociacoes()
{
    QString erro;
    if (!GridNegociacoes->recarregar(consultaNegociacoesDoVinculo(QStringLiteral("contratoid"), id), QString(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar as negociações do contrato."), erro));
}

// Reads the orders and then the tasks. If the orders fail, the || skips the tasks, so there is a
// single message and erro holds the reason of the one that failed.
void TformContratosFormulario::carregarOperacional()
{
    QString erro;
    if (!GridOS->recarregar(consultaOsDoVinculo(QStringLiteral("contratoid"), id, true), QString(), &erro) ||
        !GridTarefas->recarregar(consultaTarefasDoVinculo(QStringLiteral("contratoid"), id, true), QString(), &erro))
        mensagens().erro(QStringLiteral("Erro opercional: ") + erro);
}

// Settles the current entry, handing over its whole amount and not what is left of it, then reads
// the list again. It does nothing on an empty list.
void TformContratosFormulario::quitar()
{
    if (!GridFinanceiro->temLinhas()) return;
    quitarLancamento(this, GridFinanceiro->chaveAtual(), GridFinanceiro->valorAtual(QStringLiteral("operacao")).toInt(),
                     GridFinanceiro->valorAtual(QStringLiteral("valor")).toDouble());
    carregarLancamentos();
}

// The double click on an entry: one on credit that is not yet settled, such as 100 with 0 paid,
// opens the settlement, and all others open for editing.
void TformContratosFormulario::abrirLancamentoAtual()
{
    if (!GridFinanceiro->temLinhas()) return;
    const double valor = GridFinanceiro->valorAtual(QStringLiteral("valor")).toDouble();
    const double quitado = GridFinanceiro->valorAtual(QStringLiteral("valorquitado")).toDouble();
    if (operacaoAPrazo(GridFinanceiro->valorAtual(QStringLiteral("operacao")).toInt()) && !lancamentoQuitado(valor, quitado)) {
        quitar();
        return;
    }
    // Goes through the button instead of opening the entry directly, so a disabled button blocks
    // this way in too, and the contract is saved first.
    btnEditar->click();
}

// Starts a negotiation of the given type for this contract and its project. The entries are read
// again along with the negotiations, since a sale may bring finance entries with it.
void TformContratosFormulario::abrirNegociacao(int tipo)
{
    if (!salvarContrato()) return;
    abrirNovaNegociacao(this, tipo, id, coluna(QStringLiteral("projetoid")));
    carregarNegociacoes();
    carregarLancamentos();
}

// Opens a service order, new or the current one, and waits until its window closes. Only a new
// order gets the contract, project and client from here; an existing one is opened by its id and
// keeps its own.
void TformContratosFormulario::abrirOs(bool nova)
{
    if (!nova && !GridOS->temLinhas()) return;
    TformOsFormulario o(this);
    if (nova) {
        o.id = novoId();
        o.contratoid = id;
        o.projetoid = coluna(QStringLiteral("projetoid"));
        // The order's client is the contract's client, whom its sale bills.
        o.pessoaid = coluna(QStringLiteral("contratanteid"));
    } else {
        o.id = GridOS->chaveAtual();
    }
    o.exec();
    // Reached only after exec has returned, when the new order can already be in the table.
    if (nova) carregarOperacional();
}

// Opens a task in the same way, but reads the lists again for an existing one as well, so changes
// to its dates show up.
void TformContratosFormulario::abrirTarefa(bool nova)
{
    if (!nova && !GridTarefas->temLinhas()) return;
    TformTarefasFormulario t(this);
    if (nova) {
        t.id = novoId();
        t.contratoid = id;
        t.projetoid = coluna(QStringLiteral("projetoid"));
    } else {
        t.id = GridTarefas->chaveAtual();
        // Passes on the service order the task belongs to; the text is empty when it has none.
        t.osid = GridTarefas->valorAtual(QStringLiteral("osid")).toString();
    }
    t.exec();
    carregarOperacional();
}

// Removes the current order or task by giving it a status that depends on the contract's own, then
// reads both lists again.
void TformContratosFormulario::excluirOperacional(TGradeConsulta* grade, const QString& tabela, const QString& permissao,
                                                  const QString& rotulo)
{
    if (!grade->temLinhas()) return;
    // The radios only tell whether a status is chosen; its value comes from the record. With none
    // chosen, the contract counts as active.
    const int escolhido = grupoStatus->checkedButton() ? registro().valor(QStringLiteral("status")).toInt() : kContratoAtivo;
    excluirLinha(OpcoesExcluirLinha{.tabela = tabela,
                                    .id = grade->chaveAtual(),
                                    .permissao = permissao,
                                    .rotulo = rotulo,
                                    .novoStatus = statusRemocaoOperacional(escolhido)});
    carregarOperacional();
}

// Opens the generic report for one list, or does nothing when the list is empty, which lets
// callers pass several in a row without checking.
void TformContratosFormulario::imprimirLista(TGradeConsulta* grade, const QString& texto)
{
    if (!grade->temLinhas()) return;
    TformRelatorioGenerico r(this);
    // The company in capitals, then the text, then the name in the box: "LOJA - Relatório
    // Financeiro do Contrato: " followed by the name. The texts passed in must therefore bring
    // their own leading dash and closing space.
    r.titulorelatorio = lerSessao(&TSessaoGlobal::empresaNome).toUpper() + texto + edNome->text();
    // The report works with the grid's own model, without a second query; model and grid both
    // outlive r, which ends with this call.
    r.queryRecebida = grade->modelo();
    r.dbgridRecebida = grade;
    r.exec();
}

// Tests the filtered count first, so no report opens when the filter hides every entry.
void TformContratosFormulario::imprimirFinanceiro()
{
    if (lancamentosVisiveis() == 0) return;
    imprimirLista(GridFinanceiro, QStringLiteral(" - Relatório Financeiro do Contrato: "));
}

void TformContratosFormulario::imprimirNegociacoes()
{
    imprimirLista(GridNegociacoes, QStringLiteral(" - Relatório de Negociações do Contrato: "));
}

// Two separate reports: the one for tasks opens once the one for orders is closed.
void TformContratosFormulario::imprimirOperacional()
{
    imprimirLista(GridOS, QStringLiteral(" - Relatório de Ordens de Serviço do Contrato: "));
    imprimirLista(GridTarefas, QStringLiteral(" - Relatório de Tarefas do Contrato: "));
}

// Opens up to four reports one after another: finance, negotiations, orders and tasks. Lists
// without rows are passed over.
void TformContratosFormulario::imprimirTudo()
{
    imprimirFinanceiro();
    imprimirNegociacoes();
    imprimirOperacional();
}
