/*
 * Builds the task search window and turns its filters into the query behind the grid. Each link
 * field runs a picker through escolher(), which keeps the picked id in a member, shows the name
 * and searches again. consulta() then copies those ids, the dates, the chosen status and the
 * session's company into one FiltroTarefas. The responsible person is the special case:
 * aoMostrar() fills it with the session's user when the right to see everybody's tasks is missing,
 * and the field's own handler refuses a change.
 */
#include "modules/servicos/tarefas/windows/uTarefasPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/tarefas/funcaoTarefas.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/contratos/windows/uContratosPesquisa.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Shown in a link field that filters nothing. It is display text only: the search goes by the id
// members, so this text never reaches the query.
const QString kTodos = QStringLiteral("* Todos *");
// Indexed by the id of the checked radio button, so the order must match the labels given to
// criarStatusFiltro(): id 1, "Concluída", gives kTarefaConcluida.
const int kStatusPorBotao[] = {kTarefaPendente, kTarefaConcluida, kTarefaCancelada};
}

TformTarefasPesquisa::TformTarefasPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formTarefasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Tarefas ::."));
    tabela = QStringLiteral("tarefas");
    rotuloRegistro = QStringLiteral("Tarefa");
    direitos.pesquisar = textoPermissao(Permissao::ConsultarTarefas);
    direitos.excluir = textoPermissao(Permissao::ExcluirTarefas);
    direitosAoMostrar = {textoPermissao(Permissao::ConsultarTarefasTodos)};
    // The hook is looked up when a person is picked, not when the window is built. The field
    // handlers below also read this member at that moment, so a picker assigned after construction
    // is the one used.
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };
    painelFiltros()->setTitle(QStringLiteral("Filtros..."));

    auto* lg = new QGridLayout;
    const PeriodoFiltro periodo = criarPeriodoFiltro(painelFiltros(), lg, 0);
    datainicial = periodo.inicial;
    datafinal = periodo.final;
    rgStatus = criarStatusFiltro(painelFiltros(), lg, 0, 2,
                                 {QStringLiteral("Pendente"), QStringLiteral("Concluída"), QStringLiteral("Cancelada")});
    // idClicked comes from a user's click; checking a button from code does not emit it and so
    // starts no search.
    connect(rgStatus, &QButtonGroup::idClicked, this, [this] { filtrar(); });

    // Each field takes two grid rows, the label in linha and the field just below. Fields placed
    // at row 2 therefore have their inputs in row 3, where btnFiltrar lines up with them in column
    // 5.
    const auto campo = [&](const QString& nome, const QString& rotulo, int linha, int coluna) {
        auto* c = new CampoVinculo(nome, painelFiltros());
        c->setText(kTodos);
        lg->addWidget(new QLabel(rotulo, painelFiltros()), linha, coluna);
        lg->addWidget(c, linha + 1, coluna);
        return c;
    };
    edResponsavel = campo(QStringLiteral("edResponsavel"), QStringLiteral("Responsável Atual"), 0, 3);
    edCliente = campo(QStringLiteral("edCliente"), QStringLiteral("Pessoa Vinculada"), 0, 4);
    edEquipamento = campo(QStringLiteral("edEquipamento"), QStringLiteral("Equipamento"), 2, 0);
    edServico = campo(QStringLiteral("edServico"), QStringLiteral("Serviço"), 2, 1);
    edComodo = campo(QStringLiteral("edComodo"), QStringLiteral("Cômodo"), 2, 2);
    edImovel = campo(QStringLiteral("edImovel"), QStringLiteral("Imóvel"), 2, 3);
    edContrato = campo(QStringLiteral("edContrato"), QStringLiteral("Contrato"), 2, 4);
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    lg->addWidget(btnFiltrar, 3, 5);
    layoutFiltros()->addLayout(lg, 1);
    atalho(QKeySequence(Qt::Key_F5), [this] { filtrar(); });

    edResponsavel->aoEscolher = [this] {
        // Only who may see everybody's tasks may look at somebody else's.
        if (!verificarPermissao(Permissao::ConsultarTarefasTodos, true)) return;
        // Closing the picker without a pick empties responsavelid and leaves the field blank, as
        // for edCliente; the other links go back to kTodos.
        escolher(edResponsavel, &responsavelid, QStringLiteral("pessoas"), [this] { return escolherPessoa(this); },
                 QString());
    };
    edCliente->aoEscolher = [this] {
        escolher(edCliente, &pessoaid, QStringLiteral("pessoas"), [this] { return escolherPessoa(this); }, QString());
    };
    edEquipamento->aoEscolher = [this] {
        // Equipment and services both take their names from the table itens; the flag tells the
        // picker which is wanted, false here and true for edServico.
        escolher(edEquipamento, &equipamentoid, QStringLiteral("itens"), [this] { return escolherItemServicos(this, false); },
                 kTodos);
    };
    edServico->aoEscolher = [this] {
        escolher(edServico, &servicoid, QStringLiteral("itens"), [this] { return escolherItemServicos(this, true); }, kTodos);
    };
    edComodo->aoEscolher = [this] {
        escolher(edComodo, &localid, QStringLiteral("locais"),
                 [this] { return escolherNaPesquisa<TformComodosPesquisa>(this); }, kTodos);
    };
    edImovel->aoEscolher = [this] {
        escolher(edImovel, &imovelid, QStringLiteral("imoveis"),
                 [this] { return escolherNaPesquisa<TformImoveisPesquisa>(this); }, kTodos);
    };
    edContrato->aoEscolher = [this] {
        escolher(edContrato, &contratoid, QStringLiteral("contratos"),
                 [this] { return escolherNaPesquisa<TformContratosPesquisa>(this); }, kTodos);
    };

    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));
    grade()->definirColunas({
        {"statusnome", QStringLiteral("Status"), 90, FormatoCampo::Texto},
        {"descricao", QStringLiteral("Descrição"), 250},
        {"inicio", QStringLiteral("Data de Início"), 130},
        {"conclusaoprevista", QStringLiteral("Conclusão Prevista"), 130},
        {"conclusaoefetiva", QStringLiteral("Conclusão Efetiva"), 130},
        {"responsavelnome", QStringLiteral("Responsável"), 180},
        {"itemnome", QStringLiteral("Equipamento"), 150},
        {"comodonome", QStringLiteral("Cômodo"), 120},
        {"imovelnome", QStringLiteral("Imóvel"), 120},
        {"obs", QStringLiteral("Observações"), 250},
    });
}

