#include "registers/itens/windows/uItensPesquisa.h"

#include "core/text/formato/formatoRegional.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/access/funcaoPermissoes.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/ganchos.h"
#include "registers/itens/ganchosItens.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/records/statusRegistro.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/posicoes/posicoesDBGrid.h"
#include "core/windows/base/uGradeConsulta.h"
#include "platform/sistema.h"
#include "registers/itens/funcaoItens.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/assistentes/windows/uComplementosAssistente.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/itens/windows/uItensFerramentas.h"
#include "registers/itens/windows/uItensFormulario.h"
#include "registers/itens/windows/uItensFotosAtualizar.h"
#include "registers/assistentes/windows/uPizzasAssistente.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QMenuBar>
#include <QHideEvent>
#include <QShowEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWaitCondition>

#include <atomic>

namespace {
// The rows of the first screen, read while the window waits: a full grid and some more, so
// that the kinds and the status a picker hides still leave a screenful.
constexpr int kLinhasPrimeiraTela = 300;

const QString kPesquisarItens = QStringLiteral("Pesquisar Itens");
const QString kCadastrarItens = QStringLiteral("Cadastrar Itens");
const QString kEditarItens = QStringLiteral("Editar Itens");
const QString kExcluirItens = QStringLiteral("Excluir Itens");

QPointer<TformItensPesquisa> g_mantida;

// Upper case as the user types, keeping the cursor where it is.
void forcarMaiusculas(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString m = t.toUpper();
        if (m == t) return;
        const int c = e->cursorPosition();
        e->setText(m);
        e->setCursorPosition(c);
    });
}
}

TformItensPesquisa* formItensPesquisa(QWidget* pai)
{
    if (!g_mantida) g_mantida = new TformItensPesquisa(pai);
    return g_mantida;
}

void liberarFormItensPesquisa() { delete g_mantida.data(); }

// The whole list read on a pool thread: the window takes it when the thread tells it is ready,
// or waits for it (esperarLista). The thread writes everything before fim, under the lock.
struct TformItensPesquisa::Carga
{
    std::atomic_bool cancelada{false};
    QMutex trava;
    QWaitCondition pronta;
    bool fim = false;
    bool ok = false;
    bool completa = false; // a first screen that is the whole list
    QString erro;
    ListaItens lista;
    CondicaoItens indice;
    // The filter in effect, kept up to date by the window under the lock; the thread finds the
    // rows that pass the one it sees last (aceitas, of filtroAceitas).
    FiltroItens filtro, filtroAceitas;
    QVector<int> aceitas;
    // The row asked to stay current, and the one the first screen made current: while the user
    // has not moved, the asked one is looked for in the whole list.
    QString manterId, idInicial;
};

TformItensPesquisa::~TformItensPesquisa() { cancelarCarga(); }

TformItensPesquisa::TformItensPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formItensPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Itens - Pesquisa ::."));
    tabela = QStringLiteral("itens");
    tituloCadastro = QStringLiteral("Itens");
    rotuloRegistro = QStringLiteral("Item");
    direitos.pesquisar = kPesquisarItens;
    direitosAoMostrar = {kCadastrarItens, kEditarItens, kExcluirItens};
    // The text is one of the window's conditions, applied in memory below; the query never takes it.
    recarregarAoMostrar = false;
    // The rights of a showing come from a pool thread: aoMostrar runs when they are in.
    carregarEmSegundoPlano = true;

    auto* painel = new QGridLayout;
    layoutFiltros()->addLayout(painel, 1);
    montarFiltros(painel);
    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));
    btnSelecionar->setText(QStringLiteral("Selecionar [F3]"));

    montarMenu();
    montarGrade();

    atalho(QKeySequence(Qt::Key_F5), [this] { btnFiltrarClick(); });
    // The report prints every listed item, as Enter and the batch tools see them: the whole list first.
    disconnect(btnImprimir, &QPushButton::clicked, this, &TformPesquisaBase::imprimir);
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        concluirFiltro();
        imprimir();
    });

    m_condicao.definir(filtroAtual());
    btnFiltrar->setEnabled(true);
    // Open and empty until the first screen comes: the base reads nothing of its own.
    modelo()->definirLinhas(camposListaItens(), {}, QStringLiteral("nome"));
    iniciarPrimeiraTela();
    contar();
}

