/*
 * Lists a company's stays in a period and opens them in the occupation record. Picking a value or
 * clicking a filter calls filtrar(), and consulta() turns the id members, the two radio groups and
 * the two dates into a FiltroOcupacoes for consultaOcupacoes(). The company is the exception: the
 * query takes it from the session, not from its field. localid serves twice, narrowing the list
 * and naming the room of a new stay, so cadastrar() and the room filter affect each other.
 */
#include "modules/hospedagem/windows/uOcupacoesPesquisa.h"

#include "core/windows/base/campos/camposValor.h"
#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/hospedagem/funcaoOcupacoes.h"
#include "modules/hospedagem/funcaoOcupacoesPesquisa.h"
#include "modules/hospedagem/windows/uOcupacoesFormulario.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {
// Shown in a link field while its id is empty. The text is display only: the query looks at the id
// members.
const QString kMostrarTodos = QStringLiteral("* MOSTRAR TODOS *");
// These numbers are positions in the text lists given to radios(). Reordering those texts means
// changing these constants and the tables in consulta() with them.
constexpr int kBotaoReservado = 1;
constexpr int kBotaoTodos = 4;
constexpr int kDataReserva = 0;
constexpr int kDataEntrada = 1;

// Button ids count from 0 in the order of textos, and marcado is one of those ids: outside the
// list, button() would return null. The box takes two grid columns from coluna, so boxes side by
// side need starts two apart, as 1 and 3 are.
QButtonGroup* radios(QWidget* pai, QGridLayout* grade, int coluna, const QString& titulo, const QStringList& textos,
                     int marcado)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* l = new QHBoxLayout(caixa);
    auto* grupo = new QButtonGroup(caixa);
    int i = 0;
    for (const QString& t : textos) {
        auto* r = new QRadioButton(t, caixa);
        grupo->addButton(r, i++);
        l->addWidget(r);
    }
    grupo->button(marcado)->setChecked(true);
    grade->addWidget(caixa, 2, coluna, 2, 2);
    return grupo;
}
}

TformOcupacoesPesquisa::TformOcupacoesPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formOcupacoesPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Ocupações ::."));
    tabela = QStringLiteral("ocupacoes");
    rotuloRegistro = QStringLiteral("Ocupação");
    direitos.pesquisar = textoPermissao(Permissao::ConsultarHistoricoOcupacoes);
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };
    escolherComodo = [](QWidget* janela) {
        // Limits the choice to rooms for letting, both for the filter and for the room of a new
        // stay.
        return escolherNaPesquisa<TformComodosPesquisa>(janela, [](TformComodosPesquisa& p) { p.definirUso(UsoComodo::Locacao); });
    };
    escolherImovel = [](QWidget* janela) { return escolherNaPesquisa<TformImoveisPesquisa>(janela); };

    grupoFiltros = painelFiltros();
    auto* lg = new QGridLayout;
    PesquisaCampo empresa;
    empresa.tabela = QStringLiteral("empresas");
    empresa.escolher = [](QWidget* janela) {
        TformEmpresasPesquisa empresas(janela);
        empresas.modoTroca = 1;
        empresas.exec();
        return empresas.itemSelecionado;
    };
    edEmpresa = new CampoPesquisa(empresa, grupoFiltros);
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this] { filtrar(); });
    // Takes the addresses of the id member and of the picker, not copies, so a picker replaced
    // after construction is the one that runs.
    const auto vinculo = [this, lg](const char* nome, const char* rotulo, int coluna, QString* alvo, const char* tabelaNome,
                                    std::function<QString(QWidget*)>* escolher) {
        auto* c = new CampoVinculo(QString::fromLatin1(nome), grupoFiltros);
        c->setText(kMostrarTodos);
        // A picker closed without a choice gives an empty id, which drops the earlier filter and
        // puts the show-all text back; it does not keep the previous choice.
        c->aoEscolher = [this, c, alvo, tabelaNome, escolher] {
            *alvo = (*escolher)(this);
            c->setText(alvo->isEmpty() ? kMostrarTodos
                                       : obterNomeID(QString::fromLatin1(tabelaNome), QStringLiteral("nome"), *alvo, QString()));
            filtrar();
        };
        lg->addWidget(new QLabel(QString::fromUtf8(rotulo), grupoFiltros), 0, coluna);
        lg->addWidget(c, 1, coluna);
        return c;
    };
    lg->addWidget(new QLabel(QStringLiteral("Empresa"), grupoFiltros), 0, 0);
    lg->addWidget(edEmpresa, 1, 0);
    edImovel = vinculo("edImovel", "Imóvel", 1, &imovelid, "imoveis", &escolherImovel);
    edComodo = vinculo("edComodo", "Cômodo", 2, &localid, "locais", &escolherComodo);
    edPessoa = vinculo("edPessoa", "Pessoa", 3, &pessoaid, "pessoas", &escolherPessoa);

    const QDate hoje = QDate::currentDate();
    datainicial = new CampoData(hoje.addMonths(-1), grupoFiltros);
    datafinal = new CampoData(hoje, grupoFiltros);
    auto* periodo = new QGroupBox(QStringLiteral("Filtro Entre Datas"), grupoFiltros);
    auto* lpd = new QHBoxLayout(periodo);
    for (QDateEdit* d : {datainicial, datafinal}) {
        // Must come before calendarWidget() below, which returns null while the popup is off.
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        lpd->addWidget(d);
        // Reacts to a click in the popup calendar only. A typed date, or one set by code, waits
        // for the Filtrar button or another filter.
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] { filtrar(); });
    }
    datainicial->setObjectName(QStringLiteral("datainicial"));
    datafinal->setObjectName(QStringLiteral("datafinal"));
    lg->addWidget(periodo, 2, 0, 2, 1);
    rgStatus = radios(grupoFiltros, lg, 1, QStringLiteral("Status"),
                      {QStringLiteral("Ocupado"), QStringLiteral("Reservado"), QStringLiteral("Finalizado"),
                       QStringLiteral("Cancelados"), QStringLiteral("Todos")},
                      kBotaoTodos);
    rgTipoData = radios(grupoFiltros, lg, 3, QStringLiteral("Filtrar por data do tipo"),
                        {QStringLiteral("Reserva"), QStringLiteral("Entrada"), QStringLiteral("Saída")}, kDataEntrada);
    // idClicked comes from the user's clicks and not from setChecked(), so code can preset the
    // buttons without running the query.
    for (QButtonGroup* g : {rgStatus, rgTipoData}) connect(g, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), grupoFiltros);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    // Column 5 is the first free one: the period takes 0, the status box 1 and 2, the date type
    // box 3 and 4.
    lg->addWidget(btnFiltrar, 3, 5);
    layoutFiltros()->addLayout(lg, 1);

    btnCadastrar->setText(QStringLiteral("Nova"));
    btnEditar->setText(QStringLiteral("Abrir"));
    btnExcluir->hide();
    btnImprimir->setText(QStringLiteral("Imprimir"));
    btnFechar->setText(QStringLiteral("Fechar Janela"));
    // The room and the guest first: a desk looks a stay up by them, then by its dates.
    grade()->definirColunas({
        {"comodonome", QStringLiteral("Cômodo"), 120},
        {"hospedenome", QStringLiteral("Hóspede"), 200},
        {"hospedes", QStringLiteral("Hóspedes"), 70, FormatoCampo::Padrao, Qt::AlignCenter},
        {"reserva", QStringLiteral("Reserva"), 130},
        {"confirmacao", QStringLiteral("Confirmação"), 130},
        {"entradaprevista", QStringLiteral("Entrada Prevista"), 130},
        {"saidaprevista", QStringLiteral("Saída Prevista"), 130},
        {"entradaefetiva", QStringLiteral("Entrada Efetiva"), 130},
        {"saidaefetiva", QStringLiteral("Saída Efetiva"), 130},
        {"statusnome", QStringLiteral("Status"), 100, FormatoCampo::Texto},
    });
}

