/*
 * Builds the list window for gatehouse passages and turns its filter fields into a query. Picks in
 * the link fields land in the id members (imovelid, localid, pessoaid, funcionarioid), and
 * consulta() gathers them with the dates, the radio and the observation text into a
 * FiltroPortarias. The company filter is different: it comes from the session at each search.
 * aoMostrar() settles whether the user may see other employees' passages, and consulta() applies
 * that answer. New passages, the code reader and the company switch open as modal windows, and
 * filtrar() runs after them so the list shows what they changed.
 */
#include "modules/portaria/windows/uPortariaPesquisa.h"

#include "core/windows/base/campos/camposValor.h"
#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/fazenda/windows/grupoRadios.h"
#include "modules/portaria/funcaoPortarias.h"
#include "modules/portaria/windows/uPortariaFormulario.h"
#include "modules/portaria/windows/uPortariasCodigo.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Names the table and the rights first, then builds the filter grid, the action buttons, the
// connections, the pickers of the link fields and the columns. The id filters start empty and both
// dates start at today, so the first search covers the current day.
TformPortariaPesquisa::TformPortariaPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formPortariaPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Controle de Acesso -  Portaria - Pesquisas ::."));
    tabela = QStringLiteral("portarias");
    rotuloRegistro = QStringLiteral("Registro de Acesso");
    direitos.pesquisar = textoPermissao(Permissao::ConsultarRegistrosAcesso);
    direitos.excluir = textoPermissao(Permissao::ExcluirRegistrosAcesso);
    direitosAoMostrar = {textoPermissao(Permissao::ConsultarRegistrosAcessoTodos)};
    // The pickers are plain function members, so a caller can replace them after construction. The
    // link fields look them up at the moment of the click, not here.
    escolherImovel = [](QWidget* j) { return escolherNaPesquisa<TformImoveisPesquisa>(j); };
    escolherComodo = [](QWidget* j) { return escolherNaPesquisa<TformComodosPesquisa>(j); };
    escolherPessoa = [](QWidget* j) { return ganchosCadastros().escolherPessoa(j); };

    QWidget* p = painelFiltros();
    auto* lg = new QGridLayout;
    const QDate hoje = QDate::currentDate();
    datainicial = new CampoData(hoje, p);
    datafinal = new CampoData(hoje, p);
    auto* periodo = new QHBoxLayout;
    // The popup must be switched on before calendarWidget() is asked for: QDateEdit has a calendar
    // to connect to just when calendarPopup is set. A click on a day there searches at once, while
    // a date typed into the field waits for the next search.
    for (const auto& [d, nome] : {std::pair{datainicial, "datainicial"}, std::pair{datafinal, "datafinal"}}) {
        d->setObjectName(QString::fromLatin1(nome));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        periodo->addWidget(d);
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] { filtrar(); });
    }
    lg->addWidget(new QLabel(QStringLiteral("Filtro por Datas"), p), 0, 0);
    lg->addLayout(periodo, 1, 0);
    edEmpresa = new CampoVinculo(QStringLiteral("edEmpresa"), p);
    edImovel = new CampoVinculo(QStringLiteral("edImovel"), p);
    edComodo = new CampoVinculo(QStringLiteral("edComodo"), p);
    edPessoa = new CampoVinculo(QStringLiteral("edPessoa"), p);
    edFuncionario = new CampoVinculo(QStringLiteral("edFuncionario"), p);
    // Column 0 holds the dates, so the link fields start at 1: Empresa takes column 1 and
    // Funcionário column 5, with the label in row 0 and the field under it in row 1.
    int c = 1;
    for (const auto& [e, rotulo] : {std::pair{edEmpresa, "Empresa"}, std::pair{edImovel, "Imóvel"},
                                    std::pair{edComodo, "Cômodo"}, std::pair{edPessoa, "Pessoa"},
                                    std::pair{edFuncionario, "Funcionário"}}) {
        lg->addWidget(new QLabel(QString::fromUtf8(rotulo), p), 0, c);
        lg->addWidget(e, 1, c++);
    }
    // The -1 leaves the radios without a choice at the start. consulta() treats that state and
    // "Tudo" alike.
    grupoTipo = grupoRadios(p, QStringLiteral("Tipo"),
                            {QStringLiteral("Tudo "), QStringLiteral("Entrada"), QStringLiteral("Saída")}, -1,
                            QStringLiteral("grupoTipo"));
    edObs = new QLineEdit(p);
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setPlaceholderText(QStringLiteral("Observações"));
    btnPesquisar = criarBotao(QStringLiteral("Pesquisar..."), QStringLiteral("btnPesquisar"), p);
    // The radio box spans rows 2 and 3 of column 0. The observation box takes row 3, columns 1 to
    // 3, which leaves column 4 for the search button.
    lg->addWidget(caixaDoGrupo(grupoTipo), 2, 0, 2, 1);
    lg->addWidget(edObs, 3, 1, 1, 3);
    lg->addWidget(btnPesquisar, 3, 4);
    layoutFiltros()->addLayout(lg, 1);

    btnEntrada = criarBotao(QStringLiteral("Entrada [F9]"), QStringLiteral("btnEntrada"), this);
    btnSaida = criarBotao(QStringLiteral("Saída [F10]"), QStringLiteral("btnSaida"), this);
    btnLeitor = criarBotao(QStringLiteral("Leitor [F8]"), QStringLiteral("btnLeitor"), this);
    auto* acoes = new QHBoxLayout;
    for (QPushButton* b : {btnEntrada, btnSaida, btnLeitor}) acoes->addWidget(b);
    acoes->addStretch(1);
    layoutFiltros()->addLayout(acoes);
    // Entries and exits take the place of the plain "Cadastrar".
    btnCadastrar->hide();
    btnEditar->setToolTip(QStringLiteral("Editar Dados do Registro"));
    btnExcluir->setToolTip(QStringLiteral("Excluir Este Registro"));
    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));

    // idClicked answers to the user's click and not to a button checked from code, so setting the
    // radio in a program does not start a search.
    connect(grupoTipo, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });
    connect(edObs, &QLineEdit::returnPressed, this, [this] { filtrar(); });
    connect(btnEntrada, &QPushButton::clicked, this, [this] { novaPassagem(kPortariaEntrada); });
    connect(btnSaida, &QPushButton::clicked, this, [this] { novaPassagem(kPortariaSaida); });
    connect(btnLeitor, &QPushButton::clicked, this, &TformPortariaPesquisa::abrirLeitor);
    // The shortcuts call the same methods as the buttons above, so both ways of registering a
    // passage stay alike.
    atalho(QKeySequence(Qt::Key_F9), [this] { novaPassagem(kPortariaEntrada); });
    atalho(QKeySequence(Qt::Key_F10), [this] { novaPassagem(kPortariaSaida); });
    atalho(QKeySequence(Qt::Key_F8), [this] { abrirLeitor(); });

    // Nothing is read back from the company window. The search that follows takes company name and
    // id from the session again, so this field needs no id member of its own.
    edEmpresa->aoEscolher = [this] {
        TformEmpresasPesquisa e(this);
        e.modoTroca = 1;
        e.exec();
        filtrar();
    };
    // A picked filter applies at the next search.
    const auto filtro = [this](CampoVinculo* e, QString* alvo, const char* tabelaNome,
                               std::function<QString(QWidget*)>* escolher, bool funcionario) {
        // The parameters of the outer lambda end with its call, so they are captured by value. Two
        // of them are pointers to members of this window: through alvo the pick reaches the filter
        // id, and through escolher a picker replaced later is still the one that runs.
        e->aoEscolher = [this, e, alvo, tabelaNome, escolher, funcionario] {
            // Just the employee field passes true here. Without the right over everybody's
            // passages the pick stops before the picker opens, and the field keeps the logged
            // employee's name.
            if (funcionario && !verificarPermissao(Permissao::ConsultarRegistrosAcessoTodos)) return;
            *alvo = (*escolher)(this);
            e->setText(obterNomeID(QString::fromLatin1(tabelaNome), QStringLiteral("nome"), *alvo, QString()));
        };
    };
    // The last argument marks the field that needs the extra right. Person and employee share one
    // picker and one table, and differ in the id they fill.
    filtro(edImovel, &imovelid, "imoveis", &escolherImovel, false);
    filtro(edComodo, &localid, "locais", &escolherComodo, false);
    filtro(edPessoa, &pessoaid, "pessoas", &escolherPessoa, false);
    filtro(edFuncionario, &funcionarioid, "pessoas", &escolherPessoa, true);

    // The keys are the column names looked for in the rows of consultaPortarias(), so a name
    // changed there has to change here too.
    grade()->definirColunas({
        {"data", QStringLiteral("Data"), 120},
        {"pessoanome", QStringLiteral("Pessoa"), 180},
        {"tiponome", QStringLiteral("Tipo"), 70, FormatoCampo::Texto},
        {"empresanome", QStringLiteral("Empresa"), 140},
        {"imovelnome", QStringLiteral("Imóvel"), 140},
        {"comodonome", QStringLiteral("Cômodo"), 120},
        {"funcionarionome", QStringLiteral("Funcionário"), 140},
        {"obs", QStringLiteral("Observações"), 200},
        {"status", QStringLiteral("Status"), 60},
    });
}