// The end date is set to today on each run, while the start date stays as it was. The responsible
// person has to be in place before the list is queried, or a user without the wider right would
// get everybody's tasks.
bool TformTarefasPesquisa::aoMostrar()
{
    datafinal->setDate(QDate::currentDate());
    if (!temDireito(textoPermissao(Permissao::ConsultarTarefasTodos))) {
        responsavelid = lerSessao(&TSessaoGlobal::usuarioId);
        edResponsavel->setText(lerSessao(&TSessaoGlobal::usuarioNome));
    }
    return true;
}

// checkedId() is -1 when no button is checked, and any id outside 0 to 2 falls back to index 0,
// pending. So -1 gives kTarefaPendente and 2 gives kTarefaCancelada. A fourth status needs a new
// entry in kStatusPorBotao and a higher limit here.
int TformTarefasPesquisa::statusEscolhido() const
{
    const int b = rgStatus->checkedId();
    return kStatusPorBotao[b < 0 || b > 2 ? 0 : b];
}

// The filter is rebuilt from the controls and members on each call, and the company is read from
// the session at that moment, so nothing has to be reset between searches. A new link filter must
// be copied here too, or picking it changes nothing in the list.
ConsultaSQL TformTarefasPesquisa::consulta()
{
    FiltroTarefas f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    f.status = statusEscolhido();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.responsavelid = responsavelid;
    f.pessoaid = pessoaid;
    f.equipamentoid = equipamentoid;
    f.servicoid = servicoid;
    f.localid = localid;
    f.imovelid = imovelid;
    f.contratoid = contratoid;
    const ConsultaSQL c = consultaTarefas(f);
    gravarLog(c.texto, QStringLiteral("Tarefas_SQL"), QStringLiteral("\\"));
    return c;
}

// The id is stored through alvo before filtrar() runs, so the new search already sees it. Picking
// a service, for instance, puts its id in servicoid and shows the nome found in itens. An empty id
// also replaces the old one: closing the picker is how a filter is cleared, and the field then
// shows textoCancelado.
void TformTarefasPesquisa::escolher(CampoVinculo* campo, QString* alvo, const QString& tabelaNome,
                                    const std::function<QString()>& picker, const QString& textoCancelado)
{
    const QString id = picker();
    *alvo = id;
    campo->setText(id.isEmpty() ? textoCancelado : obterNomeID(tabelaNome, QStringLiteral("nome"), id, QString()));
    filtrar();
}

// The caller owns the returned window through the pointer, although this window is also its Qt
// parent; deleting it first takes it off the parent's list of children. For a stored task osid
// comes from the selected row, so the query has to return that column even though the grid does
// not show it.
std::unique_ptr<TformFormularioBase> TformTarefasPesquisa::criarFormulario(bool novo)
{
    auto f = std::make_unique<TformTarefasFormulario>(this);
    // A new task of its own: without an order it takes its own id as osid.
    if (!novo) f->osid = valorSelecionado(QStringLiteral("osid")).toString();
    return f;
}

// The new status depends on the status filter, not on the row: the list holds one status at a time
// and a click on another button searches again. Under "Pendente" or "Concluída" the task becomes
// kTarefaCancelada, under "Cancelada" it becomes kTarefaRemovida.
void TformTarefasPesquisa::excluir()
{
    // Cancelling first; removing a cancelled task takes it off every list.
    excluirAtual(tabela, direitos.excluir, rotuloRegistro,
                 statusEscolhido() == kTarefaCancelada ? kTarefaRemovida : kTarefaCancelada);
}

// Only the company's name is put in capitals: "Casa" gives "CASA - Relatório de Tarefas".
QString TformTarefasPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Tarefas";
}
