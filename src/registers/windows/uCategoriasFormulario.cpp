/*
 * Edits one category in a dialog of three tabs: basic data, linked complements with notes, and
 * half-and-half items. The caller sets id, tipodecategoria and titulo before exec(); the kind
 * decides which tabs and boxes are visible, and the title goes into the caption and the name of
 * the right that is checked. Most boxes are tied to a column of the record through vincular(),
 * while the company goes into the record directly. The linked complements stand apart from those
 * bindings: they have their own query, are changed through two hooks and a delete helper, and are
 * read again after a change.
 */
#include "registers/windows/uCategoriasFormulario.h"

#include "core/funcaoExcluirLinha.h"
#include "core/funcaoLog.h"
#include "core/funcaoObterNomeID.h"
#include "core/funcaoPermissoes.h"
#include "core/funcaoUUID.h"
#include "core/mensagens.h"
#include "core/modeloConsulta.h"
#include "core/uBanco.h"
#include "core/uVariaveisGlobais.h"
#include "core/windows/funcaoCamposPadrao.h"
#include "core/windows/funcaoPosicoesDBGrid.h"
#include "platform/areaTransferencia.h"
#include "registers/funcaoCategorias.h"
#include "registers/windows/uEmpresasPesquisa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Builds a titled row of radio buttons in which the id of a button in the group is the value it
// stands for, so "Funcionário" has id 2 in the Online group. No button is checked here. An option
// must not use -1, because QButtonGroup takes that as a request to choose an id itself.
QWidget* radios(QWidget* pai, QButtonGroup* grupo, const QString& titulo, const QList<QPair<QString, int>>& opcoes)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* l = new QHBoxLayout(caixa);
    for (const auto& [texto, valor] : opcoes) {
        auto* b = new QRadioButton(texto, caixa);
        grupo->addButton(b, valor);
        l->addWidget(b);
    }
    l->addStretch(1);
    return caixa;
}

// A narrow text box for a number. It does not restrict the typing itself; the integer format comes
// from the vincular() call at the end of the constructor.
QLineEdit* numero(QWidget* pai, const QString& nome, const QString& dica)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setPlaceholderText(dica);
    e->setMaximumWidth(90);
    return e;
}
}

