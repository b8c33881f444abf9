/*
 * Runs the record window of a category: three tabs of fields bound to columns, with a grid of
 * linked complements on the second. One window serves the different kinds of category, and
 * tipodecategoria decides which tabs and options show when a record is loaded. The links are rows
 * of their own, listed, added, edited and removed from the grid under the category's id, apart
 * from the saving of the record itself. Picking a complement and opening a link go through two
 * functions that may be unset, and the window then hides those commands. Closing a new category
 * without saving it discards the links made meanwhile.
 */
#include "registers/categorias/windows/uCategoriasFormulario.h"
#include "core/access/tabelaPermissoes.h"

#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/categorias/funcaoCategorias.h"
#include "registers/categorias/funcaoComplementos.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// The controls are built first and looked up by column name at the end, so a column renamed in a
// field list must be renamed there too. The order of the addTab calls matters as well: aoCarregar
// shows and hides the tabs by index, 1 for complements and 2 for half and half.
TformCategoriasFormulario::TformCategoriasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formCategoriasFormulario"), QStringLiteral("categorias"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Categorias ::."));
    abas = new QTabWidget(this);
    const QList<OpcaoCombo> ativoInativo{{"Ativo", kStatusAtivo}, {"Inativo", kStatusInativo}};
    // The company field opens the company search in search-only mode and shows the "nome" of the
    // chosen row of "empresas". An empty company is a valid choice, shown as "* TODAS *".
    const PesquisaCampo empresa{[](QWidget* pai) {
                                    return escolherNaPesquisa<TformEmpresasPesquisa>(
                                        pai, [](TformEmpresasPesquisa& p) { p.somentePesquisa = 1; });
                                },
                                "empresas", "nome", "* TODAS *"};

    auto* basicos = new QWidget(abas);
    auto* lb = new QVBoxLayout(basicos);
    lb->addWidget(rotuloCopiarId(basicos, "lbTipo", "tipo"), 0, Qt::AlignRight);
    montarCampos(basicos, {
        {.rotulo = "Nome", .coluna = "nome", .formato = FormatoEdicao::Maiusculas, .obrigatorio = true,
         .nome = "edNome", .mensagem = "Informe a descrição da categoria"},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "A descrição pode ter no máximo %1 caracteres."},
        {.rotulo = "Status", .coluna = "status", .tipo = TipoCampo::Radios, .opcoes = ativoInativo},
        {.rotulo = "Ordem:", .coluna = "ordem", .nome = "edOrdem", .tipo = TipoCampo::Contador, .foraDaTabulacao = true},
        {.rotulo = "Online", .coluna = "online", .nome = "grupoOnline", .tipo = TipoCampo::Radios,
         .opcoes = {{"Sim", 1}, {"Não", 0}, {"Funcionário", 2}}},
        {.rotulo = "Empresa (Se não informar, será visível em todas as Empresas)", .coluna = "empresaid",
         .nome = "edEmpresa", .pesquisa = empresa},
    });
    abas->addTab(basicos, QStringLiteral("Dados Básicos"));

    auto* comp = new QWidget(abas);
    auto* lc = new QVBoxLayout(comp);
    montarCampos(comp, {
        {.rotulo = "Mínimo", .coluna = "minimo", .formato = FormatoEdicao::Inteiro, .nome = "edMinimo", .dica = "Ex.: 02"},
        {.rotulo = "Máximo", .coluna = "maximo", .formato = FormatoEdicao::Inteiro, .nome = "edMaximo", .dica = "Ex.: 04"},
        {.rotulo = "Diversos", .coluna = "diversos", .nome = "ckDiversos", .tipo = TipoCampo::Marcar},
    });
    auto* caixaGrade = new QGroupBox(QStringLiteral("Complementos Vinculados"), comp);
    caixaGrade->setObjectName(QStringLiteral("PanelComplementos"));
    GridComplementos = new TGradeConsulta(QStringLiteral("GridComplementos"), caixaGrade);
    // The keys are column names in the result of consultaComplementosCategoria: "itemnome",
    // "venda" and "preconome" come from the joined item and price, "nomenovo" and "preconovo" from
    // the link. Renaming an alias in that query means changing it here.
    GridComplementos->definirColunas({
        {"itemnome", QStringLiteral("Descrição"), 220},
        {"nomenovo", QStringLiteral("Nome Visível"), 160},
        {"venda", QStringLiteral("Preço Original"), 100, FormatoCampo::MoedaRegional, Qt::AlignCenter},
        {"preconovo", QStringLiteral("Novo Preço"), 100, FormatoCampo::MoedaRegional, Qt::AlignCenter},
        {"preconome", QStringLiteral("Variação"), 140},
    });
    // A double click reaches editarComplemento directly, whether or not the menu's edit action is
    // visible, so that method checks for itself that it can run.
    connect(GridComplementos, &QTableView::doubleClicked, this, &TformCategoriasFormulario::editarComplemento);
    auto* menu = new QMenu(this);
    m_acEditar = menu->addAction(QStringLiteral("Editar"), this, &TformCategoriasFormulario::editarComplemento);
    menu->setDefaultAction(m_acEditar);
    m_acIncluir = menu->addAction(QStringLiteral("Incluir Novo"), this, &TformCategoriasFormulario::incluirComplemento);
    menu->addAction(QStringLiteral("Remover"), this, &TformCategoriasFormulario::removerComplemento);
    GridComplementos->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is relative to the viewport of the grid, not to its frame or headers,
    // and popup needs screen coordinates.
    connect(GridComplementos, &QTableView::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(GridComplementos->viewport()->mapToGlobal(p)); });
    (new QVBoxLayout(caixaGrade))->addWidget(GridComplementos);
    // Kept in a member because aoCarregar shows or hides it; the remove button stays visible and
    // needs no member.
    m_btnIncluir = new QPushButton(QStringLiteral("Incluir"), comp);
    auto* btnRemover = new QPushButton(QStringLiteral("Remover"), comp);
    connect(m_btnIncluir, &QPushButton::clicked, this, &TformCategoriasFormulario::incluirComplemento);
    connect(btnRemover, &QPushButton::clicked, this, &TformCategoriasFormulario::removerComplemento);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(m_btnIncluir);
    botoes->addWidget(btnRemover);
    lc->addLayout(botoes);
    lc->addWidget(caixaGrade, 1);
    montarCampos(comp, {{.rotulo = "Observações (Coloque as observações separados por vírgula)", .coluna = "obs",
                         .nome = "edObs", .tipo = TipoCampo::Memo,
                         .mensagemTamanho = "As observações podem ter no máximo %1 caracteres."}});
    abas->addTab(comp, QStringLiteral("Complementos / Observações"));

    auto* meio = new QWidget(abas);
    // The id is there to be copied, not read: the label names what a click does.
    auto* lbId = new RotuloCopiar([this] { return id; }, meio);
    lbId->setObjectName(QStringLiteral("lbId"));
    lbId->setText(QStringLiteral("Copiar ID"));
    montarCampos(meio, {
        {.rotulo = "Mínimo", .coluna = "meiominimo", .formato = FormatoEdicao::Inteiro, .nome = "edMeioMinimo", .dica = "Ex.: 02"},
        {.rotulo = "Máximo", .coluna = "meiomaximo", .formato = FormatoEdicao::Inteiro, .nome = "edMeioMaximo", .dica = "Ex.: 04"},
        {.rotulo = "Nome do Item", .coluna = "meionome", .nome = "edMeioNome", .dica = "Ex.: PIZZA"},
    })->addRow(lbId);
    abas->addTab(meio, QStringLiteral("Itens Meio a Meio"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());

    // These lookups need the controls made by the montarCampos calls above, so they cannot move
    // before them.
    edNome = controle<QLineEdit>("nome");
    edDescricao = controle<QPlainTextEdit>("descricao");
    status = grupo("status");
    online = grupo("online");
    grupoOnline = controle("online");
    edEmpresa = controle<CampoPesquisa>("empresaid");
    // Grey: the list position is set on purpose, not in passing.
    auto* ordem = controle("ordem");
    manterEventosProprios(ordem, EventoCampo::Entrada | EventoCampo::Saida);
    QPalette p = ordem->palette();
    p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    ordem->setPalette(p);
}