// Reads the right when the window is shown, because consulta() depends on m_todosFuncionarios,
// which starts as true. Without the right, the employee filter is filled with the logged user's id
// and name, so the field shows the limit that the search applies.
bool TformPortariaPesquisa::aoMostrar()
{
    m_todosFuncionarios = temDireito(textoPermissao(Permissao::ConsultarRegistrosAcessoTodos));
    if (!m_todosFuncionarios) {
        funcionarioid = lerSessao(&TSessaoGlobal::usuarioId);
        edFuncionario->setText(lerSessao(&TSessaoGlobal::usuarioNome));
    }
    return true;
}

// Collects the filters afresh at each search. The title and the company field are rewritten here
// as well, since the session's company may have changed since the last search.
ConsultaSQL TformPortariaPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Controle de Acesso -  Portaria - Pesquisa ::.");
    edEmpresa->setText(empresa);
    FiltroPortarias f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.imovelId = imovelid;
    f.localId = localid;
    f.pessoaId = pessoaid;
    // Without the right over everybody's passages the list keeps to the logged employee's.
    f.funcionarioId = m_todosFuncionarios ? funcionarioid : lerSessao(&TSessaoGlobal::usuarioId);
    // checkedId() gives 1 for Entrada and 2 for Saída. Both 0 (Tudo) and -1 (nothing checked) end
    // as -1, the value used here for no choice of kind.
    const int tipo = grupoTipo->checkedId();
    f.tipo = tipo == 1 ? kPortariaEntrada : tipo == 2 ? kPortariaSaida : -1;
    f.obs = edObs->text();
    const ConsultaSQL c = consultaPortarias(f);
    gravarLog(c.texto, QStringLiteral("portarias.pesquisa.sql"), QStringLiteral("\\"));
    return c;
}