// The kinds of item listed (a change filters again), the search, category, manufacturer, status
// and company filters, "Filtrar" and the total.
void TformItensPesquisa::montarFiltros(QGridLayout* painel)
{
    auto caixa = [this](const QString& nome, const QString& texto) {
        auto* c = new QCheckBox(texto, painelFiltros());
        c->setObjectName(nome);
        connect(c, &QCheckBox::toggled, this, [this] {
            // A caller presets the kinds before showing; the showing reads the categories once.
            if (isVisible()) carregarCategoriasClick();
            btnAplicarFiltroClick();
        });
        return c;
    };
    CheckProdutos = caixa(QStringLiteral("CheckProdutos"), QStringLiteral("Produtos"));
    CheckServicos = caixa(QStringLiteral("CheckServicos"), QStringLiteral("Serviços"));
    CheckComplementos = caixa(QStringLiteral("CheckComplementos"), QStringLiteral("Complementos"));
    CheckInsumos = caixa(QStringLiteral("CheckInsumos"), QStringLiteral("Insumos"));
    CheckItensPatrimoniais = caixa(QStringLiteral("CheckItensPatrimoniais"), QStringLiteral("Itens Patrimoniais"));
    auto* tipos = new QHBoxLayout;
    for (QCheckBox* c : {CheckProdutos, CheckServicos, CheckComplementos, CheckInsumos, CheckItensPatrimoniais})
        tipos->addWidget(c);
    tipos->addStretch(1);
    painel->addLayout(tipos, 0, 0, 1, 4);

    edPesquisa = new QLineEdit(painelFiltros());
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setPlaceholderText(QStringLiteral("Digite termos da sua busca..."));
    forcarMaiusculas(edPesquisa);
    connect(edPesquisa, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Deleting down to nothing keeps the list; Enter or another filter widens it.
        if (!t.trimmed().isEmpty() && MenuBuscaAutomatica->isChecked()) btnAplicarFiltroClick();
    });
    painel->addWidget(new QLabel(QStringLiteral("Pesquisa por Nome ou Código de Barras"), painelFiltros()), 1, 0);
    painel->addWidget(edPesquisa, 2, 0);

    edCategoria = new QComboBox(painelFiltros());
    edCategoria->setObjectName(QStringLiteral("edCategoria"));
    edCategoria->setEditable(true);
    edCategoria->setInsertPolicy(QComboBox::NoInsert);
    edCategoria->lineEdit()->setPlaceholderText(QStringLiteral("Escolha a categoria..."));
    forcarMaiusculas(edCategoria->lineEdit());
    connect(edCategoria, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!t.trimmed().isEmpty()) btnAplicarFiltroClick();
    });
    auto* rotuloCategoria = new QPushButton(QStringLiteral("Categoria"), painelFiltros());
    rotuloCategoria->setObjectName(QStringLiteral("lbCategoria"));
    rotuloCategoria->setFlat(true);
    connect(rotuloCategoria, &QPushButton::clicked, this, &TformItensPesquisa::carregarCategoriasClick);
    painel->addWidget(rotuloCategoria, 1, 1);
    painel->addWidget(edCategoria, 2, 1);

    edFabricante = new QLineEdit(painelFiltros());
    edFabricante->setObjectName(QStringLiteral("edFabricante"));
    edFabricante->setPlaceholderText(QStringLiteral("TEXTO DA PESQUISA"));
    forcarMaiusculas(edFabricante);
    connect(edFabricante, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!t.trimmed().isEmpty()) btnAplicarFiltroClick();
    });
    painel->addWidget(new QLabel(QStringLiteral("Fabricante / Marca / Referência"), painelFiltros()), 1, 2);
    painel->addWidget(edFabricante, 2, 2);

    grupoStatus = new QGroupBox(QStringLiteral("Status"), painelFiltros());
    grupoStatus->setObjectName(QStringLiteral("Status"));
    auto* ls = new QHBoxLayout(grupoStatus);
    StatusAtivo = new QRadioButton(QStringLiteral("Ativo"), grupoStatus);
    StatusInativo = new QRadioButton(QStringLiteral("Inativo"), grupoStatus);
    StatusAtivo->setChecked(true);
    // The base reads and presets the status through these (a picker lists active rows).
    rbAtivo = StatusAtivo;
    rbInativo = StatusInativo;
    ls->addWidget(StatusAtivo);
    ls->addWidget(StatusInativo);
    connect(StatusAtivo, &QRadioButton::toggled, this, [this] { btnAplicarFiltroClick(); });
    painel->addWidget(grupoStatus, 1, 3, 2, 1);

    auto* rotuloEmpresa = new QLabel(QStringLiteral("Empresa"), painelFiltros());
    rotuloEmpresa->setObjectName(QStringLiteral("lbEmpresa"));
    edEmpresa = new QLineEdit(painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    edEmpresa->setReadOnly(true);
    aoDuploClique(edEmpresa, [this] {
        if (modoPesquisa == kModoPesquisaSelecao) return false;
        trocarEmpresa();
        return true;
    });
    painel->addWidget(rotuloEmpresa, 3, 0);
    painel->addWidget(edEmpresa, 4, 0);
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar->setEnabled(false); // no read while the window is being built
    connect(btnFiltrar, &QPushButton::clicked, this, &TformItensPesquisa::btnFiltrarClick);
    painel->addWidget(btnFiltrar, 4, 2);
    lbllbtotal = new QLabel(QStringLiteral("Total: 0"), painelFiltros());
    lbllbtotal->setObjectName(QStringLiteral("lbllbtotal"));
    painel->addWidget(lbllbtotal, 4, 3);
    for (QLineEdit* busca : {edPesquisa, edFabricante}) aoEnter(busca, [this](Qt::KeyboardModifiers) {
        enterNaBusca();
        return true;
    });
}

