/*
 * Collects the filters of the ticket list and turns them into its query. The constructor lays out
 * the filter panel and wires the controls to filtrar(), while consulta() reads the dates, the
 * status button and the three picked ids, and takes the company from the session. An empty id
 * means that filter is off, whatever text its field shows. aoMostrar() presets the responsible
 * person for a user without the right to see everybody's tickets, and the check on that picker
 * keeps the preset in place.
 */
#include "modules/servicos/atendimentos/windows/uChamadosPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/atendimentos/funcaoChamados.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/atendimentos/windows/uChamadosFormulario.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Display text only: consulta() never reads it, the empty ids are what lift the filters.
const QString kTodos = QStringLiteral("* Todos *");
// Indexed by the button id of rgStatus, so its order must follow the captions given to
// criarStatusFiltro(): button 1, "Fechado", gives kChamadoEncerrado.
const int kStatusPorBotao[] = {kChamadoAberto, kChamadoEncerrado, kChamadoCancelado};
// Position of kChamadoCancelado in the table above; the two must change together.
constexpr int kBotaoCancelado = 2;
}

TformChamadosPesquisa::TformChamadosPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formChamadosPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Consulta de Chamados ::."));
    tabela = QStringLiteral("chamados");
    rotuloRegistro = QStringLiteral("Chamado");
    direitos.pesquisar = textoPermissao(Permissao::ConsultarChamados);
    direitos.excluir = textoPermissao(Permissao::ExcluirChamados);
    // aoMostrar() asks temDireito() about this same right.
    direitosAoMostrar = {textoPermissao(Permissao::ConsultarChamadosTodos)};
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };
    // The leading :: reaches the free function; the bare name would find the member being assigned
    // here.
    escolherDepartamento = [](QWidget* janela) { return ::escolherDepartamento(janela); };
    painelFiltros()->setTitle(QStringLiteral("Filtros"));

    auto* lg = new QGridLayout;
    const PeriodoFiltro periodo = criarPeriodoFiltro(painelFiltros(), lg, 0);
    datainicial = periodo.inicial;
    datafinal = periodo.final;
    // A year to each side of today: opened on 15 March 2024 the period runs from 15 March 2023 to
    // 15 March 2025. From 29 February addMonths() falls back to the 28th.
    datainicial->setDate(QDate::currentDate().addMonths(-12));
    datafinal->setDate(QDate::currentDate().addMonths(12));
    // Only a click in the popup calendar refreshes the list at once; a typed date counts from the
    // next filtrar(), for example through "Pesquisar...". calendarWidget() answers null on an edit
    // without calendar popup, so criarPeriodoFiltro() has to deliver edits that have it.
    for (QDateEdit* d : {datainicial, datafinal})
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] { filtrar(); });

    PesquisaCampo empresa;
    empresa.tabela = QStringLiteral("empresas");
    empresa.escolher = trocarEmpresa;
    edEmpresa = new CampoPesquisa(empresa, painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    // The pick already switched the program's company; the list follows it.
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this] { filtrar(); });
    lg->addWidget(new QLabel(QStringLiteral("Empresa"), painelFiltros()), 0, 2);
    lg->addWidget(edEmpresa, 1, 2);

    // Puts the label in the given row and the field in the row below, so the calls with row 2 take
    // up rows 2 and 3 of the grid.
    const auto campo = [&](const QString& nome, const QString& rotulo, int linha, int coluna) {
        auto* c = new CampoVinculo(nome, painelFiltros());
        c->setText(kTodos);
        lg->addWidget(new QLabel(rotulo, painelFiltros()), linha, coluna);
        lg->addWidget(c, linha + 1, coluna);
        return c;
    };
    edResponsavel = campo(QStringLiteral("edResponsavel"), QStringLiteral("Responsável Atual"), 2, 0);
    edSolicitante = campo(QStringLiteral("edSolicitante"), QStringLiteral("Solicitante"), 2, 1);
    edDepartamento = campo(QStringLiteral("edDepartamento"), QStringLiteral("Departamento"), 2, 2);
    rgStatus = criarStatusFiltro(painelFiltros(), lg, 0, 3,
                                 {QStringLiteral("Aberto"), QStringLiteral("Fechado"), QStringLiteral("Cancelado")});
    connect(rgStatus, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    auto* btnPesquisar = new QPushButton(QStringLiteral("Pesquisar..."), painelFiltros());
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });
    lg->addWidget(btnPesquisar, 3, 3);
    layoutFiltros()->addLayout(lg, 1);

    // alvo points to one of the id members, which live as long as the window, so the stored
    // handlers may keep using it. They copy this helper because it is a local of the constructor.
    // Closing the picker without a pick empties the id, which lifts the filter and blanks the
    // field.
    const auto pessoa = [this](CampoVinculo* c, QString* alvo) {
        *alvo = escolherPessoa(this);
        c->setText(alvo->isEmpty() ? QString() : obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), *alvo, QString()));
        filtrar();
    };
    // A refusal returns before the helper runs, so the id set by aoMostrar() stays as it was.
    edResponsavel->aoEscolher = [this, pessoa] {
        // Only who may see everybody's tickets may look at somebody else's.
        if (!verificarPermissao(Permissao::ConsultarChamadosTodos, true)) return;
        pessoa(edResponsavel, &responsavelid);
    };
    edSolicitante->aoEscolher = [this, pessoa] { pessoa(edSolicitante, &solicitanteid); };
    edDepartamento->aoEscolher = [this] {
        departamentoid = escolherDepartamento(this);
        edDepartamento->setText(departamentoid.isEmpty()
                                    ? QStringLiteral("* Nenhum *")
                                    : obterNomeID(QStringLiteral("grupos"), QStringLiteral("nome"), departamentoid, QString()));
        filtrar();
    };

    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));
    grade()->definirColunas({
        {"responsavelnome", QStringLiteral("Responsável"), 180},
        {"solicitantenome", QStringLiteral("Solicitante"), 180},
        {"departamentonome", QStringLiteral("Departamento"), 150},
        {"abertura", QStringLiteral("Abertura"), 130},
        {"fechamento", QStringLiteral("Fechamento"), 130},
        {"status", QStringLiteral("Status"), 60},
        {"empresanome", QStringLiteral("Empresa"), 150},
    });
}

