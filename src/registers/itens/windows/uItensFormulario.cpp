/*
 * Builds the item registration window and moves data between its controls, two record buffers and
 * m_cadastro, which holds the item's prices, ingredients and complement groups. The constructor
 * builds the tabs once; aoCarregar then opens the details of the item, fills the controls and
 * chooses the visible tabs by the item's kind and by whether it is stored. The fiscal pages edit
 * m_precoAtual, a copy of one price variant, so guardarPrecoAtual has to hand that copy back
 * before m_cadastro is listed or saved, and carregarVariacao takes a fresh copy afterwards. A save
 * passes through validar and gravarRegistro, which rebuilds the price list from what was stored.
 * Stock counts and photo uploads take their own path and are carried out at once.
 */
#include "registers/itens/windows/uItensFormulario.h"

#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/windows/base/campos/camposValor.h"

#include "core/text/formato/formatoRegional.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/direitosCadastros.h"
#include "registers/itens/funcaoCSOSN.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/itens/funcaoItemEnviarFoto.h"
#include "registers/itens/windows/fotoItemJanela.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "registers/categorias/windows/uCategoriasFormulario.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/categorias/windows/uComplementosVinculo.h"
#include "registers/categorias/windows/uComplementosPesquisa.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/estoque/windows/uEstoquesFormulario.h"
#include "registers/itens/windows/uItensFormularioInsumo.h"
#include "registers/itens/windows/uItensFormularioPreco.h"
#include "registers/itens/windows/uItensOnline.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QPointer>
#include <QThreadPool>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The accents setting is written by the checkbox and read back by aoMostrar through this one name,
// so both must keep using the same file.
const QString kArquivoLocal = kArquivoConfigLocal;

// Makes an empty grid with one column per title. Cells cannot be typed in, because changes are
// made in dialogs, and a single whole row is selected at a time, which is what lets chaveAtual
// speak of one current record.
QTableWidget* tabela(QWidget* pai, const QString& nome, const QStringList& titulos)
{
    auto* t = new QTableWidget(0, titulos.size(), pai);
    t->setObjectName(nome);
    t->setHorizontalHeaderLabels(titulos);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Appends a row and hides the record's key in the first cell under Qt::UserRole, where chaveAtual
// looks for it. textos needs at least one entry, since a row without a cell in column 0 would have
// nowhere to keep the key.
void linha(QTableWidget* t, const QString& chave, const QStringList& textos)
{
    const int r = t->rowCount();
    t->insertRow(r);
    for (int c = 0; c < textos.size(); ++c) {
        auto* it = new QTableWidgetItem(textos[c]);
        if (c == 0) it->setData(Qt::UserRole, chave);
        t->setItem(r, c, it);
    }
}

// Returns the key of the current row, or of the first row when none is current, or an empty string
// for an empty grid. With three rows and currentRow() at -1, r becomes 0 and the first record's
// key comes back, so the edit and remove buttons work on the first row until the user picks
// another.
QString chaveAtual(const QTableWidget* t)
{
    const int r = t->currentRow() >= 0 ? t->currentRow() : (t->rowCount() > 0 ? 0 : -1);
    return r < 0 ? QString() : t->item(r, 0)->data(Qt::UserRole).toString();
}

QString moeda(const QVariant& v) { return floatParaMoeda(v.toDouble()); }

// The object name matters beyond styling: carregarPrecos finds the edit and deactivate buttons
// again through findChild by the names given here.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}
}

// The base class is constructed before the members, so registro() can already be passed to
// m_cadastro here. m_precoAtual is a second buffer, on the prices table, that the fiscal pages are
// bound to.
TformItensFormulario::TformItensFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formItensFormulario"), QStringLiteral("itens"), pai)
    , m_cadastro(registro())
    , m_precoAtual(QStringLiteral("itensprecos"), QStringLiteral("itemid"))
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Itens ::."));
    resize(900, 620);
    // Created before the builders run, because each of them uses it as parent and adds its own
    // page to it. The order of the calls below is the order of the tabs on the screen.
    abas = new QTabWidget(this);
    montarAbaPrincipal();
    montarAbaPrecos();
    montarAbaComplementos();
    montarAbaInsumos();
    montarAbaEstoque();
    montarAbaFinanceiro();
    montarAbaFiscal();

    QHBoxLayout* variacao = montarBarraVariacao();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(variacao);
    // The fiscal and stock pages are taller and wider than the smallest screen: they scroll,
    // "Salvar" stays in view.
    layout->addWidget(areaRolavel(abas, this), 1);
    layout->addWidget(barraBotoes());

    // A price kept only in the window is not thrown away without a question.
    disconnect(btnCancelar, &QPushButton::clicked, this, nullptr);
    // The disconnect above removes the handlers already connected from this button to the window.
    // Without it a click could run an earlier handler as well as the question asked by
    // fecharPerguntando.
    connect(btnCancelar, &QPushButton::clicked, this, &TformItensFormulario::fecharPerguntando);
    atalho(QKeySequence(Qt::Key_F2), [this] { salvarENovo(); });
    // The main tab is brought forward before the focus is set, since a box on a page that is not
    // shown cannot take the keyboard at once.
    atalho(QKeySequence(Qt::Key_F3), [this] {
        abas->setCurrentWidget(TabDados);
        controle("barras")->setFocus();
    });
}

// The three helpers add to the same vertical layout, so their order is the order from top to
// bottom: fields, first prices and quantity, photo.
void TformItensFormulario::montarAbaPrincipal()
{
    TabDados = new QWidget(abas);
    auto* ld = new QVBoxLayout(TabDados);
    montarCamposPrincipais(ld);
    montarPrecoEQuantidade(ld);
    montarFoto(ld);
    abas->addTab(TabDados, QStringLiteral("Principal"));
}

// The item's own fields, its category (listed by its kind) and the rules of kind and delivery.
void TformItensFormulario::montarCamposPrincipais(QVBoxLayout* ld)
{
    const auto M = FormatoEdicao::Maiusculas;
    // The id is there to be copied, not read: the label names what a click does.
    auto* lbId = new RotuloCopiar([this] { return id; }, TabDados);
    lbId->setObjectName(QStringLiteral("lbId"));
    lbId->setText(QStringLiteral("Copiar ID"));
    ld->addWidget(lbId, 0, Qt::AlignRight);
    const PesquisaCampo empresa{[](QWidget* p) {
                                    return escolherNaPesquisa<TformEmpresasPesquisa>(
                                        p, [](TformEmpresasPesquisa& e) { e.somentePesquisa = 1; });
                                },
                                "empresas", "nome", "* Todas *"};
    // The coluna of each entry ties a control to a column of the item's own record, and the rest
    // of the window finds the control again by that name, as in controle("barras") or
    // grupo("tipo"). Renaming a column here means changing those lookups too. No buffer is passed,
    // unlike in the fiscal pages, so these values belong to the item and not to one price.
    QFormLayout* form = montarCampos(TabDados, {
        {.rotulo = "Código de Barras", .coluna = "barras", .nome = "edBarras"},
        {.rotulo = "Nome", .coluna = "nome", .formato = M, .obrigatorio = true, .nome = "edNome",
         .mensagem = "Informe a descrição do item"},
        {.rotulo = "Fabricante / Marca / Referência", .coluna = "fabricante", .formato = M, .nome = "edFabricante"},
        {.rotulo = "Unidade de Venda / Uso", .coluna = "unidade", .nome = "cbUnidade",
         .opcoes = opcoesDeTextos({"CX", "DUZIA", "FARDO", "KG", "LITRO", "M", "M2", "M3", "ML", "PACOTE", "PC", "ROLO",
                                   "SACO", "UNID"})},
        {.rotulo = "Comissão (%)", .coluna = "comissao", .formato = FormatoEdicao::Moeda, .nome = "edComissao"},
        {.rotulo = "Tipo de Item", .coluna = "tipo", .nome = "grupoTipo", .tipo = TipoCampo::Radios,
         .opcoes = {{"Produto", kTipoItemProduto}, {"Complemento", kTipoItemComplemento}, {"Insumo", kTipoItemInsumo},
                    {"Serviço", kTipoItemServico}, {"Item Patrimonial", kTipoItemPatrimonial}}},
        {.rotulo = "Status", .coluna = "status", .tipo = TipoCampo::Radios, .opcoes = {{"Ativo", 1}, {"Inativo", 0}}},
        {.rotulo = "Controlar Estoque?", .coluna = "controlarestoque", .tipo = TipoCampo::Radios,
         .opcoes = {{"Sim", 1}, {"Não", 0}}},
        {.rotulo = "Controlar Entrega?", .coluna = "controlarentrega", .nome = "grupoEntrega", .tipo = TipoCampo::Radios,
         .opcoes = {{"Sim", 1}, {"Não", 0}}},
        {.rotulo = "Local da Entrega", .coluna = "localid", .nome = "cbLocal",
         .opcoesConsulta = consultaLocaisEntrega(lerSessao(&TSessaoGlobal::empresaId))},
        {.rotulo = "Estoque Mínimo", .coluna = "minestoque", .formato = FormatoEdicao::Quantidade, .nome = "edMinEstoque"},
        {.rotulo = "Empresa (se não informado, estará visível em todas)", .coluna = "empresaid", .nome = "edEmpresa",
         .pesquisa = empresa},
    });
    // The category list follows the item's kind, so the window fills it itself.
    cbCategoria = new QComboBox(TabDados);
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    // Bound to the record like the declared fields, but its entries come from carregarCategorias,
    // which must run before exibirRegistro can find the stored category among them.
    vincular(cbCategoria, QStringLiteral("categoriaid"));
    auto* escolherCategoria = botao(TabDados, "btnCategoria", QStringLiteral("..."));
    // The kind is read from the record at the moment of the click, so the picker lists the
    // categories that fit the kind chosen now, even if it has not been saved.
    connect(escolherCategoria, &QPushButton::clicked, this, [this] {
        const int t = registro().valor("tipo").toInt();
        const QString escolhida = escolherNaPesquisa<TformCategoriasPesquisa>(this, [t](TformCategoriasPesquisa& p) {
            p.tipodecategoria = tipoCategoriaDoItem(t);
            p.titulo = tituloCategoriaDoItem(t);
        });
        // The list is read again before the pick goes into the record, so that a category added in
        // the meantime is among the entries when exibirRegistro selects it.
        carregarCategorias();
        // Closing the picker without a pick clears the category.
        registro().definir("categoriaid", escolhida.isEmpty() ? QVariant() : QVariant(escolhida));
        exibirRegistro();
    });
    // A category missing from the list is registered from here, as other lookups offer.
    auto* incluirCategoria = botao(TabDados, "btnIncluirCategoria", QStringLiteral("Incluir"));
    // The id of the new category is made here and given to the dialog, so once it is accepted the
    // same id can be put on the item without searching for the row. Cancelling leaves the item's
    // category as it was. The list is reloaded before the record is shown, because the box can
    // only select an entry it holds.
    connect(incluirCategoria, &QPushButton::clicked, this, [this] {
        const int t = registro().valor("tipo").toInt();
        TformCategoriasFormulario f(this);
        f.id = novoId();
        f.tipodecategoria = tipoCategoriaDoItem(t);
        f.titulo = tituloCategoriaDoItem(t);
        if (f.exec() != QDialog::Accepted) return;
        carregarCategorias();
        registro().definir("categoriaid", f.id);
        exibirRegistro();
    });
    auto* linhaCategoria = new QHBoxLayout;
    linhaCategoria->addWidget(cbCategoria, 1);
    linhaCategoria->addWidget(escolherCategoria);
    linhaCategoria->addWidget(incluirCategoria);
    // Rows count from 0: barcode is 0, name is 1 and manufacturer is 2, so the category lands
    // right after the manufacturer and pushes the unit down. Adding or moving a field above this
    // point calls for another number here.
    form->insertRow(3, QStringLiteral("Categoria"), linhaCategoria);
    edNome = controle<QLineEdit>("nome");
    connect(edNome, &QLineEdit::editingFinished, this, &TformItensFormulario::aoSairNome);
    // idClicked comes from a user's click and not from a button checked by code, so loading an
    // item does not trigger it. Both calls read the kind from the record and not from the button,
    // so they depend on the field's binding having written the new kind before this handler runs.
    connect(grupo("tipo"), &QButtonGroup::idClicked, this, [this] {
        carregarCategorias();
        aplicarAbas();
    });
    // As this too answers user clicks alone, opening a stored item does not replace its delivery
    // place; only a change of the answer does.
    connect(grupo("controlarentrega"), &QButtonGroup::idClicked, this, &TformItensFormulario::aoSairEntrega);
}