// The menus: wizards, filters, batch updates, tools and the search settings.
void TformItensPesquisa::montarMenu()
{
    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    static_cast<QVBoxLayout*>(layout())->setMenuBar(menu);
    QMenu* assistentes = menu->addMenu(QStringLiteral("Assistentes"));
    MenuAssistenteComplementos = assistentes->addAction(QStringLiteral("Cadastro de Produtos com Complementos..."));
    MenuAssistentePizzas = assistentes->addAction(QStringLiteral("Cadastro Exclusivo de Pizzas..."));
    MenuImportarLista = assistentes->addAction(QStringLiteral("Importar Lista Itens (Excel)... "));
    connect(MenuAssistenteComplementos, &QAction::triggered, this, &TformItensPesquisa::abrirAssistenteComplementos);
    connect(MenuAssistentePizzas, &QAction::triggered, this, &TformItensPesquisa::abrirAssistentePizzas);
    escolherCategoriaProdutos = [](QWidget* pai) {
        return escolherNaPesquisa<TformCategoriasPesquisa>(pai, [](TformCategoriasPesquisa& p) {
            p.tipodecategoria = QStringLiteral("produtos");
            p.titulo = QStringLiteral("Categorias de Produtos");
        });
    };
    connect(MenuImportarLista, &QAction::triggered, this, [this] {
        if (const auto criar = ganchosMenu().janela(QStringLiteral("TformImportarItensCompleto"))) {
            std::unique_ptr<QWidget> janela(criar(this, {}, nullptr));
            if (auto* d = qobject_cast<QDialog*>(janela.get())) d->exec();
        }
    });

    QMenu* filtrosMenu = menu->addMenu(QStringLiteral("Filtros"));
    auto marcavel = [](QMenu* m, const QString& nome, const QString& texto) {
        QAction* a = m->addAction(texto);
        a->setObjectName(nome);
        a->setCheckable(true);
        return a;
    };
    MenuSomenteEstoqueHabilitado = marcavel(filtrosMenu, "MenuSomenteEstoqueHabilitado",
                                            QStringLiteral("Somente com Controle de Estoque Habilitado..."));
    MenuSomenteEstoqueDesabilitado = marcavel(filtrosMenu, "MenuSomenteEstoqueDesabilitado",
                                              QStringLiteral("Somente com Controle de Estoque Desabilitado..."));
    MenuSomenteProducaoHabilitado = marcavel(filtrosMenu, "MenuSomenteProducaoHabilitado",
                                             QStringLiteral("Somente com Controle de Produção Habilitado..."));
    MenuSomenteProducaoDesabilitado = marcavel(filtrosMenu, "MenuSomenteProducaoDesabilitado",
                                               QStringLiteral("Somente com Controle de Produção Desabilitado..."));
    connect(MenuSomenteEstoqueHabilitado, &QAction::triggered, this,
            [this] { filtroMenu(MenuSomenteEstoqueHabilitado, MenuSomenteEstoqueDesabilitado, controlarestoque, "1"); });
    connect(MenuSomenteEstoqueDesabilitado, &QAction::triggered, this,
            [this] { filtroMenu(MenuSomenteEstoqueDesabilitado, MenuSomenteEstoqueHabilitado, controlarestoque, "0"); });
    connect(MenuSomenteProducaoHabilitado, &QAction::triggered, this,
            [this] { filtroMenu(MenuSomenteProducaoHabilitado, MenuSomenteProducaoDesabilitado, controlarentrega, "1"); });
    connect(MenuSomenteProducaoDesabilitado, &QAction::triggered, this,
            [this] { filtroMenu(MenuSomenteProducaoDesabilitado, MenuSomenteProducaoHabilitado, controlarentrega, "0"); });

    QMenu* lote = menu->addMenu(QStringLiteral("Edição em Lote"));
    MenuFerramentaLote = lote->addAction(QStringLiteral("Ferramenta de Edição em Lote..."));
    MenuMarcarControlarEstoque =
        lote->addAction(QStringLiteral("Marcar Todos Todos Os Itens Filtrados para Controlar Estoque..."));
    MenuMarcarNaoControlarEstoque =
        lote->addAction(QStringLiteral("Marcar Todos Todos Os Itens Filtrados para NÃO Controlar Estoque..."));
    MenuEscolherLocal = lote->addAction(QStringLiteral("Escolher Um Local de Entrega para Todos Itens Filtrados..."));
    MenuRemoverLocal = lote->addAction(QStringLiteral("Remover Local de Entrega de Todos Itens Filtrados..."));
    MenuRemoverAcentos = lote->addAction(QStringLiteral("Remover Acentos de Todos os Itens..."));
    connect(MenuFerramentaLote, &QAction::triggered, this, &TformItensPesquisa::abrirFerramentas);
    connect(MenuMarcarControlarEstoque, &QAction::triggered, this, &TformItensPesquisa::marcarControlarEstoque);
    connect(MenuMarcarNaoControlarEstoque, &QAction::triggered, this, &TformItensPesquisa::marcarNaoControlarEstoque);
    connect(MenuEscolherLocal, &QAction::triggered, this, &TformItensPesquisa::escolherLocalEntrega);
    connect(MenuRemoverLocal, &QAction::triggered, this, &TformItensPesquisa::removerLocalEntrega);
    connect(MenuRemoverAcentos, &QAction::triggered, this, &TformItensPesquisa::removerAcentos);

    QMenu* ferramentas = menu->addMenu(QStringLiteral("Ferramentas"));
    MenuAtualizarImagens = ferramentas->addAction(QStringLiteral("Atualizar Imagens Online.."));
    connect(MenuAtualizarImagens, &QAction::triggered, this, &TformItensPesquisa::atualizarImagensOnline);
    MenuAtualizarDados = ferramentas->addAction(QStringLiteral("Atualizar Dados Online..."));
    connect(MenuAtualizarDados, &QAction::triggered, this, &TformItensPesquisa::atualizarDadosOnline);

    QMenu* config = menu->addMenu(QStringLiteral("Configurações..."));
    MenuBuscaAutomatica = marcavel(config, "MenuBuscaAutomatica", QStringLiteral("Busca Automática..."));
    MenuBuscaParcial = marcavel(config, "MenuBuscaParcial", QStringLiteral("Busca Parcial..."));
    carregarMenuMarcado(MenuBuscaAutomatica, this, true);
    carregarMenuMarcado(MenuBuscaParcial, this, false);
}

