/*
 * Edits one property on three tabs: its own data, its rooms and its areas. The two lists are
 * filled from the property's id when the record is loaded, and again after each change made
 * through their buttons. Creating or editing a room or an area first saves the property through
 * gravarAntes(), so that the child window works on a property already stored. m_gravandoAntes
 * tells aposGravar() that such a save is under way and is not a plain "Salvar". Deleting a room or
 * an area skips that save.
 */
#include "registers/imoveis/windows/uImoveisFormulario.h"

#include "core/records/funcaoExcluirLinha.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/imoveis/funcaoImoveis.h"
#include "registers/imoveis/windows/uAreasFormulario.h"
#include "registers/imoveis/windows/uComodosFormulario.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Push buttons in a dialog are auto-default, so Enter in a field could press one of them.
// Switching this off keeps Enter from opening or deleting a room or an area by accident. The
// button is returned so that the caller can connect it in the same statement.
QPushButton* botao(QWidget* pai, QHBoxLayout* l, const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}
}

TformImoveisFormulario::TformImoveisFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formImoveisFormulario"), QStringLiteral("imoveis"), pai)
{
    setWindowTitle(QStringLiteral(".:: Formulário de Cadastro de Imóvel ::."));
    abas = new QTabWidget(this);
    // The callback sets somentePesquisa on the picker before it is used. The owner is picked
    // through ganchosCadastros() instead, which spares this code from including a window for
    // people.
    const PesquisaCampo empresa{[](QWidget* pai) {
                                    return escolherNaPesquisa<TformEmpresasPesquisa>(
                                        pai, [](TformEmpresasPesquisa& p) { p.somentePesquisa = 1; });
                                },
                                "empresas", "nome", "Nenhuma"};
    const PesquisaCampo dono{[](QWidget* pai) { return ganchosCadastros().escolherPessoa(pai); }, "pessoas", "nome", ""};

    auto* dados = new QWidget(abas);
    auto* ld = new QVBoxLayout(dados);
    // The column names are also the keys used later by controle() and registro(), as with
    // "empresaid" and "nome" in validar(), so a renamed column has to be changed there too. In the
    // options the first text is shown and the second is stored: "Zona Rural" is kept as "RURAL".
    montarCampos(dados, {
        {.rotulo = "Empresa", .coluna = "empresaid", .nome = "edEmpresa", .pesquisa = empresa},
        {.rotulo = "Nome", .coluna = "nome", .formato = FormatoEdicao::Maiusculas, .nome = "edNome"},
        {.rotulo = "Proprietário", .coluna = "proprietarioid", .nome = "edProprietario", .pesquisa = dono},
        {.rotulo = "Valor Estimado", .coluna = "valor", .formato = FormatoEdicao::Moeda, .nome = "edValor"},
        {.rotulo = "Localização", .coluna = "zona", .nome = "cbZona",
         .opcoes = {{"Zona Urbana", "URBANA"}, {"Zona Rural", "RURAL"}}},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{"Ativo", kStatusAtivo}, {"Inativo", kStatusInativo}}},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo},
    });
    ld->addWidget(rotuloCopiarId(dados, "lbId"), 0, Qt::AlignRight);
    abas->addTab(dados, QStringLiteral("Imóvel"));

    auto* comodos = new QWidget(abas);
    auto* lc = new QVBoxLayout(comodos);
    auto* bc = new QHBoxLayout;
    connect(botao(comodos, bc, "Novo Cômodo", "btnNovoComodo"), &QPushButton::clicked, this, &TformImoveisFormulario::novoComodo);
    connect(botao(comodos, bc, "Editar Cômodo", "btnEditarComodo"), &QPushButton::clicked, this,
            &TformImoveisFormulario::editarComodo);
    connect(botao(comodos, bc, "Excluir", "btnExcluirComodo"), &QPushButton::clicked, this,
            &TformImoveisFormulario::excluirComodo);
    bc->addStretch(1);
    lc->addLayout(bc);
    GridComodos = new TGradeConsulta(QStringLiteral("GridComodos"), comodos);
    GridComodos->definirColunas({
        {"codigo", QStringLiteral("Código"), 80},
        {"nome", QStringLiteral("Nome"), 220},
        {"descricao", QStringLiteral("Descrição"), 300},
    });
    // A double click takes the same path as the edit button, including the save of the property.
    // The signal's index argument is dropped by Qt, since the slot takes none; the row comes from
    // chaveAtual().
    connect(GridComodos, &QTableView::doubleClicked, this, &TformImoveisFormulario::editarComodo);
    lc->addWidget(GridComodos, 1);
    abas->addTab(comodos, QStringLiteral("Cômodos do Imóvel"));

    auto* areas = new QWidget(abas);
    auto* la = new QVBoxLayout(areas);
    auto* ba = new QHBoxLayout;
    connect(botao(areas, ba, "Nova Área", "btnNovaArea"), &QPushButton::clicked, this, &TformImoveisFormulario::novaArea);
    connect(botao(areas, ba, "Editar Área", "btnEditarArea"), &QPushButton::clicked, this, &TformImoveisFormulario::editarArea);
    connect(botao(areas, ba, "Excluir", "btnExcluirArea"), &QPushButton::clicked, this, &TformImoveisFormulario::excluirArea);
    ba->addStretch(1);
    la->addLayout(ba);
    GridAreas = new TGradeConsulta(QStringLiteral("GridAreas"), areas);
    GridAreas->definirColunas({
        {"nome", QStringLiteral("Nome da Área"), 220},
        {"ha", QStringLiteral("Hectares (ha)"), 100, FormatoCampo::Padrao, Qt::AlignRight | Qt::AlignVCenter},
        {"descricao", QStringLiteral("Descrição"), 300},
    });
    connect(GridAreas, &QTableView::doubleClicked, this, &TformImoveisFormulario::editarArea);
    la->addWidget(GridAreas, 1);
    abas->addTab(areas, QStringLiteral("Áreas do Imóvel"));

    auto* l = new QVBoxLayout(this);
    l->addWidget(abas, 1);
    l->addWidget(barraBotoes());
    abas->setCurrentIndex(0);
}