// A new item's first prices and stock, the accents setting and the online catalogue.
void TformItensFormulario::montarPrecoEQuantidade(QVBoxLayout* ld)
{
    // Meant for an item with no price yet or with a single one: carregarPrecos hides the group as
    // soon as two prices are listed, because one pair of boxes cannot stand for both.
    grupoPrecos = new QGroupBox(TabDados);
    grupoPrecos->setObjectName(QStringLiteral("grupoPrecos"));
    auto* lp = new QFormLayout(grupoPrecos);
    // Read whole by the kit's reader, which tells what is no amount: a key dropped by a
    // validator, or a text cut at a typing limit, would store another price unseen.
    const auto caixa = [](auto* e, const char* nome, const QString& rotulo) {
        // The generic parameter lets the helper return the box's own type, so the money and
        // quantity members need no cast. The boxes start with "0" instead of empty, the same value
        // aoCarregar puts back for a new item.
        e->setObjectName(QString::fromLatin1(nome));
        e->definirRotulo(rotulo);
        e->setText(QStringLiteral("0"));
        return e;
    };
    edPrecoCusto = caixa(new CampoMoeda(grupoPrecos), "edPrecoCusto", QStringLiteral("Preço de Compra"));
    edPrecoVenda = caixa(new CampoMoeda(grupoPrecos), "edPrecoVenda", QStringLiteral("Preço de Venda"));
    lp->addRow(QStringLiteral("Preço de Compra"), edPrecoCusto);
    lp->addRow(QStringLiteral("Preço de Venda"), edPrecoVenda);
    ld->addWidget(grupoPrecos);
    edQuantidadeInicial = caixa(new CampoQuantidade(TabDados), "edQuantidadeInicial", QStringLiteral("Qtd. Atual"));
    // For a price that is already stored, leaving this box records a stock count straight away;
    // for a new item the text waits for the save. aoSairQuantidade tells the two cases apart.
    connect(edQuantidadeInicial, &QLineEdit::editingFinished, this, &TformItensFormulario::aoSairQuantidade);
    checkTiraAcentos = new QCheckBox(QStringLiteral("Tirar Acentos"), TabDados);
    checkTiraAcentos->setObjectName(QStringLiteral("checkTiraAcentos"));
    // Connected to clicked and not to toggled, so that setChecked in aoMostrar does not write the
    // file again. The value is kept as the text "true" or "false", and aoMostrar compares it with
    // "true" letter by letter.
    connect(checkTiraAcentos, &QCheckBox::clicked, this, [](bool marcado) {
        gravarINIString(QStringLiteral("CadastroProdutos"), QStringLiteral("TiraAcentos"),
                        marcado ? QStringLiteral("true") : QStringLiteral("false"), kArquivoLocal);
    });
    auto* linhaQtd = new QHBoxLayout;
    linhaQtd->addWidget(new QLabel(QStringLiteral("Qtd. Atual"), TabDados));
    linhaQtd->addWidget(edQuantidadeInicial);
    linhaQtd->addWidget(checkTiraAcentos);
    auto* catalogo = botao(TabDados, "btnCatalogo", QStringLiteral("Catálogo Online"));
    connect(catalogo, &QPushButton::clicked, this, &TformItensFormulario::abrirCatalogo);
    linhaQtd->addWidget(catalogo);
    linhaQtd->addStretch(1);
    ld->addLayout(linhaQtd);
    ld->addWidget(new QLabel(QStringLiteral("Tecla [F2] salva o cadastro atual e inicia um novo cadastro sem sair da tela!"),
                             TabDados));
}

void TformItensFormulario::montarFoto(QVBoxLayout* ld)
{
    foto = new QLabel(TabDados);
    foto->setObjectName(QStringLiteral("foto"));
    foto->setFixedSize(160, 160);
    // The picture is stretched to the fixed 160 by 160 square whatever its proportions, so a photo
    // of another size cannot change the layout of the tab.
    foto->setScaledContents(true);
    foto->setFrameShape(QFrame::Box);
    foto->setCursor(Qt::PointingHandCursor);
    lbAlterarFoto = new QLabel(QStringLiteral("(clique na foto para alterar)"), TabDados);
    lbAlterarFoto->setObjectName(QStringLiteral("lbAlterarFoto"));
    lbAlterarFoto->setCursor(Qt::PointingHandCursor);
    for (QLabel* clicavel : {foto, lbAlterarFoto}) aoClicar(clicavel, [this] { novaFoto(); });
    auto* linhaFoto = new QHBoxLayout;
    linhaFoto->addWidget(foto);
    linhaFoto->addWidget(lbAlterarFoto, 0, Qt::AlignBottom);
    linhaFoto->addStretch(1);
    ld->addLayout(linhaFoto);
    // Held in a replaceable function, so another way of choosing the file can be put in its place.
    // The dialog returns an empty string when it is cancelled, and novaFoto takes an empty name as
    // giving up.
    escolherArquivoFoto = [](QWidget* pai) {
        return QFileDialog::getOpenFileName(pai, QStringLiteral("Escolha a foto do item"), QString(),
                                            QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp *.gif)"));
    };
}

void TformItensFormulario::montarAbaPrecos()
{
    TabPrecos = new QWidget(abas);
    TabPrecos->setObjectName(QStringLiteral("TabPrecos"));
    auto* lpr = new QVBoxLayout(TabPrecos);
    checkInativos = new QCheckBox(QStringLiteral("Exibir Preços Desativados?"), TabPrecos);
    checkInativos->setObjectName(QStringLiteral("checkInativos"));
    connect(checkInativos, &QCheckBox::toggled, this, [this] {
        // The list with deactivated prices has other positions than the list without them, so the
        // old index could point to another variant. Edits are not lost by the reset:
        // carregarPrecos starts with guardarPrecoAtual, which goes by the id in the copy and not
        // by this index.
        m_indicePreco = 0;
        carregarPrecos();
    });
    gridPrecos = tabela(TabPrecos, "gridPrecos",
                        {"Preço de Compra", "Preço de Venda", "Detalhe do Preço", "Cód. de Barras"});
    connect(gridPrecos, &QTableWidget::cellDoubleClicked, this, &TformItensFormulario::editarPreco);
    auto* bp = new QHBoxLayout;
    auto* novo = botao(TabPrecos, "btnNovoPreco", QStringLiteral("Novo Preço"));
    auto* editar = botao(TabPrecos, "btnEditarPreco", QStringLiteral("Editar Preço"));
    auto* desativar = botao(TabPrecos, "btnDesativarPreco", QStringLiteral("Desativar Preço"));
    connect(novo, &QPushButton::clicked, this, &TformItensFormulario::novoPreco);
    connect(editar, &QPushButton::clicked, this, &TformItensFormulario::editarPreco);
    // Deactivating goes through the same price dialog as editing, so the click itself changes
    // nothing; what counts is what the user accepts there.
    connect(desativar, &QPushButton::clicked, this, &TformItensFormulario::editarPreco);
    for (QPushButton* b : {novo, editar, desativar}) bp->addWidget(b);
    bp->addStretch(1);
    bp->addWidget(checkInativos);
    lpr->addLayout(bp);
    lpr->addWidget(gridPrecos, 1);
    lpr->addLayout(barraFechar(TabPrecos));
    abas->addTab(TabPrecos, QStringLiteral("Preços"));
}

// Two grids, one depending on the other: the upper lists the groups linked to the current variant,
// the lower the complements of the group selected above. A change of the current cell in the upper
// grid refills the lower one.
void TformItensFormulario::montarAbaComplementos()
{
    TabComplementos = new QWidget(abas);
    TabComplementos->setObjectName(QStringLiteral("TabComplementos"));
    auto* lco = new QVBoxLayout(TabComplementos);
    auto* bg = new QHBoxLayout;
    auto* vincular = botao(TabComplementos, "btnVincularGrupo", QStringLiteral("Novo Grupo..."));
    auto* desvincular = botao(TabComplementos, "btnDesvincularGrupo", QStringLiteral("Desvincular Grupo..."));
    connect(vincular, &QPushButton::clicked, this, &TformItensFormulario::vincularGrupo);
    connect(desvincular, &QPushButton::clicked, this, &TformItensFormulario::desvincularGrupo);
    bg->addWidget(new QLabel(QStringLiteral("Grupos de Complementos"), TabComplementos));
    bg->addStretch(1);
    bg->addWidget(vincular);
    bg->addWidget(desvincular);
    lco->addLayout(bg);
    gridGrupos = tabela(TabComplementos, "gridGrupos", {"#", "Grupo de Complemento", "Descrição Visível"});
    // This signal also fires when the user moves between columns of one row, and when rows are
    // removed while the grid is refilled. carregarComplementosGrupo therefore has to cope with a
    // grid that has no rows at that moment.
    connect(gridGrupos, &QTableWidget::currentCellChanged, this, &TformItensFormulario::carregarComplementosGrupo);
    connect(gridGrupos, &QTableWidget::cellDoubleClicked, this, &TformItensFormulario::editarGrupo);
    auto* editarG = botao(TabComplementos, "btnEditarGrupo", QStringLiteral("Editar Grupo"));
    connect(editarG, &QPushButton::clicked, this, &TformItensFormulario::editarGrupo);
    // The bar holds four things by now: label, stretch, new and unlink. Position 4 - 1 = 3 puts
    // the edit button between the two others instead of at the end.
    bg->insertWidget(bg->count() - 1, editarG);
    // Creates a menu entry owned by the grid it belongs to. With the ActionsContextMenu policy Qt
    // builds the right-click menu from the widget's own actions, in the order they were added, so
    // no menu object is needed.
    const auto acao = [this](QWidget* alvo, const QString& texto, auto slot) {
        auto* a = new QAction(texto, alvo);
        connect(a, &QAction::triggered, this, slot);
        alvo->addAction(a);
        return a;
    };
    gridGrupos->setContextMenuPolicy(Qt::ActionsContextMenu);
    acao(gridGrupos, QStringLiteral("Novo Grupo..."), &TformItensFormulario::vincularGrupo);
    acao(gridGrupos, QStringLiteral("Editar Grupo..."), &TformItensFormulario::editarGrupo);
    acao(gridGrupos, QStringLiteral("Desvincular Grupo..."), &TformItensFormulario::desvincularGrupo);
    lco->addWidget(gridGrupos, 1);
    lco->addWidget(new QLabel(QStringLiteral("Complementos do Grupo"), TabComplementos));
    gridComplementosGrupo = new TGradeConsulta(QStringLiteral("gridComplementosGrupo"), TabComplementos);
    // The first text of each entry is a column name that the query of carregarComplementosGrupo
    // has to return; the second is only the title on the screen.
    gridComplementosGrupo->definirColunas({
        {"itemnome", QStringLiteral("Complemento"), 220},
        {"nomenovo", QStringLiteral("Nome Visível"), 160},
        {"venda", QStringLiteral("Preço Original"), 100, FormatoCampo::MoedaRegional, Qt::AlignCenter},
        {"preconovo", QStringLiteral("Novo Preço"), 100, FormatoCampo::MoedaRegional, Qt::AlignCenter},
    });
    lco->addWidget(gridComplementosGrupo, 1);
    gridComplementosGrupo->setContextMenuPolicy(Qt::ActionsContextMenu);
    acao(gridComplementosGrupo, QStringLiteral("Editar"), &TformItensFormulario::editarComplementoGrupo);
    acao(gridComplementosGrupo, QStringLiteral("Remover"), &TformItensFormulario::removerComplementoGrupo);
    acao(gridComplementosGrupo, QStringLiteral("Incluir Novo"), &TformItensFormulario::vincularGrupo);
    connect(gridComplementosGrupo, &QAbstractItemView::doubleClicked, this, &TformItensFormulario::editarComplementoGrupo);
    lco->addLayout(barraFechar(TabComplementos));
    abas->addTab(TabComplementos, QStringLiteral("Complementos"));
}

