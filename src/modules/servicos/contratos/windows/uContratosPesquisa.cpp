/*
 * Builds the contract search window and turns its filter controls into the query for the list. The
 * constructor lays out the fields and the "Filtros..." menu; most of them end in filtrar(), and
 * consulta() then reads the controls and the ids picked in the menu into one FiltroContratos. The
 * client's name works apart from that: typing narrows the rows already loaded, and Enter asks for
 * a new query. The company comes from the session at each query, so a change of company takes
 * effect on the next filtrar(). Editing, removal and the statement work on the current row.
 */
#include "modules/servicos/contratos/windows/uContratosPesquisa.h"

#include "core/windows/base/campos/camposValor.h"
#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/contratos/funcaoContratos.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/abrirPorNome.h"
#include "modules/servicos/contratos/windows/uContratosFormulario.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {
// Id of the status button that sets no status filter; consulta() compares the checked id with it.
constexpr int kBotaoTodos = 0;
}

TformContratosPesquisa::TformContratosPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formContratosPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Contratos - Pesquisa ::."));
    tabela = QStringLiteral("contratos");
    rotuloRegistro = QStringLiteral("Contrato");
    direitos.pesquisar = textoPermissao(Permissao::PesquisarContratos);
    direitos.excluir = textoPermissao(Permissao::ExcluirContratos);
    // The hook is looked up when the picker is called, not here, so a picker registered after this
    // window was built is still found.
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };

    auto* lg = new QGridLayout;
    grupoStatus = criarStatusFiltro(painelFiltros(), lg, 0, 0,
                                    {QStringLiteral("Todos"), QStringLiteral("Ativo"), QStringLiteral("Inativo"),
                                     QStringLiteral("Cancelado")});
    grupoStatus->button(1)->setChecked(true);
    connect(grupoStatus, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    // Builds a labelled text filter in the grid column given: the label goes in row 0, the box in
    // row 1, and Enter runs the query.
    const auto texto = [&](const QString& nome, const QString& rotulo, int coluna) {
        auto* e = new QLineEdit(painelFiltros());
        e->setObjectName(nome);
        lg->addWidget(new QLabel(rotulo, painelFiltros()), 0, coluna);
        lg->addWidget(e, 1, coluna);
        connect(e, &QLineEdit::returnPressed, this, [this] { filtrar(); });
        return e;
    };
    edNumero = texto(QStringLiteral("edNumero"), QStringLiteral("Número"), 1);
    edDescricao = texto(QStringLiteral("edDescricao"), QStringLiteral("Descrição"), 2);
    edValorMinimo = texto(QStringLiteral("edValorMinimo"), QStringLiteral("Vr. Mínimo"), 3);
    edValorMaximo = texto(QStringLiteral("edValorMaximo"), QStringLiteral("Vr. Máximo"), 4);
    // The period starts wide, from 120 months (ten years) back to 12 months ahead of today, so
    // long-running contracts are not hidden when the window opens.
    const QDate hoje = QDate::currentDate();
    datainicial = new CampoData(hoje.addMonths(-120), painelFiltros());
    datafinal = new CampoData(hoje.addMonths(12), painelFiltros());
    datainicial->setObjectName(QStringLiteral("datainicial"));
    datafinal->setObjectName(QStringLiteral("datafinal"));
    lg->addWidget(new QLabel(QStringLiteral("Filtro por Datas"), painelFiltros()), 2, 1);
    for (QDateEdit* d : {datainicial, datafinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    lg->addWidget(datainicial, 3, 1);
    lg->addWidget(datafinal, 3, 2);

    // The client's name narrows the rows already read, at each key; Enter reads them again.
    modoFiltro = ModoFiltro::Memoria;
    edContratante = criarFiltroTexto(QStringLiteral("Nome do Contratante..."), 0);
    // The box is taken out of the base's filter layout because it is placed below, in row 3 of
    // this window's own grid.
    layoutFiltros()->removeWidget(edContratante);
    edContratante->setObjectName(QStringLiteral("edContratante"));
    // Shows the typed name in capitals. setText moves the cursor to the end, so its position is
    // kept and put back; otherwise typing in the middle of a name would jump. setText does not
    // emit textEdited, so the handler does not call itself.
    connect(edContratante, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = edContratante->cursorPosition();
        edContratante->setText(t.toUpper());
        edContratante->setCursorPosition(cursor);
    });
    connect(edContratante, &QLineEdit::returnPressed, this, [this] { filtrar(); });
    lg->addWidget(new QLabel(QStringLiteral("Contratante"), painelFiltros()), 2, 3);
    lg->addWidget(edContratante, 3, 3, 1, 2);
    grade()->usarFiltroEmMemoria();
    // This field name, spelled "contrantante", is also the key of the client column in
    // definirColunas below. Change the spelling in both places and in the query together, or the
    // name filter finds no field.
    grade()->filtroMemoria()->definirCampos({QStringLiteral("contrantante")});

    btnFiltrar = criarBotao(QStringLiteral("Filtrar"), QStringLiteral("btnFiltrar"), painelFiltros());
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    auto* btnFiltros = criarBotao(QStringLiteral("Filtros..."), QStringLiteral("btnFiltros"), painelFiltros());
    auto* menu = new QMenu(btnFiltros);
    btnFiltros->setMenu(menu);
    lg->addWidget(btnFiltrar, 1, 5);
    lg->addWidget(btnFiltros, 3, 5);
    layoutFiltros()->addLayout(lg, 1);
    // Calls the member through this at click time, so a picker assigned to escolherPessoa after
    // construction is the one used.
    const auto pessoa = [this] { return escolherPessoa(this); };
    filtroMenu(QStringLiteral("contratadoid"), QStringLiteral("por Contratado..."), QStringLiteral("Contratado: "),
               QStringLiteral("pessoas"), pessoa);
    filtroMenu(QStringLiteral("contratanteid"), QStringLiteral("por Contratante..."), QStringLiteral("Contratante: "),
               QStringLiteral("pessoas"), pessoa);
    filtroMenu(QStringLiteral("imovelid"), QStringLiteral("por Imóvel..."), QStringLiteral("Imóvel: "),
               QStringLiteral("imoveis"), [this] { return escolherNaPesquisa<TformImoveisPesquisa>(this); });
    filtroMenu(QStringLiteral("localid"), QStringLiteral("por Cômodo..."), QStringLiteral("por Cômodo: "),
               QStringLiteral("locais"), [this] { return escolherNaPesquisa<TformComodosPesquisa>(this); });
    filtroMenu(QStringLiteral("servicoid"), QStringLiteral("por Serviço..."), QStringLiteral("Serviço: "),
               QStringLiteral("itens"), [this] { return escolherItemServicos(this, true); });
    filtroMenu(QStringLiteral("equipamentoid"), QStringLiteral("por Equipamento..."), QStringLiteral("Equipamento: "),
               QStringLiteral("itens"), [this] { return escolherItemServicos(this, false); });
    // filtrosMenu is a hash and has no order of its own; this list fixes the order of the menu
    // entries.
    for (const char* c : {"contratadoid", "contratanteid", "imovelid", "localid", "servicoid", "equipamentoid"})
        menu->addAction(filtrosMenu.value(QString::fromLatin1(c)));
    auto* configuracoes = menu->addMenu(QStringLiteral("Configurações..."));
    configuracoes->addAction(QStringLiteral("Trocar Empresa..."), this, [this] {
        TformEmpresasPesquisa e(this);
        e.modoTroca = 1;
        e.exec();
        // Runs again after the company window closes because consulta() takes the company id and
        // the title from the session.
        filtrar();
    });

    btnExtrato = criarBotao(QStringLiteral("Extrato"), QStringLiteral("btnExtrato"), this);
    btnImprimir->parentWidget()->layout()->addWidget(btnExtrato);
    connect(btnExtrato, &QPushButton::clicked, this, &TformContratosPesquisa::extrato);
    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));

    grade()->definirColunas({
        {"datainicial", QStringLiteral("Data Inicial"), 90},
        {"datafinal", QStringLiteral("Data Final"), 90},
        {"numero", QStringLiteral("Número"), 80},
        {"nome", QStringLiteral("Nome do Contrato"), 250},
        {"valor", QStringLiteral("Valor"), 90, FormatoCampo::Moeda},
        {"contrantante", QStringLiteral("Nome do Contratante"), 200},
        {"descricao", QStringLiteral("Descrição"), 250},
    });
}

