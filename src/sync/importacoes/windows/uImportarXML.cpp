/*
 * Builds and drives a Qt dialog that imports a purchase invoice (NFe) from an XML file. carregar
 * parses the file into m_nota and m_linhas, links the lines to existing registers and copies them
 * to m_staging; comecar then swaps the start page for the loaded tabs. Edits in the grid and the
 * pricing fields go to m_linhas first, then to staging, and preencherLinha or preencherGrade shows
 * the result. m_preenchendo marks fills made by code, so that their signals store nothing, and
 * m_atual is the current line's index, -1 when there is none. concluir validates the lines and
 * hands them to concluirImportacaoCompra.
 */
#include "sync/importacoes/windows/uImportarXML.h"

#include "core/windows/base/campos/camposValor.h"
#include "core/access/funcaoPermissoes.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/data/conexao/uBanco.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/cadastros/windows/uProdutosPesquisa.h"
#include "registers/itens/funcaoCSOSN.h"
#include "registers/itens/funcaoItens.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "sync/importacoes/funcaoConcluirImportacao.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>
#include <tuple>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// These are tab indexes, so their values must follow the order of the addTab calls in the
// constructor. The start page is the last tab although it is the first one shown; mostrarCarregada
// hides and shows tabs by these numbers.
enum Aba { AbaInformacoes = 0, AbaItens = 1, AbaPrecificacao = 2, AbaConclusao = 3, AbaInicio = 4 };
// The grid's columns: title and staged column; only the factor and the sale price are edited.
const QList<QPair<const char*, const char*>> kColunasGrade{
    {"O", "ordemitem"},          {"Un. C.", "compraunidade"},  {"Qtd. C.", "compraquantidade"},
    {"Conversão", "conversaofator"}, {"Custo Unitário", "compracunitario"}, {"Un. V.", "vendaunidade"},
    {"Qtd. V.", "vendaquantidade"}, {"P. Venda", "vendavunitario"}, {"Descrição no Cadastro", "itemnome"},
    {"Descrição na Nota", "descricao"}, {"Código de Barras", "barras"}, {"NCM", "ncm"},
    {"CEST", "cest"},            {"CFOP", "cfop"}};
// Position of "conversaofator" in kColunasGrade, counted from 0. Inserting a column before it
// shifts this number and kColunaPrecoVenda, which decide what can be edited and which field the
// typed value goes to.
constexpr int kColunaConversao = 3;
constexpr int kColunaPrecoVenda = 7;
// Indexed by the button ids of TipoNovosCadastros and by the entries of the type menu, so the
// order must match both lists of captions. The line's own type buttons leave services out and use
// separate four-entry tables.
const int kTiposItem[] = {kTipoItemProduto, kTipoItemComplemento, kTipoItemInsumo, kTipoItemServico,
                          kTipoItemPatrimonial};

// Makes exclusive radio buttons whose id is their position in textos, so checkedId() can serve
// directly as an index or be cast to an enum. If marcado matches no position nothing is checked
// and checkedId() is -1, which callers turn into 0 with std::max.
QButtonGroup* radios(QWidget* pai, QLayout* onde, const QStringList& textos, int marcado)
{
    auto* g = new QButtonGroup(pai);
    for (int i = 0; i < textos.size(); ++i) {
        auto* r = new QRadioButton(textos.at(i), pai);
        g->addButton(r, i);
        onde->addWidget(r);
        if (i == marcado) r->setChecked(true);
    }
    return g;
}

// For display only: the value is rounded to two decimals, so 2.3456 shows as 2.35 with the
// locale's decimal sign. Quantities shown with three decimals are formatted directly in
// preencherLinha.
QString numero(double v) { return localeBR().toString(v, 'f', 2); }

// A check box that keeps its state between runs. The object name is set before carregarCheckBox
// because the box itself is all that the load and save helpers receive. Saving hangs on clicked,
// which setChecked does not emit, so a change made by code is not remembered.
QCheckBox* caixaLembrada(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    carregarCheckBox(c, false);
    QObject::connect(c, &QCheckBox::clicked, c, [c] { salvarCheckBox(c); });
    return c;
}
}