void TformItensFormulario::montarAbaInsumos()
{
    TabInsumos = new QWidget(abas);
    TabInsumos->setObjectName(QStringLiteral("TabInsumos"));
    auto* li = new QVBoxLayout(TabInsumos);
    // Bound to the item's own record, as no other buffer is passed: how ingredients are taken from
    // stock is one choice for the item, while the ingredient list itself belongs to each price
    // variant.
    montarCampos(TabInsumos, {{.rotulo = "Tipo de Baixa:", .coluna = "insumobaixa", .tipo = TipoCampo::Radios,
                               .opcoes = {{"Venda", 0}, {"Produção", 1}}}});
    // The order of these five columns is repeated in carregarInsumos, which fills them, and in
    // imprimirInsumos, which pairs them with field names. A column added or moved here has to
    // follow in both.
    gridInsumos = tabela(TabInsumos, "gridInsumos", {"Quantidade", "Descrição", "Preço", "Custo", "% do Custo"});
    li->addWidget(gridInsumos, 1);
    lbCustoInsumos = new QLabel(TabInsumos);
    lbCustoInsumos->setObjectName(QStringLiteral("lbCustoInsumos"));
    li->addWidget(lbCustoInsumos);
    auto* bi = new QHBoxLayout;
    auto* novoIns = botao(TabInsumos, "btnNovoInsumo", QStringLiteral("Novo Insumo"));
    auto* removerIns = botao(TabInsumos, "btnRemoverInsumo", QStringLiteral("Remover Insumo"));
    connect(novoIns, &QPushButton::clicked, this, &TformItensFormulario::novoInsumo);
    auto* editarIns = botao(TabInsumos, "btnEditarInsumo", QStringLiteral("Editar Insumo"));
    connect(removerIns, &QPushButton::clicked, this, &TformItensFormulario::removerInsumo);
    connect(editarIns, &QPushButton::clicked, this, &TformItensFormulario::editarInsumo);
    connect(gridInsumos, &QTableWidget::cellDoubleClicked, this, &TformItensFormulario::editarInsumo);
    auto* imprimirIns = botao(TabInsumos, "btnImprimirInsumos", QStringLiteral("Imprimir"));
    connect(imprimirIns, &QPushButton::clicked, this, &TformItensFormulario::imprimirInsumos);
    bi->addWidget(novoIns);
    bi->addWidget(editarIns);
    bi->addWidget(removerIns);
    bi->addWidget(imprimirIns);
    bi->addStretch(1);
    bi->addWidget(botaoFechar(TabInsumos));
    li->addLayout(bi);
    auto* ajuda = new QLabel(QStringLiteral(
        "Caso este item seja produzido, você pode colocar uma estimativa média dos itens gastos na produção do mesmo. "
        "Assim, ao vender o item, será dado baixa no estoque dos insumos na quantidade informada informada aqui."), TabInsumos);
    ajuda->setWordWrap(true);
    li->addWidget(ajuda);
    abas->addTab(TabInsumos, QStringLiteral("Insumos"));
}

void TformItensFormulario::montarAbaEstoque()
{
    TabEstoque = new QWidget(abas);
    TabEstoque->setObjectName(QStringLiteral("TabEstoque"));
    auto* le = new QVBoxLayout(TabEstoque);
    le->addWidget(new QLabel(QStringLiteral("Últimas Movimentações de Estoque deste Item"), TabEstoque));
    gridEstoque = new TGradeConsulta(QStringLiteral("gridEstoque"), TabEstoque);
    gridEstoque->definirColunas({
        {"operacao", QStringLiteral("Op"), 40},
        {"datahora", QStringLiteral("Data e Hora"), 140},
        {"quantidade", QStringLiteral("Qtd."), 80},
        {"valor", QStringLiteral("Valor"), 90},
        {"descricao", QStringLiteral("Descrição"), 260},
        {"imovelnome", QStringLiteral("Imóvel"), 160},
    });
    le->addWidget(gridEstoque, 1);
    auto* be = new QHBoxLayout;
    edSaldo = new QLineEdit(TabEstoque);
    edSaldo->setObjectName(QStringLiteral("edSaldo"));
    // The balance is worked out from the movements and only shown here. It is changed through the
    // stock dialog, by removing a movement, or by the count on the main tab.
    edSaldo->setReadOnly(true);
    auto* alterar = botao(TabEstoque, "btnAlterarEstoque", QStringLiteral("Alterar Estoque"));
    auto* remover = botao(TabEstoque, "btnRemoverMovimento", QStringLiteral("Remover Movimentação de Estoque..."));
    // Stock belongs to a price, so without a current variant there is nothing to open. The
    // dialog's result is not looked at: the movements and the balance are read again whichever way
    // it closes.
    connect(alterar, &QPushButton::clicked, this, [this] {
        if (precoAtual().isEmpty()) return;
        TformEstoquesFormulario f(this);
        f.id = novoId();
        f.precoid = precoAtual();
        f.exec();
        carregarEstoque();
        edQuantidadeInicial->setText(edSaldo->text());
        // The quantity box was just given the new balance, and the remembered text has to match
        // it. Otherwise leaving that box later would look like a typed change and record a
        // needless count.
        m_saldoMostrado = edSaldo->text();
    });
    connect(remover, &QPushButton::clicked, this, &TformItensFormulario::removerMovimento);
    be->addWidget(new QLabel(QStringLiteral("Saldo:"), TabEstoque));
    be->addWidget(edSaldo);
    be->addWidget(alterar);
    be->addWidget(remover);
    be->addStretch(1);
    auto* imprimirEstoque = botao(TabEstoque, "btnImprimirEstoque", QStringLiteral("Imprimir"));
    connect(imprimirEstoque, &QPushButton::clicked, this,
            [this] { imprimirGrade(gridEstoque, QStringLiteral(" - Relatório de Movimentação de Estoque do Item ")); });
    be->addWidget(imprimirEstoque);
    be->addWidget(botaoFechar(TabEstoque));
    le->addLayout(be);
    abas->addTab(TabEstoque, QStringLiteral("Estoque"));
}

void TformItensFormulario::montarAbaFinanceiro()
{
    TabFinanceiro = new QWidget(abas);
    TabFinanceiro->setObjectName(QStringLiteral("TabFinanceiro"));
    auto* lf = new QVBoxLayout(TabFinanceiro);
    lf->addWidget(new QLabel(QStringLiteral("Últimas Movimentações Financeiras Relacionadas ao Item"), TabFinanceiro));
    gridFinanceiro = new TGradeConsulta(QStringLiteral("gridFinanceiro"), TabFinanceiro);
    gridFinanceiro->definirColunas({
        {"operacaonome", QStringLiteral("Operação"), 130},
        {"parcela", QStringLiteral("Parc."), 60},
        {"vencimento", QStringLiteral("Vencimento"), 100},
        {"valor", QStringLiteral("Valor"), 100, FormatoCampo::MoedaRegional},
        {"valorquitado", QStringLiteral("Valor Quitado"), 100, FormatoCampo::MoedaRegional},
        {"pessoanome", QStringLiteral("Pessoa"), 200},
    });
    lf->addWidget(gridFinanceiro, 1);
    auto* bf = new QHBoxLayout;
    // Each finance window is the finance module's; it saves the item first.
    const auto financeiro = [this, bf](const char* nome, const QString& texto, bool definido, auto acao) {
        auto* b = botao(TabFinanceiro, nome, texto);
        // Decided once, while the window is being built. A finance function defined after that
        // leaves its button disabled in this window.
        b->setEnabled(definido);
        connect(b, &QPushButton::clicked, this, [this, acao] {
            // The finance entries refer to the item by its id, so the item has to be stored before
            // one is created. A successful save also brings the price tab forward, as
            // gravarRegistro does after each one.
            if (!gravar()) return;
            acao();
            carregarFinanceiro();
        });
        bf->addWidget(b);
    };
    financeiro("btnGerar", QStringLiteral("Gerar"), gerarLancamentos.definido(), [this] { gerarLancamentos(this, id); });
    financeiro("btnAdicionar", QStringLiteral("Adicionar"), abrirLancamento.definido(),
               [this] { abrirLancamento(this, novoId(), id); });
    // On an empty list the save and the reload still run, but no window opens, because there is no
    // entry to take a key from.
    financeiro("btnEditarLancamento", QStringLiteral("Editar"), abrirLancamento.definido(), [this] {
        if (gridFinanceiro->temLinhas()) abrirLancamento(this, gridFinanceiro->chaveAtual(), id);
    });
    financeiro("btnExtrato", QStringLiteral("Extrato"), extratoLancamentos.definido(),
               [this] { extratoLancamentos(this, id); });
    auto* excluir = botao(TabFinanceiro, "btnExcluirLancamento", QStringLiteral("Excluir"));
    // Deleting does not need the item's own edits, so this button skips the save that the others
    // make. The list is read again only when excluirLinha reports success.
    connect(excluir, &QPushButton::clicked, this, [this] {
        if (!gridFinanceiro->temLinhas()) return;
        // The right the permission editor grants (a spelling without the final "s" never is).
        if (excluirLinha(QStringLiteral("lancamentos"), gridFinanceiro->chaveAtual(),
                         textoPermissao(Permissao::ExcluirLancamentosFinanceiros), QStringLiteral("Lançamento"), 1, -1,
                         QStringLiteral("excluir")))
            carregarFinanceiro();
    });
    bf->addWidget(excluir);
    bf->addStretch(1);
    btnImprimirFinanceiro = botao(TabFinanceiro, "btnImprimirFinanceiro", QStringLiteral("Imprimir"));
    connect(btnImprimirFinanceiro, &QPushButton::clicked, this,
            [this] { imprimirGrade(gridFinanceiro, QStringLiteral(" - Relatório Financeiro do Item ")); });
    bf->addWidget(btnImprimirFinanceiro);
    // Kept in a member, like the print button, because aoCarregar hides both while the item is not
    // stored.
    btnFecharFinanceiro = botaoFechar(TabFinanceiro);
    bf->addWidget(btnFecharFinanceiro);
    lf->addLayout(bf);
    abas->addTab(TabFinanceiro, QStringLiteral("Financeiro"));
}