// Creates one menu filter and ties it to the id member it fills. The field name selects the
// member, and a name not listed falls through to equipamentoid, so a new filter needs its own
// branch here. The action is stored under the same name for the menu loop.
void TformContratosPesquisa::filtroMenu(const QString& campo, const QString& legenda, const QString& prefixo,
                                        const QString& tabelaNome, const std::function<QString()>& escolher)
{
    auto* a = new QAction(legenda, this);
    a->setObjectName(campo);
    filtrosMenu.insert(campo, a);
    QString* alvo = campo == QLatin1String("contratadoid")    ? &contratadoid
                    : campo == QLatin1String("contratanteid") ? &contratanteid
                    : campo == QLatin1String("imovelid")      ? &imovelid
                    : campo == QLatin1String("localid")       ? &localid
                    : campo == QLatin1String("servicoid")     ? &servicoid
                                                              : &equipamentoid;
    // The picked id replaces the former one even when it is empty, so closing a picker without a
    // choice removes that filter and restores the plain caption. With a choice, the caption
    // becomes the prefix and the name, as in "Imóvel: " followed by the property's name.
    connect(a, &QAction::triggered, this, [=, this] {
        *alvo = escolher();
        a->setText(alvo->isEmpty() ? legenda
                                   : prefixo + obterNomeID(tabelaNome, QStringLiteral("nome"), *alvo, QString()));
        filtrar();
    });
}