// Only builds and binds the controls. Nothing that depends on the record, the kind or the title
// may be done here, since the caller sets those fields after construction; that work belongs to
// aoMostrar and aoCarregar.
TformCategoriasFormulario::TformCategoriasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formCategoriasFormulario"), QStringLiteral("categorias"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Categorias ::."));
    abas = new QTabWidget(this);

    // Dados Básicos
    auto* basicos = new QWidget(abas);
    edNome = new QLineEdit(basicos);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setMaxLength(kTamanhoNomeCategoria);
    edDescricao = new QPlainTextEdit(basicos);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    status = new QButtonGroup(this);
    QWidget* caixaStatus = radios(basicos, status, QStringLiteral("Status"), {{"Ativo", 1}, {"Inativo", 0}});
    edOrdem = new QSpinBox(basicos);
    edOrdem->setObjectName(QStringLiteral("edOrdem"));
    edOrdem->setRange(-999999, 999999);
    // Grey and outside the tab order: the list position is set on purpose, not in passing.
    edOrdem->setFocusPolicy(Qt::ClickFocus);
    manterEventosProprios(edOrdem, EventoCampo::Entrada | EventoCampo::Saida);
    {
        QPalette p = edOrdem->palette();
        p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
        edOrdem->setPalette(p);
    }
    online = new QButtonGroup(this);
    grupoOnline = radios(basicos, online, QStringLiteral("Online"), {{"Sim", 1}, {"Não", 0}, {"Funcionário", 2}});
    edEmpresa = new QLineEdit(QStringLiteral("* TODAS *"), basicos);
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    edEmpresa->setReadOnly(true);
    // The box is read-only, so the company is changed by a double click, which eventFilter
    // catches.
    edEmpresa->installEventFilter(this);
    lbTipo = new QLabel(basicos);
    lbTipo->setObjectName(QStringLiteral("lbTipo"));
    lbTipo->setToolTip(QStringLiteral("Clique para copiar o código do registro"));
    // A plain QLabel has no clicked signal, so the click arrives through eventFilter as well.
    lbTipo->installEventFilter(this);

    auto* fb = new QGridLayout(basicos);
    fb->addWidget(new QLabel(QStringLiteral("Nome"), basicos), 0, 0);
    fb->addWidget(lbTipo, 0, 1, Qt::AlignRight);
    fb->addWidget(edNome, 1, 0, 1, 2);
    fb->addWidget(new QLabel(QStringLiteral("Descrição"), basicos), 2, 0, 1, 2);
    fb->addWidget(edDescricao, 3, 0, 1, 2);
    auto* linha = new QHBoxLayout;
    linha->addWidget(caixaStatus);
    linha->addWidget(new QLabel(QStringLiteral("Ordem:"), basicos));
    linha->addWidget(edOrdem);
    linha->addWidget(grupoOnline);
    fb->addLayout(linha, 4, 0, 1, 2);
    fb->addWidget(new QLabel(QStringLiteral("Empresa (Se não informar, será visível em todas as Empresas)"), basicos), 5, 0, 1, 2);
    fb->addWidget(edEmpresa, 6, 0, 1, 2);
    abas->addTab(basicos, QStringLiteral("Dados Básicos"));

    // Complementos / Observações
    auto* comp = new QWidget(abas);
    edMinimo = numero(comp, QStringLiteral("edMinimo"), QStringLiteral("Ex.: 02"));
    edMaximo = numero(comp, QStringLiteral("edMaximo"), QStringLiteral("Ex.: 04"));
    ckDiversos = new QCheckBox(QStringLiteral("Diversos"), comp);
    ckDiversos->setObjectName(QStringLiteral("ckDiversos"));
    m_btnIncluir = new QPushButton(QStringLiteral("Incluir"), comp);
    m_btnRemover = new QPushButton(QStringLiteral("Remover"), comp);
    connect(m_btnIncluir, &QPushButton::clicked, this, &TformCategoriasFormulario::incluirComplemento);
    connect(m_btnRemover, &QPushButton::clicked, this, &TformCategoriasFormulario::removerComplemento);

    m_complementos = new ModeloConsulta(this);
    // The keys must match the column names of the complements query. The rows must also carry "id"
    // and "precoid", which are not displayed but are used to find, edit and remove a link.
    m_complementos->definirColunas({
        {"itemnome", QStringLiteral("Descrição"), 220},
        {"nomenovo", QStringLiteral("Nome Visível"), 160},
        {"venda", QStringLiteral("Preço Original"), 100, FormatoCampo::MoedaRegional, Qt::AlignCenter},
        {"preconovo", QStringLiteral("Novo Preço"), 100, FormatoCampo::MoedaRegional, Qt::AlignCenter},
        {"preconome", QStringLiteral("Variação"), 140},
    });
    auto* caixaGrade = new QGroupBox(QStringLiteral("Complementos Vinculados"), comp);
    caixaGrade->setObjectName(QStringLiteral("PanelComplementos"));
    GridComplementos = new QTableView(caixaGrade);
    GridComplementos->setObjectName(QStringLiteral("GridComplementos"));
    GridComplementos->setModel(m_complementos);
    GridComplementos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridComplementos->setSelectionMode(QAbstractItemView::SingleSelection);
    GridComplementos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridComplementos->verticalHeader()->hide();
    aplicarLarguras(GridComplementos);
    connect(GridComplementos, &QTableView::doubleClicked, this, &TformCategoriasFormulario::editarComplemento);
    m_menuComplementos = new QMenu(this);
    // Kept in a member, like the include action below, so that aoCarregar can hide it when the
    // hooks are not set.
    m_acEditar = m_menuComplementos->addAction(QStringLiteral("Editar"), this, &TformCategoriasFormulario::editarComplemento);
    m_menuComplementos->setDefaultAction(m_acEditar);
    m_acIncluir = m_menuComplementos->addAction(QStringLiteral("Incluir Novo"), this, &TformCategoriasFormulario::incluirComplemento);
    m_menuComplementos->addAction(QStringLiteral("Remover"), this, &TformCategoriasFormulario::removerComplemento);
    GridComplementos->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in coordinates of the table's viewport, not of the table itself. Mapping
    // it from the table would shift the menu by the height of the header.
    connect(GridComplementos, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menuComplementos->popup(GridComplementos->viewport()->mapToGlobal(p)); });
    auto* lg = new QVBoxLayout(caixaGrade);
    lg->addWidget(GridComplementos);
    edObs = new QPlainTextEdit(comp);
    edObs->setObjectName(QStringLiteral("edObs"));

    auto* lc = new QVBoxLayout(comp);
    auto* numeros = new QHBoxLayout;
    numeros->addWidget(new QLabel(QStringLiteral("Mínimo"), comp));
    numeros->addWidget(edMinimo);
    numeros->addWidget(new QLabel(QStringLiteral("Máximo"), comp));
    numeros->addWidget(edMaximo);
    numeros->addWidget(ckDiversos);
    numeros->addStretch(1);
    numeros->addWidget(m_btnIncluir);
    numeros->addWidget(m_btnRemover);
    lc->addLayout(numeros);
    lc->addWidget(caixaGrade, 1);
    lc->addWidget(new QLabel(QStringLiteral("Observações (Coloque as observações separados por vírgula)"), comp));
    lc->addWidget(edObs);
    abas->addTab(comp, QStringLiteral("Complementos / Observações"));

    // Itens Meio a Meio
    auto* meio = new QWidget(abas);
    edMeioMinimo = numero(meio, QStringLiteral("edMeioMinimo"), QStringLiteral("Ex.: 02"));
    edMeioMaximo = numero(meio, QStringLiteral("edMeioMaximo"), QStringLiteral("Ex.: 04"));
    edMeioNome = new QLineEdit(meio);
    edMeioNome->setObjectName(QStringLiteral("edMeioNome"));
    edMeioNome->setPlaceholderText(QStringLiteral("Ex.: PIZZA"));
    edMeioNome->setMaxLength(kTamanhoMeioNomeCategoria);
    lbId = new QLabel(meio);
    lbId->setObjectName(QStringLiteral("lbId"));
    lbId->setToolTip(QStringLiteral("Clique para copiar o código do registro"));
    lbId->installEventFilter(this);
    auto* lm = new QFormLayout(meio);
    lm->addRow(QStringLiteral("Mínimo"), edMeioMinimo);
    lm->addRow(QStringLiteral("Máximo"), edMeioMaximo);
    lm->addRow(QStringLiteral("Nome do Item"), edMeioNome);
    lm->addRow(lbId);
    abas->addTab(meio, QStringLiteral("Itens Meio a Meio"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());

    // From here on each box is tied to a column by name. A new box that is to be stored needs a
    // line here, or must write into registro() itself as the company does.
    vincular(edNome, "nome", FormatoEdicao::Maiusculas);
    vincular(edDescricao, "descricao");
    vincular(status, "status");
    vincular(edOrdem, "ordem");
    vincular(online, "online");
    vincular(edMinimo, "minimo", FormatoEdicao::Inteiro);
    vincular(edMaximo, "maximo", FormatoEdicao::Inteiro);
    vincular(ckDiversos, "diversos");
    vincular(edObs, "obs");
    vincular(edMeioMinimo, "meiominimo", FormatoEdicao::Inteiro);
    vincular(edMeioMaximo, "meiomaximo", FormatoEdicao::Inteiro);
    vincular(edMeioNome, "meionome");

    // Moving the focus first lets the box being edited finish its focus-out handling before the
    // save starts.
    atalho(QKeySequence(Qt::Key_F5), [this] {
        btnSalvar->setFocus();
        salvar();
    });
}