// The columns, and the rows passing through the window's conditions.
void TformItensPesquisa::montarGrade()
{
    grade()->definirColunas({
        {"categorianome", QStringLiteral("Categoria"), 95},
        {"nome", QStringLiteral("Nome"), 182},
        {"compra", QStringLiteral("Compra"), 90, FormatoCampo::MoedaRegional},
        {"venda", QStringLiteral("Venda"), 99, FormatoCampo::MoedaRegional},
        {"barras", QStringLiteral("Cód. Barras"), 92},
        {"unidade", QStringLiteral("Unidade"), 63},
        {"fabricante", QStringLiteral("Fabricante"), 100},
        {"localnome", QStringLiteral("Local de Entrega"), 121},
    });
    grade()->setColumnHidden(modelo()->colunaDoCampo(QStringLiteral("compra")), true);
    m_menuColunas = grade()->oferecerMenuColunas(QStringLiteral("nome"));

    // The rows pass through the window's conditions; each row is folded once, when read.
    grade()->usarFiltroEmMemoria();
    // The search text is one of the window's conditions: the grid's own texts are never searched.
    filtroMemoria()->definirDobraAntecipada(false);
    connect(modelo(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_indexadas = m_indexadasNaTroca;
        m_indexadasNaTroca = 0;
    });
    connect(modelo(), &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { m_indexadas = 0; });
    filtroMemoria()->definirCondicao([this](int linha) {
        indexarNovas();
        return m_condicao.aceita(linha);
    });
    connect(filtroMemoria(), &ModeloFiltroMemoria::filtroConcluido, this,
            [this] { posicionar(m_idAposFiltro.isEmpty() ? -1 : m_condicao.linhaDoId(m_idAposFiltro)); });
    connect(filtroMemoria(), &QAbstractItemModel::modelReset, this, &TformItensPesquisa::contar);
    connect(filtroMemoria(), &QAbstractItemModel::rowsInserted, this, &TformItensPesquisa::contar);
    connect(filtroMemoria(), &QAbstractItemModel::layoutChanged, this, &TformItensPesquisa::contar);
}

ModeloFiltroMemoria* TformItensPesquisa::filtroMemoria() const { return grade()->filtroMemoria(); }

void TformItensPesquisa::indexarNovas()
{
    if (m_indexadas >= modelo()->linhas()) return;
    m_condicao.indexar(*modelo(), m_indexadas);
    m_indexadas = modelo()->linhas();
}

// Never run: the list is read in parts (lerListaItens, through filtrar).
ConsultaSQL TformItensPesquisa::consulta() { return {}; }

FiltroItens TformItensPesquisa::filtroAtual() const
{
    FiltroItens f;
    // In the order the kinds are offered.
    const QList<QPair<QCheckBox*, int>> tipos = {{CheckProdutos, kTipoItemProduto},
                                                 {CheckComplementos, kTipoItemComplemento},
                                                 {CheckServicos, kTipoItemServico},
                                                 {CheckInsumos, kTipoItemInsumo},
                                                 {CheckItensPatrimoniais, kTipoItemPatrimonial}};
    for (const auto& [caixa, tipo] : tipos)
        if (caixa->isChecked()) f.tipos << tipo;
    f.texto = edPesquisa->text();
    f.buscaParcial = MenuBuscaParcial->isChecked();
    f.categoria = edCategoria->currentText();
    f.fabricante = edFabricante->text();
    f.status = StatusInativo->isChecked() ? kStatusInativo : kStatusAtivo;
    f.controlarestoque = controlarestoque;
    f.controlarentrega = controlarentrega;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    return f;
}

void TformItensPesquisa::limparFiltros()
{
    itemSelecionado.clear();
    controlarestoque.clear();
    controlarentrega.clear();
    for (QCheckBox* c : {CheckProdutos, CheckServicos, CheckComplementos, CheckInsumos, CheckItensPatrimoniais})
        c->setChecked(false);
    StatusAtivo->setChecked(true);
    edCategoria->setEditText(QString());
    edFabricante->clear();
    edPesquisa->clear();
}

bool TformItensPesquisa::haLinhas() const { return modelo()->linhas() > 0; }

// The grid's own row: the base's idAtual would first wait for rights still on their way.
QString TformItensPesquisa::idDaLinhaAtual() const
{
    return haLinhas() ? modelo()->valor(grade()->linhaAtual(), QStringLiteral("id")).toString() : QString();
}

void TformItensPesquisa::btnFiltrarClick() { filtrar(idDaLinhaAtual()); }

void TformItensPesquisa::filtrar(const QString& manterId)
{
    if (!btnFiltrar->isEnabled()) return;
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Itens - Pesquisa ::.");
    edEmpresa->setText(empresa);
    // A read under way is for rows this one replaces.
    cancelarCarga();
    ListaItens lista;
    QString erro;
    bool completa = false;
    if (!lerInicioListaItens(&lista, kLinhasPrimeiraTela, &completa, &erro)) {
        falharLeitura(erro);
        return;
    }
    listarPrimeiraTela(lista, completa, manterId);
}

void TformItensPesquisa::listarPrimeiraTela(ListaItens& lista, bool completa, const QString& manterId)
{
    m_leituraFalhou = false;
    m_condicao.definir(filtroAtual());
    modelo()->definirLinhas(lista.campos, std::move(lista.linhas), QStringLiteral("nome"));
    aplicarFiltro(manterId.isEmpty() ? -1 : modelo()->localizar(QStringLiteral("id"), manterId));
    if (!completa) {
        m_cargaAdiada = true;
        m_manterAdiado = manterId;
        iniciarCargaAdiada();
    }
    contar();
}

bool TformItensPesquisa::exibicaoPendente() const
{
    return isVisible() && (!m_direitosDaExibicao || m_categoriasPendentes);
}

void TformItensPesquisa::iniciarCargaAdiada(bool agora)
{
    if (!m_cargaAdiada || (!agora && exibicaoPendente())) return;
    m_cargaAdiada = false;
    iniciarCarga(m_manterAdiado);
    contar();
}

void TformItensPesquisa::falharLeitura(const QString& erro)
{
    // The model stays open: the base would otherwise read a query of its own at the next showing.
    m_leituraFalhou = true;
    modelo()->definirLinhas(camposListaItens(), {}, QStringLiteral("nome"));
    mensagens().erro("Erro ao carregar \"itens\" Original 308: " + erro);
    contar();
}

void TformItensPesquisa::iniciarPrimeiraTela()
{
    auto inicio = std::make_shared<Carga>();
    m_inicio = inicio;
    QPointer<TformItensPesquisa> janela(this);
    poolConsultas()->start([inicio, janela = std::move(janela)]() mutable {
        inicio->ok = lerInicioListaItens(&inicio->lista, kLinhasPrimeiraTela, &inicio->completa, &inicio->erro);
        entregar(inicio, std::move(janela), &TformItensPesquisa::receberPrimeiraTela);
    });
}