// Creates the widgets first and connects them afterwards, because the connections reach across
// pages: ligarInicioEBotoes ties edMargemInicio to edMargem, which belongs to the pricing page.
// The start page is built before abas exists, so it is first a child of the window and addTab
// moves it.
TformImportarXML::TformImportarXML(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formImportarXML"), pai)
{
    setWindowTitle(QStringLiteral(".:: Importar XML de NFe ::."));
    QWidget* inicio = montarPaginaInicio();
    montarPainelTopo();

    abas = new QTabWidget(this);
    QWidget* informacoes = montarPaginaNota();
    montarGradeItens();
    QWidget* precificacao = montarPrecificacao();
    memoLog = new QPlainTextEdit(abas);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    // The order of these five calls gives the tabs the indexes named in Aba.
    abas->addTab(informacoes, QStringLiteral("Informações da Nota"));
    abas->addTab(gradeItens, QStringLiteral("Itens da Nota [F1]"));
    abas->addTab(precificacao, QStringLiteral("Vinculação e Preficicação [F2]"));
    abas->addTab(memoLog, QStringLiteral("Conclusão"));
    abas->addTab(inicio, QStringLiteral("Começar Importação"));

    btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnConcluir = new QPushButton(QStringLiteral("Concluir Importação [F4]"), this);
    btnConcluir->setObjectName(QStringLiteral("btnConcluir"));
    // Stays disabled until carregar accepts a file. The F4 and F5 keys test this same state, so it
    // is the one switch that allows a conclusion.
    btnConcluir->setEnabled(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnFechar);
    botoes->addWidget(btnConcluir);
    montarMenu();

    auto* layout = new QVBoxLayout(this);
    // A QDialog has no menu area of its own; handing the bar to the layout keeps it above the
    // other widgets and reserves its height.
    layout->setMenuBar(menu);
    layout->addWidget(painelTopo);
    layout->addWidget(lbDescricaoAtual);
    layout->addWidget(abas, 1);
    layout->addLayout(botoes);

    ligarInicioEBotoes();
    ligarPrecificacao();
    definirTeclas();
    // Comes last because it hides the top panel, the description, the menu and several tabs, all
    // of which must exist by now.
    mostrarCarregada(false);
}

// The start page: the file, how prices are set, the defaults of new registers (remembered
// between runs) and the extra expenses.
QWidget* TformImportarXML::montarPaginaInicio()
{
    auto* inicio = new QWidget(this);
    auto* li = new QVBoxLayout(inicio);
    edCaminhoInicio = new QLineEdit(inicio);
    edCaminhoInicio->setObjectName(QStringLiteral("edCaminhoInicio"));
    edCaminhoInicio->setPlaceholderText(QStringLiteral("Caminho do arquivo XML da NF-e [F9]"));
    btnCarregarXML = new QPushButton(QStringLiteral("Carregar XML"), inicio);
    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(edCaminhoInicio, 1);
    linhaArquivo->addWidget(btnCarregarXML);
    btnVerDanfe = new QPushButton(QStringLiteral("Ver DANFE"), inicio);
    // Enabled by escolherArquivo once a file has been picked; a path typed by hand does not enable
    // it.
    btnVerDanfe->setEnabled(false);
    btnBaixarXMLOnline = new QPushButton(QStringLiteral("Baixar XML Online"), inicio);
    linhaArquivo->addWidget(btnVerDanfe);
    linhaArquivo->addWidget(btnBaixarXMLOnline);
    li->addLayout(linhaArquivo);
    auto* grupoBase = new QGroupBox(QStringLiteral("Como você quer definir o preço de venda dos produtos?"), inicio);
    // The ids 0, 1 and 2 carry the same meaning as those of MargemNoPreco, since comecar checks
    // the button of the same id there. Reordering one list means reordering the other, and base()
    // with them.
    BasePrecoInicio = radios(inicio, new QVBoxLayout(grupoBase),
                             {"Pelo Valor Custo Real", "Pelo Valor de Compra na Nota", "Manter o preço atual do cadastro"}, 0);
    li->addWidget(grupoBase);
    auto* grupoTipo = new QGroupBox(QStringLiteral("Tipo Padrão (novos)"), inicio);
    // The id of the button picked is used as an index into kTiposItem.
    TipoNovosCadastros = radios(inicio, new QHBoxLayout(grupoTipo),
                                {"Produtos", "Complementos", "Insumos", "Serviços", "Item Patrimonial"}, 0);
    li->addWidget(grupoTipo);
    ConfigCadastrarFornecedor = caixaLembrada(inicio, "ConfigCadastrarFornecedor",
                                              QStringLiteral("Cadastrar Fornecedor (se não tiver cadastro)"));
    ConfigCadastrarTodosItens = caixaLembrada(inicio, "ConfigCadastrarTodosItens",
                                              QStringLiteral("Cadastrar Todos os Itens (se não tiver cadastro)"));
    ConfigMesmaMargemTodosItens = caixaLembrada(inicio, "ConfigMesmaMargemTodosItens",
                                                QStringLiteral("Aplicar a mesma margem para todos os itens..."));
    ConfigMesmaUnidadeCompraVenda = caixaLembrada(
        inicio, "ConfigMesmaUnidadeCompraVenda",
        QStringLiteral("Usar a mesma Unidade de Compra p/ Unidade de Venda (Não converter)"));
    configPrecoMedio = caixaLembrada(inicio, "configPrecoMedio",
                                     QStringLiteral("Considerar o preço do estoque atual (preço médio)"));
    for (QCheckBox* c : {ConfigCadastrarFornecedor, ConfigCadastrarTodosItens, ConfigMesmaMargemTodosItens,
                         ConfigMesmaUnidadeCompraVenda, configPrecoMedio})
        li->addWidget(c);
    auto* form = new QFormLayout;
    edCategoriaPadrao = new QLineEdit(inicio);
    edCategoriaPadrao->setReadOnly(true);
    edCategoriaPadrao->setToolTip(QStringLiteral("Duplo Clique para Escolher Categoria..."));
    aoDuploClique(edCategoriaPadrao, [this] {
        escolherCategoria();
        return false;
    });
    // Sends the field's key presses through eventFilter, where any key opens the category picker;
    // the read-only text can be changed in no other way by the user.
    edCategoriaPadrao->installEventFilter(this);
    edDespesasExtras = new CampoMoeda(inicio);
    edDespesasExtras->setText(QStringLiteral("0"));
    // carregar passes this field's text on to linhasDaNota, so a change made after a load takes
    // effect when a file is loaded again.
    edDespesasExtras->setObjectName(QStringLiteral("edDespesasExtras"));
    edDespesasExtras->definirRotulo(QStringLiteral("Despesas Extras (R$)"));
    edDespesasExtras->setToolTip(QStringLiteral("Você pode lançar frete, ou qualquer gasto extra que não consta na nota "
                                                "fiscal, este valor lançado será rateado entre os produtos da nota."));
    edMargemInicio = new QLineEdit(QStringLiteral("0"), inicio);
    edMargemInicio->setObjectName(QStringLiteral("edMargemInicio"));
    form->addRow(QStringLiteral("Categoria Padrão (novos):"), edCategoriaPadrao);
    form->addRow(QStringLiteral("Despesas Extras (R$)"), edDespesasExtras);
    form->addRow(QStringLiteral("Margem (%): "), edMargemInicio);
    li->addLayout(form);
    btnComecar = new QPushButton(QStringLiteral("Começar Importação"), inicio);
    btnComecar->setObjectName(QStringLiteral("btnComecar"));
    li->addWidget(btnComecar);
    li->addStretch(1);
    return inicio;
}

// The loaded view's top: the file loaded again, its DANFE, where the margin applies; and the
// current line's description under it.
void TformImportarXML::montarPainelTopo()
{
    painelTopo = new QWidget(this);
    auto* lt = new QHBoxLayout(painelTopo);
    edCaminho = new QLineEdit(painelTopo);
    edCaminho->setObjectName(QStringLiteral("edCaminho"));
    auto* btnCarregar = new QPushButton(QStringLiteral("Carregar"), painelTopo);
    lt->addWidget(edCaminho, 1);
    lt->addWidget(btnCarregar);
    // Reloading replaces the note and its lines but does not switch views. A refused file
    // therefore leaves the loaded view open with an empty grid and the conclude button disabled.
    connect(btnCarregar, &QPushButton::clicked, this, [this] { carregar(edCaminho->text()); });
    btnDanfeTopo = new QPushButton(QStringLiteral("DANFE"), painelTopo);
    btnDanfeTopo->setToolTip(QStringLiteral("Ver DANFE"));
    lt->addWidget(btnDanfeTopo);
    lt->addWidget(new QLabel(QStringLiteral("Aplicar margem no preço de:"), painelTopo));
    // base() casts the checked id straight to BasePreco, so the position of each caption must
    // equal the number of the enum value it stands for.
    MargemNoPreco = radios(painelTopo, lt, {"Custo", "Compra", "Manter"}, 0);
    lbDescricaoAtual = new QLabel(this);
    QFont grande = lbDescricaoAtual->font();
    // Enlarges whatever size the application font has instead of fixing one: a 9 point font gives
    // a 13 point heading.
    grande.setPointSize(grande.pointSize() + 4);
    grande.setBold(true);
    lbDescricaoAtual->setFont(grande);
}

// The note's own data: its key, the entry date, the supplier.
QWidget* TformImportarXML::montarPaginaNota()
{
    auto* informacoes = new QWidget(abas);
    auto* lf = new QFormLayout(informacoes);
    edChave = new QLineEdit(informacoes);
    edChave->setReadOnly(true);
    // Starts at today and is not taken from the XML. concluir reads whatever date is here at the
    // end as the entry date.
    edDataEntrada = new CampoData(QDate::currentDate(), informacoes);
    edDataEntrada->setCalendarPopup(true);
    // Editable, unlike the access key. preencherNota fills it with the issuer's number at each
    // load, and concluir takes the text as it then stands, so a correction typed here reaches the
    // import.
    edCNPJFornecedor = new QLineEdit(informacoes);
    memoInformacoes = new QPlainTextEdit(informacoes);
    memoInformacoes->setReadOnly(true);
    lf->addRow(QStringLiteral("Chave de Acesso"), edChave);
    lf->addRow(QStringLiteral("Data de Entrada:"), edDataEntrada);
    lf->addRow(QStringLiteral("CNPJ"), edCNPJFornecedor);
    lf->addRow(memoInformacoes);
    return informacoes;
}

// The grid of the note's lines, its pop-up menu, and what typing a factor or a price in it
// stores.
void TformImportarXML::montarGradeItens()
{
    gradeItens = new QTableWidget(abas);
    gradeItens->setObjectName(QStringLiteral("gradeItens"));
    // The column count, the titles and the cells all come from kColunasGrade, so a new column
    // needs a new entry there and, if it comes before an editable one, a change to the two column
    // constants.
    gradeItens->setColumnCount(static_cast<int>(kColunasGrade.size()));
    QStringList titulos;
    for (const auto& c : kColunasGrade) titulos << QString::fromUtf8(c.first);
    gradeItens->setHorizontalHeaderLabels(titulos);
    gradeItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With this policy Qt builds the pop-up menu from the actions added to the widget, so no menu
    // object has to be kept.
    gradeItens->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The grid's pop-up menu.
    auto* acaoVinculo = new QAction(QStringLiteral("Editar Vínculo..."), gradeItens);
    auto* acaoCadastrar = new QAction(QStringLiteral("Cadastrar..."), gradeItens);
    auto* acaoPrecificar = new QAction(QStringLiteral("Precificação..."), gradeItens);
    gradeItens->addActions({acaoVinculo, acaoCadastrar, acaoPrecificar});
    // An empty id asks vincularManualmente to open the product search.
    connect(acaoVinculo, &QAction::triggered, this, [this] { vincularManualmente({}); });
    // Marks the current line to be registered. preencherLinha then brings the check box on the
    // pricing page into step with the line.
    connect(acaoCadastrar, &QAction::triggered, this, [this] {
        if (m_atual < 0) return;
        m_linhas[m_atual].definir("cadastrar", 1);
        gravarStaging();
        preencherLinha();
    });
    connect(acaoPrecificar, &QAction::triggered, this, [this] {
        if (!m_linhas.isEmpty()) abas->setCurrentIndex(AbaPrecificacao);
    });
    // Moves the rest of the window to the row the user selects. The test on m_preenchendo stops
    // irParaLinha from calling itself through setCurrentCell, and the row is -1 when the table
    // loses its current cell, for instance when it is emptied.
    connect(gradeItens, &QTableWidget::currentCellChanged, this, [this](int linha) {
        if (!m_preenchendo && linha >= 0) irParaLinha(linha);
    });
    connect(gradeItens, &QTableWidget::cellDoubleClicked, this, [this] { abas->setCurrentIndex(AbaPrecificacao); });
    // cellChanged is also emitted when code fills or rewrites a cell, so without the m_preenchendo
    // test each refill would write rounded display texts back over the stored values.
    connect(gradeItens, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        if (m_preenchendo || linha < 0 || linha >= m_linhas.size()) return;
        if (coluna != kColunaConversao && coluna != kColunaPrecoVenda) return;
        // A text that is no number is told and the cell shows the line's value again.
        const std::optional<QVariant> lido =
            valorDoTexto(coluna == kColunaPrecoVenda ? FormatoEdicao::Moeda : FormatoEdicao::Quantidade, Mascara::Nenhuma,
                         gradeItens->item(linha, coluna)->text().trimmed());
        if (!lido) {
            mensagens().avisar(mensagemNumeroInvalido(gradeItens->horizontalHeaderItem(coluna)
                                                          ? gradeItens->horizontalHeaderItem(coluna)->text()
                                                          : QString()));
            // Rebuilds the cells from m_linhas, which still holds the value from before the
            // typing, because nothing has been stored at this point.
            preencherGrade();
            return;
        }
        // Typing in the grid stores the value without recomputing the line.
        m_linhas[linha].definir(coluna == kColunaConversao ? "conversaofator" : "vendavunitario", lido->toDouble());
        // gravarStaging writes the line at m_atual, so the edited row must become the current one
        // before the call.
        m_atual = linha;
        gravarStaging();
    });
}

