/*
 * Builds the appointment search window and turns its filters into the query behind the list. The
 * constructor registers each link field in m_filtros under its column name, together with the
 * address of the id member it fills. A pick goes through escolher(), which writes that id, shows
 * the matching name and calls filtrar(); consulta() then reads the ids, not the texts on screen.
 * The limit on an employee without the wider right rests on two places that must agree:
 * aoMostrar() fills responsavelid with his own id, and escolher() refuses to change it.
 */
#include "modules/servicos/agenda/windows/uAgendaPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "sales/ganchosVendas.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/agenda/funcaoAgendamentos.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/agenda/windows/uAgendaFormulario.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Display text only: it stands in a link field whose id is empty. consulta() never compares
// against it.
const QString kTodos = QStringLiteral("* Todos *");
constexpr int kBotaoTodos = 0;
constexpr int kBotaoCancelado = 4;
const int kStatusPorBotao[] = {0, kAgendamentoPendente, kAgendamentoConfirmado, kAgendamentoExecutado,
                               kAgendamentoCancelado};
}

TformAgendaPesquisa::TformAgendaPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formAgendaPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Agendamento de Serviços Profissionais ::."));
    tabela = QStringLiteral("agendamentos");
    rotuloRegistro = QStringLiteral("Agendamento");
    direitos.pesquisar = textoPermissao(Permissao::ConsultarAgendamentos);
    direitos.excluir = textoPermissao(Permissao::ExcluirAgendamentos);
    direitosAoMostrar = {textoPermissao(Permissao::ConsultarAgendamentosTodos)};
    escolherVinculo = [this](const QString& f) { return escolherVinculoAgendamento(this, f); };

    auto* menu = new QMenuBar(this);
    QMenu* configuracoes = menu->addMenu(QStringLiteral("Configurações"));
    connect(configuracoes->addAction(QStringLiteral("Trocar Empresa")), &QAction::triggered, this,
            &TformAgendaPesquisa::trocarEmpresa);
    if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->setMenuBar(menu);

    auto* lg = new QGridLayout;
    const PeriodoFiltro periodo = criarPeriodoFiltro(painelFiltros(), lg, 0);
    datainicial = periodo.inicial;
    datafinal = periodo.final;
    datainicial->setDate(QDate::currentDate());
    // addMonths stops at the last day of a shorter month, so a window opened on 31 January ends
    // its period on the last day of February.
    datafinal->setDate(QDate::currentDate().addMonths(1));
    for (QDateEdit* d : {datainicial, datafinal}) {
        // Both signals come from the user's own action, so the setDate calls above start no query.
        // calendarWidget() gives a calendar only when the date field has its popup turned on,
        // which criarPeriodoFiltro has to provide.
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] { filtrar(); });
        connect(d, &QDateEdit::editingFinished, this, [this] { filtrar(); });
    }

    // Creates one link field, registers it and places it. The label takes row linha and the field
    // the row below, so callers pass 0 or 2: a field at 2 fills rows 2 and 3.
    const auto campo = [&](const QString& nome, const QString& rotulo, const QString& filtro, QString* alvo,
                           const QString& tabelaNome, int linha, int coluna) {
        auto* c = new CampoVinculo(nome, painelFiltros());
        c->setText(kTodos);
        // filtro is captured by value because this callback runs long after the constructor's
        // arguments are gone.
        c->aoEscolher = [this, filtro] { escolher(filtro); };
        m_filtros.insert(filtro, {c, alvo, tabelaNome});
        lg->addWidget(new QLabel(rotulo, painelFiltros()), linha, coluna);
        lg->addWidget(c, linha + 1, coluna);
        return c;
    };
    const QString pessoas = QStringLiteral("pessoas");
    const QString itens = QStringLiteral("itens");
    edResponsavel = campo(QStringLiteral("edResponsavel"), QStringLiteral("Profissional"), QStringLiteral("responsavelid"),
                          &responsavelid, pessoas, 0, 2);
    edUsuario = campo(QStringLiteral("edUsuario"), QStringLiteral("Usuário"), QStringLiteral("usuarioid"), &usuarioid,
                      pessoas, 0, 3);
    edAnimal = campo(QStringLiteral("edAnimal"), QStringLiteral("Animal"), QStringLiteral("animalid"), &animalid,
                     QStringLiteral("animais"), 0, 4);
    edServico = campo(QStringLiteral("edServico"), QStringLiteral("Serviço"), QStringLiteral("servicoid"), &servicoid,
                      itens, 2, 0);
    edEquipamento = campo(QStringLiteral("edEquipamento"), QStringLiteral("Equipamento"), QStringLiteral("equipamentoid"),
                          &equipamentoid, itens, 2, 1);
    edComodo = campo(QStringLiteral("edComodo"), QStringLiteral("Cômodo"), QStringLiteral("localid"), &localid,
                     QStringLiteral("locais"), 2, 2);
    edContrato = campo(QStringLiteral("edContrato"), QStringLiteral("Contrato"), QStringLiteral("contratoid"),
                       &contratoid, QStringLiteral("contratos"), 2, 3);
    edImovel = campo(QStringLiteral("edImovel"), QStringLiteral("Imóvel"), QStringLiteral("imovelid"), &imovelid,
                     QStringLiteral("imoveis"), 2, 4);
    QLineEdit* texto = criarFiltroTexto(QStringLiteral("Descrição"), 0);
    // criarFiltroTexto is used for the box itself, but here it belongs in the grid. removeWidget
    // only detaches it from the old layout; the widget lives on and is added again below, across
    // columns 0 to 4.
    layoutFiltros()->removeWidget(texto);
    lg->addWidget(new QLabel(QStringLiteral("Descrição"), painelFiltros()), 4, 0);
    lg->addWidget(texto, 5, 0, 1, 5);
    rgStatus = criarStatusFiltro(painelFiltros(), lg, 0, 5,
                                 {QStringLiteral("Todos"), QStringLiteral("Pendente"), QStringLiteral("Confirmado"),
                                  QStringLiteral("Executado"), QStringLiteral("Cancelado")});
    // Two columns of choices.
    if (auto* caixa = qobject_cast<QGroupBox*>(rgStatus->parent())) {
        // A widget holds one layout at a time, so the old one must go before the grid can be
        // installed. Deleting a layout doesn't delete the buttons, which belong to the group box.
        delete caixa->layout();
        auto* duas = new QGridLayout(caixa);
        const QList<QAbstractButton*> botoes = rgStatus->buttons();
        // Fills row by row: button 1 lands at row 0, column 1, button 2 at row 1, column 0, and
        // the fifth, with i = 4, alone at row 2, column 0.
        for (int i = 0; i < botoes.size(); ++i) duas->addWidget(botoes[i], i / 2, i % 2);
        // Column 5 over rows 0 to 3, beside both pairs of label and field rows.
        lg->addWidget(caixa, 0, 5, 4, 1);
    }
    connect(rgStatus, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    layoutFiltros()->addLayout(lg, 1);
    atalho(QKeySequence(Qt::Key_F5), [this] { filtrar(); });

    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));
    grade()->definirColunas({
        {"responsavelnome", QStringLiteral("Responsável"), 180},
        {"clientenome", QStringLiteral("Usuário"), 180},
        {"datainicial", QStringLiteral("Data Inicial"), 130},
        {"datafinal", QStringLiteral("Data Final"), 130},
        {"descricao", QStringLiteral("Descrição"), 300},
        {"statusnome", QStringLiteral("Status"), 100, FormatoCampo::Texto},
    });
}