void TformItensPesquisa::entregar(const std::shared_ptr<Carga>& carga, QPointer<TformItensPesquisa> janela,
                                  void (TformItensPesquisa::*receber)(const std::shared_ptr<Carga>&))
{
    {
        QMutexLocker t(&carga->trava);
        carga->fim = true;
        carga->pronta.wakeAll();
    }
    if (carga->cancelada) return;
    // The window is only looked at on its own thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [janela = std::move(janela), carga, receber] {
            if (janela) (janela->*receber)(carga);
        },
        Qt::QueuedConnection);
}

void TformItensPesquisa::receberPrimeiraTela(const std::shared_ptr<Carga>& inicio)
{
    // Replaced by a newer read, or already taken by a wait.
    if (m_inicio != inicio) return;
    m_inicio.reset();
    if (!inicio->ok) {
        falharLeitura(inicio->erro);
        emit listaCarregada();
        return;
    }
    listarPrimeiraTela(inicio->lista, inicio->completa, QString());
    if (!m_carga) emit listaCarregada();
}

void TformItensPesquisa::iniciarCarga(const QString& manterId)
{
    auto carga = std::make_shared<Carga>();
    carga->manterId = manterId;
    carga->idInicial = idDaLinhaAtual();
    carga->filtro = m_condicao.filtro();
    m_carga = carga;
    QPointer<TformItensPesquisa> janela(this);
    poolConsultas()->start([carga, janela = std::move(janela)]() mutable {
        // Seconds of work on a small PC: the window, its keys and the first screens of the
        // other windows go first.
        baixarPrioridadeDaThread();
        carga->ok = lerListaItens(&carga->lista, &carga->erro, &carga->cancelada);
        // Folding 100,000 rows' texts and looking at each of them is the longest part after the
        // read: here, not on the GUI thread.
        if (carga->ok) {
            carga->indice.indexar(carga->lista);
            {
                QMutexLocker t(&carga->trava);
                carga->filtroAceitas = carga->filtro;
            }
            carga->indice.definir(carga->filtroAceitas);
            carga->aceitas = carga->indice.aceitas();
        }
        entregar(carga, std::move(janela), &TformItensPesquisa::receberCarga);
    });
}

void TformItensPesquisa::cancelarCarga()
{
    m_cargaAdiada = false;
    for (std::shared_ptr<Carga>* c : {&m_inicio, &m_carga}) {
        if (!*c) continue;
        (*c)->cancelada = true;
        c->reset();
    }
}

void TformItensPesquisa::esperarFim(Carga& carga)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        QMutexLocker t(&carga.trava);
        while (!carga.fim) carga.pronta.wait(&carga.trava);
    }
    QApplication::restoreOverrideCursor();
}

void TformItensPesquisa::esperarLista()
{
    // The first screen first: it starts the read of the rest when there is more.
    if (const std::shared_ptr<Carga> inicio = m_inicio) {
        esperarFim(*inicio);
        receberPrimeiraTela(inicio);
    }
    iniciarCargaAdiada(true);
    const std::shared_ptr<Carga> carga = m_carga;
    if (!carga) return;
    esperarFim(*carga);
    receberCarga(carga);
}

bool TformItensPesquisa::abrindo() const
{
    return m_inicio || m_categoriasPendentes || (isVisible() && !m_direitosDaExibicao);
}

void TformItensPesquisa::concluirFiltro()
{
    esperarLista();
    aplicarFiltroPendente();
    filtroMemoria()->concluirPasso();
}

void TformItensPesquisa::aplicarFiltroPendente()
{
    if (!m_filtroPendente) return;
    m_filtroPendente = false;
    aplicarFiltro(haLinhas() ? grade()->linhaAtual() : -1);
}

void TformItensPesquisa::receberCarga(const std::shared_ptr<Carga>& carga)
{
    // An older read, replaced by a newer one or already taken.
    if (m_carga != carga) return;
    m_carga.reset();
    if (!carga->ok) {
        falharLeitura(carga->erro);
        emit listaCarregada();
        return;
    }
    const QString atual = idDaLinhaAtual();
    const QString manter = atual == carga->idInicial && !carga->manterId.isEmpty() ? carga->manterId : atual;
    // The rows come indexed and filtered: the swap only moves them in. A filter changed since
    // the thread looked runs again over them in slices (a pass under way does so by itself).
    m_condicao.adotarIndice(std::move(carga->indice));
    m_indexadasNaTroca = static_cast<int>(carga->lista.linhas.size());
    const bool emDia = carga->filtroAceitas == m_condicao.filtro();
    filtroMemoria()->definirLinhasDaTroca(std::move(carga->aceitas));
    modelo()->definirLinhas(carga->lista.campos, std::move(carga->lista.linhas), QStringLiteral("nome"));
    posicionar(manter.isEmpty() ? -1 : m_condicao.linhaDoId(manter));
    if (!emDia && !filtroMemoria()->filtrando()) {
        m_idAposFiltro = manter;
        filtroMemoria()->reaplicarEmEtapas();
    }
    contar();
    emit listaCarregada();
}

void TformItensPesquisa::btnAplicarFiltroClick()
{
    if (!btnFiltrar->isEnabled()) return;
    // After a failed read a key reads again; while the first screen comes it is filtered then.
    if (m_leituraFalhou && !carregandoLista()) {
        btnFiltrarClick();
        return;
    }
    // A caller presets the boxes one by one before showing: one pass when it shows.
    if (!isVisible()) {
        m_filtroPendente = true;
        return;
    }
    m_filtroPendente = false;
    aplicarFiltro(haLinhas() ? grade()->linhaAtual() : -1);
}