// The linking and pricing page: the current line's register and sale figures, and two
// sub-tabs of its purchase and sale information.
QWidget* TformImportarXML::montarPrecificacao()
{
    auto* precificacao = new QWidget(abas);
    auto* lpTopo = new QVBoxLayout(precificacao);
    subabasPrecificacao = new QTabWidget(precificacao);
    lpTopo->addWidget(subabasPrecificacao);
    // This page must stay the first sub-tab: the handler of currentChanged on abas goes back to
    // index 0 before it puts the focus on the sale unit.
    subabasPrecificacao->addTab(montarPaginaCadastro(), QStringLiteral("Cadastro"));

    // The two information sub-tabs: read-only figures of the line; some captions show a sum
    // over every line.
    montarPaginaInformacao(QStringLiteral("Informações da Compra"),
                           {{"Descrição do Produto na Nota", "descricao", ""},
                            {"Qtd. Compra", "compraquantidade", ""},
                            {"Und. Compra", "compraunidade", ""},
                            {"Vr. Uni. Compra", "compravunitario", ""},
                            {"Vr. Total", "compravtotal", "compravtotal"},
                            {"(%) Impostos", "comprapimpostos", "compravimpostos"},
                            {"(+) Impostos", "compravimpostos", "compravimpostos"},
                            {"(+) Acréscimos", "compravacrescimos", "compravacrescimos"},
                            {"(%) Acréscimos", "comprapacrescimos", "compravacrescimos"},
                            {"(%) Descontos", "comprapdescontos", "compravdescontos"},
                            {"(-) Descontos", "compravdescontos", "compravdescontos"},
                            {"Custo Total", "compractotal", "compractotal"},
                            {"Custo Unitário", "compracunitario", ""}});
    // The third text of each entry is the column summed when the caption is clicked, and it may
    // differ from the column shown: "Vr. Total Convertido" shows conversaovtotal but sums
    // compravtotal. "*conversao" is no column; mostrarSoma takes it as the order to reset the
    // conversions.
    montarPaginaInformacao(QStringLiteral("Informações da Venda"),
                           {{"Qtd. Entrada", "vendaquantidade", ""},
                            {"Vr. Uni. Convertido", "conversaovunitario", ""},
                            {"Vr. Total Convertido", "conversaovtotal", "compravtotal"},
                            {"(+) Impostos", "vendavimpostos", ""},
                            {"(+) Acréscimos", "vendavacrescimos", ""},
                            {"(-) Descontos", "vendavdescontos", ""},
                            {"Custo por Unidade", "vendacunitario", "*conversao"},
                            {"Custo Total", "vendactotal", ""}});
    return precificacao;
}

// The current line as it will be registered and priced: item, category, tax situation, type,
// the purchase and sale units with their factor, cost, margin, incidences and the new price.
QWidget* TformImportarXML::montarPaginaCadastro()
{
    auto* cadastro = new QWidget(subabasPrecificacao);
    auto* lp = new QFormLayout(cadastro);
    edItemNome = new QLineEdit(cadastro);
    edItemNome->setReadOnly(true);
    edItemNome->setToolTip(QStringLiteral("Duplo clique: Editar Vínculo"));
    aoDuploClique(edItemNome, [this] {
        vincularManualmente({});
        return false;
    });
    cbCategoria = new QComboBox(cadastro);
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    lbVendaAtual = new QLabel(cadastro);
    cbSituacao = new QComboBox(cadastro);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    // The blank entry takes index 0 and stands for a line without a tax situation that can be
    // shown. mostrarCSOSN falls back to that index, so the blank must stay first.
    cbSituacao->addItems(QStringList{QString()} + situacoesCSOSN());
    checkGerarST = new QCheckBox(QStringLiteral("Gerar ST?"), cadastro);
    cbCredito = new QComboBox(cadastro);
    cbCredito->addItems({QStringLiteral("Não"), QStringLiteral("Sim")});
    auto* linhaSituacao = new QHBoxLayout;
    linhaSituacao->addWidget(cbSituacao, 1);
    linhaSituacao->addWidget(checkGerarST);
    linhaSituacao->addWidget(new QLabel(QStringLiteral("Permissão de Crédito"), cadastro));
    linhaSituacao->addWidget(cbCredito);
    checkCadastrar = new QCheckBox(QStringLiteral("Criar / Atualizar Cadastro"), cadastro);
    auto* linhaTipo = new QHBoxLayout;
    // The ids 0 to 3 are translated by two identical tables, one in ligarPrecificacao for storing
    // and one in preencherLinha for showing. There is no button for services.
    TipoItemLinha = radios(cadastro, linhaTipo, {"Produto", "Complemento", "Insumo", "Patrimônio"}, 0);
    lbCompra = new QLabel(cadastro);
    lbCompraUnidade = new QLabel(cadastro);
    lbCompraQuantidade = new QLabel(cadastro);
    cbVendaUnidade = new QComboBox(cadastro);
    cbVendaUnidade->setObjectName(QStringLiteral("cbVendaUnidade"));
    // The list only suggests units, since any text can be typed. NoInsert keeps a typed unit from
    // being added to the list when Enter is pressed.
    cbVendaUnidade->setEditable(true);
    cbVendaUnidade->setInsertPolicy(QComboBox::NoInsert);
    cbVendaUnidade->addItems({"CX", "DUZIA", "FARDO", "KG", "LITRO", "M", "M2", "M3", "ML", "PACOTE", "PC", "ROLO", "SACO",
                              "UNID"});
    // The combo box owns this edit. The pointer is kept because signals, focus moves and key
    // handling all work on the edit and not on the combo.
    edVendaUnidade = cbVendaUnidade->lineEdit();
    edVendaUnidade->setObjectName(QStringLiteral("edVendaUnidade"));
    // Turns the unit into capitals while it is typed, so "Cx" becomes "CX". setText does not emit
    // textEdited, so this does not call itself, but it does move the cursor to the end; putting
    // the cursor back allows typing in the middle of the text.
    connect(edVendaUnidade, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString maiusculo = t.toUpper();
        if (maiusculo == t) return;
        const int cursor = edVendaUnidade->cursorPosition();
        edVendaUnidade->setText(maiusculo);
        edVendaUnidade->setCursorPosition(cursor);
    });
    edConversao = new CampoQuantidade(cadastro);
    edConversao->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edConversao->setObjectName(QStringLiteral("edConversao"));
    edConversao->definirRotulo(QStringLiteral("Conversão"));
    edConversao->setToolTip(QStringLiteral("Fator de Conversão da Embalagem de Compra para Embalagem de Venda."));
    lbVendaQuantidade = new QLabel(cadastro);
    lbCusto = new QLabel(cadastro);
    // Shows the one margin of the window, porcentualMargem, and not a figure of the line;
    // preencherLinha leaves it alone when the line changes.
    edMargem = new QLineEdit(QStringLiteral("0"), cadastro);
    edMargem->setObjectName(QStringLiteral("edMargem"));
    edIncidencia = new QLineEdit(cadastro);
    edIncidencia->setObjectName(QStringLiteral("edIncidencia"));
    // Read-only, yet it takes part in the keyboard path: teclaPrecificacao lets Enter and
    // Backspace leave it for the neighbouring fields.
    edIncidenciaTotal = new QLineEdit(cadastro);
    edIncidenciaTotal->setObjectName(QStringLiteral("edIncidenciaTotal"));
    edIncidenciaTotal->setReadOnly(true);
    edIncidenciaFixa = new CampoMoeda(cadastro);
    edIncidenciaFixa->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edIncidenciaFixa->setObjectName(QStringLiteral("edIncidenciaFixa"));
    edIncidenciaFixa->definirRotulo(QStringLiteral("(+) Valor Fixo (R$)"));
    edNovoPreco = new CampoMoeda(cadastro);
    edNovoPreco->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edNovoPreco->setObjectName(QStringLiteral("edNovoPreco"));
    edNovoPreco->definirRotulo(QStringLiteral("Novo Preço de Venda"));
    lbVendaTotal = new QLabel(cadastro);
    // Besides being remembered, this mark steers the focus: when it is set, opening the pricing
    // tab or saving a line goes to edIncidencia, otherwise to the sale unit. It does not enter the
    // price calculation here.
    checkpercentual = caixaLembrada(cadastro, "checkpercentual", QStringLiteral("Percentual (%)"));
    // Steers only the focus after a percentage is entered with Enter: focarAposIncidencia goes to
    // the fixed value when it is set and to the sale unit when it is not.
    checkvalorfixo = caixaLembrada(cadastro, "checkvalorfixo", QStringLiteral("(+) Valor Fixo (R$)"));
    QHBoxLayout* nav = montarNavegacao(cadastro);
    lp->addRow(QStringLiteral("Descrição do Item"), edItemNome);
    lp->addRow(QStringLiteral("Categoria"), cbCategoria);
    lp->addRow(QStringLiteral("Preço de Venda Atual"), lbVendaAtual);
    lp->addRow(QStringLiteral("Situação Tributária"), linhaSituacao);
    lp->addRow(checkCadastrar);
    lp->addRow(QStringLiteral("Tipo de Item"), linhaTipo);
    lp->addRow(QStringLiteral("Compra"), lbCompra);
    lp->addRow(QStringLiteral("Und. Compra"), lbCompraUnidade);
    lp->addRow(QStringLiteral("Qtd. Compra"), lbCompraQuantidade);
    // A click on the caption completes a line that has neither factor nor sale unit.
    lp->addRow(rotuloClicavel(QStringLiteral("Und. Venda / Uso"), cadastro, [this] {
                   if (m_atual < 0) return;
                   LinhaCompra& l = m_linhas[m_atual];
                   // A missing or zero factor becomes 1, while a factor already given, say 12, is
                   // kept. The line is stored and shown again but not recalculated by this click.
                   if (l.vazio("conversaofator") || l.numero("conversaofator") == 0) l.definir("conversaofator", 1.0);
                   if (l.vazio("vendaunidade")) l.definir("vendaunidade", l.texto("compraunidade"));
                   gravarStaging();
                   preencherLinha();
               }),
               cbVendaUnidade);
    lp->addRow(QStringLiteral("Conversão"), edConversao);
    lp->addRow(QStringLiteral("Qtd. Entrada"), lbVendaQuantidade);
    lp->addRow(QStringLiteral("Custo R$"), lbCusto);
    lp->addRow(QStringLiteral("Margem (%)"), edMargem);
    auto* grupoIncidencias = new QGroupBox(QStringLiteral("Incidências na Venda (Aumenta o custo unitário)"), cadastro);
    auto* li2 = new QFormLayout(grupoIncidencias);
    li2->addRow(checkpercentual);
    li2->addRow(QStringLiteral("+ (%)"), edIncidencia);
    li2->addRow(QStringLiteral("Total (%)"), edIncidenciaTotal);
    li2->addRow(checkvalorfixo);
    li2->addRow(QStringLiteral("(+) Valor Fixo (R$)"), edIncidenciaFixa);
    lp->addRow(grupoIncidencias);
    lp->addRow(QStringLiteral("Novo Preço de Venda"), edNovoPreco);
    lp->addRow(QStringLiteral("Vr. Total Venda"), lbVendaTotal);
    lp->addRow(nav);
    // The page scrolls rather than make the window taller than the smallest screen served.
    auto* rolagem = new QScrollArea(subabasPrecificacao);
    // Lets the page grow with the scroll area, so scroll bars appear only when the space is
    // smaller than the page needs.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the page, and it is the scroll area that becomes the
    // sub-tab.
    rolagem->setWidget(cadastro);
    return rolagem;
}

