/*
 * Edits a group and its list of members. The group's fields go through the base form's record,
 * while members are written by separate calls as each action is confirmed, not by the window's
 * save. That is why adding a member to a new group stores the group first. After a change
 * carregarMembros reloads the grid and the count on the tab. The opener sets titulo and tipo
 * before showing, as the caption and a new group's values use them.
 */
#include "registers/categorias/windows/uGruposFormulario.h"

#include "core/records/funcaoExcluirLinha.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/statusRegistro.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "registers/categorias/funcaoGrupos.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/categorias/windows/uGruposFuncao.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TformGruposFormulario::TformGruposFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formGruposFormulario"), QStringLiteral("grupos"), pai)
{
    abas = new QTabWidget(this);
    const PesquisaCampo empresa{[](QWidget* pai) {
                                    return escolherNaPesquisa<TformEmpresasPesquisa>(
                                        pai, [](TformEmpresasPesquisa& p) { p.somentePesquisa = 1; });
                                },
                                "empresas", "nome", "* Nenhuma *"};
    auto* dados = new QWidget(abas);
    montarCampos(dados, {
        {.rotulo = "Empresa", .coluna = "empresaid", .nome = "edEmpresa", .pesquisa = empresa},
        {.rotulo = "Nome do Grupo", .coluna = "nome", .formato = FormatoEdicao::Maiusculas, .obrigatorio = true,
         .nome = "edNome", .mensagem = "Informe o nome do grupo"},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{"Ativo", kStatusAtivo}, {"Inativo", kStatusInativo}}},
        {.rotulo = "Tipo", .coluna = "tipo", .nome = "grupoTipo", .tipo = TipoCampo::Radios,
         .opcoes = {{"Grupo Comum", kGrupoComum}, {"Administrativo", kGrupoAdministrativo}}},
    });
    abas->addTab(dados, QStringLiteral("Dados do Grupo"));

    auto* membros = new QWidget(abas);
    auto* lm = new QVBoxLayout(membros);
    auto* botoes = new QHBoxLayout;
    btnAdicionarMembro = new QPushButton(QStringLiteral("Adicionar Membro"), membros);
    btnAdicionarMembro->setObjectName(QStringLiteral("btnAdicionarMembro"));
    btnRemoverMembro = new QPushButton(QStringLiteral("Remover Membro"), membros);
    btnRemoverMembro->setObjectName(QStringLiteral("btnRemoverMembro"));
    // In a dialog, push buttons are auto-default, so Enter in a field could press one of them;
    // switching that off keeps Enter from adding or removing a member.
    for (QPushButton* b : {btnAdicionarMembro, btnRemoverMembro}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    connect(btnAdicionarMembro, &QPushButton::clicked, this, &TformGruposFormulario::adicionarMembro);
    connect(btnRemoverMembro, &QPushButton::clicked, this, &TformGruposFormulario::removerMembro);
    lm->addLayout(botoes);
    GridMembros = new TGradeConsulta(QStringLiteral("GridMembros"), membros);
    GridMembros->definirColunas({
        {"pessoanome", QStringLiteral("Nome da Pessoa"), 250},
        {"funcaonome", QStringLiteral("Função"), 160},
        {"imovelnome", QStringLiteral("Imóvel"), 160},
        {"comodonome", QStringLiteral("Cômodo"), 140},
    });
    // A double click is the way to edit a membership; the buttons above only add and remove.
    connect(GridMembros, &QTableView::doubleClicked, this, &TformGruposFormulario::editarMembro);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Imprimir..."), this, &TformGruposFormulario::imprimirMembros);
    GridMembros->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid is a scroll area, so the signal gives the point in viewport coordinates; mapping
    // from the viewport keeps the menu under the mouse.
    connect(GridMembros, &QTableView::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(GridMembros->viewport()->mapToGlobal(p)); });
    lm->addWidget(GridMembros, 1);
    abas->addTab(membros, QStringLiteral("Membros"));

    auto* l = new QVBoxLayout(this);
    l->addWidget(abas, 1);
    l->addWidget(barraBotoes());
}

// tipo is the member set by the opener and only gives the starting kind; the user can still change
// it on the form.
QVariantMap TformGruposFormulario::valoresNovo() const
{
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)}, {"tipo", tipo}, {"status", kStatusAtivo}};
}

bool TformGruposFormulario::aoMostrar()
{
    // The window starts on the group's data, also when it is shown again after being left on the
    // members tab.
    abas->setCurrentIndex(0);
    setWindowTitle(".:: " + lerSessao(&TSessaoGlobal::empresaNome) + ": Cadastro de " + titulo + " ::.");
    return true;
}

void TformGruposFormulario::aoCarregar()
{
    // Members are picked from the person register; without it there is no adding.
    btnAdicionarMembro->setEnabled(ganchosCadastros().escolherPessoa.definido());
    carregarMembros();
    controle("nome")->setFocus();
}

bool TformGruposFormulario::validar()
{
    // Outer spaces are removed in the record itself, so the trimmed name is what gets stored: "
    // CORAL " becomes "CORAL".
    registro().definir("nome", registro().valor("nome").toString().trimmed());
    return true;
}