void TformItensPesquisa::aplicarFiltro(int linhaFonte)
{
    indexarNovas();
    const FiltroItens anterior = m_condicao.filtro();
    m_condicao.definir(filtroAtual());
    if (m_carga) {
        QMutexLocker t(&m_carga->trava);
        m_carga->filtro = m_condicao.filtro();
    }
    // The row to stand on once the pass has ended (filtroConcluido, at once for a short list).
    m_idAposFiltro = linhaFonte >= 0 ? modelo()->valor(linhaFonte, QStringLiteral("id")).toString() : QString();
    // A keystroke that lengthens the text looks only at the rows it may keep; over a long list
    // the pass runs in slices, so typing never waits for it and the newest filter wins.
    if (m_condicao.estreitaDe(anterior))
        filtroMemoria()->reaplicarSobreListadasEmEtapas({m_condicao.linhaDoIdTexto()});
    else
        filtroMemoria()->reaplicarEmEtapas();
}

void TformItensPesquisa::posicionar(int linhaFonte)
{
    if (filtroMemoria()->rowCount() == 0) return;
    QModelIndex i = linhaFonte >= 0 ? filtroMemoria()->mapFromSource(modelo()->index(linhaFonte, 0)) : QModelIndex();
    if (!i.isValid()) i = filtroMemoria()->index(0, 0);
    grade()->setCurrentIndex(i);
}

void TformItensPesquisa::contar()
{
    lbllbtotal->setText("Total: " + QString::number(totalListado())
                        + (carregandoLista() ? QStringLiteral(" (carregando...)") : QString()));
}

int TformItensPesquisa::totalListado() const { return filtroMemoria()->rowCount(); }

bool TformItensPesquisa::filtrando() const { return filtroMemoria()->filtrando(); }

QStringList TformItensPesquisa::idsListados()
{
    concluirFiltro();
    QStringList r;
    const int n = filtroMemoria()->rowCount();
    r.reserve(n);
    for (int i = 0; i < n; ++i)
        r << modelo()->valor(filtroMemoria()->mapToSource(filtroMemoria()->index(i, 0)).row(), QStringLiteral("id")).toString();
    return r;
}

QStringList TformItensPesquisa::tiposCategoria() const
{
    const QList<QPair<QCheckBox*, const char*>> tipos = {{CheckProdutos, "produtos"},
                                                         {CheckComplementos, "complementos"},
                                                         {CheckServicos, "servicos"},
                                                         {CheckInsumos, "insumos"},
                                                         {CheckItensPatrimoniais, "itenspatrimoniais"}};
    QStringList marcados, todos;
    for (const auto& [caixa, tipo] : tipos) {
        todos << QString::fromLatin1(tipo);
        if (caixa->isChecked()) marcados << QString::fromLatin1(tipo);
    }
    return marcados.isEmpty() ? todos : marcados;
}

void TformItensPesquisa::carregarCategoriasClick()
{
    // An answer of the showing still on its way is older than this one.
    ++m_pedidoCategorias;
    m_categoriasPendentes = false;
    QStringList nomes;
    const bool ok = lerCategoriasItens(formBanco().Banco(), tiposCategoria(), lerSessao(&TSessaoGlobal::empresaId), &nomes);
    mostrarCategorias(ok, nomes);
}

void TformItensPesquisa::lerCategoriasEmSegundoPlano()
{
    const quint64 pedido = ++m_pedidoCategorias;
    m_categoriasPendentes = true;
    const QStringList tipos = tiposCategoria();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    QPointer<TformItensPesquisa> janela(this);
    poolConsultas()->start([janela = std::move(janela), pedido, tipos, empresa]() mutable {
        QStringList nomes;
        const bool ok = lerCategoriasItens(formBanco().Banco(), tipos, empresa, &nomes);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [janela = std::move(janela), pedido, ok, nomes] {
                if (!janela || janela->m_pedidoCategorias != pedido) return;
                janela->m_categoriasPendentes = false;
                janela->mostrarCategorias(ok, nomes);
                janela->iniciarCargaAdiada();
            },
            Qt::QueuedConnection);
    });
}

void TformItensPesquisa::mostrarCategorias(bool ok, const QStringList& nomes)
{
    if (!ok) {
        if (isVisible()) mensagens().erro(QStringLiteral("Ocorreu um erro ao fazer o filtro dos itens"));
        return;
    }
    // Replacing the list keeps what the user typed.
    const QString texto = edCategoria->currentText();
    const QSignalBlocker bloqueio(edCategoria);
    edCategoria->clear();
    edCategoria->addItems(nomes);
    edCategoria->setEditText(texto);
}

void TformItensPesquisa::aplicarColunasPreco()
{
    const int compra = modelo()->colunaDoCampo(QStringLiteral("compra"));
    const int venda = modelo()->colunaDoCampo(QStringLiteral("venda"));
    bool mostrarCompra = true, mostrarVenda = true;
    if (comerciotipo == 0 || comerciotipo == 2 || comerciotipo == 4) mostrarCompra = false;
    if (comerciotipo == 1 || comerciotipo == 3 || comerciotipo == 5) mostrarVenda = false;
    // Until the showing's rights are in, the purchase price stays hidden.
    if (!m_direitosDaExibicao || !temDireito(kEditarItens)) mostrarCompra = false;
    grade()->setColumnHidden(compra, !mostrarCompra);
    grade()->setColumnHidden(venda, !mostrarVenda);
    // A price column these rules hide cannot be shown again from the column chooser.
    for (QAction* item : m_menuColunas->actions()) {
        const int coluna = item->data().toInt();
        if (coluna != compra && coluna != venda) continue;
        const bool mostrada = coluna == compra ? mostrarCompra : mostrarVenda;
        item->setEnabled(mostrada);
        item->setChecked(mostrada);
    }
}