// Makes the form without a kind. A new passage goes through novaPassagem() instead, where id and
// tipo are set before the form opens.
std::unique_ptr<TformFormularioBase> TformPortariaPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformPortariaFormulario>(this);
}

// Registers a passage of the given kind. The id is made here, before the form opens, so that the
// same id can be handed to filtrar() afterwards. The result of exec() is not looked at: the list
// is searched again in either case.
void TformPortariaPesquisa::novaPassagem(int tipo)
{
    TformPortariaFormulario f(this);
    f.id = novoId();
    f.tipo = tipo;
    f.exec();
    filtrar(f.id);
}

// The base's register command has no kind to pass, so it is taken as an entry.
void TformPortariaPesquisa::cadastrar() { novaPassagem(kPortariaEntrada); }

// An empty list returns before the permission check, so the user is not asked about a right when
// there is nothing to edit. The base does the editing once both checks pass.
void TformPortariaPesquisa::editar()
{
    if (!temLinhas()) return;
    if (!verificarPermissao(Permissao::EditarRegistrosAcesso)) return;
    TformPesquisaBase::editar();
}

// The reader starts at the session's property, not at the one chosen in the filter, and with no
// room. imovelid has to be set before exec(), because the reader shows the name when it appears.
// The search afterwards brings in the passages registered meanwhile.
void TformPortariaPesquisa::abrirLeitor()
{
    TformPortariasCodigo leitor(this);
    leitor.imovelid = lerSessao(&TSessaoGlobal::imovelId);
    leitor.exec();
    filtrar();
}

// Hands the base's removal the table, right and label set in the constructor, plus
// kPortariaRemovida as the value that stands for a removed passage.
void TformPortariaPesquisa::excluir()
{
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, kPortariaRemovida);
}

// The upper case covers the whole line, company name included: "Sol" gives a title that begins
// with "SOL - RELATÓRIO".
QString TformPortariaPesquisa::tituloRelatorio() const
{
    return (lerSessao(&TSessaoGlobal::empresaNome) + " - Relatório do Fluxo de Entrada e Saída de Pessoas").toUpper();
}