// The keys are columns of the form above. A new property starts active and in the session's
// company, which the user can still change.
QVariantMap TformImoveisFormulario::valoresNovo() const
{
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)}, {"status", kStatusAtivo}};
}

// Both lists are queried by the property's id, so they are loaded here and not in the constructor,
// where the id is not set yet.
void TformImoveisFormulario::aoCarregar()
{
    carregarComodos();
    carregarAreas();
    controle("nome")->setFocus();
}

// Checks the company first and then the name, stopping at the first refusal. An empty company
// opens its picker once, and the record is read again afterwards, because the choice may have
// filled it. If it is still empty, the save is refused.
bool TformImoveisFormulario::validar()
{
    auto* empresa = controle<CampoPesquisa>("empresaid");
    if (registro().valor("empresaid").toString().isEmpty()) empresa->escolher();
    if (registro().valor("empresaid").toString().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a Empresa."));
        return false;
    }
    // A name of blanks is no name.
    const QString nome = registro().valor("nome").toString().trimmed();
    // The tab is switched before the focus is set: the save may have been started from one of the
    // lists, where the name field is hidden.
    if (nome.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o nome do imóvel."));
        abas->setCurrentIndex(0);
        controle("nome")->setFocus();
        return false;
    }
    // Stores the trimmed name, so "CASA " is saved as "CASA", and refreshes the fields so that
    // they show the same text as the record.
    registro().definir("nome", nome);
    exibirRegistro();
    return true;
}

// During gravarAntes() the answer is true on whatever tab is open. Without the flag, a save
// started by a button on the rooms tab, index 1, would get false, as a plain "Salvar" does there.
bool TformImoveisFormulario::aposGravar()
{
    // "Salvar" closes from the property's own tab; from the lists the window stays.
    return m_gravandoAntes || abas->currentIndex() == 0;
}

// The flag covers just this one call of gravar() and is cleared whether or not it succeeds, so the
// next "Salvar" follows the rule of the open tab again. On false the callers open no window.
bool TformImoveisFormulario::gravarAntes()
{
    m_gravandoAntes = true;
    const bool ok = gravar();
    m_gravandoAntes = false;
    return ok;
}

// Rooms and areas come from the same query, told apart by the kind passed to it. manterId is the
// row to stay on after the reload; it is left out when there is none to return to.
void TformImoveisFormulario::carregarComodos(const QString& manterId)
{
    QString erro;
    if (!GridComodos->recarregar(consultaLocaisDoImovel(id, kLocalComodo), manterId, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os cômodos do imóvel."), erro));
}

void TformImoveisFormulario::carregarAreas(const QString& manterId)
{
    QString erro;
    if (!GridAreas->recarregar(consultaLocaisDoImovel(id, kLocalArea), manterId, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar as áreas do imóvel."), erro));
}

// The id is made before the window opens, so the same value can be used afterwards to find the new
// room in the reloaded list. If the room was not saved, no row has that id.
void TformImoveisFormulario::novoComodo()
{
    if (!gravarAntes()) return;
    TformComodosFormulario f(this);
    f.id = novoId();
    f.imovelid = id;
    f.exec();
    carregarComodos(f.id);
}

void TformImoveisFormulario::editarComodo()
{
    // The save comes first in the condition, so the property is stored even when the list turns
    // out to be empty and no window opens.
    if (!gravarAntes() || !GridComodos->temLinhas()) return;
    TformComodosFormulario f(this);
    f.id = GridComodos->chaveAtual();
    f.imovelid = id;
    f.exec();
    carregarComodos(f.id);
}

void TformImoveisFormulario::excluirComodo()
{
    if (!GridComodos->temLinhas()) return;
    // The row is given the deleted status through novoStatus. The list is reloaded only when
    // excluirLinha() reports success, and without an id to keep, as the current row is the one
    // that went.
    if (excluirLinha({.tabela = "locais", .id = GridComodos->chaveAtual(), .permissao = "Excluir Cômodos",
                      .rotulo = "Cômodo", .novoStatus = kStatusExcluido}))
        carregarComodos();
}

// Follows the same steps as novoComodo(): save the property, create the id, open the window, and
// reload the list on that id.
void TformImoveisFormulario::novaArea()
{
    if (!gravarAntes()) return;
    TformAreasFormulario f(this);
    f.id = novoId();
    f.imovelid = id;
    f.exec();
    carregarAreas(f.id);
}

void TformImoveisFormulario::editarArea()
{
    if (!gravarAntes() || !GridAreas->temLinhas()) return;
    TformAreasFormulario f(this);
    // The id of the selected row is enough to open an existing area; unlike for a new one, the
    // property is not passed.
    f.id = GridAreas->chaveAtual();
    f.exec();
    carregarAreas(f.id);
}

void TformImoveisFormulario::excluirArea()
{
    if (!GridAreas->temLinhas()) return;
    // Areas are rows of the same table as rooms, but deleting them depends on a permission of
    // their own.
    if (excluirLinha({.tabela = "locais", .id = GridAreas->chaveAtual(), .permissao = "Excluir Áreas dos Imóveis",
                      .rotulo = "Área", .novoStatus = kStatusExcluido}))
        carregarAreas();
}