bool TformContratosPesquisa::aoMostrar()
{
    btnExtrato->setEnabled(extratoDisponivel());
    edContratante->setFocus();
    return true;
}

ConsultaSQL TformContratosPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Contratos - Pesquisa ::.");
    FiltroContratos f;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    static const int kStatus[] = {0, kContratoAtivo, kContratoInativo, kContratoCancelado};
    const int b = grupoStatus->checkedId();
    if (b > kBotaoTodos) f.status = kStatus[b];
    f.numero = edNumero->text();
    f.texto = edDescricao->text();
    // A bound that is no amount is left out, and the user is told.
    for (const auto& [caixa, limite] : {std::pair{edValorMinimo, &f.valorMinimo}, std::pair{edValorMaximo, &f.valorMaximo}}) {
        // An empty box means no bound and is skipped before parsing, so it raises no warning.
        if (caixa->text().trimmed().isEmpty()) continue;
        *limite = moedaDigitada(caixa->text());
        // The bound stays empty when the text cannot be read as an amount, and the query goes on
        // without it. The message needs a visible window; a query made before that drops the bound
        // silently.
        if (!*limite && isVisible())
            mensagens().avisar(QStringLiteral("O valor \"") + caixa->text() +
                               QStringLiteral("\" não é um número válido e não será usado no filtro."));
    }
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    f.contratadoid = contratadoid;
    f.contratanteid = contratanteid;
    f.imovelid = imovelid;
    f.localid = localid;
    f.servicoid = servicoid;
    f.equipamentoid = equipamentoid;
    const ConsultaSQL c = consultaContratos(f);
    gravarLog(c.texto, QStringLiteral("sql-contratos.txt"), QStringLiteral("\\"));
    return c;
}

std::unique_ptr<TformFormularioBase> TformContratosPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformContratosFormulario>(this);
}

// The current status decides both the status to write and the verb shown to the user, so the query
// must return "status" even though no grid column displays it.
void TformContratosPesquisa::excluir()
{
    if (!temLinhas()) return;
    const int atual = valorSelecionado(QStringLiteral("status")).toInt();
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, statusExclusaoContrato(atual), verboExclusaoContrato(atual));
}

QString TformContratosPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Contratos";
}

// Uses the dates of the current contract's row, not the period typed in the filters.
void TformContratosPesquisa::extrato()
{
    if (!temLinhas()) return;
    ExtratoLancamentos extrato;
    extrato.contratoid = idAtual();
    extrato.datainicial = valorSelecionado(QStringLiteral("datainicial"));
    extrato.datafinal = valorSelecionado(QStringLiteral("datafinal"));
    abrirExtrato(this, extrato);
}