void TformItensPesquisa::showEvent(QShowEvent* e)
{
    if (!e->spontaneous()) m_direitosDaExibicao = false;
    TformPesquisaBase::showEvent(e);
    if (e->spontaneous()) return;
    // Read while the rights are: the kinds a caller preset are checked by now.
    lerCategoriasEmSegundoPlano();
    // Keys typed before the rights come go to the search box.
    edPesquisa->setFocus();
    // The saved layout is restored by the base after aoMostrar: the chooser is built again for
    // the columns as they now stand, and the price rules have the last word over both.
    montarMenuColunas(grade(), m_menuColunas, QStringLiteral("nome"));
    aplicarColunasPreco();
}

bool TformItensPesquisa::aoMostrar()
{
    const bool picker = modoPesquisa == kModoPesquisaSelecao;
    m_direitosDaExibicao = true;
    setWindowTitle(".:: " + lerSessao(&TSessaoGlobal::empresaNome) + ": Itens - Pesquisa ::.");
    edEmpresa->setText(lerSessao(&TSessaoGlobal::empresaNome));
    // A showing after a failed read reads again.
    if (m_leituraFalhou && !carregandoLista()) iniciarPrimeiraTela();
    aplicarColunasPreco();
    btnImprimir->setVisible(!picker);
    grupoStatus->setVisible(!picker);
    edEmpresa->setVisible(!picker);
    findChild<QLabel*>(QStringLiteral("lbEmpresa"))->setVisible(!picker);
    menu->setVisible(!picker);
    btnCadastrar->setVisible(!somenteEscolha && temDireito(kCadastrarItens));
    btnEditar->setVisible(!somenteEscolha && temDireito(kEditarItens));
    btnExcluir->setVisible(!somenteEscolha && !picker && temDireito(kExcluirItens));
    MenuAtualizarDados->setEnabled(MenuAtualizarDados->isEnabled() && ganchosItens().atualizarDaNuvem.definido());
    // A picker lists active rows; the base chose "Ativo" (already so, or a pass follows).
    if (picker && !StatusAtivo->isChecked()) StatusAtivo->setChecked(true);
    aplicarFiltroPendente();
    iniciarCargaAdiada();
    return true;
}

void TformItensPesquisa::hideEvent(QHideEvent* e)
{
    TformPesquisaBase::hideEvent(e);
    // Closed before its showing's reads came: nothing holds the rest back any more.
    if (!e->spontaneous()) iniciarCargaAdiada(true);
}

void TformItensPesquisa::done(int resultado)
{
    salvarMenuMarcado(MenuBuscaAutomatica, this);
    salvarMenuMarcado(MenuBuscaParcial, this);
    TformPesquisaBase::done(resultado);
}

void TformItensPesquisa::filtroMenu(QAction* item, QAction* parceiro, QString& campo, const QString& valor)
{
    // The click already flipped the tick: ticked now means it was off.
    if (item->isChecked()) {
        campo = valor;
        parceiro->setChecked(false);
    } else {
        campo.clear();
    }
    btnFiltrarClick();
}

void TformItensPesquisa::enterNaBusca()
{
    // Enter picks or filters over every item, never over the first screen alone.
    concluirFiltro();
    if (MenuBuscaAutomatica->isChecked() && modoPesquisa == kModoPesquisaSelecao && totalListado() > 0)
        selecionar();
    else
        btnAplicarFiltroClick();
}

void TformItensPesquisa::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && MenuBuscaAutomatica->isChecked()
        && modoPesquisa == kModoPesquisaSelecao) {
        concluirFiltro();
        if (totalListado() > 0) {
            selecionar();
            return;
        }
    }
    TformPesquisaBase::keyPressEvent(e);
}

void TformItensPesquisa::trocarEmpresa()
{
    TformEmpresasPesquisa empresas(this);
    empresas.modoTroca = 1;
    empresas.exec();
    btnFiltrarClick();
}

void TformItensPesquisa::cadastrar()
{
    if (!verificarPermissao(kCadastrarItens, true)) return;
    TformItensFormulario f(this);
    f.id = novoId();
    // The last kind checked in this order wins.
    f.tipo = kTipoItemProduto;
    if (CheckComplementos->isChecked()) f.tipo = kTipoItemComplemento;
    if (CheckInsumos->isChecked()) f.tipo = kTipoItemInsumo;
    if (CheckServicos->isChecked()) f.tipo = kTipoItemServico;
    if (CheckItensPatrimoniais->isChecked()) f.tipo = kTipoItemPatrimonial;
    f.exec();
    edEmpresa->setText(lerSessao(&TSessaoGlobal::empresaNome));
    btnFiltrarClick();
}

void TformItensPesquisa::editar()
{
    if (!verificarPermissao(kEditarItens, true) || totalListado() == 0) return;
    const QString id = idAtual();
    TformItensFormulario f(this);
    f.id = id;
    f.exec();
    btnFiltrarClick();
    const int fonte = modelo()->localizar(QStringLiteral("id"), id);
    if (fonte >= 0) grade()->definirLinhaAtual(fonte);
}

void TformItensPesquisa::excluir()
{
    if (totalListado() == 0) return;
    const int novo = StatusAtivo->isChecked() ? kStatusInativo : kStatusExcluido;
    if (excluirLinha(tabela, idAtual(), kExcluirItens, rotuloRegistro, 1, novo, QStringLiteral("excluir")))
        btnFiltrarClick();
}

// --- Batch updates

bool TformItensPesquisa::haListados()
{
    concluirFiltro();
    if (totalListado() > 0) return true;
    mensagens().informar(QStringLiteral("Não há itens filtrados..."));
    btnFiltrarClick();
    return false;
}