// The current variant's fiscal codes, a page per tax.
void TformItensFormulario::montarAbaFiscal()
{
    TabFiscal = new QWidget(abas);
    auto* lfi = new QVBoxLayout(TabFiscal);
    auto* paginas = new QTabWidget(TabFiscal);
    montarPaginaCodigos(paginas);
    montarPaginaICMS(paginas);
    montarPaginasTributos(paginas);
    montarPaginaInformacoes(paginas);
    // The description is otherwise refreshed only when the code's box is left or a variant is
    // loaded, so it is worked out again on entering the page. The connection is made after the
    // pages are built, because adding the first page to an empty tab widget already signals a
    // change, before the controls used here exist.
    connect(paginas, &QTabWidget::currentChanged, this, [this, paginas] {
        if (paginas->currentWidget() == paginaIBSCBS) lbDescricaoIBSCBS->setText(descricaoCSTIBSCBS(edCSTIBSCBS->text()));
    });
    lfi->addWidget(paginas, 1);
    auto* bfi = new QHBoxLayout;
    bfi->addWidget(new QLabel(QStringLiteral("Tecla [F2] salva o cadastro atual e inicia um novo cadastro sem sair da tela!"),
                              TabFiscal));
    bfi->addStretch(1);
    auto* salvarFiscal = botao(TabFiscal, "btnSalvarFiscal", QStringLiteral("Salvar [F4]"));
    auto* cancelarFiscal = botao(TabFiscal, "btnCancelarFiscal", QStringLiteral("Cancelar [ESC]"));
    connect(salvarFiscal, &QPushButton::clicked, this, [this] { salvar(); });
    connect(cancelarFiscal, &QPushButton::clicked, this, &TformItensFormulario::fecharPerguntando);
    bfi->addWidget(salvarFiscal);
    bfi->addWidget(cancelarFiscal);
    lfi->addLayout(bfi);
    abas->addTab(TabFiscal, QStringLiteral("Fiscal"));
}

// NCM and CEST leave as digits, with a warning when they do not fit the item.
void TformItensFormulario::montarPaginaCodigos(QTabWidget* paginas)
{
    auto* codigos = new QWidget(paginas);
    // Passing &m_precoAtual ties these boxes to the copy of the current variant instead of the
    // item's record. The lookups below have to pass the same buffer to find them.
    montarCampos(codigos, {
        {.rotulo = "NCM", .coluna = "ncm", .nome = "edNCM"},
        {.rotulo = "CEST", .coluna = "cest", .nome = "edCEST"},
        {.rotulo = "Unidade de Compra", .coluna = "compraunidade", .nome = "cbCompraUnidade",
         .opcoes = opcoesDeTextos({"CX", "DUZIA", "FARDO", "KG", "LITRO", "M", "M2", "M3", "ML", "PACOTE", "PC", "ROLO",
                                   "SACO", "UNID"})},
        {.rotulo = "Conversão", .coluna = "compraconversao", .formato = FormatoEdicao::Quantidade, .nome = "edConversao"},
    }, &m_precoAtual);
    paginas->addTab(codigos, QStringLiteral("Códigos"));
    // Leaving the box reduces the text to its digits, so "1234.56.78" becomes "12345678", and then
    // asks the check for a message, giving it the item's name as well. The message is only a
    // warning: the code stays in the box and the focus is free to move on.
    const auto avisoCodigo = [](QLineEdit* e, auto aviso, TformItensFormulario* janela) {
        connect(e, &QLineEdit::editingFinished, janela, [e, aviso, janela] {
            const QString digitos = soNumeros(e->text());
            if (digitos != e->text()) e->setText(digitos);
            const QString msg = aviso(digitos, janela->registro().valor("nome").toString());
            if (!msg.isEmpty()) mensagens().avisar(msg);
        });
    };
    avisoCodigo(controle<QLineEdit>("ncm", &m_precoAtual), avisoNCM, this);
    avisoCodigo(controle<QLineEdit>("cest", &m_precoAtual), avisoCEST, this);
}

void TformItensFormulario::montarPaginaICMS(QTabWidget* paginas)
{
    auto* icms = new QWidget(paginas);
    QList<OpcaoCombo> origens;
    const char* textosOrigem[] = {
        "0. Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8",
        "1. Estrangeira. Importação direta, exceto a indicada no código 6",
        "2. Estrangeira. Adquirida no mercado interno, exceto a indicada no código 7",
        "3. Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% (quarenta por cento) e inferior ou igual "
        "a 70% (setenta por cento)",
        "4. Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que tratam o "
        "Decreto-Lei no 288/67, e as Leis nos 8.248/91, 8.387/91, 10.176/01 e 11.484/07",
        "5. Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40% (quarenta por cento)",
        "6. Estrangeira. Importação direta, sem similar nacional, constante em lista de Resolução CAMEX e gás natural",
        "7. Estrangeira. Adquirida no mercado interno, sem similar nacional, constante em lista de Resolução CAMEX e gás "
        "natural",
        "8. Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70% (setenta por cento)"};
    // The stored code is the first character of the text, so "3. Nacional, ..." is kept as "3".
    // This works because the codes have one digit, and a new entry has to start with its code in
    // the same way.
    for (const char* t : textosOrigem) origens << OpcaoCombo{QString::fromUtf8(t), QString(QChar::fromLatin1(t[0]))};
    // The list opens with an empty entry, so a variant may have no CST at all. The origins above
    // have no such entry.
    QList<OpcaoCombo> csts{{"", ""}};
    // The code is the first two characters, kept as text so that the leading zero of "00"
    // survives. "10 - Tributada ..." is stored as "10".
    for (const char* t : {"00 - Tributada integralmente", "10 - Tributada e com cobrança do ICMS por substituição tributária",
                          "20 - Com redução de base de cálculo",
                          "30 - Isenta ou não tributada e com cobrança do ICMS por substituição tributária",
                          "40 - Isenta", "41 - Não tributada", "50 - Suspensão", "51 - Diferimento",
                          "60 - ICMS cobrado anteriormente por substituição tributária",
                          "70 - Com redução de base de cálculo e cobrança do ICMS por substituição tributária",
                          "90 - Outras"})
        csts << OpcaoCombo{QString::fromUtf8(t), QString::fromUtf8(t).left(2)};
    QFormLayout* fi = montarCampos(icms, {
        {.rotulo = "ICMS Origem", .coluna = "icmsorigem", .nome = "cbOrigem", .opcoes = origens},
        {.rotulo = "ICMS CST", .coluna = "icmscst", .nome = "cbCST", .opcoes = csts},
        {.rotulo = "ICMS Interno (%)", .coluna = "icmsinterno", .formato = FormatoEdicao::Quantidade, .nome = "edIcmsInterno"},
        {.rotulo = "ICMS Externo (%)", .coluna = "icmsexterno", .formato = FormatoEdicao::Quantidade, .nome = "edIcmsExterno"},
        {.rotulo = "Redução de ICMS (%)", .coluna = "icmsreducao", .formato = FormatoEdicao::Quantidade, .nome = "edIcmsReducao"},
        {.rotulo = "cBenef (se aplicável)", .coluna = "cbenef", .nome = "edCBenef"},
        {.rotulo = "pMVAST (%) (se aplicável)", .coluna = "icmspmvast", .formato = FormatoEdicao::Quantidade,
         .nome = "edPMVAST", .dica = "Percentual da Margem de Valor Adicionado do ICMS ST"},
    }, &m_precoAtual);
    controle("icmspmvast", &m_precoAtual)->setToolTip(QStringLiteral("Percentual da Margem de Valor Adicionado do ICMS ST"));
    // The origins and situations are whole sentences: the list shows them, the box shrinks.
    for (const char* nome : {"cbOrigem", "cbCST"}) comboDeTextosLongos(findChild<QComboBox*>(QString::fromLatin1(nome)));
    // These three controls are bound to no column. Together they describe one stored code,
    // icmscsosn: aoMudarCSOSN works the code out from them, and carregarVariacao sets them back
    // from the code.
    cbSituacao = new QComboBox(icms);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    // The empty entry has to stay at index 0, since carregarVariacao falls back to that index when
    // the stored code matches no situation.
    cbSituacao->addItem(QString());
    cbSituacao->addItems(situacoesCSOSN());
    cbSituacao->setToolTip(QStringLiteral("Selecione..."));
    checkGerarST = new QCheckBox(QStringLiteral("Gerar ST?"), icms);
    checkGerarST->setObjectName(QStringLiteral("checkGerarST"));
    cbCredito = new QComboBox(icms);
    cbCredito->setObjectName(QStringLiteral("cbCredito"));
    // The position is the value: index 0 for no and 1 for yes goes directly into calcularCSOSN and
    // comes back from exibirCSOSN, so the two entries must keep this order.
    cbCredito->addItems({QStringLiteral("Não"), QStringLiteral("Sim")});
    edDescricaoCSOSN = new QLineEdit(icms);
    edDescricaoCSOSN->setObjectName(QStringLiteral("edDescricaoCSOSN"));
    edDescricaoCSOSN->setReadOnly(true);
    fi->addRow(QStringLiteral("Situação Tributária"), cbSituacao);
    fi->addRow(checkGerarST);
    fi->addRow(QStringLiteral("Permissão de Crédito"), cbCredito);
    fi->addRow(edDescricaoCSOSN);
    // Starts as already saved. Loading a variant or changing the tax situation enables it and
    // turns its text to "Salvar".
    btnSalvarCSOSN = botao(icms, "btnSalvarCSOSN", QStringLiteral("Salvo..."));
    btnSalvarCSOSN->setEnabled(false);
    // The variant is stored with the item, as every save of this window does.
    connect(btnSalvarCSOSN, &QPushButton::clicked, this, [this] {
        // A successful save ends on the price tab and, by loading the variant again, turns this
        // button back to "Salvar". That is why the fiscal tab is brought back and the button is
        // marked as saved only after gravar returns.
        if (!gravar()) return;
        abas->setCurrentWidget(TabFiscal);
        btnSalvarCSOSN->setEnabled(false);
        btnSalvarCSOSN->setText(QStringLiteral("Salvo..."));
    });
    fi->addRow(btnSalvarCSOSN);
    // activated and clicked answer the user alone, not a change made by code. currentIndexChanged
    // would also fire while carregarVariacao fills the boxes.
    connect(cbSituacao, &QComboBox::activated, this, &TformItensFormulario::aoMudarCSOSN);
    connect(checkGerarST, &QCheckBox::clicked, this, &TformItensFormulario::aoMudarCSOSN);
    connect(cbCredito, &QComboBox::activated, this, &TformItensFormulario::aoMudarCSOSN);
    paginas->addTab(icms, QStringLiteral("ICMS"));
}