// The starting values depend on the kind and on the company selected in the session, so
// tipodecategoria has to be set before the dialog asks for them.
QVariantMap TformCategoriasFormulario::valoresNovo() const
{
    return valoresNovaCategoria(tipodecategoria, lerSessao(&TSessaoGlobal::empresaId));
}

// The right is named after the title: with titulo "Produtos" the check is for "Cadastrar
// Produtos". A changed title therefore also changes which right is needed. The result of the check
// is passed back to the base class.
bool TformCategoriasFormulario::aoMostrar()
{
    abas->setCurrentIndex(0);
    setWindowTitle(".:: " + lerSessao(&TSessaoGlobal::empresaNome) + ": Cadastro de " + titulo + " ::.");
    return exigirPermissao("Cadastrar " + titulo, true, this);
}

// Fits the dialog to the loaded record, so registro() must already be filled when this runs.
void TformCategoriasFormulario::aoCarregar()
{
    mostrarEmpresa();
    const QString tipo = registro().valor("tipo").toString();
    lbTipo->setText(tipo);
    lbId->setText(id);
    // The tab numbers 1 and 2 follow the order of the addTab calls in the constructor; a tab
    // inserted before them would shift these numbers, and those in validar and done too.
    const AbasCategoria a = abasCategoria(tipodecategoria);
    abas->setTabVisible(1, a.complementos);
    abas->setTabVisible(2, a.meioAMeio);
    grupoOnline->setVisible(a.online);
    // Including needs both hooks, so its controls and the edit action disappear if either is
    // empty. Remove stays, as it needs no hook. A double click still reaches editarComplemento,
    // which makes its own check.
    const bool vinculos = static_cast<bool>(escolherComplemento) && static_cast<bool>(abrirVinculoComplemento);
    m_btnIncluir->setVisible(vinculos);
    m_acEditar->setVisible(vinculos);
    m_acIncluir->setVisible(vinculos);
    // The query runs only for kinds that show the tab. The stored column layout is loaded under
    // the same condition under which done() saves it.
    if (a.complementos) {
        carregarComplementos();
        carregarColunasDBGrid(GridComplementos, this);
    }
    edNome->setFocus();
}