QVariantMap TformCategoriasFormulario::valoresNovo() const
{
    // tipodecategoria and the session's company are read at the moment of the call, so the kind
    // must be set before a new record is started.
    return valoresNovaCategoria(tipodecategoria, lerSessao(&TSessaoGlobal::empresaId));
}

bool TformCategoriasFormulario::aoMostrar()
{
    // Each showing starts on the basic data, the one tab that aoCarregar does not hide.
    abas->setCurrentIndex(0);
    setWindowTitle(".:: " + lerSessao(&TSessaoGlobal::empresaNome) + ": Cadastro de " + titulo + " ::.");
    return true;
}

void TformCategoriasFormulario::aoCarregar()
{
    // The kind "gruposdecomplementos" shows tab 1 and the online options and hides tab 2; a kind
    // such as "pessoascategorias" keeps just the basic data. Visibility is set both ways, so
    // loading a record of another kind corrects what the previous one left.
    const AbasCategoria a = abasCategoria(tipodecategoria);
    abas->setTabVisible(1, a.complementos);
    abas->setTabVisible(2, a.meioAMeio);
    grupoOnline->setVisible(a.online);
    // Adding and editing need the picker and the link window; with either one unset, their
    // commands are hidden. Removing uses neither and stays available.
    const bool vinculos = static_cast<bool>(escolherComplemento) && static_cast<bool>(abrirVinculoComplemento);
    m_btnIncluir->setVisible(vinculos);
    m_acEditar->setVisible(vinculos);
    m_acIncluir->setVisible(vinculos);
    if (a.complementos) carregarComplementos();
    edNome->setFocus();
}