// PIS, COFINS and IPI; IBS and CBS; IS.
void TformItensFormulario::montarPaginasTributos(QTabWidget* paginas)
{
    const auto Q = FormatoEdicao::Quantidade;
    auto* tributos = new QWidget(paginas);
    montarCampos(tributos, {
        {.rotulo = "Cofins (%)", .coluna = "cofinsp", .formato = Q, .nome = "edCofins"},
        {.rotulo = "Cofins CST", .coluna = "cofinscst", .nome = "edCofinsCST"},
        {.rotulo = "PIS (%)", .coluna = "pisp", .formato = Q, .nome = "edPIS"},
        {.rotulo = "PIS CST", .coluna = "piscst", .nome = "edPISCST"},
        {.rotulo = "IPI (%)", .coluna = "ipip", .formato = Q, .nome = "edIPI"},
        {.rotulo = "IPI CST", .coluna = "ipicst", .nome = "edIPICST"},
    }, &m_precoAtual);
    paginas->addTab(tributos, QStringLiteral("PIS / COFINS / IPI"));
    paginaIBSCBS = new QWidget(paginas);
    QFormLayout* fibs = montarCampos(paginaIBSCBS, {
        {.rotulo = "CST IBS/CBS", .coluna = "ibscbscst", .nome = "edIBSCBSCST"},
        {.rotulo = "cClassTrib", .coluna = "cclasstrib", .nome = "edCClassTrib"},
        {.rotulo = "IBS (%)", .coluna = "ibsp", .formato = Q, .nome = "edIBS"},
        {.rotulo = "Red. Base IBS (%)", .coluna = "ibsreducao", .formato = Q, .nome = "edIBSReducao"},
        {.rotulo = "CBS (%)", .coluna = "cbsp", .formato = Q, .nome = "edCBS"},
        {.rotulo = "Red. Base CBS (%)", .coluna = "cbsreducao", .formato = Q, .nome = "edCBSReducao"},
    }, &m_precoAtual);
    lbDescricaoIBSCBS = new QLabel(paginaIBSCBS);
    lbDescricaoIBSCBS->setObjectName(QStringLiteral("lbDescricaoIBSCBS"));
    // Row 0 is the CST and row 1 was the cClassTrib, so the description is placed directly under
    // the code it explains and the rest moves down by one.
    fibs->insertRow(1, QString(), lbDescricaoIBSCBS);
    edCSTIBSCBS = controle<QLineEdit>("ibscbscst", &m_precoAtual);
    edCClassTrib = controle<QLineEdit>("cclasstrib", &m_precoAtual);
    edCSTIBSCBS->setMaxLength(3);
    edCClassTrib->setMaxLength(6);
    connect(edCSTIBSCBS, &QLineEdit::editingFinished, this, &TformItensFormulario::aoSairCSTIBSCBS);
    connect(edCClassTrib, &QLineEdit::editingFinished, this, &TformItensFormulario::aoSairCClassTrib);
    paginas->addTab(paginaIBSCBS, QStringLiteral("IBS/CBS"));
    auto* imposto = new QWidget(paginas);
    montarCampos(imposto, {
        {.rotulo = "IS CST", .coluna = "iscst", .nome = "edISCST"},
        {.rotulo = "IS (%)", .coluna = "isp", .formato = Q, .nome = "edIS"},
    }, &m_precoAtual);
    paginas->addTab(imposto, QStringLiteral("IS"));
}

void TformItensFormulario::montarPaginaInformacoes(QTabWidget* paginas)
{
    auto* informacoes = new QWidget(paginas);
    // Created for its effect only: built with the page as parent, it becomes the page's layout and
    // is owned by it, so no variable is needed.
    new QVBoxLayout(informacoes);
    montarCampos(informacoes, {
        {.rotulo = "infAdFisco - Informações Adicionais de Interesse do Fisco da NF-e", .coluna = "infadfisco",
         .nome = "memoInfAdFisco", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "As informações de interesse do fisco cabem em até %1 caracteres."},
        {.rotulo = "infCpl - Informações Complementares de interesse do Contribuinte", .coluna = "infcpl",
         .nome = "memoInfCpl", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "As informações complementares cabem em até %1 caracteres."},
    }, &m_precoAtual);
    paginas->addTab(informacoes, QStringLiteral("Informações"));
}

// The variant the tabs work on, moved with "<" and ">".
QHBoxLayout* TformItensFormulario::montarBarraVariacao()
{
    auto* barraVariacao = new QHBoxLayout;
    auto* anterior = botao(this, "btnPrecoAnterior", QStringLiteral("<"));
    auto* proximo = botao(this, "btnPrecoProximo", QStringLiteral(">"));
    // The step is relative. moverPreco keeps the result within the list, so at either end the
    // button stays on the same variant.
    connect(anterior, &QPushButton::clicked, this, [this] { moverPreco(-1); });
    connect(proximo, &QPushButton::clicked, this, [this] { moverPreco(1); });
    lbVariacao = new QLabel(this);
    lbVariacao->setObjectName(QStringLiteral("lbVariacao"));
    barraVariacao->addWidget(anterior);
    barraVariacao->addWidget(lbVariacao, 1);
    barraVariacao->addWidget(proximo);
    return barraVariacao;
}

// The button's name is made from the tab's object name, for example "btnFecharTabPrecos", so the
// tab has to be named before this is called. The button saves and closes, while the cancel button
// asks.
QPushButton* TformItensFormulario::botaoFechar(QWidget* aba)
{
    auto* b = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), aba);
    b->setObjectName("btnFechar" + aba->objectName());
    connect(b, &QPushButton::clicked, this, &TformItensFormulario::fecharSalvando);
    return b;
}

QHBoxLayout* TformItensFormulario::barraFechar(QWidget* aba)
{
    auto* l = new QHBoxLayout;
    l->addStretch(1);
    l->addWidget(botaoFechar(aba));
    return l;
}

// A refused or failed save keeps the window open with the edits in it, so nothing typed is lost by
// closing this way.
void TformItensFormulario::fecharSalvando()
{
    if (gravar()) accept();
}

// The report gets pointers to the grid and to its model, not a copy, and prints the rows loaded at
// this moment. Both belong to this window, which stays alive while exec blocks.
void TformItensFormulario::imprimirGrade(TGradeConsulta* grade, const QString& relatorio)
{
    TformRelatorioGenerico r(this);
    r.titulorelatorio = (lerSessao(&TSessaoGlobal::empresaNome) + relatorio + registro().valor("nome").toString()).toUpper();
    r.dbgridRecebida = grade;
    r.queryRecebida = grade->modelo();
    r.exec();
}

// tipo and categoriaid act as the starting values of a new item. salvarENovo fills them from the
// item just saved before it calls this, which is how a series of items keeps the same kind and
// category.
QVariantMap TformItensFormulario::valoresNovo() const
{
    return valoresNovoItem(tipo, categoriaid, lerSessao(&TSessaoGlobal::empresaId));
}

bool TformItensFormulario::aoMostrar()
{
    // done() raises this flag when the window closes. It has to come down on each showing, or the
    // photos of a window opened again would still count as cancelled.
    m_cancelarFotos->store(false);
    abas->setCurrentWidget(TabDados);
    // A missing setting counts as "true", so accents are removed until the user unticks the box.
    checkTiraAcentos->setChecked(
        lerINIString(QStringLiteral("CadastroProdutos"), QStringLiteral("TiraAcentos"), kArquivoLocal, QStringLiteral("true")) ==
        QLatin1String("true"));
    return true;
}

// Fills the whole window for the item in registro(). The details have to open first, as the price
// list, the visible tabs and the new-item case all read m_cadastro; the categories come before the
// record is shown, so the stored one can be selected.
void TformItensFormulario::aoCarregar()
{
    QString erro;
    if (!m_cadastro.abrirDetalhes(formBanco().Banco(), &erro)) {
        // Without its prices a save would give the item a second first price.
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro 323: não foi possível carregar os preços do item."), erro));
        reject();
        return;
    }
    // A new item starts on its first variant; an index left from the item shown before could point
    // past the end or to another price.
    m_indicePreco = 0;
    btnImprimirFinanceiro->setVisible(m_cadastro.gravado());
    btnFecharFinanceiro->setVisible(m_cadastro.gravado());
    // These three boxes are bound to no column, so showing the record does not clear them. After
    // salvarENovo they would still hold the amounts of the item before, and the next item would be
    // saved with them.
    if (!m_cadastro.gravado()) {
        edPrecoCusto->setText(QStringLiteral("0"));
        edPrecoVenda->setText(QStringLiteral("0"));
        edQuantidadeInicial->setText(QStringLiteral("0"));
    }
    carregarCategorias();
    exibirRegistro();
    // Also loads the variant, and with it the ingredients, the groups and the stock. The finance
    // list depends on the item alone, so it has a call of its own.
    carregarPrecos();
    carregarFinanceiro();
    aplicarAbas();
    abas->setCurrentWidget(TabDados);
    edNome->setFocus();
    // The cached photo at once, then whatever the cloud has now; failures stay silent.
    ItemCarregarFotoLocal(id, foto, true, m_cancelarFotos);
    // The second load is made only when itemCaminhoFoto gives a path for this item. Both loads
    // receive the cancel flag, so closing the window reaches them as well.
    if (!itemCaminhoFoto(id).isEmpty()) itemCarregarFoto(id, foto, m_cancelarFotos);
}

// Shows or hides each tab by the item's kind and by whether it is stored, so it has to run again
// after a load, after a change of kind and after a save. Tabs are found by their page and not by a
// fixed number, so their order can change freely.
void TformItensFormulario::aplicarAbas()
{
    const AbasItem a = abasDoItem(registro().valor("tipo").toInt(), m_cadastro.gravado());
    abas->setTabVisible(abas->indexOf(TabPrecos), a.precos);
    abas->setTabVisible(abas->indexOf(TabComplementos), a.complementos);
    abas->setTabVisible(abas->indexOf(TabInsumos), a.insumos);
    abas->setTabVisible(abas->indexOf(TabEstoque), a.estoque);
    abas->setTabVisible(abas->indexOf(TabFinanceiro), a.financeiro);
    abas->setTabVisible(abas->indexOf(TabFiscal), a.fiscal);
}

// Refills the category box for the current kind and company and selects the item's category again.
// If the query fails, the box stays empty and the record keeps its value.
void TformItensFormulario::carregarCategorias()
{
    // Taken from the record before the box is cleared, because the box itself forgets its
    // selection.
    const QVariant atual = registro().valor("categoriaid");
    const ConsultaSQL c = consultaCategoriasDoItem(registro().valor("tipo").toInt(), lerSessao(&TSessaoGlobal::empresaId));
    QSqlQuery q(formBanco().Banco());
    q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    // Clearing and filling the box changes its index several times. Blocked signals keep those
    // steps from reaching whatever listens to the box, until the function ends.
    const QSignalBlocker bloqueio(cbCategoria);
    cbCategoria->clear();
    if (!q.exec()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro 956:"), q.lastError().text()));
        return;
    }
    while (q.next()) cbCategoria->addItem(q.value(1).toString(), q.value(0));
    // A category that does not belong to the new kind is not found: findData returns -1 and the
    // box shows no choice. The record is not touched here, so choosing the earlier kind again
    // shows the same category.
    cbCategoria->setCurrentIndex(atual.isNull() ? -1 : cbCategoria->findData(atual));
}

// Gives the id of the variant the tabs work on, or an empty string when the item has no listed
// price. The index is held within the list: with 2 prices and an index of 5, qBound gives 1. The
// list follows the checkbox for deactivated prices, so the same index may mean another price once
// it is ticked.
QString TformItensFormulario::precoAtual() const
{
    const QList<RegistroBuffer*> lista = m_cadastro.precos(checkInativos->isChecked());
    if (lista.isEmpty()) return {};
    return lista.at(qBound(0, m_indicePreco, static_cast<int>(lista.size()) - 1))->id();
}