void TformCategoriasFormulario::mostrarEmpresa()
{
    edEmpresa->setText(obterNomeID("empresas", "nome", registro().valor("empresaid").toString(), QString()));
}

bool TformCategoriasFormulario::validar()
{
    // Shows the message, opens the tab that holds the field and puts the focus there. It returns
    // false so that a check can refuse in a single return statement; aba must be the tab on which
    // campo sits.
    auto recusar = [this](const QString& texto, QWidget* campo, int aba) {
        mensagens().avisar(texto);
        abas->setCurrentIndex(aba);
        campo->setFocus();
        return false;
    };
    // Trimmed for the test only, so a name made of blanks is refused.
    if (edNome->text().trimmed().isEmpty()) return recusar(QStringLiteral("Informe a descrição da categoria"), edNome, 0);
    // A QPlainTextEdit has no maximum length of its own, unlike edNome, so the length is checked
    // here. A text of exactly the limit passes, and line breaks count as characters.
    if (edDescricao->toPlainText().size() > kTamanhoDescricaoCategoria)
        return recusar(QStringLiteral("A descrição pode ter no máximo %1 caracteres.").arg(kTamanhoDescricaoCategoria),
                       edDescricao, 0);
    if (edObs->toPlainText().size() > kTamanhoObsCategoria)
        return recusar(QStringLiteral("As observações podem ter no máximo %1 caracteres.").arg(kTamanhoObsCategoria),
                       edObs, 1);
    return true;
}

