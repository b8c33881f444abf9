/*
 * Lists rentals by period, status, due date, payment, person and item on top of the base search
 * window. The constructor builds the filter panel and the grid columns, and filter changes end in
 * filtrar. The base then asks consulta for the SQL, which gathers the widgets, the picked ids and
 * the session's company into a FiltroLocacoes. Person and item ids live in pessoaid and itemid,
 * while their fields show only names. The status radio also decides what a deletion does, because
 * the list holds one status at a time.
 */
#include "modules/locacoes/windows/uLocacoesPesquisa.h"

#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/fazenda/windows/grupoRadios.h"
#include "modules/locacoes/funcaoLocacoes.h"
#include "modules/locacoes/windows/uLocacoesFormulario.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Indexed by the button id of grupoStatus, so the order here must stay the same as the order of
// the labels given to that group.
const int kStatusDoBotao[] = {kLocacaoPendente, kLocacaoDevolvida, kLocacaoCancelada};
const QString kTodos = QStringLiteral("* Todos *");
}

TformLocacoesPesquisa::TformLocacoesPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formLocacoesPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Locação de Itens - Pesquisa ::."));
    tabela = QStringLiteral("locacoes");
    rotuloRegistro = QStringLiteral("Locação");
    direitos.pesquisar = textoPermissao(Permissao::ConsultarLocacoesItens);
    direitos.excluir = textoPermissao(Permissao::ExcluirLocacoesItens);
    escolherPessoa = [](QWidget* j) { return ganchosCadastros().escolherPessoa(j); };
    escolherItem = [](QWidget* j) { return escolherItemLocacao(j); };

    QWidget* p = painelFiltros();
    auto* lg = new QGridLayout;
    // The period opens on January 1 of the current year and ends today: a window opened on 14 May
    // 2025 starts with 1 January to 14 May 2025.
    const QDate hoje = QDate::currentDate();
    const DatasFiltro datas = criarDatasFiltro(p, lg, 0, QDate(hoje.year(), 1, 1), hoje, [this] { filtrar(); });
    datainicial = datas.inicial;
    datafinal = datas.final;
    // Company, person and item take grid columns 2, 3 and 4 to the right of the dates, with the
    // label in row 0 and the field in row 1.
    int c = 2;
    edEmpresa = new CampoVinculo(QStringLiteral("edEmpresa"), p);
    edPessoa = new CampoVinculo(QStringLiteral("edPessoa"), p);
    edItem = new CampoVinculo(QStringLiteral("edItem"), p);
    edPessoa->setText(kTodos);
    edItem->setText(kTodos);
    for (const auto& [e, rotulo] : {std::pair{edEmpresa, "Empresa"}, std::pair{edPessoa, "Pessoa"}, std::pair{edItem, "Item"}}) {
        lg->addWidget(new QLabel(QString::fromUtf8(rotulo), p), 0, c);
        lg->addWidget(e, 1, c++);
    }
    // Button ids follow the order of the labels and are used as numbers later: through
    // kStatusDoBotao for the status, by a direct cast for the other two groups. Inserting or
    // moving a label shifts the meaning of the ids after it.
    grupoStatus = grupoRadios(p, QStringLiteral("Status"),
                              {QStringLiteral("Pedente"), QStringLiteral("Devolvido"), QStringLiteral("Cancelado")}, 0,
                              QStringLiteral("grupoStatus"));
    grupoPrazo = grupoRadios(p, QStringLiteral("Prazo"),
                             {QStringLiteral("Todos"), QStringLiteral("Atrasados"), QStringLiteral("No Prazo")}, 0,
                             QStringLiteral("grupoPrazo"));
    grupoPagamento = grupoRadios(p, QStringLiteral("Pagamento"),
                                 {QStringLiteral("Todos"), QStringLiteral("Em Débito"), QStringLiteral("Pagos")}, 0,
                                 QStringLiteral("grupoPagamento"));
    btnPesquisar = criarBotao(QStringLiteral("Pesquisar..."), QStringLiteral("btnPesquisar"), p);
    lg->addWidget(caixaDoGrupo(grupoStatus), 2, 0, 1, 2);
    lg->addWidget(caixaDoGrupo(grupoPrazo), 2, 2);
    lg->addWidget(caixaDoGrupo(grupoPagamento), 2, 3);
    lg->addWidget(btnPesquisar, 2, 4);
    layoutFiltros()->addLayout(lg, 1);
    btnFechar->setText(QStringLiteral("Fechar Janela"));
    // idClicked answers clicks only, so checking a button from code does not run the query.
    for (QButtonGroup* g : {grupoStatus, grupoPrazo, grupoPagamento})
        connect(g, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });
    // Nothing is read back from the company window: filtrar leads to consulta, which takes the
    // company from the session again and updates the field. Closing the window without a change
    // simply repeats the query.
    edEmpresa->aoEscolher = [this] {
        TformEmpresasPesquisa e(this);
        e.modoTroca = 1;
        e.exec();
        filtrar();
    };
    // Gives a link field its click action: pick, keep the id in *alvo, show the name, query again.
    // The pointers refer to members of this window, so they stay valid as long as the action can
    // run, and the picker is read at the click, so a replaced one is used.
    const auto filtro = [this](CampoVinculo* e, QString* alvo, const char* tabelaNome,
                               std::function<QString(QWidget*)>* escolher) {
        e->aoEscolher = [this, e, alvo, tabelaNome, escolher] {
            *alvo = (*escolher)(this);
            // An empty pick removes the filter and shows the kTodos text; otherwise the name is
            // looked up by the new id.
            e->setText(alvo->isEmpty() ? kTodos
                                       : obterNomeID(QString::fromLatin1(tabelaNome), QStringLiteral("nome"), *alvo, QString()));
            filtrar();
        };
    };
    filtro(edPessoa, &pessoaid, "pessoas", &escolherPessoa);
    filtro(edItem, &itemid, "itens", &escolherItem);

    grade()->definirColunas({
        {"pessoanome", QStringLiteral("Nome da Pessoa"), 180},
        {"itemnome", QStringLiteral("Nome do Item"), 160},
        {"datalocacao", QStringLiteral("Data Locação"), 120},
        {"datadevolucao", QStringLiteral("Data da Devolução"), 120},
        {"dataprevisao", QStringLiteral("Devolução Prevista"), 120},
        {"quantidade", QStringLiteral("Qtd."), 60},
        {"valorlocado", QStringLiteral("Valor da Locação"), 100, FormatoCampo::Moeda},
        {"valorrecebido", QStringLiteral("Valor Recebido"), 100, FormatoCampo::Moeda},
        {"funcionarionome", QStringLiteral("Fucionário"), 140},
        {"obs", QStringLiteral("Observações"), 200},
    });
}