ModeloConsulta* TformCategoriasFormulario::complementos() const { return GridComplementos->modelo(); }

// The query takes "id" from l.*, so this is the id of the link, not of the item or the price.
QString TformCategoriasFormulario::vinculoAtual() const { return GridComplementos->valorAtual("id").toString(); }

void TformCategoriasFormulario::carregarComplementos(const QString& manterId)
{
    // Reads the links by the id of the open category, which works for one not saved yet, since
    // links carry that id from the start.
    const ConsultaSQL c = consultaComplementosCategoria(id);
    gravarLog(c.texto, QStringLiteral("log-itens-precos-complemento"), QStringLiteral("\\"));
    QString erro;
    // On failure the message is shown and the row selection below is skipped.
    if (!GridComplementos->recarregar(c, manterId, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os complementos vinculados."), erro));
        return;
    }
    // After an inclusion the picked price (the link is new), after an edit the link.
    const int linha = manterId.isEmpty() ? -1 : complementos()->localizar("precoid", manterId);
    // After an edit manterId is a link's id, which is not looked for as a link here but among the
    // prices; with no match, linha is -1 and the row left current by recarregar stays.
    if (linha >= 0) GridComplementos->definirLinhaAtual(linha);
}

void TformCategoriasFormulario::incluirComplemento()
{
    // Checked again here, so that the method does nothing when either function is unset, however
    // it was called.
    if (!escolherComplemento || !abrirVinculoComplemento) return;
    const QString preco = escolherComplemento(this);
    if (preco.isEmpty()) return;
    // The duplicate is looked for in the rows already loaded, which are the links whose link,
    // price and item are active. A complement whose link was removed is not among them and can be
    // added again.
    if (complementos()->localizar("precoid", preco) >= 0) {
        mensagens().avisar(QStringLiteral("Este complemento já está incluso!"));
        return;
    }
    // The new link gets its own id and the id of this category, saved or not; done deals with the
    // links if the category is abandoned.
    abrirVinculoComplemento(this, novoId(), id, preco);
    // The list is read again whatever happened in the link window. If no link was written, the
    // price is not found and no row is selected for it.
    carregarComplementos(preco);
}

void TformCategoriasFormulario::editarComplemento()
{
    if (!abrirVinculoComplemento || !GridComplementos->temLinhas()) return;
    // Taken before the link window opens, so the same link is passed on for the reload afterwards.
    // The price goes empty because the link already exists.
    const QString vinculo = vinculoAtual();
    abrirVinculoComplemento(this, vinculo, id, QString());
    carregarComplementos(vinculo);
}

void TformCategoriasFormulario::removerComplemento()
{
    if (!GridComplementos->temLinhas()) return;
    // The status passed is the removed one, and the list query asks for active links, so the row
    // leaves the grid on the reload. Nothing is reloaded when excluirLinha answers false.
    if (excluirLinha(QStringLiteral("complementos"), vinculoAtual(), textoPermissao(Permissao::CadastrarCategoriasProdutos),
                     QStringLiteral("Complemento"), 1, kStatusExcluido, QStringLiteral("excluir")))
        carregarComplementos();
}

void TformCategoriasFormulario::done(int resultado)
{
    // Links are written at once by their window; those of a category that is then never saved
    // would belong to nothing.
    const bool nuncaGravada = registro().estado() == RegistroBuffer::Estado::Inserindo;
    // The state is read before this call, so the test below judges the record as it was when the
    // window was asked to close.
    TformFormularioBase::done(resultado);
    QString erro;
    // Discarding needs both a result other than Accepted and a record that was still being
    // inserted: cancelling changes to an existing category leaves its links alone.
    // descartarVinculosSemCategoria also looks for the category's row and does nothing when there
    // is one. The window has already been closed by then, so a failure is reported but does not
    // keep it open.
    if (resultado != QDialog::Accepted && nuncaGravada && !descartarVinculosSemCategoria(formBanco().Banco(), id, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao descartar os complementos vinculados."), erro));
}
