/*
 * Lists the rooms of the session's company, narrowed by property, status, use and text, and opens
 * the windows that register or generate them. The filter controls call filtrar(), and consulta()
 * gathers their state into a FiltroComodos for the query. The property is held in imovelid and the
 * use in the radio buttons, so a caller can preset both before the window is shown. New rooms
 * inherit those filters as their starting values. The tariff change works on the listed rows
 * themselves, not on a repeat of the filter.
 */
#include "registers/imoveis/windows/uComodosPesquisa.h"

#include "core/records/funcaoObterNomeID.h"
#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/imoveis/windows/uComodosFormulario.h"
#include "registers/imoveis/windows/uComodosGerar.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/imoveis/windows/uOcupacoesTarifasPesquisa.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

TformComodosPesquisa::TformComodosPesquisa(QWidget* pai) : TformPesquisaBase(QStringLiteral("formComodosPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cômodos - Pesquisa ::."));
    tituloCadastro = QStringLiteral("Cômodos");
    // The table "locais" is shared: the areas of a property are deleted from it as well, so a row
    // there is not necessarily a room.
    tabela = QStringLiteral("locais");
    rotuloRegistro = QStringLiteral("Cômodo");
    direitos.pesquisar = textoPermissao(Permissao::PesquisarComodos);
    direitos.cadastrar = textoPermissao(Permissao::CadastrarComodos);
    direitos.excluir = textoPermissao(Permissao::ExcluirComodos);

    PesquisaCampo empresa;
    empresa.tabela = QStringLiteral("empresas");
    empresa.escolher = [](QWidget* janela) {
        TformEmpresasPesquisa empresas(janela);
        empresas.modoTroca = 1;
        empresas.exec();
        return empresas.itemSelecionado;
    };
    edEmpresa = new CampoPesquisa(empresa, painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    // The chosen id is not used here, because consulta() takes the company from the session and
    // sets the box from it.
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this] { filtrar(); });

    const PesquisaCampo imovel{[](QWidget* pai) { return escolherNaPesquisa<TformImoveisPesquisa>(pai); }, "imoveis",
                               "nome", "* MOSTRAR TODOS *"};
    edImovel = new CampoPesquisa(imovel, painelFiltros());
    edImovel->setObjectName(QStringLiteral("edImovel"));
    // The member has to be set before filtrar(): consulta() reads the property from it and writes
    // it back to the box, so the other order would work with the previous property.
    connect(edImovel, &CampoPesquisa::idEscolhido, this, [this](const QString& id) {
        imovelid = id;
        filtrar();
    });

    // The company's and the property's boxes ask for room for their names whole: one above the
    // other, so that both names and the other filters fit the smallest screen served.
    auto* nomes = new QFormLayout;
    nomes->setContentsMargins(0, 0, 0, 0);
    nomes->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    nomes->addRow(new QLabel(QStringLiteral("Empresa:"), painelFiltros()), edEmpresa);
    nomes->addRow(new QLabel(QStringLiteral("Imóvel:"), painelFiltros()), edImovel);
    layoutFiltros()->addLayout(nomes, 2);
    // The minimum width is measured with the window's font, so it grows with the text size. The 24
    // pixels are added on top of the measured text.
    criarFiltroTexto(QStringLiteral("Faça sua busca.."), 2)
        ->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("* MOSTRAR TODOS *")) + 24);
    connect(edPesquisa, &QLineEdit::returnPressed, this, [this] { filtrar(); });
    criarFiltroStatus();

    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), painelFiltros());
    tipo->setObjectName(QStringLiteral("Tipo"));
    auto* lt = new QHBoxLayout(tipo);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), tipo);
    rbEntrega = new QRadioButton(QStringLiteral("Entrega"), tipo);
    rbLocacao = new QRadioButton(QStringLiteral("Locação"), tipo);
    auto* grupoTipo = new QButtonGroup(this);
    for (QRadioButton* rb : {rbTodos, rbEntrega, rbLocacao}) {
        lt->addWidget(rb);
        grupoTipo->addButton(rb);
    }
    connect(grupoTipo, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool marcado) {
        if (marcado && isVisible()) filtrar();
    });
    layoutFiltros()->addWidget(tipo);

    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnFiltrar);

    btnGerarVarios = new QPushButton(QStringLiteral("Gerar Vários"), this);
    btnGerarVarios->setObjectName(QStringLiteral("btnGerarVarios"));
    connect(btnGerarVarios, &QPushButton::clicked, this, &TformComodosPesquisa::gerarVarios);
    btnFerramentas = new QPushButton(QStringLiteral("Ferramentas"), this);
    btnFerramentas->setObjectName(QStringLiteral("btnFerramentas"));
    // setMenu() does not take ownership, so the button is made the menu's parent to have it
    // destroyed along with it.
    auto* menu = new QMenu(btnFerramentas);
    menu->addAction(QStringLiteral("Alterar Tarifa Padrão de Todos os Cômodos Filtrados..."), this,
                    &TformComodosPesquisa::alterarTarifaFiltrados);
    btnFerramentas->setMenu(menu);
    layoutFiltros()->addWidget(btnGerarVarios);
    layoutFiltros()->addWidget(btnFerramentas);

    grade()->definirColunas({
        {"codigo", QStringLiteral("Código"), 80},
        {"nome", QStringLiteral("Nome"), 220},
        {"entreganome", QStringLiteral("Entrega"), 70, FormatoCampo::Texto},
        {"locacaonome", QStringLiteral("Locação"), 70, FormatoCampo::Texto},
        {"tarifanome", QStringLiteral("Tarifa"), 160},
        {"statusnome", QStringLiteral("Status"), 70, FormatoCampo::Texto},
        {"descricao", QStringLiteral("Descrição"), 260},
    });
}