// The row under the pricing page: the line's navigation, the margin to every line, the link
// and saving the line.
QHBoxLayout* TformImportarXML::montarNavegacao(QWidget* pagina)
{
    auto* btnVincular = new QPushButton(QStringLiteral("Editar Vínculo"), pagina);
    auto* btnSalvar = new QPushButton(QStringLiteral("Salvar"), pagina);
    // teclaPrecificacao looks this button up by its object name to move the focus there, so the
    // name must not change on one side alone.
    btnSalvar->setObjectName(QStringLiteral("btnSalvarLinha"));
    auto* btnPrimeira = new QPushButton(QStringLiteral("|<"), pagina);
    auto* btnAnterior = new QPushButton(QStringLiteral("<"), pagina);
    auto* btnProxima = new QPushButton(QStringLiteral(">"), pagina);
    auto* btnUltima = new QPushButton(QStringLiteral(">|"), pagina);
    auto* btnTodas = new QPushButton(QStringLiteral("="), pagina);
    btnTodas->setToolTip(QStringLiteral("Aplicar essa mesma margem à todos os itens da nota."));
    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {btnPrimeira, btnAnterior, btnProxima, btnUltima, btnTodas, btnVincular, btnSalvar})
        nav->addWidget(b);
    connect(btnVincular, &QPushButton::clicked, this, [this] { vincularManualmente({}); });
    connect(btnSalvar, &QPushButton::clicked, this, &TformImportarXML::salvarLinha);
    connect(btnPrimeira, &QPushButton::clicked, this, [this] { irParaLinha(0); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { irParaLinha(m_atual - 1); });
    connect(btnProxima, &QPushButton::clicked, this, [this] { irParaLinha(m_atual + 1); });
    connect(btnUltima, &QPushButton::clicked, this, [this] { irParaLinha(static_cast<int>(m_linhas.size()) - 1); });
    connect(btnTodas, &QPushButton::clicked, this, &TformImportarXML::aplicarPrimeiraEmTodas);
    return nav;
}

// A read-only sub-tab of the line's figures; a caption with a column to sum shows, when clicked,
// that sum over every line.
void TformImportarXML::montarPaginaInformacao(const QString& titulo,
                                              const QList<std::tuple<QString, QString, QString>>& campos)
{
    auto* pagina = new QWidget(subabasPrecificacao);
    auto* f = new QFormLayout(pagina);
    for (const auto& [rotulo, coluna, soma] : campos) {
        auto* valor = new QLabel(pagina);
        valor->setObjectName(QStringLiteral("info_") + coluna);
        // Remembers each label with its column so that preencherLinha can refill all of them in
        // one loop. The page owns the labels; the list only points to them.
        m_camposInformacao.append({valor, coluna});
        // An empty third text gives a plain caption. Otherwise the caption becomes clickable, and
        // its lambda keeps its own copy of the column name because the list passed in is gone by
        // the time of the click.
        if (soma.isEmpty()) f->addRow(rotulo, valor);
        else f->addRow(rotuloClicavel(rotulo, pagina, [this, soma] { mostrarSoma(soma); }), valor);
    }
    subabasPrecificacao->addTab(pagina, titulo);
}

// The loaded view's menu: the defaults of new registers and what applies to every line.
void TformImportarXML::montarMenu()
{
    menu = new QMenuBar(this);
    QMenu* novos = menu->addMenu(QStringLiteral("Novos Cadastros"));
    // concluir reads this mark, not the start page's check box, to decide on registering the
    // supplier. comecar can only switch it on.
    MenuCadastrarFornecedor = novos->addAction(QStringLiteral("Cadastrar Fornecedor..."));
    MenuCadastrarFornecedor->setCheckable(true);
    MenuCadastrarFornecedor->setChecked(true);
    novos->addAction(QStringLiteral("Cadastrar Todos os Itens Não Vinculados..."), this,
                     &TformImportarXML::cadastrarNaoVinculados);
    QMenu* tipos = novos->addMenu(QStringLiteral("Tipo de Item"));
    const QStringList nomesTipos{"Produtos...", "Complementos...", "Insumos...", "Serviços...", "Itens Patrimoniais..."};
    // The index is captured by value, so each entry keeps its own. Picking a type changes tipo,
    // which carregar gives to the lines it creates; lines already loaded keep theirs.
    for (int i = 0; i < nomesTipos.size(); ++i)
        tipos->addAction(nomesTipos.at(i), this, [this, i] { tipo = kTiposItem[i]; });
    novos->addAction(QStringLiteral("Categoria Padrão..."), this, &TformImportarXML::escolherCategoria);
    novos->addAction(QStringLiteral("Aplicar a mesma configuração do primeiro item nos demais..."), this,
                     &TformImportarXML::aplicarPrimeiraEmTodas);
    novos->addAction(QStringLiteral("Aplicar a mesma Unidade de Compra para a Unidade de Venda em todos os Itens..."), this,
                     &TformImportarXML::aplicarUnidadeCompraEmTodas);
    menu->addMenu(QStringLiteral("Avançado"))->addAction(QStringLiteral("Alterar Data de Lançamento..."));
}