bool TformAgendaPesquisa::aoMostrar()
{
    // Without the right to everybody's appointments an employee keeps to his own.
    if (!temDireito(textoPermissao(Permissao::ConsultarAgendamentosTodos))) {
        responsavelid = lerSessao(&TSessaoGlobal::usuarioId);
        edResponsavel->setText(lerSessao(&TSessaoGlobal::usuarioNome));
    }
    // Without a registered animal picker the field stays disabled, and escolher() then returns
    // before trying to open one.
    edAnimal->setEnabled(ganchosVendas().escolherAnimal.definido());
    return true;
}

void TformAgendaPesquisa::atualizarTitulo()
{
    setWindowTitle(".:: " + lerSessao(&TSessaoGlobal::empresaNome) + ": Agendamento de Serviços Profissionais ::.");
}

// Runs for each query and reads the company from the session at that moment, which is why the
// title is refreshed here too.
ConsultaSQL TformAgendaPesquisa::consulta()
{
    atualizarTitulo();
    FiltroAgendamentos f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    const int b = rgStatus->checkedId();
    if (b > kBotaoTodos && b <= kBotaoCancelado) f.status = kStatusPorBotao[b];
    f.responsavelid = responsavelid;
    f.usuarioid = usuarioid;
    f.servicoid = servicoid;
    f.equipamentoid = equipamentoid;
    f.localid = localid;
    f.contratoid = contratoid;
    f.imovelid = imovelid;
    f.animalid = animalid;
    f.texto = textoPesquisa();
    const ConsultaSQL c = consultaAgendamentos(f);
    gravarLog(c.texto, QStringLiteral("Agendamentos_SQL"), QString());
    return c;
}

void TformAgendaPesquisa::escolher(const QString& filtro)
{
    // An unregistered column yields a Filtro with a null campo, so the check below also protects
    // the write through alvo.
    const Filtro f = m_filtros.value(filtro);
    if (!f.campo || !f.campo->isEnabled()) return;
    // Only who may see everybody's appointments may look at somebody else's.
    if (filtro == QLatin1String("responsavelid") && !verificarPermissao(Permissao::ConsultarAgendamentosTodos, true))
        return;
    const QString id = escolherVinculo(filtro);
    *f.alvo = id;
    QString texto = kTodos;
    if (!id.isEmpty()) {
        texto = obterNomeID(f.tabela, QStringLiteral("nome"), id, QString());
        // A contract shows its number after its name: name "Aluguel" and number "15" read "Aluguel
        // - 15".
        if (filtro == QLatin1String("contratoid"))
            texto += QStringLiteral(" - ") + obterNomeID(f.tabela, QStringLiteral("numero"), id, QString());
    }
    f.campo->setText(texto);
    filtrar();
}

// Only a new appointment receives the filtered professional; for an existing one the form's
// responsavelid is left untouched here.
std::unique_ptr<TformFormularioBase> TformAgendaPesquisa::criarFormulario(bool novo)
{
    auto f = std::make_unique<TformAgendaFormulario>(this);
    // A new appointment for the professional filtered (the logged employee when restricted).
    if (novo) f->responsavelid = responsavelid;
    return f;
}

void TformAgendaPesquisa::excluir()
{
    // Removing from the cancelled list takes the appointment off every list.
    excluirAtual(tabela, direitos.excluir, rotuloRegistro,
                 rgStatus->checkedId() == kBotaoCancelado ? kAgendamentoExcluido : kAgendamentoCancelado);
}

QString TformAgendaPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Agendamento";
}

// The leading :: is needed because this method hides the free function of the same name. The
// picked filters are kept, so the new company's list is narrowed by the same ids.
void TformAgendaPesquisa::trocarEmpresa()
{
    ::trocarEmpresa(this);
    atualizarTitulo();
    filtrar();
}