// Nothing is handed back when the copy is closed or when m_cadastro no longer knows its id. The
// second test matters after a change of item, since the copy may still hold a variant of the item
// before.
void TformItensFormulario::guardarPrecoAtual()
{
    // The fiscal tab's edits go back to the variant before anything else reads it.
    if (m_precoAtual.registro().estado() != RegistroBuffer::Estado::Fechado && m_cadastro.preco(m_precoAtual.registro().id()))
        m_cadastro.guardarPreco(m_precoAtual.registro());
}

// Moves to a neighbouring variant and stops at the ends: with 3 prices, index 2 and a step of 1,
// the minimum with n - 1 keeps it at 2. The edits are handed back before the move, as
// carregarVariacao replaces the copy that holds them.
void TformItensFormulario::moverPreco(int passo)
{
    const int n = static_cast<int>(m_cadastro.precos(checkInativos->isChecked()).size());
    if (n == 0) return;
    guardarPrecoAtual();
    m_indicePreco = qBound(0, m_indicePreco + passo, n - 1);
    carregarVariacao();
}

void TformItensFormulario::carregarPrecos()
{
    // Handing the copy back first lets the grid show the values just edited, and keeps them when
    // carregarVariacao takes a new copy at the end.
    guardarPrecoAtual();
    const QList<RegistroBuffer*> lista = m_cadastro.precos(checkInativos->isChecked());
    gridPrecos->setRowCount(0);
    for (RegistroBuffer* p : lista)
        linha(gridPrecos, p->id(), {moeda(p->valor("compra")), moeda(p->valor("venda")), p->valor("nome").toString(),
                                    p->valor("barras").toString()});
    for (const char* nome : {"btnEditarPreco", "btnDesativarPreco"})
        findChild<QPushButton*>(QString::fromLatin1(nome))->setEnabled(!lista.isEmpty());
    grupoPrecos->setVisible(lista.size() <= 1);
    // With exactly one price, the boxes on the main tab mirror it. With none, they keep what the
    // user typed for the first price, which the save still has to read.
    if (lista.size() == 1) {
        edPrecoCusto->setText(textoDoValor(FormatoEdicao::Moeda, Mascara::Nenhuma, lista.first()->valor("compra")));
        edPrecoVenda->setText(textoDoValor(FormatoEdicao::Moeda, Mascara::Nenhuma, lista.first()->valor("venda")));
    }
    const bool variados = lista.size() > 1;
    // An unsaved item with no price keeps the quantity as typed; replacing it here would lose the
    // first count before the save. With several prices the box only shows the figure, because a
    // count typed there could not say which price it is for, and validar skips it while it is
    // disabled.
    if (m_cadastro.gravado() || !lista.isEmpty()) edQuantidadeInicial->setText(m_cadastro.textoQuantidade(checkInativos->isChecked()));
    edQuantidadeInicial->setReadOnly(variados);
    edQuantidadeInicial->setEnabled(!variados);
    // Remembers the text as shown, so that aoSairQuantidade can tell a real change from merely
    // passing through the box.
    m_saldoMostrado = edQuantidadeInicial->text();
    carregarVariacao();
}

void TformItensFormulario::carregarVariacao()
{
    const QString p = precoAtual();
    RegistroBuffer* preco = m_cadastro.preco(p);
    if (preco) {
        // A copy and not a reference: what is typed on the fiscal pages stays here until
        // guardarPrecoAtual. Calling this function with edits still in the copy would discard
        // them, so callers hand them back first.
        m_precoAtual.registro() = *preco;
        lbVariacao->setText("Variação: " + preco->valor("nome").toString().trimmed());
    } else {
        m_precoAtual.registro() = RegistroBuffer(QStringLiteral("itensprecos"));
        lbVariacao->setText(QString());
    }
    // Comes before the rest because the text of the IBS/CBS box, read further down for its
    // description, is filled by this call.
    exibirRegistro();
    // The tax situation from the stored code; a code that is no number leaves the choices.
    bool numero = false;
    const int codigo = m_precoAtual.registro().valor("icmscsosn").toString().toInt(&numero);
    // While this is set aoMudarCSOSN returns at once, so filling the controls cannot write a
    // recalculated code over the stored one.
    m_mostrandoCSOSN = true;
    if (numero) {
        // A number that matches no situation gives the default controls. findText returns -1 for a
        // text that is not in the list, and qMax turns it into 0, the empty entry.
        const ControlesCSOSN c = exibirCSOSN(codigo).value_or(ControlesCSOSN{});
        cbSituacao->setCurrentIndex(qMax(0, cbSituacao->findText(c.situacao)));
        checkGerarST->setChecked(c.gerarST);
        cbCredito->setCurrentIndex(c.credito);
    }
    // Run for a code that is no number too, so the two dependent controls match whatever situation
    // the box shows.
    const VisibilidadeCSOSN v = ajustarControlesCSOSN(cbSituacao->currentText());
    checkGerarST->setVisible(v.gerarST);
    cbCredito->setVisible(v.credito);
    edDescricaoCSOSN->setText(numero ? descricaoCSOSN(codigo) : QString());
    m_mostrandoCSOSN = false;
    if (preco) {
        btnSalvarCSOSN->setEnabled(true);
        btnSalvarCSOSN->setText(QStringLiteral("Salvar"));
    }
    lbDescricaoIBSCBS->setText(descricaoCSTIBSCBS(edCSTIBSCBS->text()));
    // Ingredients, groups and stock belong to the variant, so they follow each change of it.
    // carregarInsumos may also set the purchase price in the copy just taken, which is why it runs
    // after the copy.
    carregarInsumos();
    carregarGrupos();
    carregarEstoque();
}

// Turns the user's choice of situation, ST and credit into one code. The code goes into the copy
// of the variant only; it reaches m_cadastro with guardarPrecoAtual and the database with the
// save.
void TformItensFormulario::aoMudarCSOSN()
{
    if (m_mostrandoCSOSN) return;
    const QString situacao = cbSituacao->currentText();
    const VisibilidadeCSOSN v = ajustarControlesCSOSN(situacao);
    checkGerarST->setVisible(v.gerarST);
    cbCredito->setVisible(v.credito);
    // The visibility is already adjusted at this point, but an empty situation leaves the stored
    // code as it is instead of clearing it. Without an open variant there is no record to write
    // to.
    if (situacao.isEmpty() || m_precoAtual.registro().estado() == RegistroBuffer::Estado::Fechado) return;
    const int codigo = calcularCSOSN(situacao, checkGerarST->isChecked(), cbCredito->currentIndex());
    m_precoAtual.registro().definir("icmscsosn", QString::number(codigo));
    edDescricaoCSOSN->setText(descricaoCSOSN(codigo));
    btnSalvarCSOSN->setEnabled(true);
    btnSalvarCSOSN->setText(QStringLiteral("Salvar"));
}

void TformItensFormulario::aoSairCSTIBSCBS()
{
    // Only a box the user could leave: not while the window or its page is closing.
    if (!edCSTIBSCBS->isVisible()) return;
    const QString cst = edCSTIBSCBS->text().trimmed();
    lbDescricaoIBSCBS->setText(descricaoCSTIBSCBS(cst));
    // An empty code is accepted, as the field is optional. An invalid one is told and the focus
    // goes back, but the text is kept for the user to correct.
    if (cst.isEmpty() || cstIBSCBSValido(cst)) return;
    mensagens().avisar("O CST \"" + cst + "\" não é válido para a Reforma Tributária (IBS/CBS).");
    // Asked again because the message waits for the user in between, and the box may be hidden or
    // disabled by the time it closes.
    if (edCSTIBSCBS->isVisible() && edCSTIBSCBS->isEnabled()) edCSTIBSCBS->setFocus();
}

// Checks the classification against the CST beside it and sends the focus to the box that has to
// change. With no CST the classification is cleared and the focus goes to the CST; for other
// failures the text stays and the focus returns to this box.
void TformItensFormulario::aoSairCClassTrib()
{
    if (!edCClassTrib->isVisible()) return;
    const QString cst = edCSTIBSCBS->text();
    const FalhaClassTrib falha = validarCClassTrib(cst, edCClassTrib->text());
    if (falha == FalhaClassTrib::Nenhuma) return;
    mensagens().avisar(mensagemCClassTrib(falha, cst));
    if (falha == FalhaClassTrib::SemCST) {
        edCClassTrib->clear();
        edCSTIBSCBS->setFocus();
    } else {
        edCClassTrib->setFocus();
    }
}

void TformItensFormulario::carregarInsumos()
{
    const QString p = precoAtual();
    gridInsumos->setRowCount(0);
    if (p.isEmpty()) {
        lbCustoInsumos->setText(QString());
        return;
    }
    // The ingredients' cost is the variant's purchase price, kept until the item is saved.
    const double custo = m_cadastro.aplicarCustoInsumos(p);
    // A cost of zero leaves the purchase price alone, so a price typed by hand survives on an item
    // without ingredients.
    if (custo > 0) {
        // The copy on the fiscal pages needs the new cost as well. Otherwise the next
        // guardarPrecoAtual would put the old purchase price back over it.
        if (m_precoAtual.registro().id() == p) m_precoAtual.registro().definir("compra", arredondarDinheiro(custo));
        // With a single price the box on the main tab follows too, because gravarRegistro passes
        // that box's text to the save.
        if (m_cadastro.precos(checkInativos->isChecked()).size() == 1)
            edPrecoCusto->setText(textoDoValor(FormatoEdicao::Moeda, Mascara::Nenhuma, arredondarDinheiro(custo)));
    }
    lbCustoInsumos->setText("Custo dos Insumos na Produção deste Item: " + floatParaMoeda(custo));
    // The share is shown with one decimal in the regional format, so 12.34 appears as "12,3%". The
    // row's key is the ingredient entry's own id and not that of the item used.
    for (const LinhaInsumo& i : m_cadastro.insumos(p))
        linha(gridInsumos, i.id,
              {textoQuantidadeEstoque(i.quantidade), i.nomeItem, i.nomePreco, floatParaMoeda(i.custo),
               localeBR().toString(i.porcentagem, 'f', 1) + "%"});
}

// The rows are keyed by the link between price and group, which is what unlinking needs;
// grupoAtual finds the group behind it.
void TformItensFormulario::carregarGrupos()
{
    gridGrupos->setRowCount(0);
    for (const LinhaGrupo& g : m_cadastro.grupos(precoAtual()))
        linha(gridGrupos, g.vinculoId, {QString::number(g.ordem), g.nome, g.descricao});
    // Called directly because filling the grid does not have to change its current cell, and then
    // the signal that refreshes the lower grid would not come.
    carregarComplementosGrupo();
}

