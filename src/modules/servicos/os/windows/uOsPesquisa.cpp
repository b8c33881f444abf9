/*
 * Builds the filter panel and the grid once, in the constructor, and turns the filters into SQL
 * whenever consulta() is asked for the list. Each filter control set up here answers a pick or a
 * click by calling filtrar(). Dates, status and text are read from their controls at query time
 * and the company from the session; only the client and the creator are kept in fields. The
 * creator is set by aoMostrar(), so a query built before it would not carry that limit.
 */
#include "modules/servicos/os/windows/uOsPesquisa.h"

#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/os/funcaoOs.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/os/windows/uOsFormulario.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Only what the client box shows without a filter; the query goes by pessoaid being empty, never
// by this text.
const QString kTodos = QStringLiteral("* Todos *");
// Button ids of rgStatus, which follow the order of the labels given to criarStatusFiltro() and
// also index kStatus in consulta(). Moving a label means changing all three.
constexpr int kBotaoCancelada = 2;
constexpr int kBotaoTodas = 3;
}

TformOsPesquisa::TformOsPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formOsPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Controle de Processos e Ordens de Serviço ::."));
    tabela = QStringLiteral("os");
    rotuloRegistro = QStringLiteral("Ordem de Serviço");
    direitos.pesquisar = textoPermissao(Permissao::ConsultarOrdensServicos);
    direitos.excluir = textoPermissao(Permissao::ExcluirOrdensServicos);
    direitosAoMostrar = {textoPermissao(Permissao::ConsultarOsTodos)};
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };

    auto* lg = new QGridLayout;
    PesquisaCampo empresa;
    empresa.tabela = QStringLiteral("empresas");
    empresa.escolher = trocarEmpresa;
    edEmpresa = new CampoPesquisa(empresa, painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    // The pick already switched the program's company; the list follows it.
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this] { filtrar(); });
    lg->addWidget(new QLabel(QStringLiteral("Empresa"), painelFiltros()), 0, 0);
    lg->addWidget(edEmpresa, 1, 0);

    const PeriodoFiltro periodo = criarPeriodoFiltro(painelFiltros(), lg, 1);
    datainicial = periodo.inicial;
    datafinal = periodo.final;
    // A day picked in a drop-down filters at once.
    for (QDateEdit* d : {datainicial, datafinal})
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] { filtrar(); });

    edCliente = new CampoVinculo(QStringLiteral("edCliente"), painelFiltros());
    edCliente->setText(kTodos);
    edCliente->aoEscolher = [this] {
        pessoaid = escolherPessoa(this);
        edCliente->setText(pessoaid.isEmpty() ? kTodos
                                              : obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), pessoaid, QString()));
        filtrar();
    };
    lg->addWidget(new QLabel(QStringLiteral("Cliente"), painelFiltros()), 0, 3);
    lg->addWidget(edCliente, 1, 3);
    QLineEdit* texto = criarFiltroTexto(QStringLiteral("Filtro por Descrição"), 0);
    // removeWidget() only takes the text box out of its first place in the layout; the widget
    // lives on and is put across the first four columns of the grid's last row.
    layoutFiltros()->removeWidget(texto);
    lg->addWidget(texto, 2, 0, 1, 4);

    rgStatus = criarStatusFiltro(painelFiltros(), lg, 0, 4,
                                 {QStringLiteral("Aberta"), QStringLiteral("Fechada"), QStringLiteral("Cancelada"),
                                  QStringLiteral("Todas")});
    connect(rgStatus, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    lg->addWidget(btnFiltrar, 2, 4);
    layoutFiltros()->addLayout(lg, 1);

    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));
    grade()->definirColunas({
        {"pessoanome", QStringLiteral("Nome do Cliente"), 220},
        {"abertura", QStringLiteral("Abertura"), 130},
        {"fechamento", QStringLiteral("Fechamento"), 130},
        {"descricao", QStringLiteral("Descrição"), 350},
        {"status", QStringLiteral("Status"), 60},
    });
}

// With the right, funcionarioid is left as it was, so a value set by the opener still filters.
bool TformOsPesquisa::aoMostrar()
{
    // Without the right to everybody's orders an employee keeps to those he created.
    if (!temDireito(textoPermissao(Permissao::ConsultarOsTodos))) funcionarioid = lerSessao(&TSessaoGlobal::usuarioId);
    return true;
}

// Also refreshes the title and the company box from the session, so a company switched elsewhere
// shows up at the next query.
ConsultaSQL TformOsPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Controle de Processos e Ordens de Serviço ::.");
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    FiltroOs f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    static const int kStatus[] = {kOsAberta, kOsFechada, kOsCancelada};
    const int b = rgStatus->checkedId();
    // Button 1 gives kStatus[1], kOsFechada. "Todas" (3) and no checked button (-1) both fail the
    // test and leave f.status at its default.
    if (b >= 0 && b < kBotaoTodas) f.status = kStatus[b];
    f.pessoaid = pessoaid;
    f.funcionarioid = funcionarioid;
    f.texto = textoPesquisa();
    const ConsultaSQL c = consultaOs(f);
    gravarLog(c.texto, QStringLiteral("Os_SQL"), QStringLiteral("\\"));
    return c;
}

// The flag is ignored because one form serves both a new and a stored order. The caller owns the
// form; destroying it first also takes it off this window's children, so it is not deleted twice.
std::unique_ptr<TformFormularioBase> TformOsPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformOsFormulario>(this);
}

// The new status depends on the list being shown, not on the order's own status: under "Aberta",
// "Fechada" or "Todas" the order gets kOsCancelada, under "Cancelada" it gets kOsExcluida.
void TformOsPesquisa::excluir()
{
    // Removing from the cancelled list takes the order off every list but "Todas".
    excluirAtual(tabela, direitos.excluir, rotuloRegistro,
                 rgStatus->checkedId() == kBotaoCancelada ? kOsExcluida : kOsCancelada);
}

QString TformOsPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Ordens de Serviço";
}