void TformItensPesquisa::aposLote(const ResultadoLote& r, const QString& mensagemFinal)
{
    if (!r.ok && !r.recusa.isEmpty())
        mensagens().avisar(r.recusa);
    else if (!r.ok)
        mensagens().erro(comDetalheTecnico(QStringLiteral("Nenhum item foi alterado: houve um erro ao gravar."), r.erro));
    else {
        if (!r.avisos.isEmpty()) mensagens().avisar("AVISO: " + r.avisos.join(QStringLiteral("\n")));
        mensagens().informar(mensagemFinal);
    }
    btnFiltrarClick();
}

void TformItensPesquisa::marcarControlarEstoque()
{
    if (!verificarPermissao(kEditarItens, true)) return;
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) {
        if (escolherImovel)
            escolherImovel(this);
        else {
            escolherNaPesquisa<TformImoveisPesquisa>(this, [](TformImoveisPesquisa& imoveis) { imoveis.modoTroca = 1; });
        }
        if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) return;
    }
    if (!haListados()) return;
    aposLote(loteControlarEstoque(formBanco().Banco(), idsListados(), lerSessao(&TSessaoGlobal::empresaId),
                                  lerSessao(&TSessaoGlobal::imovelId)),
             QStringLiteral("Todos os itens pesquisados foram alterados para controlar estoque."));
}

void TformItensPesquisa::marcarNaoControlarEstoque()
{
    if (!verificarPermissao(kEditarItens, true) || !haListados()) return;
    aposLote(loteNaoControlarEstoque(formBanco().Banco(), idsListados(), lerSessao(&TSessaoGlobal::empresaId)),
             QStringLiteral("Todos os itens pesquisados foram alterados para NÃO controlar estoque."));
}

void TformItensPesquisa::escolherLocalEntrega()
{
    if (!verificarPermissao(kEditarItens, true) || !haListados()) return;
    QString local;
    if (escolherLocal)
        local = escolherLocal(this);
    else
        local = escolherNaPesquisa<TformComodosPesquisa>(this);
    if (local.isEmpty()) {
        btnFiltrarClick();
        return;
    }
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT \"nome\" FROM \"locais\" WHERE \"id\" = ?"));
    q.addBindValue(local);
    const QString nome = q.exec() && q.next() ? q.value(0).toString() : QString();
    aposLote(loteLocalEntrega(formBanco().Banco(), idsListados(), lerSessao(&TSessaoGlobal::empresaId), local),
             "Todos os itens pesquisados foram associados ao local \"" + nome + "\"");
}

void TformItensPesquisa::removerLocalEntrega()
{
    if (!verificarPermissao(kEditarItens, true) || !haListados()) return;
    aposLote(loteLocalEntrega(formBanco().Banco(), idsListados(), lerSessao(&TSessaoGlobal::empresaId), QString()),
             QStringLiteral("Foi desassociado o local de entrega em todos os itens pesquisados."));
}

void TformItensPesquisa::removerAcentos()
{
    if (!verificarPermissao(kEditarItens, true) || !haListados()) return;
    aposLote(loteRemoverAcentos(formBanco().Banco(), idsListados(), lerSessao(&TSessaoGlobal::empresaId)),
             QStringLiteral("Acentos removidos de todos os itens pesquisados"));
}

void TformItensPesquisa::abrirFerramentas()
{
    // Its counts and changes are of every listed item.
    concluirFiltro();
    {
        TformItensFerramentas f(this, this);
        f.exec();
    }
    btnFiltrarClick();
}

void TformItensPesquisa::atualizarImagensOnline()
{
    TformItensFotosAtualizar f(this);
    f.exec();
}

namespace {
template <typename Assistente>
void abrirAssistente(QWidget* pai, const std::function<QString(QWidget*)>& escolher)
{
    // A wizard creates products; rewriting stored ones it checks on its own as it goes.
    if (!verificarPermissao(kCadastrarItens, true)) return;
    const QString categoria = escolher ? escolher(pai) : QString();
    if (categoria.isEmpty()) return;
    Assistente a(pai);
    a.categoriaid = categoria;
    a.exec();
}
}

void TformItensPesquisa::abrirAssistentePizzas()
{
    abrirAssistente<TformPizzasAssistente>(this, escolherCategoriaProdutos);
    btnFiltrarClick();
}

void TformItensPesquisa::abrirAssistenteComplementos()
{
    abrirAssistente<TformComplementosAssistente>(this, escolherCategoriaProdutos);
    btnFiltrarClick();
}

void TformItensPesquisa::atualizarDadosOnline()
{
    const auto tarefa = ganchosItens().atualizarDaNuvem.funcao();
    if (!tarefa) return;
    MenuAtualizarDados->setEnabled(false);
    reiniciarMarcasSincronizacaoItens(lerSessao(&TSessaoGlobal::firebaseLocalUID));
    mensagens().informar(QStringLiteral("Este procedimento vai baixar todos os dados atualizados da Nuvem, pode demorar "
                                        "algumas horas dependendo do volume de itens cadastrados."));
    QPointer<TformItensPesquisa> janela(this);
    QThreadPool::globalInstance()->start([tarefa, janela] {
        QString falha;
        bool ok = true;
        try {
            tarefa();
        } catch (const std::exception& e) {
            ok = false;
            falha = QString::fromUtf8(e.what());
        } catch (...) {
            ok = false;
        }
        if (!janela) return;
        QMetaObject::invokeMethod(janela, [janela, ok, falha] {
            if (!janela) return;
            // A failed refresh may be tried again: the entry comes back either way.
            janela->MenuAtualizarDados->setEnabled(true);
            if (!ok) {
                mensagens().erro(comDetalheTecnico(
                    QStringLiteral("Não foi possível atualizar os dados online. Tente novamente mais tarde."), falha));
                return;
            }
            janela->MenuAtualizarDados->setText(
                "Atualizado: " + localeBR().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
            janela->btnFiltrarClick();
        }, Qt::QueuedConnection);
    });
}