// Translates the selected link into its group id and lists that group's complements. With no row
// selected, chaveAtual gives the first link, so the lower grid matches the first group from the
// start.
void TformItensFormulario::carregarComplementosGrupo()
{
    QString grupoId;
    const QString vinculo = chaveAtual(gridGrupos);
    for (const LinhaGrupo& g : m_cadastro.grupos(precoAtual()))
        if (g.vinculoId == vinculo) grupoId = g.grupoId;
    QString erro;
    if (!gridComplementosGrupo->recarregar(consultaComplementosDoGrupo(grupoId), {}, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os complementos do grupo."), erro));
}

void TformItensFormulario::carregarEstoque()
{
    const QString p = precoAtual();
    QString erro;
    gridEstoque->recarregar(consultaMovimentosDoPreco(p), {}, &erro);
    // Without a variant the balance is 0. A balance that could not be read leaves the box blank
    // instead, so a failure is not mistaken for an empty stock.
    const std::optional<double> saldo = p.isEmpty() ? 0.0 : obterSaldoEstoque(p, &erro);
    edSaldo->setText(saldo ? textoQuantidadeEstoque(*saldo) : QString());
}

// Goes by the item's id and not by the variant, so moving between prices does not have to read it
// again.
void TformItensFormulario::carregarFinanceiro()
{
    QString erro;
    if (!gridFinanceiro->recarregar(consultaLancamentosDoItem(id), {}, &erro))
        mensagens().erro("AVISO: Houve um erro ao carregar dados financeiro\r\r" + erro);
}

// Opens the price dialog for an existing price, or for a new one when the id matches none. Edits
// from the fiscal pages are handed back first, so the dialog starts from the latest values.
void TformItensFormulario::abrirPrecoDialogo(const QString& precoId)
{
    guardarPrecoAtual();
    const QList<RegistroBuffer*> lista = m_cadastro.precos(checkInativos->isChecked());
    RegistroBuffer* existente = m_cadastro.preco(precoId);
    // The dialog works on a price of its own, taken back into m_cadastro only on acceptance, so
    // cancelling leaves the listed price as it was.
    TformItensFormularioPreco d(existente ? *existente : m_cadastro.novoPreco(formBanco().Banco()), this);
    // True when the price is, or is about to be, the only one: an existing price in a list of one,
    // or a new price in an empty list. With two prices, or when adding a second, it is false.
    d.precoDescricaoBranco = existente ? lista.size() == 1 : lista.isEmpty();
    if (d.exec() == QDialog::Accepted) {
        m_cadastro.guardarPreco(d.preco);
        // The variant shown is the one edited: its copy, read before, would go back over the edit.
        if (m_precoAtual.registro().id() == d.preco.id()) m_precoAtual.registro() = d.preco;
        // A single price's barcode is the item's (the save copies the item's over it).
        if (m_cadastro.precos(checkInativos->isChecked()).size() == 1 &&
            registro().valor("barras").toString().trimmed() != d.preco.valor("barras").toString().trimmed()) {
            registro().definir("barras", d.preco.valor("barras").toString().trimmed());
            exibirRegistro();
        }
        // The label said that everything was stored. An accepted price is a new pending change, so
        // it goes back to asking for a save.
        if (btnSalvar->text() == QLatin1String("Salvo [F4]")) btnSalvar->setText(QStringLiteral("Salvar [F4]"));
    }
    carregarPrecos();
}

void TformItensFormulario::novoPreco() { abrirPrecoDialogo(QString()); }

// With no row selected the first price is the one edited, as chaveAtual falls back to it.
void TformItensFormulario::editarPreco()
{
    const QString p = chaveAtual(gridPrecos);
    if (!p.isEmpty()) abrirPrecoDialogo(p);
}

void TformItensFormulario::novoInsumo()
{
    const QString p = precoAtual();
    if (p.isEmpty()) {
        mensagens().avisar(QStringLiteral("Antes de incluir insumos é necessário ter pelo menos 1 preço cadastrado."));
        return;
    }
    abrirInsumoDialogo(QString());
}

void TformItensFormulario::editarInsumo()
{
    const QString i = chaveAtual(gridInsumos);
    if (!i.isEmpty()) abrirInsumoDialogo(i);
}

void TformItensFormulario::abrirInsumoDialogo(const QString& insumoId)
{
    const QString p = precoAtual();
    TformItensFormularioInsumo d(this);
    // An existing ingredient keeps its id, and the loop below gives the dialog its item and
    // quantity. For a new one a fresh id is made, and the dialog opens without starting values.
    d.id = insumoId.isEmpty() ? novoId() : insumoId;
    d.precoid = p;
    for (const LinhaInsumo& i : m_cadastro.insumos(p))
        if (i.id == insumoId) {
            d.insumoid = i.insumoId;
            d.quantidade = i.quantidade;
        }
    if (d.exec() != QDialog::Accepted) return;
    const QString falha = m_cadastro.guardarInsumo(formBanco().Banco(), d.id, p, d.insumoid, d.quantidade);
    if (!falha.isEmpty()) mensagens().erro(falha);
    // The order matters: the typed fiscal edits go back to m_cadastro before carregarVariacao
    // takes a new copy, which is also what works out the ingredients' cost again. This runs after
    // a failed change too, so the grid shows what is really held.
    guardarPrecoAtual();
    carregarVariacao();
}

void TformItensFormulario::imprimirInsumos()
{
    const QString p = precoAtual();
    const RegistroBuffer* preco = p.isEmpty() ? nullptr : m_cadastro.preco(p);
    // The report receives only a pointer to this source, so it has to be declared here and live
    // until exec returns. Without a variant it is built from an empty list.
    const FonteInsumos fonte(p.isEmpty() ? QList<LinhaInsumo>() : m_cadastro.insumos(p));
    TformRelatorioGenerico r(this);
    r.titulorelatorio = (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de Insumos do Item ") +
                         edNome->text() + u' ' + (preco ? preco->valor("nome").toString() : QString()))
                            .toUpper();
    r.fonteRecebida = &fonte;
    r.campototalmoeda = QStringLiteral("compra");
    const QHeaderView* h = gridInsumos->horizontalHeader();
    // One field per column of gridInsumos, in the same order: the loop takes the title and the
    // current width from column c of the grid and the field name from position c here.
    static const char* const kCampos[] = {"quantidade", "nomeitem", "nomepreco", "compra", "porcentagemcusto"};
    QList<ColunaRelatorio> colunas;
    for (int c = 0; c < 5; ++c)
        colunas << ColunaRelatorio{QString::fromLatin1(kCampos[c]), gridInsumos->horizontalHeaderItem(c)->text(),
                                   h->sectionSize(c)};
    r.definirColunas(colunas);
    r.exec();
}

// Asks for the right, then for a confirmation, and only then removes the entry from m_cadastro.
// The grid and the cost are rebuilt afterwards with the variant's edits kept.
void TformItensFormulario::removerInsumo()
{
    const QString i = chaveAtual(gridInsumos);
    if (i.isEmpty() || !verificarPermissao(Permissao::ExcluirItens, true)) return;
    if (!mensagens().confirmar(QStringLiteral("Tem certeza que deseja remover Insumo?"))) return;
    m_cadastro.removerInsumo(i);
    guardarPrecoAtual();
    carregarVariacao();
}

// Picks a group and links it to the current variant; without a price there is nothing to link to.
// The outcome decides between a warning for a group already linked and an error for a failure, and
// the grid is read again in either case.
void TformItensFormulario::vincularGrupo()
{
    const QString p = precoAtual();
    if (p.isEmpty()) return;
    const QString grupo = escolherNaPesquisa<TformCategoriasPesquisa>(this, [](TformCategoriasPesquisa& c) {
        c.tipodecategoria = QStringLiteral("gruposdecomplementos");
        c.titulo = QStringLiteral("Grupo de Complementos");
    });
    if (grupo.isEmpty()) return;
    QString erro;
    switch (m_cadastro.vincularGrupo(formBanco().Banco(), p, grupo, &erro)) {
    case VinculoGrupo::JaAssociado:
        mensagens().avisar(QStringLiteral("Este Grupo de Complemento já está associado ao produto."));
        break;
    case VinculoGrupo::Falhou:
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao vincular o grupo."), erro));
        break;
    case VinculoGrupo::Vinculado: break;
    }
    carregarGrupos();
}

// The grid knows links, while the dialogs need the group itself. This finds the group of the
// selected link and returns an empty id when there is none.
QString TformItensFormulario::grupoAtual() const
{
    const QString vinculo = chaveAtual(gridGrupos);
    for (const LinhaGrupo& g : m_cadastro.grupos(precoAtual()))
        if (g.vinculoId == vinculo) return g.grupoId;
    return {};
}

void TformItensFormulario::editarGrupo()
{
    const QString g = grupoAtual();
    if (g.isEmpty()) return;
    TformCategoriasFormulario c(this);
    c.id = g;
    c.tipodecategoria = QStringLiteral("gruposdecomplementos");
    c.titulo = QStringLiteral("Grupo de Complementos");
    c.exec();
    QString erro;
    // The dialog edits the registered group and not the link, while m_cadastro keeps its own name
    // and description of it. They are refreshed whichever way the dialog closed, before the grid
    // is drawn from them.
    if (!m_cadastro.atualizarGrupo(formBanco().Banco(), g, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os grupos de complementos."), erro));
    carregarGrupos();
}

// Needs both a group and a row: the dialog takes the complement's own key together with the group
// it sits in. The grid is read again even if the dialog was cancelled.
void TformItensFormulario::editarComplementoGrupo()
{
    const QString g = grupoAtual();
    if (g.isEmpty() || !gridComplementosGrupo->temLinhas()) return;
    TformComplementosVinculo v(this);
    v.id = gridComplementosGrupo->chaveAtual();
    v.categoriaid = g;
    v.exec();
    carregarComplementosGrupo();
}

void TformItensFormulario::removerComplementoGrupo()
{
    if (!gridComplementosGrupo->temLinhas()) return;
    if (excluirLinha(QStringLiteral("complementos"), gridComplementosGrupo->chaveAtual(),
                     QStringLiteral("Cadastrar Categorias de Produtos"), QStringLiteral("Complemento"), 1, -2,
                     QStringLiteral("excluir")))
        carregarComplementosGrupo();
}

// Takes away the link and not the group, without a question. The change is made in m_cadastro, and
// the grid is then drawn again from it.
void TformItensFormulario::desvincularGrupo()
{
    const QString v = chaveAtual(gridGrupos);
    if (v.isEmpty()) return;
    m_cadastro.desvincularGrupo(v);
    carregarGrupos();
}

// Removes the selected stock movement if the user has the right. A count cannot be removed, and
// the user is told to make another one; that case and a failure both return early, so the list and
// the balance are read again only after a removal.
void TformItensFormulario::removerMovimento()
{
    if (!gridEstoque->temLinhas() || !verificarPermissao(Permissao::AlterarEstoque, true)) return;
    QString erro;
    switch (removerMovimentoEstoque(formBanco().Banco(), gridEstoque->chaveAtual(), &erro)) {
    case RemocaoMovimento::Contagem:
        mensagens().avisar(QStringLiteral("Não é possível remover um lançamento do tipo Contagem, caso esteja errado, "
                                          "realize outra contagem como valor correto!"));
        return;
    case RemocaoMovimento::Falhou:
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao remover a movimentação de estoque."), erro));
        return;
    default: break;
    }
    carregarEstoque();
}

void TformItensFormulario::aoSairNome()
{
    const QString limpo = limparNomeItem(edNome->text(), checkTiraAcentos->isChecked());
    // Compared first because setText moves the cursor to the end and drops the undo history, which
    // is not worth doing when the cleaning changed nothing.
    if (limpo != edNome->text()) edNome->setText(limpo);
}

// With delivery control on, a place is needed, so the first of the list is proposed if none is
// chosen; a place already chosen is kept. With it off, the place is cleared.
void TformItensFormulario::aoSairEntrega()
{
    auto* local = controle<QComboBox>("localid");
    if (valorMarcado(grupo("controlarentrega")) == 1) {
        if (local->currentIndex() < 0 && local->count() > 0) local->setCurrentIndex(0);
    } else {
        local->setCurrentIndex(-1);
    }
}

void TformItensFormulario::aoSairQuantidade()
{
    const QList<RegistroBuffer*> lista = m_cadastro.precos(checkInativos->isChecked());
    // A count needs exactly one price, and one that is already stored. A price still being
    // inserted gets its first quantity from the save instead.
    if (lista.size() != 1 || lista.first()->estado() == RegistroBuffer::Estado::Inserindo) return;
    const QString texto = edQuantidadeInicial->text();
    // Leaving the box without a change records nothing. With "5" shown, typing "8" records one
    // count of 8, and leaving again with "8" still there records no second one.
    if (texto == m_saldoMostrado) return;
    const std::optional<double> lido = edQuantidadeInicial->lerValor();
    if (!lido) return;
    const double valor = *lido;
    QString erro;
    bool recusada = false;
    // The count is recorded here and not with the item's save, so cancelling the window afterwards
    // does not take it back.
    if (!estoqueContar(lista.first()->id(), arredondarQuantidade(valor), &erro, &recusada)) {
        if (recusada) {
            // The count stays as it was, and so does the box.
            mensagens().avisar(erro);
            edQuantidadeInicial->setText(m_saldoMostrado);
        } else {
            // After an error the typed text stays and the remembered balance does not change, so
            // leaving the box again makes another attempt. A refusal puts the old balance back
            // instead.
            mensagens().erro("Erro ao atualizar estoque: " + erro);
        }
        return;
    }
    m_saldoMostrado = texto;
    carregarEstoque();
}

// Edits can wait in three places: the item's record, the prices in m_cadastro and the copy shown
// on the fiscal pages. The copy counts under the same conditions as in guardarPrecoAtual, so a
// leftover of another item does not cause a question.
bool TformItensFormulario::edicoesPendentes() const
{
    const RegistroBuffer& variacao = m_precoAtual.registro();
    return TformFormularioBase::edicoesPendentes() || m_cadastro.precosPendentes() ||
           (variacao.estado() != RegistroBuffer::Estado::Fechado && m_cadastro.preco(variacao.id()) && variacao.alterado());
}

// Editing and registering are separate rights, and the one asked for depends on whether the id is
// in the database now. If the query fails the item counts as new, and the right to register is
// asked for.
QString TformItensFormulario::permissao() const
{
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT 1 FROM \"itens\" WHERE \"id\" = ?"));
    q.addBindValue(id);
    const bool gravado = q.exec() && q.next();
    return textoPermissao(gravado ? Permissao::EditarItens : Permissao::CadastrarItens);
}

bool TformItensFormulario::validar()
{
    // The save asks it too; here it is told before the checks of the fields.
    if (const QString recusa = DireitosCadastros().recusaItem(m_cadastro.gravado()); !recusa.isEmpty()) {
        mensagens().avisar(recusa);
        return false;
    }
    // The controls checked from here on are on the main tab, so it is shown first and the user
    // sees what the messages are about.
    abas->setCurrentWidget(TabDados);
    if (grupo("tipo")->checkedId() < 0) {
        mensagens().avisar(QStringLiteral("Informe o tipo de item"));
        return false;
    }
    // A disabled box is skipped: with several prices the quantity is only shown. No message is
    // given here, because lerValor itself tells the user what is no amount.
    for (CampoNumero* e : std::initializer_list<CampoNumero*>{edPrecoCusto, edPrecoVenda, edQuantidadeInicial})
        if (e->isEnabled() && !e->lerValor()) return false;
    // The phones and the item picker list items by category: one without is on neither. Asked
    // once while the window is open.
    if (registro().valor("categoriaid").toString().isEmpty() && !m_semCategoriaAceito) {
        // Enter goes on with the save the user asked for; "Não" goes back to the category.
        if (!confirmarComTituloSimPadrao(QStringLiteral("Este item está sem categoria e por isso não será listado nos "
                                                        "celulares (comandas) nem na escolha de itens.\n\n"
                                                        "Deseja salvar sem categoria?"),
                                         QString())) {
            cbCategoria->setFocus();
            return false;
        }
        // Remembered so that later saves in this window do not ask again. salvarENovo clears it,
        // because the answer was given for one item.
        m_semCategoriaAceito = true;
    }
    // The first count is kept at the selected property; with none selected yet (a new
    // installation) it is chosen here, as a sale asks for it, instead of the count being lost.
    const std::optional<double> quantidade = edQuantidadeInicial->isEnabled() ? edQuantidadeInicial->valor() : std::nullopt;
    // Asked only for an item not stored yet, with a quantity other than zero, no property selected
    // and the right to change stock. A new item left at "0" goes straight through.
    if (!m_cadastro.gravado() && quantidade && !quantidadeIgual(*quantidade, 0) &&
        lerSessao(&TSessaoGlobal::imovelId).isEmpty() && verificarPermissao(Permissao::AlterarEstoque, false)) {
        trocarImovel(this);
        // The session is read again because the user may have closed the picker without a choice.
        // The save then stops, as the count would have no property to go to.
        if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) {
            mensagens().avisar(QStringLiteral("Escolha o imóvel do estoque para registrar a quantidade atual deste item."));
            edQuantidadeInicial->setFocus();
            return false;
        }
    }
    return true;
}

// Hands the variant back, saves the item with its prices and first count through m_cadastro, and
// then rebuilds the window from what was stored. On failure it returns before touching the window,
// so the edits stay as typed.
bool TformItensFormulario::gravarRegistro(QString* erro)
{
    guardarPrecoAtual();
    // Read before the save, since afterwards the item is stored and the first save could no longer
    // be told from later ones.
    const bool primeira = !m_cadastro.gravado();
    const CadastroItem::Resultado r =
        m_cadastro.gravar(formBanco().Banco(), edPrecoCusto->text(), edPrecoVenda->text(), edQuantidadeInicial->text(),
                          lerSessao(&TSessaoGlobal::imovelId), checkInativos->isChecked());
    if (!r.ok) {
        // The message meant for the user goes first; the technical error is used only when there
        // is none.
        if (erro) *erro = r.mensagem.isEmpty() ? r.erro : r.mensagem;
        return false;
    }
    // Once set by the first save of a new item, this stays on until salvarENovo clears it, so
    // later saves show the stored label again after an edit changed it.
    m_mostrarSalvo = m_mostrarSalvo || primeira;
    if (m_mostrarSalvo) btnSalvar->setText(QStringLiteral("Salvo [F4]"));
    // The variant shown was handed over before the save and is stored now: its copy, read
    // before, is dropped instead of going back over the row as stored.
    m_precoAtual.registro() = RegistroBuffer(QStringLiteral("itensprecos"));
    exibirRegistro();
    carregarPrecos();
    // Now that the item is stored, more tabs may be allowed. They have to be made visible before
    // the price tab can be brought forward.
    aplicarAbas();
    abas->setCurrentWidget(TabPrecos);
    return true;
}

// Sends a new photo in the background. The key is checked before the item is saved and the file
// asked for, so an installation without one stops early; the item is saved first because the photo
// is sent under its id.
void TformItensFormulario::novaFoto()
{
    // Set when an upload starts and cleared once the photo has been loaded again, so clicks in
    // between do not start a second upload.
    if (m_enviandoFoto) return;
    const ChavesEnvioFoto chaves = chavesEnvioFoto();
    if (!chaves.validas()) {
        mensagens().erro(QStringLiteral("Erro ao enviar foto: a chave do serviço de fotos não está configurada nesta "
                                        "instalação."));
        return;
    }
    if (!gravar()) return;
    abas->setCurrentWidget(TabDados);
    const QString arquivo = escolherArquivoFoto ? escolherArquivoFoto(this) : QString();
    if (arquivo.isEmpty()) return;

    m_enviandoFoto = true;
    const QString item = id;
    const QString uid = lerSessao(&TSessaoGlobal::firebaseLocalUID);
    // The worker may finish after the window is gone. Item id, user id, file name and keys are
    // therefore copied here, and the window is reached only through this pointer, which turns null
    // when the window is destroyed.
    QPointer<TformItensFormulario> janela(this);
    const CancelamentoFotos cancelar = m_cancelarFotos;
    QThreadPool::globalInstance()->start([=] {
        const ResultadoEnvioFoto r = itemEnviarFoto(item, uid, QStringLiteral("admin"), arquivo, chaves.chave, chaves.t);
        // Widgets and messages belong to the main thread, so the result is posted to it through
        // the application object, which outlives this window.
        QMetaObject::invokeMethod(qApp, [=] {
            if (!janela) return;
            // A failure is told only while the window is still open; once it has closed, the flag
            // raised by done() keeps the message back.
            if (!r.ok && !cancelar->load()) mensagens().erro(r.mensagem);
            // What the cloud holds now is what the window shows.
            itemCarregarFoto(item, janela->foto, cancelar, [janela] {
                // Cleared after the reload and not right after the upload, so the next photo can
                // be chosen only when the label shows the current one.
                if (janela) janela->m_enviandoFoto = false;
            });
        }, Qt::QueuedConnection);
    });
}

void TformItensFormulario::done(int resultado)
{
    // accept and reject both end in done(), so raising the flag here covers either way of closing.
    // It goes up before the base closes the window, and aoMostrar lowers it at the next showing.
    m_cancelarFotos->store(true);
    TformFormularioBase::done(resultado);
}

bool TformItensFormulario::salvar()
{
    // The item window stays open after a save.
    return gravar();
}

void TformItensFormulario::salvarENovo()
{
    abas->setCurrentWidget(TabDados);
    // Moving the focus makes the box being typed in finish its edit, so its handler, such as the
    // cleaning of the name, runs before the save. A shortcut key alone would leave the focus where
    // it was.
    btnSalvar->setFocus();
    if (!gravar()) return;
    // Kind and category are taken from the saved record before it is replaced below, and
    // valoresNovo uses them for the next item.
    tipo = registro().valor("tipo").toInt();
    categoriaid = registro().valor("categoriaid").toString();
    id = novoId();
    m_semCategoriaAceito = false;
    QString erro;
    // The old record is dropped entirely, so no value of the saved item carries over except the
    // two kept above. If the new one cannot be opened, the function stops before aoCarregar fills
    // the window.
    registro() = RegistroBuffer(QStringLiteral("itens"));
    if (!registro().abrirParaEdicao(formBanco().Banco(), id, valoresNovo(), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o registro."), erro));
        return;
    }
    btnSalvar->setText(QStringLiteral("Salvar [F4]"));
    m_mostrarSalvo = false;
    // The window is not closed and shown again, so the loading has to be started by hand to clear
    // the boxes, the grids and the tabs for the new id.
    aoCarregar();
}

// The item is saved first because the online window works from the stored item by its id.
// Afterwards the record is read again, since that window may have changed the row, and the
// controls and tabs are refreshed from it.
void TformItensFormulario::abrirCatalogo()
{
    if (!gravar()) return;
    TformItensOnline online(this);
    online.id = id;
    online.exec();
    // The item as stored, its own edits kept.
    QString erro;
    // Reading the row again replaces the buffer's contents, so it is put back into editing;
    // otherwise the fields would no longer be on a record open for changes.
    if (registro().carregar(formBanco().Banco(), id, &erro)) registro().editar();
    exibirRegistro();
    aplicarAbas();
}