UsoComodo TformComodosPesquisa::uso() const
{
    if (rbEntrega->isChecked()) return UsoComodo::Entrega;
    if (rbLocacao->isChecked()) return UsoComodo::Locacao;
    return UsoComodo::Todos;
}

// Checking one button clears the others through the group. On a visible window a real change also
// reloads the list through the toggle handler. On a hidden one it only sets the state.
void TformComodosPesquisa::definirUso(UsoComodo uso)
{
    (uso == UsoComodo::Entrega ? rbEntrega : uso == UsoComodo::Locacao ? rbLocacao : rbTodos)->setChecked(true);
}

// Sets both boxes from the session and from imovelid before building the filter, so what they show
// agrees with what is queried even when a caller changed imovelid directly. The state expression
// stays empty unless mostrarSituacao() was called.
ConsultaSQL TformComodosPesquisa::consulta()
{
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    edImovel->definirId(imovelid);
    FiltroComodos f;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.imovelId = imovelid;
    f.status = statusFiltrado();
    f.uso = uso();
    f.texto = textoPesquisa();
    f.expressaoEstado = m_expressaoEstado;
    return consultaComodos(f);
}

std::unique_ptr<TformFormularioBase> TformComodosPesquisa::criarFormulario(bool novo)
{
    auto f = std::make_unique<TformComodosFormulario>(this);
    if (novo) {
        f->imovelid = imovelid.isEmpty() ? lerSessao(&TSessaoGlobal::imovelId) : imovelid;
        if (uso() == UsoComodo::Entrega) f->entrega = QStringLiteral("1");
        if (uso() == UsoComodo::Locacao) f->locacao = QStringLiteral("1");
    }
    return f;
}

// Replaces the whole set of columns: the use and status columns give way to the state. The
// expression is only stored here for consulta() to pass on, and filtrar() is not called, so call
// this before the list is loaded.
void TformComodosPesquisa::mostrarSituacao(const QString& expressaoEstado)
{
    m_expressaoEstado = expressaoEstado;
    grade()->definirColunas({
        {"codigo", QStringLiteral("Código"), 80},
        {"nome", QStringLiteral("Nome"), 220},
        {"statuscomodo", QStringLiteral("Situação"), 100},
        {"tarifanome", QStringLiteral("Tarifa"), 160},
        {"descricao", QStringLiteral("Descrição"), 260},
    });
}

// Presets the window with the filtered property, which may be empty and is then chosen there. That
// choice does not come back to this list's filter. The list is reloaded however the window was
// closed.
void TformComodosPesquisa::gerarVarios()
{
    TformComodosGerar g(this);
    g.imovelid = imovelid;
    g.exec();
    filtrar();
}

void TformComodosPesquisa::alterarTarifaFiltrados()
{
    if (!temLinhas()) return;
    if (!verificarPermissao(direitos.cadastrar, true)) return;
    // An empty id means that no tariff was chosen, and the change ends there without a question.
    const QString tarifa = escolherNaPesquisa<TformOcupacoesTarifasPesquisa>(this);
    if (tarifa.isEmpty()) return;
    // Has to come before the ids are gathered, as the change is meant for the whole listing and
    // not just for the rows the model holds so far.
    modelo()->buscarTodas();
    QStringList ids;
    for (int i = 0; i < modelo()->linhas(); ++i) ids << modelo()->valor(i, "id").toString();
    const QString nome = obterNomeID(QStringLiteral("ocupacoestarifas"), QStringLiteral("nome"), tarifa, QString());
    // The number shown is the size of the very list that is written, so the user confirms exactly
    // what will change. The tariff's name is inserted last, so a text like "%1" inside it is not
    // taken for a placeholder.
    if (!mensagens().confirmar(QStringLiteral("Deseja alterar a tarifa padrão dos %1 cômodos listados para \"%2\"?")
                                   .arg(ids.size())
                                   .arg(nome)))
        return;
    QString erro;
    if (!alterarTarifaComodos(formBanco().Banco(), ids, tarifa, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao alterar a tarifa dos cômodos. Nenhum cômodo foi alterado."),
                                           erro));
    // Reloads after a failure as well as after a success, and passes the current id so that the
    // selection can return to the same room.
    filtrar(idAtual());
}