// Without the right to see everybody's tickets, the filter is pinned to the session's user, id and
// name together, so that consulta() restricts the list to that person.
bool TformChamadosPesquisa::aoMostrar()
{
    if (!temDireito(textoPermissao(Permissao::ConsultarChamadosTodos))) {
        responsavelid = lerSessao(&TSessaoGlobal::usuarioId);
        edResponsavel->setText(lerSessao(&TSessaoGlobal::usuarioNome));
    }
    return true;
}

// checkedId() is -1 when no button is checked; that and anything beyond the table falls back to
// position 0, the open tickets. Button 2 gives kChamadoCancelado.
int TformChamadosPesquisa::statusEscolhido() const
{
    const int b = rgStatus->checkedId();
    return kStatusPorBotao[b < 0 || b > 2 ? 0 : b];
}

// The company comes from the session on each call, and the title and edEmpresa are brought in line
// with it here. The field only displays the company; its own id is not read for the filter.
ConsultaSQL TformChamadosPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Consulta de Chamados ::.");
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    FiltroChamados f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.status = statusEscolhido();
    f.responsavelid = responsavelid;
    f.solicitanteid = solicitanteid;
    f.departamentoid = departamentoid;
    const ConsultaSQL c = consultaChamados(f);
    gravarLog(c.texto, QStringLiteral("Chamados_SQL"), QStringLiteral("\\"));
    return c;
}

// One window serves new and stored tickets, so the flag is ignored. The caller owns the result;
// having this window as Qt parent does no harm, since a child deleted first leaves its parent's
// list.
std::unique_ptr<TformFormularioBase> TformChamadosPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformChamadosFormulario>(this);
}

// Removal goes in two steps, chosen by the checked button and not by the row: under "Aberto" or
// "Fechado" the ticket gets kChamadoCancelado, under "Cancelado" it gets kChamadoExcluido.
void TformChamadosPesquisa::excluir()
{
    // Removing from the cancelled list takes the ticket off every list.
    excluirAtual(tabela, direitos.excluir, rotuloRegistro,
                 rgStatus->checkedId() == kBotaoCancelado ? kChamadoExcluido : kChamadoCancelado);
}

QString TformChamadosPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Chamados";
}