// The start page's and the top's buttons, and the window's own.
void TformImportarXML::ligarInicioEBotoes()
{
    // With false the file is only recorded on the start page; comecar loads it.
    connect(btnCarregarXML, &QPushButton::clicked, this, [this] { escolherArquivo(false); });
    connect(btnComecar, &QPushButton::clicked, this, &TformImportarXML::comecar);
    connect(edCaminho, &QLineEdit::returnPressed, this, [this] { carregar(edCaminho->text()); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    connect(btnConcluir, &QPushButton::clicked, this, &TformImportarXML::concluir);
    connect(TipoNovosCadastros, &QButtonGroup::idClicked, this, [this](int i) { tipo = kTiposItem[i]; });
    // Copies the starting margin to the pricing page at each keystroke, in this direction only.
    // The number itself is taken by comecar, since setText does not emit editingFinished.
    connect(edMargemInicio, &QLineEdit::textChanged, edMargem, &QLineEdit::setText);
    connect(btnVerDanfe, &QPushButton::clicked, this, [this] { verDanfe(edCaminhoInicio->text()); });
    connect(btnDanfeTopo, &QPushButton::clicked, this, [this] { verDanfe(edCaminho->text()); });
    connect(btnBaixarXMLOnline, &QPushButton::clicked, this, &TformImportarXML::baixarXMLOnline);
}

// What the pricing fields store in the current line as they are left or picked.
void TformImportarXML::ligarPrecificacao()
{
    // The margin belongs to the whole window, but only the current line is recalculated here. The
    // other lines keep their prices until they are recalculated themselves or the margin is
    // applied to all. A blank field leaves the previous margin in force.
    connect(edMargem, &QLineEdit::editingFinished, this, [this] {
        if (edMargem->text().isEmpty()) return;
        porcentualMargem = margemDigitada(edMargem->text());
        recalcularAtual();
    });
    connect(edConversao, &QLineEdit::editingFinished, this, [this] {
        // The same two tests guard the other editing handlers: without a current line the index
        // would be invalid, and during a fill the value comes from the line itself.
        if (m_atual < 0 || m_preenchendo) return;
        const std::optional<double> v = edConversao->lerValor();
        // A text that gives no number leaves the stored factor as it was, and the line is not
        // recalculated.
        if (!v) return;
        m_linhas[m_atual].definir("conversaofator", *v);
        recalcularAtual();
    });
    connect(edVendaUnidade, &QLineEdit::editingFinished, this, [this] {
        if (m_atual < 0 || m_preenchendo) return;
        // Blanks around the unit are dropped and it is stored in capitals, so " cx " is kept as
        // "CX". A unit is only a text, so the line is saved without a recalculation.
        m_linhas[m_atual].definir("vendaunidade", edVendaUnidade->text().trimmed().toUpper());
        gravarStaging();
    });
    connect(edIncidencia, &QLineEdit::editingFinished, this, &TformImportarXML::somarIncidenciaDigitada);
    connect(edIncidenciaFixa, &QLineEdit::editingFinished, this, [this] {
        if (m_atual < 0 || m_preenchendo) return;
        const std::optional<double> v = edIncidenciaFixa->lerValor();
        if (!v) return;
        // An amount of money, kept apart from the percentage in vendapincidencia. It takes part in
        // the price, so the line is recalculated.
        m_linhas[m_atual].definir("vendavincidencia", *v);
        recalcularAtual();
    });
    connect(edNovoPreco, &QLineEdit::editingFinished, this, [this] {
        if (m_atual < 0 || m_preenchendo) return;
        const std::optional<double> v = edNovoPreco->lerValor();
        if (!v) return;
        // The typed price goes through definirPrecoVenda and not through recalcularAtual, which
        // works from the margin and could replace what the user has just typed.
        definirPrecoVenda(m_linhas[m_atual], *v);
        gravarStaging();
        preencherLinha();
    });
    // clicked is emitted only by the user's action and not by setChecked, so this handler needs no
    // test of m_preenchendo.
    connect(checkCadastrar, &QCheckBox::clicked, this, [this](bool marcado) {
        if (m_atual < 0) return;
        m_linhas[m_atual].definir("cadastrar", marcado ? 1 : 0);
        gravarStaging();
    });
    connect(cbCategoria, &QComboBox::activated, this, [this](int i) {
        if (m_atual < 0 || m_preenchendo) return;
        // The item data holds the category's id, put there by carregarCategorias; the visible text
        // is only its name.
        m_linhas[m_atual].definir("categoriaid", cbCategoria->itemData(i).toString());
        gravarStaging();
    });
    // This signal is emitted for changes made by code as well. Showing or hiding the two dependent
    // controls is right in both cases, so it comes before the tests; storing is for the user's
    // choice alone and comes after them.
    connect(cbSituacao, &QComboBox::currentIndexChanged, this, [this] {
        const VisibilidadeCSOSN v = ajustarControlesCSOSN(cbSituacao->currentText());
        checkGerarST->setVisible(v.gerarST);
        cbCredito->setVisible(v.credito);
        if (m_atual < 0 || m_preenchendo) return;
        m_linhas[m_atual].definir("icmscsosn", QString::number(csosnDosControles()));
        gravarStaging();
    });
    connect(TipoItemLinha, &QButtonGroup::idClicked, this, [this](int i) {
        // Must list the types in the order of the TipoItemLinha captions and agree with the table
        // in preencherLinha.
        static const int tipos[] = {kTipoItemProduto, kTipoItemComplemento, kTipoItemInsumo, kTipoItemPatrimonial};
        if (m_atual >= 0 && !m_preenchendo) {
            m_linhas[m_atual].definir("tipo", tipos[i]);
            gravarStaging();
        }
        // Clears and refills the category box and selects the line's category again;
        // preencherLinha then shows the line with its new type.
        carregarCategorias();
        preencherLinha();
    });
    connect(abas, &QTabWidget::currentChanged, this, [this](int aba) {
        if (aba != AbaPrecificacao) return;
        // When percentages are in use the focus goes straight to that field, so a whole note can
        // be worked through from the keyboard. The sub-tab is changed only on the other path.
        if (checkpercentual->isChecked()) {
            edIncidencia->setFocus();
            return;
        }
        subabasPrecificacao->setCurrentIndex(0);
        edVendaUnidade->setFocus();
    });
}

// The keys act on the window whichever page is showing, so each one tests that its target is
// available: the tab keys look at the tab's visibility, which keeps F1 to F3 without effect on the
// start page.
void TformImportarXML::definirTeclas()
{
    atalho(QKeySequence(Qt::Key_Escape), [this] { close(); });
    atalho(QKeySequence(Qt::Key_F1), [this] { if (abas->isTabVisible(AbaItens)) abas->setCurrentIndex(AbaItens); });
    atalho(QKeySequence(Qt::Key_F2), [this] { if (abas->isTabVisible(AbaPrecificacao)) abas->setCurrentIndex(AbaPrecificacao); });
    atalho(QKeySequence(Qt::Key_F3), [this] { if (abas->isTabVisible(AbaConclusao)) abas->setCurrentIndex(AbaConclusao); });
    for (const int tecla : {Qt::Key_F4, Qt::Key_F5})
        atalho(QKeySequence(tecla), [this] {
            // The shortcut does not pass through the button, so the enabled state has to be tested
            // here; otherwise F4 could conclude without a loaded note.
            if (btnConcluir->isEnabled()) concluir();
        });
    // Unlike the start page's button, these keys load the file as soon as it is picked. The view
    // does not change, so on the start page comecar still has to be used and loads the file again.
    for (const int tecla : {Qt::Key_F8, Qt::Key_F9}) atalho(QKeySequence(tecla), [this] { escolherArquivo(true); });
}

// C++ destroys this class's members, m_linhas among them, before the base class destructor deletes
// the child widgets. The connections from those widgets to this window therefore have to be cut
// here, while everything still exists.
TformImportarXML::~TformImportarXML()
{
    // The edits outlive the lines: one that loses the focus while the window goes must not
    // reach them.
    for (QObject* filho : findChildren<QObject*>()) filho->disconnect(this);
}

void TformImportarXML::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored; the filters are already in place then.
    if (e->spontaneous()) return;
    // The pricing keys come before the standard Enter-moves-on of the fields, whose filter the
    // base has just put first.
    for (QLineEdit* c :
         std::initializer_list<QLineEdit*>{edConversao, edIncidencia, edIncidenciaTotal, edIncidenciaFixa, edNovoPreco})
        c->installEventFilter(this);
    // A dialog can be hidden and shown again, so the permission is asked for on the first show
    // only. The filters above are renewed on each show because Qt runs the filter installed last
    // before the others.
    if (m_preparado) return;
    m_preparado = true;
    exigirPermissao(Permissao::ImportarXMLNFe, true, this);
}

// Keys of this window alone: the pricing fields' own (put before the standard fields' Enter on
// every show), and any key on the default category opening its picker.
bool TformImportarXML::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        // The key is consumed even when the picker is closed without a choice, so it never reaches
        // the read-only field.
        if (objeto == edCategoriaPadrao) {
            escolherCategoria();
            return true;
        }
        if (teclaPrecificacao(objeto, static_cast<QKeyEvent*>(evento)->key())) return true;
    }
    // Whatever was not used here goes on to the base class, which keeps the standard behaviour of
    // the fields.
    return TformDialogoBase::eventFilter(objeto, evento);
}

// Switches between the start page and the loaded view. The conclusion tab is hidden in both cases,
// since only concluir reveals it, and the current tab is set after the visibility so that it lands
// on a visible one.
void TformImportarXML::mostrarCarregada(bool sim)
{
    painelTopo->setVisible(sim);
    lbDescricaoAtual->setVisible(sim);
    menu->setVisible(sim);
    for (int i : {AbaInformacoes, AbaItens, AbaPrecificacao}) abas->setTabVisible(i, sim);
    abas->setTabVisible(AbaConclusao, false);
    abas->setTabVisible(AbaInicio, !sim);
    abas->setCurrentIndex(sim ? AbaItens : AbaInicio);
}

::BasePreco TformImportarXML::base() const { return static_cast<::BasePreco>(std::max(0, MargemNoPreco->checkedId())); }

void TformImportarXML::escolherArquivo(bool carregarEm)
{
    const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("XML de Nota Fiscal (*.xml)"));
    // Cancelling the file dialog gives an empty name and leaves the file chosen before as it was.
    if (f.isEmpty()) return;
    edCaminhoInicio->setText(f);
    // Both path fields receive the file, since the start page and the top panel each load and
    // print from their own field.
    edCaminho->setText(f);
    btnCarregarXML->setText(QStringLiteral("Trocar XML"));
    btnVerDanfe->setEnabled(true);
    if (carregarEm) carregar(f);
}