// Only presets the filters; nothing here reloads the list. The start date is left as the
// constructor set it, a month back. With the filters hidden the user cannot change these choices,
// so whatever the list needs has to be set here.
void TformOcupacoesPesquisa::mostrarReservasDoComodo(const QString& localId, const QString& nomeComodo,
                                                     const QString& tarifaId)
{
    localid = localId;
    tarifaid = tarifaId;
    edComodo->setText(nomeComodo);
    rgStatus->button(kBotaoReservado)->setChecked(true);
    rgTipoData->button(kDataReserva)->setChecked(true);
    datafinal->setDate(QDate::currentDate().addMonths(12));
    grupoFiltros->hide();
}

ConsultaSQL TformOcupacoesPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Ocupações - Pesquisa ::.");
    // Brings the field back in line with the session's company, which is also what the filter
    // below uses.
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    FiltroOcupacoes f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    static const DataOcupacao kTipos[] = {DataOcupacao::Reserva, DataOcupacao::Entrada, DataOcupacao::Saida};
    // The table follows the order of the date type buttons. checkedId() is -1 when none is
    // checked; max() turns that into 0, Reserva, instead of reading before the array.
    f.tipoData = kTipos[std::max(rgTipoData->checkedId(), 0)];
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.imovelId = imovelid;
    f.localId = localid;
    static const int kStatus[] = {kOcupacaoOcupada, kOcupacaoReservada, kOcupacaoFinalizada, kOcupacaoCancelada};
    const int b = rgStatus->checkedId();
    if (b >= 0 && b < kBotaoTodos) f.status = kStatus[b];
    f.pessoaId = pessoaid;
    const ConsultaSQL c = consultaOcupacoes(f);
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(c.texto, QStringLiteral("ocupacoes-pesquisa.sql"), QStringLiteral("\\"));
    return c;
}

void TformOcupacoesPesquisa::cadastrar()
{
    // The record needs a room to start a stay. One picked here stays in localid, so the list is
    // afterwards narrowed to that room, and the field's text is updated to show it. Cancelling the
    // picker leaves everything as it was.
    if (localid.isEmpty()) {
        localid = escolherComodo(this);
        if (localid.isEmpty()) return;
        edComodo->setText(obterNomeID(QStringLiteral("locais"), QStringLiteral("nome"), localid, QString()));
    }
    TformOcupacoesFormulario f(this);
    f.localid = localid;
    // A tariff handed over by the opener wins; otherwise the room's own registered tariff is used.
    f.tarifaid = tarifaid.isEmpty() ? obterNomeID(QStringLiteral("locais"), QStringLiteral("tarifaid"), localid, QString())
                                    : tarifaid;
    f.exec();
    // The id is read after the window closes, because a new stay has none until its first save.
    filtrar(f.id);
}

void TformOcupacoesPesquisa::editar()
{
    // With an empty list there is no current id, and a record opened without id or room would have
    // nothing to show.
    if (!temLinhas()) return;
    TformOcupacoesFormulario f(this);
    f.id = idAtual();
    f.exec();
    filtrar(f.id);
}

QString TformOcupacoesPesquisa::tituloRelatorio() const
{
    return (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de Ocupações")).toUpper();
}