int TformLocacoesPesquisa::statusListado() const
{
    // checkedId is -1 when no button is checked; that case falls back to index 0, the pending
    // rentals.
    const int b = grupoStatus->checkedId();
    return kStatusDoBotao[b < 0 ? 0 : b];
}

// Besides building the SQL, this refreshes the title and the company field, so both follow the
// session's company each time the list is queried.
ConsultaSQL TformLocacoesPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Locações de Itens - Pesquisa ::.");
    edEmpresa->setText(empresa);
    FiltroLocacoes f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.pessoaId = pessoaid;
    f.itemId = itemid;
    f.status = statusListado();
    // The casts need the enum values to match the button ids 0, 1 and 2. qMax turns the -1 of an
    // unchecked group into 0, which is the button for all rentals.
    f.prazo = static_cast<PrazoLocacao>(qMax(0, grupoPrazo->checkedId()));
    f.pagamento = static_cast<PagamentoLocacao>(qMax(0, grupoPagamento->checkedId()));
    // Due dates are judged by the database's day, whatever this station's clock says.
    f.hoje = agoraDoBanco().date();
    const ConsultaSQL c = consultaLocacoes(f);
    // The SQL text is logged before the base gets the query, so it is recorded even if running it
    // fails.
    gravarLog(c.texto, QStringLiteral("locacoessql"), QStringLiteral("\\"));
    return c;
}

std::unique_ptr<TformFormularioBase> TformLocacoesPesquisa::criarFormulario(bool)
{
    // A new rental starts empty, whatever the filters hold.
    return std::make_unique<TformLocacoesFormulario>(this);
}

// The status to write comes from the listed status, not from the row: consulta filters by the same
// radio, so the rows shown share it. A list that mixed statuses would need the row's own value
// here.
void TformLocacoesPesquisa::excluir()
{
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, statusExclusaoLocacao(statusListado()));
}

// The company name is read when the title is asked for, so a report carries the company selected
// at that moment.
QString TformLocacoesPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Locações de Itens";
}