void TformImportarXML::escolherCategoria()
{
    // The list is indexed by the value of tipo, so the positions, the empty one included, must
    // follow the item type constants. value() gives an empty title for an index outside the list.
    static const QStringList titulos{"Categorias de Produtos", "Categorias de Complementos", "", "Categorias de Insumos",
                                     "Categorias de Serviços", "Categorias de Itens Patrimoniais"};
    QString nome;
    const QString id = escolherNaPesquisa<TformCategoriasPesquisa>(this, [&](TformCategoriasPesquisa& p) {
        // Asset items are given their category type by name here; the other types go through
        // tipoCategoriaDoItem.
        p.tipodecategoria = tipo == kTipoItemPatrimonial ? QStringLiteral("patrimonio") : tipoCategoriaDoItem(tipo);
        p.titulo = titulos.value(tipo);
    });
    // The result is taken even when it is empty, so closing the picker without a choice clears
    // both the default category and the name shown. carregar uses the id for the lines it creates
    // next.
    categoriaid = id;
    if (!id.isEmpty()) {
        QSqlQuery q(formBanco().Banco());
        q.prepare(QStringLiteral("SELECT \"nome\" FROM \"categorias\" WHERE \"id\" = ?"));
        q.addBindValue(id);
        // If the query fails or finds no row the name stays blank while the chosen id is still
        // kept.
        if (q.exec() && q.next()) nome = q.value(0).toString();
    }
    edCategoriaPadrao->setText(nome);
}

// Checks the file, the property and the extra expenses in turn, then copies the start page's
// choices to the loaded view before it loads. That order matters, because carregar reads the price
// basis and the margin while it prepares the lines.
void TformImportarXML::comecar()
{
    if (!QFileInfo::exists(edCaminhoInicio->text())) {
        mensagens().avisar(QStringLiteral("Carregue um arquivo XML de NF-e antes de começar..."));
        escolherArquivo(false);
        // The dialog may have been cancelled, so the path is tested again; an empty path counts as
        // a file that does not exist.
        if (!QFileInfo::exists(edCaminhoInicio->text())) return;
    }
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty())
        escolherNaPesquisa<TformImoveisPesquisa>(this, [](TformImoveisPesquisa& p) { p.modoTroca = 1; });
    // The search may be closed without a choice, so the session is read a second time instead of
    // relying on the picker having filled it.
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) {
        mensagens().avisar(QStringLiteral("É necessário escolher um imóvel para cadastrar itens."));
        return;
    }
    controlarestoque = 1;
    if (edDespesasExtras->text().trimmed().isEmpty()) edDespesasExtras->setText(QStringLiteral("0"));
    // Expenses that cannot be read as a number stop the start before any file is loaded.
    if (!edDespesasExtras->lerValor()) return;
    // The ids match one to one: "Manter o preço atual do cadastro", id 2, checks "Manter" in the
    // top panel. std::max covers the -1 given when no button is checked.
    MargemNoPreco->button(std::max(0, BasePrecoInicio->checkedId()))->setChecked(true);
    if (ConfigCadastrarFornecedor->isChecked()) MenuCadastrarFornecedor->setChecked(true);
    // Must be set before carregar, which uses it at once when the same margin is to go to all
    // lines.
    porcentualMargem = margemDigitada(edMargemInicio->text());
    edCaminho->setText(edCaminhoInicio->text());
    // A file refused whole keeps the start page, where another one can be chosen.
    if (!carregar(edCaminho->text())) return;
    mostrarCarregada(true);
}

// Loads a file in place of the current one and returns false when it cannot be read as an NFe. On
// success the lines are created, linked to existing registers, given the options chosen on the
// start page and only then staged, so staging receives them with those changes already made.
bool TformImportarXML::carregar(const QString& caminho)
{
    // Created at the first load and reused by later ones; until then the methods that write to
    // staging find a null pointer and skip it.
    if (!m_staging) m_staging = std::make_unique<StagingCompras>();
    QString erro;
    // Whatever the earlier load staged is dropped first, so a file that fails leaves nothing.
    if (!m_staging->recriar(&erro)) memoLog->appendPlainText(erro);
    m_linhas.clear();
    // No line is current while the list is rebuilt. The methods called in between test m_atual, so
    // an index from the earlier note must not survive here.
    m_atual = -1;
    btnConcluir->setEnabled(false);
    NotaCompraXML nota;
    if (!lerArquivoNotaCompraXML(caminho, &nota, &erro)) {
        // Forgets the earlier note too, so that its data cannot be combined with an empty list of
        // lines; preencherGrade then leaves the grid without rows.
        m_nota = NotaCompraXML{};
        preencherGrade();
        mensagens().avisar(QStringLiteral("O arquivo XML nao contem uma NFe valida ou o formato nao foi reconhecido. "
                                          "Verifique o arquivo e tente novamente.\r\r") +
                           erro);
        return false;
    }
    m_nota = nota;
    // The categories must be in the box before irParaLinha shows the first line, because a line
    // finds its category there by id.
    carregarCategorias();
    memoLog->appendPlainText(QStringLiteral("Nota Fiscal Carregada..."));
    OpcoesCarga o;
    o.despesasExtras = edDespesasExtras->text();
    o.tipo = tipo;
    o.categoriaId = categoriaid;
    o.cadastrarTodos = ConfigCadastrarTodosItens->isChecked();
    m_linhas = linhasDaNota(m_nota, o);
    // A failure in linking is reported but does not stop the load; the lines stay in the list and
    // can be linked by hand.
    if (!vincularAutomaticamente(formBanco().Banco(), m_linhas, base(), &erro)) mensagens().erro(erro);
    if (ConfigMesmaUnidadeCompraVenda->isChecked()) aplicarUnidadeCompra(m_linhas);
    // Runs after the linking and the units, so the margin and the incidences are applied to lines
    // that already have both.
    if (ConfigMesmaMargemTodosItens->isChecked()) aplicarIncidenciasDaPrimeira(m_linhas, porcentualMargem, base());
    if (!m_staging->inserir(m_linhas, &erro)) memoLog->appendPlainText(erro);
    preencherNota();
    preencherGrade();
    abas->setTabText(AbaItens, QStringLiteral("Itens da Nota (%1)").arg(m_linhas.size()));
    // Does nothing when the note has no lines. The conclude button is enabled all the same, and
    // concluir returns at once on an empty list.
    irParaLinha(0);
    btnConcluir->setEnabled(true);
    return true;
}

// Shows the note's header and totals as plain text. It is called only after a successful load and
// replaces whatever was typed in the supplier's field.
void TformImportarXML::preencherNota()
{
    const TotaisNota& t = m_nota.totais;
    edChave->setText(m_nota.id);
    edCNPJFornecedor->setText(m_nota.emitente.cnpjCpf);
    QStringList l;
    const QList<QPair<QString, double>> totais{
        {"BC ICMS", t.vBC},     {"ICMS", t.vICMS},           {"BC ICMS ST", t.vBCST},    {"ICMS ST", t.vST},
        {"COFINS", t.vCOFINS},  {"ICMS STP ST", t.vFCPST},   {"IPI", t.vIPI},            {"PIS", t.vPIS},
        {"Outras Despesas", t.vOutro}, {"Seguro", t.vSeg},   {"Valor do Frete", t.vFrete}, {"Desconto", t.vDesc},
        {"ICMS Desonerado", t.vICMSDeson}, {"Valor dos Produtos", t.vProd}, {"Valor Total da Nota", t.vNF}};
    for (const auto& [rotulo, v] : totais) l << rotulo + ": " + numero(v);
    const ParticipanteNota& f = m_nota.emitente;
    const ParticipanteNota& c = m_nota.destinatario;
    l << QString() << QStringLiteral("Fornecedor: %1 | %2 | IE %3 | %4").arg(f.xNome, f.xFant, f.IE, f.endereco.fone)
      << QStringLiteral("Comprador: %1 (%2) | IE %3 | %4").arg(c.xNome, c.cnpjCpf, c.IE, c.endereco.fone) << QString()
      << QStringLiteral("Informações Adicionais: ") + m_nota.infCpl;
    memoInformacoes->setPlainText(l.join(QLatin1Char('\n')));
}

// Rebuilds the rows from m_linhas. m_preenchendo ends as false whatever it was before, so this
// must not be called in the middle of another fill; carregarCategorias and mostrarCSOSN restore
// the value they found and can be.
void TformImportarXML::preencherGrade()
{
    m_preenchendo = true;
    gradeItens->setRowCount(static_cast<int>(m_linhas.size()));
    for (int i = 0; i < m_linhas.size(); ++i)
        for (int c = 0; c < kColunasGrade.size(); ++c) {
            const QVariant v = m_linhas.at(i).valor(QLatin1String(kColunasGrade.at(c).second));
            // Only values held as double get two decimals. Others, such as texts and codes, are
            // shown as they are, and a null value gives an empty cell.
            const bool numerico = v.typeId() == QMetaType::Double;
            auto* celula = new QTableWidgetItem(numerico ? numero(v.toDouble()) : v.toString());
            // Takes the edit flag away from all but the factor and the price, the two columns that
            // the grid's cellChanged handler accepts.
            if (c != kColunaConversao && c != kColunaPrecoVenda) celula->setFlags(celula->flags() & ~Qt::ItemIsEditable);
            gradeItens->setItem(i, c, celula);
        }
    m_preenchendo = false;
}

// The one way to change the current line from the buttons, the grid and the code. An index outside
// the list is ignored, which callers rely on.
void TformImportarXML::irParaLinha(int i)
{
    if (i < 0 || i >= m_linhas.size()) return;
    m_atual = i;
    preencherLinha();
    m_preenchendo = true;
    // Keeps the column the user was in while the row changes, or takes column 0 when none is
    // current. The flag around it stops currentCellChanged from coming back here.
    gradeItens->setCurrentCell(i, gradeItens->currentColumn() < 0 ? 0 : gradeItens->currentColumn());
    m_preenchendo = false;
}