// manterId names the membership the grid should stay on; the callers pass the row just added or
// changed. A failed query is reported and then treated as an empty list.
void TformGruposFormulario::carregarMembros(const QString& manterId)
{
    QString erro;
    const bool ok = GridMembros->recarregar(consultaMembros(id, lerSessao(&TSessaoGlobal::empresaId)), manterId, &erro);
    if (!ok) mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar membros:"), erro));
    // All rows are fetched before counting, otherwise the total could cover only those loaded so
    // far.
    if (ok) GridMembros->modelo()->buscarTodas();
    const int total = ok ? GridMembros->modelo()->linhas() : 0;
    // Index 1 relies on the constructor adding the members tab second. Three members give "Membros
    // (3)"; with none, or after an error, the tab reads "Membros" and the grid is hidden.
    abas->setTabText(1, total > 0 ? QStringLiteral("Membros (%1)").arg(total) : QStringLiteral("Membros"));
    GridMembros->setVisible(total > 0);
}

// Runs in a fixed order: store a new group, pick the person, check for an active membership, ask
// for the details, insert. Leaving at a later step does not undo the first one, so a new group
// remains stored even if no member is added.
void TformGruposFormulario::adicionarMembro()
{
    // The hook is tested again here, although aoCarregar disables the button without it, because
    // the function is called directly below.
    const auto escolherPessoa = ganchosCadastros().escolherPessoa.funcao();
    if (!escolherPessoa) return;
    // The memberships point at the group: it is stored first, and the window stays.
    if (registro().estado() == RegistroBuffer::Estado::Inserindo && !gravar()) return;
    const QString pessoa = escolherPessoa(this);
    if (pessoa.isEmpty()) return;
    const QSqlDatabase db = formBanco().Banco();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    QString erro;
    // A false result can mean either "not a member" or "the check failed", so erro is examined
    // next; without that test a database error would lead on to the insert.
    if (membroAtivo(db, pessoa, id, empresa, &erro)) {
        mensagens().avisar(QStringLiteral("Esta pessoa já está adicionada na lista"));
        return;
    }
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao verificar os membros do grupo."), erro));
        return;
    }
    TformGruposFuncao dialogo(this);
    dialogo.pessoaid = pessoa;
    // Taken from the record and not from the member tipo, because the group's kind may differ from
    // the one the opener gave.
    dialogo.tipo = registro().valor("tipo").toInt();
    if (dialogo.exec() != QDialog::Accepted || dialogo.pessoaid.isEmpty()) return;
    // The values are positional: person, function, property, place. The ids are read back from the
    // dialog, since it is the dialog's answer that counts.
    const QString membro = incluirMembro(db, id, empresa,
                                         {dialogo.pessoaid, dialogo.funcaoid, dialogo.imovelid, dialogo.localid}, &erro);
    if (membro.isEmpty()) mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao adicionar o membro."), erro));
    // Also runs after a failed insert. membro is then empty, so the list is refreshed without a
    // row to stay on.
    carregarMembros(membro);
}

void TformGruposFormulario::removerMembro()
{
    if (!GridMembros->temLinhas()) return;
    // The key is the membership's id, not the person's. The row gets the inactive status instead
    // of being deleted, and the list is reloaded only when the removal went through.
    if (excluirLinha({.tabela = "pessoasgrupos", .id = GridMembros->chaveAtual(), .permissao = "Excluir Grupos de Pessoas",
                      .rotulo = "Membro", .verbo = "remover", .novoStatus = kStatusInativo}))
        carregarMembros();
}

void TformGruposFormulario::editarMembro()
{
    if (!GridMembros->temLinhas()) return;
    // Kept before the dialog opens, so the update and the reload both refer to the row that was
    // chosen.
    const QString membro = GridMembros->chaveAtual();
    TformGruposFuncao dialogo(this);
    // The dialog starts with the membership's present values, so fields the user leaves alone are
    // written back unchanged.
    dialogo.pessoaid = GridMembros->valorAtual("pessoaid").toString();
    dialogo.funcaoid = GridMembros->valorAtual("funcaoid").toString();
    dialogo.imovelid = GridMembros->valorAtual("imovelid").toString();
    dialogo.localid = GridMembros->valorAtual("localid").toString();
    dialogo.tipo = registro().valor("tipo").toInt();
    if (dialogo.exec() != QDialog::Accepted || dialogo.pessoaid.isEmpty()) return;
    QString erro;
    if (!alterarMembro(formBanco().Banco(), membro,
                       {dialogo.pessoaid, dialogo.funcaoid, dialogo.imovelid, dialogo.localid}, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao alterar o membro."), erro));
    // Reloads after success and failure alike, so the grid shows what the database holds and stays
    // on the same membership.
    carregarMembros(membro);
}

void TformGruposFormulario::imprimirMembros()
{
    TformRelatorioGenerico relatorio(this);
    // The whole title is put in capitals: company "Alfa" and group "Coral" give "ALFA - RELATÓRIO
    // DE: CORAL".
    relatorio.titulorelatorio =
        (lerSessao(&TSessaoGlobal::empresaNome) + " - Relatório de: " + registro().valor("nome").toString()).toUpper();
    // The report works on the grid and model of this window, so it prints the members as listed.
    // Both still belong to the window and outlive the report, which ends with this method.
    relatorio.dbgridRecebida = GridMembros;
    relatorio.queryRecebida = GridMembros->modelo();
    relatorio.exec();
}