// Reads the linked complements of this category again and, if manterId is given, makes its row
// current. If the query fails the user gets the message and the selection step is skipped.
void TformCategoriasFormulario::carregarComplementos(const QString& manterId)
{
    const ConsultaSQL c = consultaComplementosCategoria(id);
    gravarLog(c.texto, QStringLiteral("log-itens-precos-complemento"), QStringLiteral("\\"));
    QString erro;
    if (!m_complementos->abrir(formBanco().Banco(), c, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os complementos vinculados."), erro));
        return;
    }
    // After an inclusion the picked price, after an edit the link.
    int linha = -1;
    // One argument serves both kinds of id: it is looked up as a price first and as a link only if
    // no row has that price. If neither is found, as after an inclusion that was cancelled, linha
    // stays -1 and no row is chosen.
    if (!manterId.isEmpty()) {
        linha = m_complementos->localizar("precoid", manterId);
        if (linha < 0) linha = m_complementos->localizar("id", manterId);
    }
    if (linha >= 0) GridComplementos->setCurrentIndex(m_complementos->index(linha, 0));
}

// Picks a price, refuses one that is already linked, then opens the link window on it. An empty
// pick means that nothing was chosen and ends the action.
void TformCategoriasFormulario::incluirComplemento()
{
    if (!escolherComplemento || !abrirVinculoComplemento) return;
    const QString preco = escolherComplemento(this);
    if (preco.isEmpty()) return;
    // Compared with the rows now in the grid and by price id, so another price id is accepted even
    // if the item name is the same.
    if (m_complementos->localizar("precoid", preco) >= 0) {
        mensagens().avisar(QStringLiteral("Este complemento já está incluso!"));
        return;
    }
    // The link's id is created here, before any row for it exists. The list is read again whether
    // the link window was confirmed or cancelled, since the hook returns no result.
    abrirVinculoComplemento(this, novoId(), id, preco);
    carregarComplementos(preco);
}

// Opens the link window on an existing link. The price is passed empty because the link's own id
// already identifies the row.
void TformCategoriasFormulario::editarComplemento()
{
    if (!abrirVinculoComplemento || m_complementos->linhas() == 0) return;
    const QModelIndex i = GridComplementos->currentIndex();
    // Without a current row the first one is taken; the check on linhas() above guarantees that
    // row 0 exists.
    const QString vinculo = m_complementos->valor(i.isValid() ? i.row() : 0, "id").toString();
    abrirVinculoComplemento(this, vinculo, id, QString());
    carregarComplementos(vinculo);
}

// Takes the current row, or the first if none is current, and reloads the list only if
// excluirLinha reports success.
void TformCategoriasFormulario::removerComplemento()
{
    if (m_complementos->linhas() == 0) return;
    const QModelIndex i = GridComplementos->currentIndex();
    const QString vinculo = m_complementos->valor(i.isValid() ? i.row() : 0, "id").toString();
    if (excluirLinha(QStringLiteral("complementos"), vinculo, QStringLiteral("Cadastrar Categorias de Produtos"),
                     QStringLiteral("Complemento"), 1, -2, QStringLiteral("excluir")))
        carregarComplementos();
}

// Changes the company of this record only; the search window uses the same picker with modoTroca
// to switch the company of the whole program. An empty result is stored as an empty empresaid,
// which stands for all companies.
void TformCategoriasFormulario::trocarEmpresaDoRegistro()
{
    TformEmpresasPesquisa empresas(this);
    empresas.somentePesquisa = 1;
    empresas.exec();
    const QString empresa = empresas.itemSelecionado;
    registro().definir("empresaid", empresa);
    if (empresa.isEmpty())
        edEmpresa->setText(QStringLiteral("* TODAS *"));
    else
        mostrarEmpresa();
}

// Returning true ends the handling of the two mouse actions caught here. Everything else must go
// on to the base class, which may be filtering events of its own.
bool TformCategoriasFormulario::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == edEmpresa && e->type() == QEvent::MouseButtonDblClick) {
        trocarEmpresaDoRegistro();
        return true;
    }
    if ((alvo == lbTipo || alvo == lbId) && e->type() == QEvent::MouseButtonRelease) {
        // Both labels copy the record's id, even lbTipo, whose visible text is the kind.
        copiarTextoAreaTransferencia(id);
        return true;
    }
    return TformFormularioBase::eventFilter(alvo, e);
}

// QDialog comes through here on both accept and reject, so the column layout is kept however the
// dialog is closed. A hidden tab is skipped, because its layout was never loaded and saving would
// overwrite the stored one with the defaults.
void TformCategoriasFormulario::done(int resultado)
{
    if (abas->isTabVisible(1)) salvarColunasDBGrid(GridComplementos, this);
    TformFormularioBase::done(resultado);
}