// Shows the current line on the pricing page, in the information sub-tabs and in its grid row. It
// only reads m_linhas, so a caller must store its change before calling it or the old value
// reappears.
void TformImportarXML::preencherLinha()
{
    if (m_atual < 0 || m_atual >= m_linhas.size()) return;
    m_preenchendo = true;
    const LinhaCompra& l = m_linhas.at(m_atual);
    lbDescricaoAtual->setText(l.texto("descricao"));
    edItemNome->setText(l.texto("itemnome"));
    checkCadastrar->setChecked(l.valor("cadastrar").toInt() == 1);
    lbCompra->setText(QStringLiteral("%1 %2 x %3").arg(numero(l.numero("compraquantidade")), l.texto("compraunidade"),
                                                       numero(l.numero("compracunitario"))));
    cbVendaUnidade->setEditText(l.texto("vendaunidade"));
    // A factor not yet given appears as a blank field, so that it can be told apart from one
    // stored as zero.
    edConversao->setText(l.vazio("conversaofator") ? QString() : numero(l.numero("conversaofator")));
    lbCusto->setText(numero(l.numero("vendacunitario")));
    edIncidenciaTotal->setText(numero(l.numero("vendapincidencia")));
    edIncidenciaFixa->setText(numero(l.numero("vendavincidencia")));
    edNovoPreco->setText(numero(l.numero("vendavunitario")));
    // findData gives -1 for a category that is not in the list, and the box then shows no
    // selection.
    cbCategoria->setCurrentIndex(cbCategoria->findData(l.texto("categoriaid")));
    lbVendaAtual->setText(numero(l.numero("vendavatual")));
    lbCompraUnidade->setText(l.texto("compraunidade"));
    lbCompraQuantidade->setText(localeBR().toString(l.numero("compraquantidade"), 'f', 3));
    lbVendaQuantidade->setText(localeBR().toString(l.numero("vendaquantidade"), 'f', 3));
    lbVendaTotal->setText(numero(l.numero("vendavtotal")));
    // Translates the button positions into types, in the same order as the table in the
    // TipoItemLinha handler. A line of type service matches none of the four.
    static const int tipos[] = {kTipoItemProduto, kTipoItemComplemento, kTipoItemInsumo, kTipoItemPatrimonial};
    for (int i = 0; i < 4; ++i)
        if (QAbstractButton* b = TipoItemLinha->button(i)) {
            b->setAutoExclusive(false);
            b->setChecked(l.valor("tipo").toInt() == tipos[i]);
            b->setAutoExclusive(true);
        }
    for (const auto& [rotulo, coluna] : m_camposInformacao) {
        const QVariant v = l.valor(coluna);
        rotulo->setText(v.typeId() == QMetaType::Double ? localeBR().toString(v.toDouble(), 'f', 2) : v.toString());
    }
    mostrarCSOSN();
    // Updates the texts of the existing cells in place, which is cheaper than rebuilding the grid.
    // The row test covers a grid that holds fewer rows than there are lines, and setText emits
    // cellChanged, so the flag must still be set here.
    for (int c = 0; c < kColunasGrade.size() && m_atual < gradeItens->rowCount(); ++c) {
        const QVariant v = l.valor(QLatin1String(kColunasGrade.at(c).second));
        if (QTableWidgetItem* celula = gradeItens->item(m_atual, c))
            celula->setText(v.typeId() == QMetaType::Double ? numero(v.toDouble()) : v.toString());
    }
    m_preenchendo = false;
}

// Copies the current line alone to staging; changes to several lines need gravarTodas. A failure
// is written to the log and the line in memory keeps its value, so the window goes on working from
// m_linhas.
void TformImportarXML::gravarStaging()
{
    if (!m_staging || m_atual < 0) return;
    QString erro;
    if (!m_staging->gravar(m_linhas.at(m_atual), &erro)) memoLog->appendPlainText(erro);
}

// The last step of each edit that affects the price. The caller puts the new figure in the line
// first; this recalculates with the window's margin and price basis, stores the line and shows it,
// in that order, so staging and screen both get the recalculated values.
void TformImportarXML::recalcularAtual()
{
    if (m_atual < 0) return;
    recalcularLinha(m_linhas[m_atual], porcentualMargem, base());
    gravarStaging();
    preencherLinha();
}

// Confirms the current line and moves to the next, which lets the user go through the note line by
// line.
void TformImportarXML::salvarLinha()
{
    if (m_atual < 0) return;
    // Written as a negated comparison so that zero, negative values and NaN are all turned back,
    // with the focus on the field to correct.
    if (!(m_linhas.at(m_atual).numero("conversaofator") > 0)) {
        edConversao->setFocus();
        return;
    }
    // The "Gerar ST?" box and the credit box have no handler that stores them, so the code is
    // worked out again from the controls here before the line is saved.
    m_linhas[m_atual].definir("icmscsosn", QString::number(csosnDosControles()));
    gravarStaging();
    // With three lines, saving the one at index 2 gives 3 >= 3 and ends with the message; the line
    // has already been stored by then.
    if (m_atual + 1 >= m_linhas.size()) {
        mensagens().informar(QStringLiteral("Parabéns! Fim da lista..."));
        return;
    }
    irParaLinha(m_atual + 1);
    (checkpercentual->isChecked() ? edIncidencia : edVendaUnidade)->setFocus();
}

// Links the current line to a registered product. A given precoId is used directly; an empty one
// opens the search, and leaving it without a choice changes nothing in the line.
void TformImportarXML::vincularManualmente(const QString& precoId)
{
    if (m_atual < 0) return;
    abas->setCurrentIndex(AbaPrecificacao);
    const QString escolhido = !precoId.isEmpty() ? precoId : escolherNaPesquisa<TformProdutosPesquisa>(this);
    if (escolhido.isEmpty()) return;
    QString erro;
    // On failure the error is shown and the method returns before staging is written or the fields
    // are refilled.
    if (!vincularPreco(formBanco().Banco(), m_linhas[m_atual], escolhido, base(), &erro)) {
        mensagens().erro(erro);
        return;
    }
    gravarStaging();
    preencherLinha();
}

// Takes the first line of the note as the model, whichever line is current. All the lines may
// change, so the whole list is staged and the grid rebuilt, where a single edit would need only
// gravarStaging and preencherLinha.
void TformImportarXML::aplicarPrimeiraEmTodas()
{
    aplicarIncidenciasDaPrimeira(m_linhas, porcentualMargem, base());
    QString erro;
    if (m_staging && !m_staging->gravarTodas(m_linhas, &erro)) memoLog->appendPlainText(erro);
    preencherGrade();
    preencherLinha();
    mensagens().informar(QStringLiteral("A configurações da Margem e Incidências na Venda do Item #01 foi aplicada em "
                                        "todos os itens da nota!"));
}

// Applies at once what ConfigMesmaUnidadeCompraVenda does during a load. It does not call
// recalcularLinha; the outcome of aplicarUnidadeCompra is staged and shown as it is.
void TformImportarXML::aplicarUnidadeCompraEmTodas()
{
    aplicarUnidadeCompra(m_linhas);
    QString erro;
    if (m_staging && !m_staging->gravarTodas(m_linhas, &erro)) memoLog->appendPlainText(erro);
    preencherGrade();
    preencherLinha();
    mensagens().informar(QStringLiteral("Todas a Unidade de Compra foi aplicada para a Unidade de Venda."));
}

void TformImportarXML::cadastrarNaoVinculados()
{
    marcarNaoVinculados(m_linhas);
    QString erro;
    if (m_staging && !m_staging->gravarTodas(m_linhas, &erro)) memoLog->appendPlainText(erro);
    // The grid has no column for this mark, so refilling the current line is enough and no rebuild
    // is needed.
    preencherLinha();
}

// Validates, imports and closes the window. When the import is refused, fails or is cancelled, the
// lines and the button stay as they were, so the user can correct the data and try again.
void TformImportarXML::concluir()
{
    if (m_linhas.isEmpty()) return;
    const ValidacaoCompra v = validarLinhasCompra(m_linhas);
    if (!v.ok) {
        // The validation gives the position of the line at fault, and the window moves there with
        // the pricing page open before the message appears.
        irParaLinha(v.linha);
        abas->setCurrentIndex(AbaPrecificacao);
        if (!v.log.isEmpty()) memoLog->appendPlainText(v.log);
        mensagens().avisar(v.mensagem);
        return;
    }
    // The tab has to be visible before it can become the current one; from here on F3 reaches it
    // too.
    abas->setTabVisible(AbaConclusao, true);
    abas->setCurrentIndex(AbaConclusao);
    // Drops the messages gathered while loading and editing, so the log shows this attempt alone.
    memoLog->clear();
    OpcoesConclusao o;
    o.precoMedio = configPrecoMedio->isChecked();
    o.cadastrarFornecedor = MenuCadastrarFornecedor->isChecked();
    o.controlarEstoque = controlarestoque;
    o.controlarEntrega = controlarentrega;
    o.dataEntrada = edDataEntrada->date();
    o.cnpjFornecedor = edCNPJFornecedor->text().trimmed();
    // Qt keeps override cursors on a stack, so this call needs exactly one restoreOverrideCursor.
    // That comes right after the import and before any message box, so the dialogs do not show the
    // wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ResultadoConclusao r = concluirImportacaoCompra(m_nota, m_linhas, o);
    QApplication::restoreOverrideCursor();
    // The log is shown for a failed import as well as for a finished one, before the result is
    // tested.
    for (const QString& l : r.log) memoLog->appendPlainText(l);
    if (!r.ok) {
        // Three outcomes are told apart: a refusal gives a warning, a cancellation by the user
        // gives no message, and anything else is reported as an error.
        if (!r.recusa.isEmpty())
            mensagens().avisar(QStringLiteral("Nada foi gravado.\r\r") + r.recusa);
        else if (!r.cancelado)
            mensagens().erro(QStringLiteral("Nada foi gravado.\r\r") + r.erro);
        return;
    }
    for (const QString& a : r.avisos) mensagens().avisar(a);
    comercioid = r.comercioId;
    QString erro;
    if (m_staging && !m_staging->gravarTodas(m_linhas, &erro)) memoLog->appendPlainText(erro);
    // Disabled before the sale window opens, because F4 and F5 test this button; the same note
    // cannot be concluded a second time from here while that window is up.
    btnConcluir->setEnabled(false);
    ganchosFinanceiro().abrirVenda(this, comercioid);
    accept();
}

// Makes a label that looks like a link and runs acao with any mouse button. The caption is placed
// inside HTML for the underline, so it is escaped first; otherwise a "<" or "&" in it would be
// read as markup.
QLabel* TformImportarXML::rotuloClicavel(const QString& texto, QWidget* pai, std::function<void()> acao)
{
    auto* r = new QLabel(QStringLiteral("<u>%1</u>").arg(texto.toHtmlEscaped()), pai);
    r->setCursor(Qt::PointingHandCursor);
    aoClicar(r, std::move(acao), Qt::AllButtons);
    return r;
}

// Refills the category box for the company of the session. clear() also drops the selection, so
// the current line's category is looked up again afterwards. A failed query is only logged.
void TformImportarXML::carregarCategorias()
{
    QString erro;
    const QList<QPair<QString, QString>> lista =
        categoriasPrecificacao(formBanco().Banco(), lerSessao(&TSessaoGlobal::empresaId), &erro);
    if (!erro.isEmpty()) memoLog->appendPlainText(erro);
    // Restored at the end instead of being set to false, so a fill already under way stays
    // protected.
    const bool antes = m_preenchendo;
    m_preenchendo = true;
    cbCategoria->clear();
    for (const auto& [id, nome] : lista) cbCategoria->addItem(nome, id);
    if (m_atual >= 0 && m_atual < m_linhas.size())
        cbCategoria->setCurrentIndex(cbCategoria->findData(m_linhas.at(m_atual).texto("categoriaid")));
    m_preenchendo = antes;
}

// Translates the line's stored code into the three tax controls; csosnDosControles does the
// opposite. A code that exibirCSOSN cannot translate, and the 0 used when there is no line, show
// the default controls.
void TformImportarXML::mostrarCSOSN()
{
    const int codigo = m_atual >= 0 ? m_linhas.at(m_atual).valor("icmscsosn").toInt() : 0;
    const ControlesCSOSN c = exibirCSOSN(codigo).value_or(ControlesCSOSN{});
    const bool antes = m_preenchendo;
    m_preenchendo = true;
    // findText gives -1 for a situation that is not listed, and std::max turns that into 0, the
    // blank entry.
    cbSituacao->setCurrentIndex(std::max(0, cbSituacao->findText(c.situacao)));
    checkGerarST->setChecked(c.gerarST);
    cbCredito->setCurrentIndex(c.credito == kCreditoSim ? 1 : 0);
    // Asked for explicitly because currentIndexChanged stays silent when the index is already the
    // right one. It must come after the selection, since it reads the text now shown.
    const VisibilidadeCSOSN v = ajustarControlesCSOSN(cbSituacao->currentText());
    checkGerarST->setVisible(v.gerarST);
    cbCredito->setVisible(v.credito);
    m_preenchendo = antes;
}

int TformImportarXML::csosnDosControles() const
{
    return calcularCSOSN(cbSituacao->currentText(), checkGerarST->isChecked(),
                         cbCredito->currentIndex() == 1 ? kCreditoSim : kCreditoNao);
}

// Takes the typed percentage into the current line and empties the field. Emptying it is what
// prevents a double entry: Enter calls this method, the focus then leaves the field, and the
// editingFinished that follows finds no text and returns.
void TformImportarXML::somarIncidenciaDigitada()
{
    if (m_atual < 0 || m_preenchendo || edIncidencia->text().isEmpty()) return;
    somarIncidencia(m_linhas[m_atual], edIncidencia->text());
    edIncidencia->clear();
    recalcularAtual();
}

void TformImportarXML::focarAposIncidencia()
{
    (checkvalorfixo->isChecked() ? edIncidenciaFixa : edVendaUnidade)->setFocus();
}

// The keys that move between the pricing fields; true when the key was used here.
bool TformImportarXML::teclaPrecificacao(QObject* objeto, int tecla)
{
    // Qt gives the main Enter key and the keypad's one different codes, and both must work here.
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    const bool apagar = tecla == Qt::Key_Backspace;
    if (objeto == edConversao) {
        if (enter) edMargem->setFocus();
        else if (apagar) edVendaUnidade->setFocus();
        // Returning true consumes the key, so Backspace in this field moves back to the sale unit
        // and deletes nothing.
        return enter || apagar;
    }
    if (objeto == edIncidencia) {
        if (enter) {
            somarIncidenciaDigitada();
            // The percentage has to be taken in first, because moving the focus ends the editing
            // of the field.
            focarAposIncidencia();
            return true;
        }
        // The minus key moves on to the total instead of being typed, so a negative percentage
        // cannot be entered from the keyboard here. Backspace is not handled in this field and
        // deletes as usual.
        if (tecla == Qt::Key_Minus) {
            edIncidenciaTotal->setFocus();
            return true;
        }
        return false;
    }
    if (objeto == edIncidenciaTotal) {
        if (enter) edIncidenciaFixa->setFocus();
        else if (apagar) edIncidencia->setFocus();
        return enter || apagar;
    }
    if (objeto == edIncidenciaFixa) {
        if (enter) edVendaUnidade->setFocus();
        else if (apagar) edIncidencia->setFocus();
        return enter || apagar;
    }
    if (objeto == edNovoPreco && enter) {
        // Leaving the edit stores the typed price before the line is saved.
        if (auto* salvar = findChild<QPushButton*>(QStringLiteral("btnSalvarLinha"))) salvar->setFocus();
        // Runs after the focus has moved, so the typed price is already in the line; salvarLinha
        // then goes on to the next line and sets the focus itself.
        salvarLinha();
        return true;
    }
    return false;
}

// Sends the XML to the fiscal emitter for printing, after checking that the emitter is installed.
// The path is made absolute so that it does not depend on the working folder of this program.
void TformImportarXML::verDanfe(const QString& caminho)
{
    if (!emissorInstalado()) {
        mensagens().avisar(QStringLiteral("Para utilizar essa função é necessário ter feito a homologação fiscal.\r\r"
                                          "Entre em contato com o suporte para maiores informações..."));
        return;
    }
    // The emitter prints on its own; its answer is not read.
    filaEmissor().enviar(comandoImprimirDanfe(QFileInfo(caminho).absoluteFilePath(), true));
}

// Opens the public NFe consultation page in the system's browser; the file obtained there still
// has to be picked by hand.
void TformImportarXML::baixarXMLOnline()
{
    QDesktopServices::openUrl(QUrl(enderecoConsultaNFeOnline()));
}

void TformImportarXML::mostrarSoma(const QString& coluna)
{
    // The marker set on the caption "Custo por Unidade": the click changes all the lines instead
    // of showing a sum.
    if (coluna == QLatin1String("*conversao")) {
        redefinirConversoes();
        return;
    }
    static const QHash<QString, QString> textos{
        {"compravimpostos", "Impotos na Compra: "},
        {"compravtotal", "Valor Total dos Produtos: "},
        {"compravacrescimos", "Frete + Seguro + Outros + Extras: "},
        {"compravdescontos", "Descontos: "},
        {"compractotal", "Total Geral dos Custos = Total da Nota = "}};
    // The sum is taken from m_linhas, so it includes edits not yet concluded. A column without an
    // entry in the table would show its sum with no text before it.
    mensagens().informar(textos.value(coluna) + textoSomaDasLinhas(somaDasLinhas(m_linhas, coluna)));
}

// Resets the conversion of all the lines at once with the window's margin and price basis, with no
// question asked first. The result is staged as a whole and both views are refreshed before the
// user is told.
void TformImportarXML::redefinirConversoes()
{
    redefinirConversao(m_linhas, porcentualMargem, base());
    QString erro;
    if (m_staging && !m_staging->gravarTodas(m_linhas, &erro)) memoLog->appendPlainText(erro);
    preencherGrade();
    preencherLinha();
    mensagens().informar(QStringLiteral("AVISO: OPERACAO DE CONVERSAO REALIZADA COM SUCESSO!"));
}
