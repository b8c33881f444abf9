/*
 * Edits one sale, purchase, quote or stock document: its header in the base class's buffer, its
 * lines and payment entries in two grids, its delivery address in a second buffer. Opening goes
 * from showEvent through abrirRegistro to aoCarregar, which fills the boxes and enables what type
 * and status allow. Header edits wait in the buffer until tocarDocumento or done() stores them;
 * the amounts go through gravarAjustesComercio instead, and calcularTotais reads them back. The
 * member id must name the same document as registro().
 */
#include "sales/documento/windows/uComerciosFormulario.h"
#include "finance/pagamentos/tef/windows/uTefPagamento.h"

#include "core/data/statusComercio.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/access/funcaoPermissoes.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/mensagens.h"
#include "core/records/conjuntoFilhos.h"
#include "core/records/modeloConsulta.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/comandos/abrirLink.h"
#include "core/cloud/funcaoBuscarCEP.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/funcaoComercioAjustes.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/documento/pagamento/funcaoDebitoPessoa.h"
#include "sales/entregas/funcaoEntregaComercio.h"
#include "sales/balcao/funcaoVendaEmAndamento.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/windows/base/campos/vinculosCampos.h"
#include "sales/windows/escolherFuncionario.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const QString kNaoInformado = QStringLiteral("* NÃO INFORMADO *");
const QString kNenhum = QStringLiteral("* Nenhum *");

// The values are tab positions, in the order montarAbas adds the pages; hiding a page and opening
// the address both depend on that order.
enum Aba { AbaItens = 0, AbaFinanceiro = 1, AbaEntrega = 2 };

QString legendaPessoa(int tipo)
{
    switch (tipo) {
    case kTipoComercioVenda:
    case kTipoComercioOrcamento:
        return QStringLiteral("Cliente [F9]");
    case kTipoComercioCompra:
        return QStringLiteral("Fornecedor [F9]");
    default:
        return QStringLiteral("Reponsável [F9]");
    }
}

// A dash stands until there is an amount, and the minimum width keeps the row from shifting with
// each new value.
QLabel* rotuloValor(QWidget* pai)
{
    auto* l = new QLabel(QStringLiteral("-"), pai);
    l->setMinimumWidth(110);
    return l;
}

// The document's lines and entries: the rows of other tables that hold its id.
const ConjuntoFilhos& linhasDocumento()
{
    // Built at the first call and kept for the whole run, so the returned reference stays valid.
    static const ConjuntoFilhos linhas(QStringLiteral("comerciositens"), QStringLiteral("comercioid"), {{QStringLiteral("status"), 1}});
    return linhas;
}
const ConjuntoFilhos& lancamentosDocumento()
{
    static const ConjuntoFilhos lancamentos(QStringLiteral("lancamentos"), QStringLiteral("comercioid"));
    return lancamentos;
}

}

// The order of the steps matters: the grids and boxes must exist before incluirConjunto and
// ligarCampos use them, so the montar steps that create them come first.
TformComerciosFormulario::TformComerciosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formComerciosFormulario"), QStringLiteral("comercios"), pai)
    , m_endereco(QStringLiteral("enderecos"), QString())
{
    // Every action stores the document itself, and closing stores what is pending.
    m_perguntarAoFechar = false;
    barraBotoes()->hide();
    // The receiver's contact is the open document's: a closed one keeps it as it was.
    definirEscrita([this](const RegistroBuffer& alvo, const QString& coluna) {
        // Buffers are told apart by address. For a buffer other than the header the rule lets the
        // write through whatever the column, so the address boxes are not held back here.
        return &alvo != &registro() || coluna != QLatin1String("entregacontatos") || documentoAberto();
    });
    setWindowTitle(QStringLiteral(".:: Vendas, Oçamentos, Compras, Solicitações, Produções e Saídas de Itens ::."));
    resize(1000, 650);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(montarInformacoes());
    raiz->addWidget(montarAbas(), 1);
    raiz->addWidget(montarValores());
    raiz->addLayout(montarTotais());
    raiz->addLayout(montarRodape());
    // The lines (the ingredients a line consumed stay out of the grid) and the entries, the
    // cancelled ones too, the confirmed first.
    incluirConjunto(GridItens, linhasDocumento(),
                    {.ordem = QStringLiteral("f.\"datainclusao\", f.\"id\""),
                     .condicoes = FiltroSQL().diferenteOuNulo(QStringLiteral("f.tipo"), kTipoLinhaInsumo)});
    // The condition keeps status -1, the cancelled entries, because -1 is above -2. Descending
    // order then gives 1, 0, -1.
    incluirConjunto(ExibeFinanceiro, lancamentosDocumento(),
                    {.colunas = QStringLiteral(
                         "CASE l.\"operacao\" WHEN -2 THEN 'Contas a Pagar' WHEN -1 THEN 'Débito' WHEN 0 THEN "
                         "'Transferência' WHEN 1 THEN 'Crédito' WHEN 2 THEN 'Contas a Receber' WHEN 3 THEN 'Fechamento' ELSE "
                         "'Desconhecido' END AS \"operacaonome\", CASE l.\"status\" WHEN -1 THEN 'Cancelado' WHEN 0 THEN "
                         "'Pendente' WHEN 1 THEN 'Confirmado' ELSE 'Desconhecido' END AS \"statusnome\""),
                     .ordem = QStringLiteral("l.\"status\" DESC, l.\"emissao\" DESC"),
                     .alias = QStringLiteral("l"),
                     .condicoes = FiltroSQL().maior(QStringLiteral("l.status"), -2)});
    ligarCampos();

    montarAbaItens();
    montarAbaFinanceiro();
    montarComandos();
}

QGroupBox* TformComerciosFormulario::montarInformacoes()
{
    GrupoInfo = new QGroupBox(this);
    GrupoInfo->setToolTip(QStringLiteral(
        "Informações: Cliente, Comanda, Tipo de Comércio (venda, compra, orçamento, pedido, etc), etc..."));
    // Two fields a row: six rows over each other made the window taller than the smallest screen.
    auto* info = new QGridLayout(GrupoInfo);
    // Each field takes two grid columns, label then box: field column 1 puts its label in grid
    // column 2 and its box in 3, which is why columns 1 and 3 get the stretch below. The label is
    // returned so that a caller can keep it, as lbComanda is kept for its double click.
    const auto campo = [info](int linha, int coluna, const QString& rotulo, QWidget* w) {
        auto* r = new QLabel(rotulo, w->parentWidget());
        info->addWidget(r, linha, coluna * 2);
        info->addWidget(w, linha, coluna * 2 + 1);
        return r;
    };
    const auto somenteLeitura = [](QLineEdit* e, const QString& nome) {
        e->setObjectName(nome);
        e->setReadOnly(true);
        return e;
    };
    auto* linhaPessoa = new QHBoxLayout;
    btnBuscarPessoa = new QPushButton(GrupoInfo);
    btnBuscarPessoa->setObjectName(QStringLiteral("btnBuscarPessoa"));
    // Read-only because it shows a name while the document stores pessoaid; the code that changes
    // one has to change the other too.
    edPessoa = somenteLeitura(new QLineEdit(GrupoInfo), QStringLiteral("edPessoa"));
    linhaPessoa->addWidget(btnBuscarPessoa);
    linhaPessoa->addWidget(edPessoa, 1);
    info->addLayout(linhaPessoa, 0, 0, 1, 4);
    edImovel = somenteLeitura(new QLineEdit(GrupoInfo), QStringLiteral("edImovel"));
    edImovel->setToolTip(QStringLiteral("Clique duplo para escolher o imóvel"));
    campo(1, 0, QStringLiteral("Imóvel"), edImovel);
    edIdentificacao = qobject_cast<QLineEdit*>(
        criarCampo(GrupoInfo, {.coluna = QStringLiteral("identificacao"), .nome = QStringLiteral("edIdentificacao")}));
    campo(1, 1, QStringLiteral("Identificação [F10]"), edIdentificacao);
    // A plain box, not tied to its column: aoCarregar fills it, and the editingFinished handler
    // turns its text into a number for the buffer.
    edComanda = new QLineEdit(GrupoInfo);
    edComanda->setObjectName(QStringLiteral("edComanda"));
    lbComanda = campo(2, 0, QStringLiteral("Comanda"), edComanda);
    edPedidoCodigo = somenteLeitura(new QLineEdit(GrupoInfo), QStringLiteral("edPedidoCodigo"));
    campo(2, 1, QStringLiteral("Pedido"), edPedidoCodigo);
    lbvendedor = new QLabel(GrupoInfo);
    campo(3, 0, QStringLiteral("Vendedor"), lbvendedor);
    info->setColumnStretch(1, 1);
    info->setColumnStretch(3, 1);
    return GrupoInfo;
}

QTabWidget* TformComerciosFormulario::montarAbas()
{
    abas = new QTabWidget(this);
    TabItens = novaPagina(abas, QStringLiteral("Itens [Home]"));
    // The cast is unchecked and holds only while novaPagina gives its pages a QVBoxLayout.
    auto* itens = static_cast<QVBoxLayout*>(TabItens->layout());
    // The barcode row has a panel of its own so that aplicarTipoEStatus can hide it whole when the
    // document is not open.
    PanelAdicionar = new QWidget(TabItens);
    auto* adicionar = new QHBoxLayout(PanelAdicionar);
    adicionar->setContentsMargins(0, 0, 0, 0);
    edBarras = new QLineEdit(PanelAdicionar);
    edBarras->setObjectName(QStringLiteral("edBarras"));
    adicionar->addWidget(new QLabel(QStringLiteral("Código de Barras [Use o Leitor ou Digite]"), PanelAdicionar));
    adicionar->addWidget(edBarras, 1);
    itens->addWidget(PanelAdicionar);
    GridItens = new TGradeConsulta(QStringLiteral("GridItens"), TabItens);
    GridItens->guardarLayout = false; // its columns follow the kind of each document
    itens->addWidget(GridItens, 1);
    GrupoStatus = new QGroupBox(QStringLiteral("Produção"), TabItens);

    TabLancamentos = novaPagina(abas, QStringLiteral("Financeiro [F4]"));
    auto* fin = static_cast<QVBoxLayout*>(TabLancamentos->layout());
    ExibeFinanceiro = new TGradeConsulta(QStringLiteral("ExibeFinanceiro"), TabLancamentos);
    ExibeFinanceiro->guardarLayout = false;
    // operacaonome and statusnome are not table columns but aliases of the CASE expressions in the
    // constructor's query; a name changed in one place must change in the other.
    ExibeFinanceiro->definirColunas({{"operacaonome", QStringLiteral("Operação"), 120, FormatoCampo::Texto},
                                     {"formadepagamento", QStringLiteral("Forma de Pagamento"), 150},
                                     {"valor", QStringLiteral("Valor"), 100, FormatoCampo::Moeda},
                                     {"parcela", QStringLiteral("Parc.:"), 60},
                                     {"vencimento", QStringLiteral("Vencimento"), 100},
                                     {"comissao", QStringLiteral("Comissão"), 90, FormatoCampo::Moeda},
                                     {"statusnome", QStringLiteral("Status"), 90}});
    fin->addWidget(ExibeFinanceiro, 1);
    // The delivery page is the tallest: it scrolls instead of making the window taller.
    abas->addTab(areaRolavel(montarAbaEntrega(), abas), QStringLiteral("Entrega [F12]"));
    return abas;
}

QWidget* TformComerciosFormulario::montarAbaEntrega()
{
    TabEntrega = new QWidget(abas);
    auto* entrega = new QGridLayout(TabEntrega);
    // The radios stand over each other; each stores its place.
    const auto radios = [](QGroupBox* grupo, QButtonGroup* opcoes, const QStringList& textos) {
        auto* l = new QVBoxLayout(grupo);
        // Button i gets both the id i and the stored value i, so the order of the texts is the
        // stored code: in the status group Iniciada is 1 and Concluída is 3. A text inserted in
        // the middle would change the meaning of numbers already stored.
        for (int i = 0; i < textos.size(); ++i) {
            auto* r = new QRadioButton(textos[i], grupo);
            definirValorDoBotao(r, i);
            opcoes->addButton(r, i);
            l->addWidget(r);
        }
    };
    StatusEntrega = new QGroupBox(QStringLiteral("Status da Entrega"), TabEntrega);
    StatusEntregaOpcoes = new QButtonGroup(StatusEntrega);
    radios(StatusEntrega, StatusEntregaOpcoes,
           {QStringLiteral("- Sem Entrega"), QStringLiteral("Iniciada"), QStringLiteral("Em trânsito"),
            QStringLiteral("Concluída")});
    GrupoTipo = new QGroupBox(QStringLiteral("Tipo da Entrega"), TabEntrega);
    GrupoTipoOpcoes = new QButtonGroup(GrupoTipo);
    radios(GrupoTipo, GrupoTipoOpcoes, {QStringLiteral("Endereço"), QStringLiteral("Retirada"), QStringLiteral("Consumo")});
    // Only the type group is tied to its column. The status group is left to StatusEntregaClick,
    // because a change there also has to show the other groups and open the address.
    vincular(GrupoTipoOpcoes, QStringLiteral("entregatipo"));
    grupoEndereco = new QGroupBox(QStringLiteral("Endereço para Entrega:"), TabEntrega);
    // The last argument ties these boxes to the address buffer instead of the header. The same
    // pointer goes to controle() below, which finds each box by its column and buffer.
    montarCampos(
        grupoEndereco,
        {{.rotulo = QStringLiteral("Logradouro"), .coluna = QStringLiteral("logradouro"), .nome = QStringLiteral("edlogradouro")},
         {.rotulo = QStringLiteral("Número"), .coluna = QStringLiteral("numero"), .nome = QStringLiteral("ednumero")},
         {.rotulo = QStringLiteral("Complemento"), .coluna = QStringLiteral("complemento"), .nome = QStringLiteral("edcomplemento")},
         {.rotulo = QStringLiteral("CEP"), .coluna = QStringLiteral("cep"), .nome = QStringLiteral("edcep")},
         {.rotulo = QStringLiteral("Município"), .coluna = QStringLiteral("municipio"), .nome = QStringLiteral("edmunicipio")},
         {.rotulo = QStringLiteral("Bairro"), .coluna = QStringLiteral("bairro"), .nome = QStringLiteral("edbairro")},
         {.rotulo = QStringLiteral("UF"),
          .coluna = QStringLiteral("uf"),
          .nome = QStringLiteral("Destinatario_UF"),
          .opcoes = opcoesDeTextos({"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})}},
        &m_endereco);
    edlogradouro = controle<QLineEdit>(QStringLiteral("logradouro"), &m_endereco);
    ednumero = controle<QLineEdit>(QStringLiteral("numero"), &m_endereco);
    edcomplemento = controle<QLineEdit>(QStringLiteral("complemento"), &m_endereco);
    edcep = controle<QLineEdit>(QStringLiteral("cep"), &m_endereco);
    edmunicipio = controle<QLineEdit>(QStringLiteral("municipio"), &m_endereco);
    edbairro = controle<QLineEdit>(QStringLiteral("bairro"), &m_endereco);
    Destinatario_UF = controle<QComboBox>(QStringLiteral("uf"), &m_endereco);
    GrupoEntregador = new QGroupBox(QStringLiteral("Entregador"), TabEntrega);
    edEntregador = campoSomenteLeitura(GrupoEntregador, QStringLiteral("edEntregador"));
    (new QVBoxLayout(GrupoEntregador))->addWidget(edEntregador);
    GrupoContatos = new QGroupBox(QStringLiteral("Contato do Recebedor"), TabEntrega);
    edContatos = qobject_cast<QLineEdit*>(
        criarCampo(GrupoContatos, {.coluna = QStringLiteral("entregacontatos"), .nome = QStringLiteral("edContatos")}));
    (new QVBoxLayout(GrupoContatos))->addWidget(edContatos);
    GrupoEnderecoLink = new QGroupBox(QStringLiteral("Link Google Maps"), TabEntrega);
    auto* link = new QHBoxLayout(GrupoEnderecoLink);
    // The map link is a column of the address, while the receiver's contact above is a column of
    // the document, so the two are stored by different writes.
    edLink = qobject_cast<QLineEdit*>(
        criarCampo(GrupoEnderecoLink, {.coluna = QStringLiteral("link"), .nome = QStringLiteral("edLink")}, &m_endereco));
    btnEnderecoLink = new QPushButton(QStringLiteral("Abrir"), GrupoEnderecoLink);
    link->addWidget(edLink, 1);
    link->addWidget(btnEnderecoLink);
    entrega->addWidget(StatusEntrega, 0, 0);
    entrega->addWidget(GrupoTipo, 1, 0);
    entrega->addWidget(GrupoContatos, 0, 1);
    entrega->addWidget(GrupoEntregador, 1, 1);
    entrega->addWidget(grupoEndereco, 2, 0, 1, 2);
    entrega->addWidget(GrupoEnderecoLink, 3, 0, 1, 2);
    entrega->setRowStretch(4, 1);
    return TabEntrega;
}

QGroupBox* TformComerciosFormulario::montarValores()
{
    GrupoEdicao = new QGroupBox(this);
    const QString dica = QStringLiteral(
        "Este valor é aplicado com base no sub-total, este é um valor em monetário, para usar em percental, digite o "
        "valor e o símbolo '%' que será calculado automaticamente.");
    auto* edicao = new QHBoxLayout(GrupoEdicao);
    // These boxes are not tied to their columns. ligarCampos reads them when editing ends, since a
    // typed percentage has to become an amount before it can be stored.
    auto caixaValor = [&](const QString& nome, const QString& rotulo) {
        auto* e = new CampoMoeda(GrupoEdicao);
        e->definirComSimbolo(true);
        e->setObjectName(nome);
        e->setToolTip(dica);
        edicao->addWidget(new QLabel(rotulo, GrupoEdicao));
        edicao->addWidget(e);
        return e;
    };
    edDesconto = caixaValor(QStringLiteral("edDesconto"), QStringLiteral("Desconto"));
    edAcrescimos = caixaValor(QStringLiteral("edAcrescimos"), QStringLiteral("Acréscimos"));
    edServico = caixaValor(QStringLiteral("edServico"), QStringLiteral("Serviço"));
    edFrete = caixaValor(QStringLiteral("edFrete"), QStringLiteral("Frete"));
    return GrupoEdicao;
}

QLayout* TformComerciosFormulario::montarTotais()
{
    auto* totais = new QHBoxLayout;
    edSubtotal = rotuloValor(this);
    edTotal = rotuloValor(this);
    edTotalFinanceiro = rotuloValor(this);
    edTotalRestante = rotuloValor(this);
    lbTotalNFe = new QLabel(this);
    lbTotalNFe->setObjectName(QStringLiteral("lbTotalNFe"));
    lbTotalNFe->hide();
    totais->addWidget(new QLabel(QStringLiteral("Sub-Total"), this));
    totais->addWidget(edSubtotal);
    totais->addWidget(new QLabel(QStringLiteral("Total"), this));
    totais->addWidget(edTotal);
    totais->addWidget(lbTotalNFe);
    // aplicarTipoEStatus finds this caption and "Falta Receber" again by their text to switch them
    // to the purchase wording, so a wording changed here must be changed there too.
    totais->addWidget(new QLabel(QStringLiteral("Total Recebido"), this));
    totais->addWidget(edTotalFinanceiro);
    totais->addWidget(new QLabel(QStringLiteral("Falta Receber"), this));
    totais->addWidget(edTotalRestante);
    totais->addStretch(1);
    return totais;
}

QLayout* TformComerciosFormulario::montarRodape()
{
    auto* botoes = new QHBoxLayout;
    btnFinalizar = new QPushButton(QStringLiteral("Finalizar... [Ctrl+X]"), this);
    btnMenu = new QPushButton(QStringLiteral("Opções..."), this);
    menuAcoes = new QMenu(btnMenu);
    CancelarPedido1 = menuAcoes->addAction(QStringLiteral("Cancelar Negociação..."));
    MenuReabrir = menuAcoes->addAction(QStringLiteral("Reabrir Negociação..."));
    TransformarEmNegociacao = menuAcoes->addAction(QStringLiteral("Transformar em Vendas ou Compras..."));
    btnMenu->setMenu(menuAcoes);
    btnFecharJanela = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    botoes->addWidget(btnFinalizar);
    botoes->addWidget(btnMenu);
    botoes->addStretch(1);
    lbabertura = new QLabel(this);
    lbabertura->setObjectName(QStringLiteral("lbabertura"));
    lbfechamento = new QLabel(this);
    lbfechamento->setObjectName(QStringLiteral("lbfechamento"));
    exibirEm(QStringLiteral("abertura"), [this](const QVariant& v) { lbabertura->setText(textoPadraoCampo(v)); });
    exibirEm(QStringLiteral("fechamento"), [this](const QVariant& v) { lbfechamento->setText(textoPadraoCampo(v)); });
    botoes->addWidget(new QLabel(QStringLiteral("Abertura:"), this));
    botoes->addWidget(lbabertura);
    botoes->addWidget(new QLabel(QStringLiteral("Fechamento:"), this));
    botoes->addWidget(lbfechamento);
    botoes->addWidget(btnFecharJanela);
    connect(btnFinalizar, &QPushButton::clicked, this, &TformComerciosFormulario::btnFinalizarClick);
    connect(CancelarPedido1, &QAction::triggered, this, &TformComerciosFormulario::CancelarPedido1Click);
    connect(MenuReabrir, &QAction::triggered, this, &TformComerciosFormulario::MenuReabrirClick);
    connect(TransformarEmNegociacao, &QAction::triggered, this, &TformComerciosFormulario::TransformarEmNegociacaoClick);
    // reject() does not discard anything: like accept() it ends in done(), which stores what is
    // pending.
    connect(btnFecharJanela, &QPushButton::clicked, this, [this] { reject(); });
    return botoes;
}

void TformComerciosFormulario::ligarCampos()
{
    connect(btnBuscarPessoa, &QPushButton::clicked, this, &TformComerciosFormulario::btnBuscarPessoaClick);
    // The keys of these boxes pass through eventFilter: the two name boxes open a picker, the four
    // value boxes take the percent sign.
    for (QWidget* w : {static_cast<QWidget*>(edPessoa), static_cast<QWidget*>(edEntregador), static_cast<QWidget*>(edDesconto),
                       static_cast<QWidget*>(edAcrescimos), static_cast<QWidget*>(edServico), static_cast<QWidget*>(edFrete)})
        w->installEventFilter(this);
    aoEnter(edContatos, [this](Qt::KeyboardModifiers) { // Enter looks the phone up
        edContatosEnter();
        return true;
    });
    // Turns an action without a result into a handler that reports the event as taken: the comma
    // runs the action first and then yields true.
    const auto tomar = [](std::function<void()> acao) { return [acao] { return acao(), true; }; };
    aoDuploClique(edPessoa, tomar([this] { btnBuscarPessoaClick(); }));
    aoDuploClique(edComanda, tomar([this] { liberarComanda(); }));
    aoDuploClique(lbComanda, tomar([this] { liberarComanda(); }));
    aoDuploClique(edEntregador, tomar([this] { edEntregadorPesquisa(); }));
    aoDuploClique(edLink, tomar([this] { btnEnderecoLinkClick(); }));
    aoDuploClique(edImovel, [this] {
        if (!documentoAberto()) return false;
        edImovelDblClick();
        return true;
    });
    // One click frees the box: the user who clicks it means to type the fee there, and the
    // digits must not go on into the barcode box.
    aoPressionar(edServico, [this] {
        if (!documentoAberto() || !edServico->isReadOnly()) return false;
        // A fee typed by hand stops the automatic one until the window is opened again.
        m_servicoManual = true;
        // Unlocking the box also changes how amounts are stored, since taxaAutomatica is read from
        // its read-only state in later writes.
        edServico->setReadOnly(false);
        edServico->setFocusPolicy(Qt::StrongFocus);
        edServico->setFocus();
        edServico->selectAll();
        return true;
    });
    // idClicked comes from the user's clicks only, so checking a radio from code, as
    // btnCarregarEnderecoClick does, writes no status.
    connect(StatusEntregaOpcoes, &QButtonGroup::idClicked, this, [this](int) { StatusEntregaClick(); });
    connect(abas, &QTabWidget::currentChanged, this, [this](int aba) {
        // Reaching the delivery page runs the same handler as a click, so the address is read when
        // the user first gets there and not at every opening.
        if (aba == AbaEntrega && registro().estado() != RegistroBuffer::Estado::Fechado) StatusEntregaClick();
    });
    connect(edcep, &QLineEdit::editingFinished, this, [this] {
        if (endereco().estado() == RegistroBuffer::Estado::Fechado) return;
        // The lookup answers later; the boxes show what it filled.
        buscarCEPEmSegundoPlano(this, edcep->text(), [this](const TDadosEndereco& d) {
            // The address may have been closed while the lookup ran, so its state is tested again
            // before the answer is written into it.
            if (endereco().estado() == RegistroBuffer::Estado::Fechado) return;
            preencherEnderecoDataSet(d, endereco());
            exibirEndereco();
        });
    });
    connect(btnEnderecoLink, &QPushButton::clicked, this, &TformComerciosFormulario::btnEnderecoLinkClick);
    // A changed identification is stored at once (a new document: one changed from what it
    // was opened with).
    connect(edIdentificacao, &QLineEdit::editingFinished, this, [this] {
        if (!documentoAberto()) return;
        const bool mudou = registro().estado() == RegistroBuffer::Estado::Inserindo
                               ? registro().valor("identificacao").toString() != identificacao
                               : registro().camposAlterados().contains(QStringLiteral("identificacao"));
        if (mudou) tocarDocumento();
    });
    connect(edComanda, &QLineEdit::editingFinished, this, [this] {
        if (!documentoAberto() || edComanda->isReadOnly()) return;
        bool ok = false;
        const int n = edComanda->text().trimmed().toInt(&ok);
        // An empty box or one with letters leaves ok false and stores 0, which gravarDocumento
        // treats as no tab. The number stays in the buffer until the document is next stored.
        registro().definir("comanda", ok ? n : 0);
    });
    for (auto [caixa, coluna] : {std::pair{edDesconto, "desconto"}, std::pair{edAcrescimos, "acrescimo"},
                                 std::pair{edServico, "servico"}, std::pair{edFrete, "frete"}}) {
        // Copied into locals for the lambda: the names of the loop end with each turn, while the
        // handler runs much later.
        const QString col = QString::fromLatin1(coluna);
        CampoMoeda* c = caixa;
        connect(c, &QLineEdit::editingFinished, this, [this, c, col] {
            // A read-only box shows an amount the program put there; storing it from here would
            // record it as if it had been typed.
            if (c->isReadOnly()) return;
            lerValorDigitado(c, col);
            btnCalcularTotaisClick();
        });
    }
}

// With no record in the buffer it answers the open status, so code that depends on a loaded
// document has to test the buffer's state as well.
int TformComerciosFormulario::statusDocumento() const
{
    return registro().estado() == RegistroBuffer::Estado::Fechado ? kStatusComercioAberto : registro().valor("status").toInt();
}

void TformComerciosFormulario::showEvent(QShowEvent* e)
{
    // Which document opens is settled before the base reads it: a sale this workstation left
    // open when it died is offered before anything else, and no id starts a new document.
    if (!e->spontaneous()) {
        // When the remembered sale is the one being opened there is nothing to ask, as the user is
        // already going back to it.
        if (vendaEmAndamento(QString::fromLatin1(kTelaComercios)) != id) {
            const QString pendente = oferecerVendaEmAndamento(QString::fromLatin1(kTelaComercios));
            if (!pendente.isEmpty()) id = pendente;
        }
        if (id.trimmed().isEmpty()) {
            mensagens().avisar(QStringLiteral("Erro: ID da Negociação não informada!\r\rVamos criar uma nova agora!"));
            id = novoId();
        }
        // A cancellation left halfway (the invoice cancelled, the sale not yet) is finished
        // before the sale is read.
        if (cancelamentoComNotaPendente(id)) acertarCancelamentoAntesDeAbrir();
        // A card request of this sale that may still be approved is shown once it is on screen.
        if (!tefRequisicoesIncertas(id).isEmpty())
            QTimer::singleShot(0, this, [this, venda = id] { tefMostrarRequisicoesIncertas(this, venda); });
    }
    // From here on the base reads the record, so id must have its final value by now. When
    // acertarCancelamentoAntesDeAbrir has put the reading off, it takes place in
    // concluirCarregamento.
    TformFormularioBase::showEvent(e);
}

// Puts the load off, empties and disables the window, and runs the settle in another thread; the
// finished handler enables the window again and does the load. m_acertando holds the id being
// settled, so the handler can tell whether the window still waits for it.
void TformComerciosFormulario::acertarCancelamentoAntesDeAbrir()
{
    adiarCarregamento();
    m_acertando = id;
    // Nothing of an earlier opening stays on screen or at hand meanwhile.
    registro() = RegistroBuffer(QStringLiteral("comercios"));
    exibirRegistro();
    recarregarConjunto(GridItens);
    recarregarConjunto(ExibeFinanceiro);
    // Disabling the direct children takes their contents with them. The close button stays usable,
    // and a widget that was already disabled is left out of the list, so that liberarAposAcerto
    // does not enable it by mistake.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == btnFecharJanela || w->isWindow() || !w->isEnabled()) continue;
        w->setEnabled(false);
        m_bloqueados << w;
    }
    setWindowTitle(QStringLiteral(".:: Aguarde: consultando a situação da nota fiscal cancelada desta negociação... ::."));
    // Copied for the task and its handler, because id may name another sale by the time they end.
    const QString venda = id;
    // The watcher's object name carries the sale's id; finding that name among the children is how
    // a settle still running for the same sale is recognised.
    const QString nome = QStringLiteral("acertoCancelamento:") + venda;
    // Closed and opened again while its settle still runs: that one's end opens it.
    if (findChild<QObject*>(nome, Qt::FindDirectChildrenOnly)) return;
    auto* vigia = new QFutureWatcher<ResumoCancelamentosComNota>(this);
    vigia->setObjectName(nome);
    // Connected before setFuture is called, so that a task that ends at once is not missed.
    connect(vigia, &QFutureWatcherBase::finished, this, [this, vigia, venda] {
        // The name is cleared first because deleteLater waits for the event loop. Until then a new
        // opening of this sale could find the watcher and wait for an end that has already passed.
        vigia->setObjectName(QString());
        vigia->deleteLater();
        const QString texto = textoCancelamentosComNota(vigia->result());
        if (!texto.isEmpty()) mensagens().informar(texto);
        if (m_acertando != venda) return; // closed meanwhile: nothing to open
        // Freed before the load, because aplicarTipoEStatus then disables what the status forbids;
        // enabling the widgets afterwards would undo that.
        liberarAposAcerto();
        concluirCarregamento();
    });
    // The task reads and writes through a connection of its own thread.
    vigia->setFuture(QtConcurrent::run([venda] { return concluirCancelamentosComNota(venda); }));
}

void TformComerciosFormulario::liberarAposAcerto()
{
    // An empty m_acertando is what tells the finished handler that the window no longer waits.
    // done() relies on this when the window is closed in the middle of a settle.
    m_acertando.clear();
    // Each QPointer turns null if its widget was deleted meanwhile, which the test allows for.
    for (const QPointer<QWidget>& w : std::as_const(m_bloqueados))
        if (w) w->setEnabled(true);
    m_bloqueados.clear();
}

// The window object is kept between openings, so what belongs to a single one is reset here: the
// freed fee box, typed texts, the payment totals and the current page.
bool TformComerciosFormulario::aoMostrar()
{
    m_servicoManual = false;
    SessaoGlobal.telaVendaAberta = 1;
    edComanda->clear();
    edContatos->clear();
    edBarras->clear();
    edTotalFinanceiro->setText(QStringLiteral("-"));
    edTotalRestante->setText(QStringLiteral("-"));
    abas->setCurrentIndex(AbaItens);
    balancaEtiquetaCarregar();
    return true;
}

bool TformComerciosFormulario::eventFilter(QObject* alvo, QEvent* e)
{
    // Keys the kit has no rule for: a key on a picker's box opens the picker (Enter moves on, to
    // the map link from the deliverer), "%" makes a value box a percentage of the subtotal.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = ehEnter(k);
        if (alvo == edPessoa) {
            // Enter moves on; any other key opens the person picker and is not typed.
            if (enter) focusNextChild();
            else if (!k->text().isEmpty() && k->text().at(0).isPrint()) btnBuscarPessoaClick();
            else return TformFormularioBase::eventFilter(alvo, e);
            return true;
        }
        if (alvo == edEntregador) {
            if (enter) {
                edLink->setFocus();
                return true;
            }
            // Only a key that prints opens the picker, so Tab, the arrows and the function keys
            // keep their usual work.
            if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
                edEntregadorPesquisa(); // the key itself only opens the picker
                return true;
            }
        }
        if (k->text() == QLatin1String("%")) {
            for (auto [caixa, coluna] : {std::pair{edDesconto, "desconto"}, std::pair{edAcrescimos, "acrescimo"},
                                         std::pair{edServico, "servico"}, std::pair{edFrete, "frete"}}) {
                if (alvo != caixa) continue;
                // The text already in the box is the percentage: with a subtotal of 250,00 and 10
                // typed, the sign stores 25,00. The key is taken in either case, so it is not
                // written into the box, not even into an empty or read-only one.
                if (!caixa->isReadOnly() && !caixa->text().trimmed().isEmpty())
                    aplicarPorcentagem(caixa, QString::fromLatin1(coluna), caixa->text());
                return true;
            }
        }
    }
    return TformFormularioBase::eventFilter(alvo, e);
}

// There are three outcomes. A stored document is loaded and put in editing; a failed read fills
// erro and gives false; a read that finds nothing leaves erro empty, and a new row is started with
// that same id.
bool TformComerciosFormulario::abrirRegistro(const QSqlDatabase& db)
{
    RegistroBuffer& doc = registro();
    doc = RegistroBuffer(QStringLiteral("comercios")); // nothing of the previous opening stays
    QString erro;
    if (doc.carregar(db, id, &erro)) {
        doc.editar();
        // The stored type replaces the one the opener asked for, since the columns, pages and
        // captions are chosen by it later.
        tipo = doc.valor("tipo").toInt();
        marcarEmAndamento();
        return true;
    }
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível abrir a negociação."), erro));
        return false;
    }
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) {
        escolherNaPesquisa<TformImoveisPesquisa>(this, [](TformImoveisPesquisa& p) { p.modoTroca = 1; });
    }
    // Reached by new documents only, as a stored one has returned above; without a cash register
    // no new document is started.
    if (!verificarCaixaSelecionado()) return false;
    bool okComanda = false;
    // A text that is not a number leaves okComanda false, and the document then starts with tab 0.
    const int numeroComanda = comanda.trimmed().toInt(&okComanda);
    AberturaDocumento a;
    a.id = id;
    a.tipo = tipo;
    a.subtipo = subtipo;
    a.identificacao = identificacao;
    a.comanda = okComanda ? numeroComanda : 0;
    a.pessoaId = pessoaid;
    a.outras = {{"contratoid", contratoid}, {"projetoid", projetoid}};
    // The row exists only in memory until tocarDocumento or done() stores it. Code that works on
    // the stored document has to store it first, as guardarAjuste does.
    doc.inserir(id, cabecalhoDocumento(db, a));
    return true;
}

void TformComerciosFormulario::aoCarregar()
{
    m_titulo = tituloComercio(tipo);
    // The names in one read, its statement kept prepared on the connection: each opening of the
    // kept window costs as few trips as it can.
    QVariantList nomes;
    // One row brings the four names, null where no id is set. A document not stored yet gives no
    // row, so comNomes is false and the fallbacks below apply.
    const bool comNomes = formBanco().linhaPreparada(
                              QStringLiteral("SELECT (SELECT p.\"nome\" FROM \"pessoas\" p WHERE p.\"id\" = c.\"pessoaid\"), "
                                             "(SELECT i.\"nome\" FROM \"imoveis\" i WHERE i.\"id\" = c.\"imovelid\"), "
                                             "(SELECT f.\"nome\" FROM \"pessoas\" f WHERE f.\"id\" = c.\"funcionarioid\"), "
                                             "(SELECT e.\"nome\" FROM \"pessoas\" e WHERE e.\"id\" = c.\"entregadorid\") "
                                             "FROM \"comercios\" c WHERE c.\"id\" = ?"),
                              {id}, &nomes) &&
                          nomes.size() == 4;
    // A new document is not stored yet: the customer it was opened for (a service order's, a
    // stay's guest) is named from the row in memory.
    const QString cliente = registro().valor("pessoaid").toString();
    edPessoa->setText(comNomes            ? nomes.value(0).toString()
                      : cliente.isEmpty() ? QString()
                                          : obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), cliente, QString()));
    edImovel->setText(comNomes ? nomes.value(1).toString() : QString());
    lbvendedor->setText(comNomes ? nomes.value(2).toString() : QString());
    edComanda->setText(registro().valor("comanda").toString());
    edEntregador->setText(comNomes ? nomes.value(3).toString() : QString());
    // A short form for the screen only: an id that begins with 3f9ac2d1 shows as 3F9AC. It is not
    // meant for finding the document again.
    edPedidoCodigo->setText(id.left(5).toUpper());
    // Every opening starts with nothing sent from this document in this window.
    if (btnProducaoNovos) btnProducaoNovos->setText(QStringLiteral("Enviar Pedido [F7]"));
    btnCarregarEnderecoClick();
    // This goes before the two calls below: it locks or frees the fee box, whose state
    // calcularTotais reads, and it sets the group title that aplicarAvisoCredito may then replace.
    aplicarTipoEStatus();
    calcularTotais(false);
    aplicarAvisoCredito();
    // The right to work with this kind of document; refused, the window closes.
    exigirPermissao(QStringLiteral("Iniciar ") + m_titulo, true, this);
}

void TformComerciosFormulario::aplicarTipoEStatus()
{
    const bool venda = tipo == kTipoComercioVenda || tipo == kTipoComercioOrcamento;
    const bool compra = tipo == kTipoComercioCompra || tipo == kTipoComercioPedidoCompra;
    // The kind of each line by its name, not its code.
    const QHash<QString, QString> tiposLinha = {{"0", QStringLiteral("Produto")},
                                                {"1", QStringLiteral("Complemento")},
                                                {"3", QStringLiteral("Insumo")},
                                                {"4", QStringLiteral("Meio a Meio")}};
    QList<ColunaGrade> colunas = {{"tipo", QStringLiteral("T"), 90, FormatoCampo::Padrao, Qt::AlignLeft | Qt::AlignVCenter, tiposLinha},
                                  {"descricao", QStringLiteral("Descrição"), 300},
                                  {"quantidade", QStringLiteral("Qtd."), 70}};
    // A purchase or purchase request shows purchase prices, a sale or quote shows sale prices, and
    // the other types show quantities without any price.
    if (compra)
        colunas << ColunaGrade{"compraunitario", QStringLiteral("Vr. Unitário"), 100, FormatoCampo::Moeda}
                << ColunaGrade{"compratotal", QStringLiteral("Vr. Total"), 100, FormatoCampo::Moeda};
    if (venda)
        colunas << ColunaGrade{"vendaunitario", QStringLiteral("Vr. Unitário"), 100, FormatoCampo::Moeda}
                << ColunaGrade{"vendatotal", QStringLiteral("Vr. Total"), 100, FormatoCampo::Moeda};
    colunas << ColunaGrade{"entrega", QStringLiteral("Produção"), 100}
            << ColunaGrade{"datainclusao", QStringLiteral("Data e Hora"), 140};
    GridItens->definirColunas(colunas);

    btnBuscarPessoa->setText(legendaPessoa(tipo));
    const bool comTotais = tipo != kTipoComercioConsumo && tipo != kTipoComercioProducao;
    const bool ladoPago = compra;
    // The captions have no members, so they are found by their text. Both wordings are tested
    // because the window is kept: after a purchase the label reads "Total Pago" and has to turn
    // back for a sale.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == QLatin1String("Total Recebido") || l->text() == QLatin1String("Total Pago"))
            l->setText(ladoPago ? QStringLiteral("Total Pago") : QStringLiteral("Total Recebido"));
        if (l->text() == QLatin1String("Falta Receber") || l->text() == QLatin1String("Falta Pagar"))
            l->setText(ladoPago ? QStringLiteral("Falta Pagar") : QStringLiteral("Falta Receber"));
    }
    edTotalFinanceiro->setVisible(comTotais);
    edTotalRestante->setVisible(comTotais);
    GrupoEdicao->setVisible(tipo == kTipoComercioVenda || tipo == kTipoComercioCompra || tipo == kTipoComercioOrcamento ||
                            tipo > kTipoComercioProducao || tipo < 0);
    // Quotes, purchase requests, stock issues and productions have no payments or delivery.
    const bool comFinanceiroEntrega =
        tipo == kTipoComercioVenda || tipo == kTipoComercioCompra || tipo > kTipoComercioProducao || tipo < 0;
    // A hidden tab keeps its position, so the Aba values stay right whichever pages are shown.
    abas->setTabVisible(AbaFinanceiro, comFinanceiroEntrega);
    abas->setTabVisible(AbaEntrega, comFinanceiroEntrega);
    GrupoInfo->setTitle(m_titulo);
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(": ") + m_titulo +
                   QStringLiteral(" ::."));

    exibirRegistro();

    const bool aberto = documentoAberto();
    MenuReabrir->setVisible(!aberto);
    TransformarEmNegociacao->setVisible(tipo == kTipoComercioOrcamento || tipo == kTipoComercioPedidoCompra);
    TransformarEmNegociacao->setText(tipo == kTipoComercioOrcamento ? QStringLiteral("Transformar em Venda...")
                                                                    : QStringLiteral("Transformar em Compra..."));
    PanelAdicionar->setVisible(aberto);
    GrupoInfo->setEnabled(aberto);
    GrupoEdicao->setEnabled(aberto);
    GrupoStatus->setEnabled(aberto);
    // This button looks at the finished status alone, unlike the panels above, which need the
    // document to be open.
    btnFinalizar->setEnabled(statusDocumento() != kStatusComercioFinalizado);
    // A tab number of 1 or more locks the box, and liberarComanda frees it on a double click; with
    // 0 a number can be typed at once.
    edComanda->setReadOnly(registro().valor("comanda").toInt() >= 1);
    // With an automatic fee the fee box is the program's, until a click frees it.
    const bool automatica = SessaoGlobal.taxaServicoValor != 0 && !m_servicoManual;
    // The lock doubles as a flag: calcularTotais, totaisDesencontrados and guardarAjuste take a
    // read-only fee box to mean that the fee is automatic. Locking the box for another reason
    // would change what they store.
    edServico->setReadOnly(automatica);
    edServico->setFocusPolicy(automatica ? Qt::NoFocus : Qt::StrongFocus);
    aplicarAbaItens();
    // isVisible() is true only when the page and the window are on screen too, so the focus is not
    // sent to a box out of sight.
    if (PanelAdicionar->isVisible()) edBarras->setFocus();
    aplicarBotoesPagamento();
    aplicarComandos();
}

void TformComerciosFormulario::btnCarregarItensClick() { recarregarConjunto(GridItens); }

void TformComerciosFormulario::btnCarregarFinanceiroClick() { recarregarConjunto(ExibeFinanceiro); }

void TformComerciosFormulario::btnCalcularTotaisClick() { calcularTotais(true); }

// Brings the amounts on screen in line with the stored ones. It adds up the payment entries, reads
// the lines and the header again when asked, has the totals stored anew if they disagree with the
// lines, and shows the result. A new document or one that is not open skips the stored part and
// shows what the buffer holds.
void TformComerciosFormulario::calcularTotais(bool recarregarLinhas)
{
    const int tipoGravado = registro().valor("tipo").toInt();
    QList<LancamentoComercio> lancamentos;
    // The entries come from the grid's rows and are not read again here, so after a change in the
    // payments btnCarregarFinanceiroClick has to run first.
    ModeloConsulta* m = ExibeFinanceiro->modelo();
    for (int i = 0; i < m->linhas(); ++i)
        lancamentos.append({m->valor(i, "operacao").toInt(), m->valor(i, "status").toInt(),
                            m->valor(i, "quitacaoid").toString(), m->valor(i, "valor").toDouble()});
    totallancado = comercioTotalLancado(tipoGravado, lancamentos);
    edTotalFinanceiro->setText(moedaParaExibir(totallancado));
    if (documentoAberto() && registro().estado() != RegistroBuffer::Estado::Inserindo) {
        if (recarregarLinhas) {
            // The lines and the amounts as stored now: another workstation or the order-tab
            // server may have added lines, and the engine stored their totals.
            btnCarregarItensClick();
            // On failure the record may already have been loaded and shown afresh by
            // carregarRegistro, so going on with this calculation would serve nothing.
            if (!acompanharDocumento()) return;
        }
        // Amounts that do not add up to the lines shown (an automatic fee the line writer left
        // as it was, lines some older program wrote alone) are the engine's to store again,
        // from the stored lines, never from here.
        if (totaisDesencontrados()) {
            QString erro;
            // No amount is filled in, only the mode of the fee: the call is there to have the
            // totals worked out again.
            AjustesComercio a;
            a.taxaAutomatica = edServico->isReadOnly();
            if (!gravarAjustesComercio(id, a, &erro))
                mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível atualizar os totais da negociação."), erro));
            // The row was written without passing through the buffer, which has to catch up before
            // its amounts are shown below.
            if (!acompanharDocumento()) return;
        }
    }
    subtotal = registro().valor("subtotal").toDouble();
    total = registro().valor("total").toDouble();
    exibirValores();
    // With 100,00 to receive and 30,00 posted it shows 70,00; if more was posted than is due, the
    // result is negative.
    edTotalRestante->setText(moedaParaExibir(totalAReceber() - totallancado));
}

// Works the totals out again from the lines in the grid and compares them with the buffer, writing
// nothing. When the grid is not open or the automatic fee cannot be obtained it answers false, so
// a doubt does not start a rewrite.
bool TformComerciosFormulario::totaisDesencontrados()
{
    ModeloConsulta* itens = GridItens->modelo();
    if (!itens->aberto()) return false;
    EntradaTotaisComercio e;
    e.tipo = registro().valor("tipo").toInt();
    e.comanda = registro().valor("comanda").toInt();
    e.desconto = registro().valor("desconto").toDouble();
    e.acrescimo = registro().valor("acrescimo").toDouble();
    e.frete = registro().valor("frete").toDouble();
    e.servico = registro().valor("servico").toDouble();
    // The fee by the rule the engine stores it with, so that the two never disagree for good.
    if (edServico->isReadOnly() && !aplicarTaxaServicoAtual(formBanco().Banco(), &e)) return false;
    // All lines must be in memory before they are added up; a sum over part of them would look
    // like a mismatch.
    itens->buscarTodas();
    for (int i = 0; i < itens->linhas(); ++i)
        e.linhas.append({itens->valor(i, "vendatotal").toDouble(), itens->valor(i, "compratotal").toDouble()});
    const TotaisComercio t = calcularTotaisComercio(e);
    const auto difere = [this](const char* coluna, double v) {
        // A null column counts as different. Without that test it would read as 0 and seem right
        // on a document without lines, and the total would stay unstored.
        return registro().valor(coluna).isNull() || !dinheiroIgual(registro().valor(coluna).toDouble(), v);
    };
    return difere("subtotal", arredondarDinheiro(t.subtotal)) || difere("servico", t.servico) ||
           difere("total", arredondarDinheiro(t.total));
}

// Refreshes the header buffer from the stored row. If the row was changed elsewhere, it warns and
// loads the whole record again; any other error is only reported. On false the caller must stop,
// because the values it was working with may have been replaced.
bool TformComerciosFormulario::acompanharDocumento()
{
    QString erro;
    if (registro().acompanhar(formBanco().Banco(), &erro)) return true;
    if (erro == kMensagemRegistroAlterado) {
        mensagens().avisar(erro);
        carregarRegistro();
    } else {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler a negociação."), erro));
    }
    return false;
}

// Stores one of the four amounts through gravarAjustesComercio and not through the buffer, which
// stays behind until calcularTotais reads the row again; both paths that lead here run it
// afterwards. A null column counts as changed, so typing 0 over it is stored.
bool TformComerciosFormulario::guardarAjuste(const QString& coluna, double valor)
{
    if (!documentoAberto()) return false;
    // Leaving a box unchanged writes nothing (no new stamp, nothing to upload again).
    if (registro().estado() != RegistroBuffer::Estado::Inserindo && !registro().valor(coluna).isNull() &&
        dinheiroIgual(registro().valor(coluna).toDouble(), valor))
        return true;
    // The amounts refer to the stored document: a new one is stored first.
    if (registro().estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return false;
    AjustesComercio a;
    a.taxaAutomatica = edServico->isReadOnly();
    if (coluna == QLatin1String("desconto")) a.desconto = valor;
    else if (coluna == QLatin1String("acrescimo")) a.acrescimo = valor;
    else if (coluna == QLatin1String("frete")) a.frete = valor;
    else if (coluna == QLatin1String("servico")) a.servico = valor;
    QString erro;
    if (!gravarAjustesComercio(id, a, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível gravar os valores da negociação."), erro));
        return false;
    }
    return true;
}

// Everything comes from the buffer, so a text that was refused in a box is replaced by the amount
// the document really has.
void TformComerciosFormulario::exibirValores()
{
    const auto valor = [this](const char* coluna) { return registro().valor(coluna).toDouble(); };
    edDesconto->definirValor(valor("desconto"));
    edAcrescimos->definirValor(valor("acrescimo"));
    edServico->definirValor(valor("servico"));
    edFrete->definirValor(valor("frete"));
    edSubtotal->setText(moedaParaExibir(valor("subtotal")));
    edTotal->setText(moedaParaExibir(valor("total")));
}

// A text ending in % is a percentage: 10% loses its sign and goes on as 10, while a lone % is
// ignored. Anything else has to be an amount; one that cannot be read is reported, and the
// recalculation that follows in ligarCampos puts the document's value back in the box.
void TformComerciosFormulario::lerValorDigitado(CampoMoeda* caixa, const QString& coluna)
{
    QString texto = caixa->text().trimmed();
    if (texto.endsWith('%')) {
        texto.chop(1);
        if (!texto.trimmed().isEmpty()) aplicarPorcentagem(caixa, coluna, texto);
        return;
    }
    if (const std::optional<double> v = caixa->valor()) guardarAjuste(coluna, *v);
    else mensagens().avisar(QStringLiteral("Valor inválido: ") + caixa->text());
}

// The percentage is taken on the subtotal in the buffer, and only the resulting amount is stored:
// 5 on a subtotal of 80,00 stores 4,00. The rate itself is not kept anywhere.
void TformComerciosFormulario::aplicarPorcentagem(CampoMoeda* caixa, const QString& coluna, const QString& numero)
{
    const std::optional<double> percentual = numeroDigitado(numero);
    if (!percentual) {
        mensagens().avisar(QStringLiteral("Valor inválido: ") + numero);
        return;
    }
    const double v = arredondarDinheiro(registro().valor("subtotal").toDouble() / 100 * *percentual);
    guardarAjuste(coluna, v);
    btnCalcularTotaisClick();
    caixa->selectAll();
}

// Closes the address instead of reading it: the buffer is emptied, the radios show the document's
// status and the other delivery groups are shown or hidden to match. StatusEntregaClick opens the
// address later, when it is needed.
void TformComerciosFormulario::btnCarregarEnderecoClick()
{
    endereco() = RegistroBuffer(QStringLiteral("enderecos"));
    exibirRegistro();
    GrupoContatos->setTitle(QStringLiteral("Contato do Recebedor"));
    const int status = registro().valor("entregastatus").toInt();
    // button() gives null for an id without a radio, so a status outside the known range must not
    // reach the call; the radios then stay as they were.
    if (status >= kEntregaSemEntrega && status <= kEntregaConcluida) StatusEntregaOpcoes->button(status)->setChecked(true);
    const bool comEntrega = StatusEntregaOpcoes->checkedId() > kEntregaSemEntrega;
    for (QWidget* g : {static_cast<QWidget*>(grupoEndereco), static_cast<QWidget*>(GrupoTipo),
                       static_cast<QWidget*>(GrupoEntregador), static_cast<QWidget*>(GrupoEnderecoLink),
                       static_cast<QWidget*>(GrupoContatos)})
        g->setVisible(comEntrega);
}

void TformComerciosFormulario::StatusEntregaClick()
{
    // checkedId() is -1 while no radio is chosen; qMax turns that into the status without
    // delivery.
    const int status = qMax(kEntregaSemEntrega, StatusEntregaOpcoes->checkedId());
    // This also runs when the delivery page is merely shown, so the column is written only if it
    // is null or different.
    if (registro().valor("entregastatus").isNull() || registro().valor("entregastatus").toInt() != status)
        registro().definir("entregastatus", status);
    const bool comEntrega = status != kEntregaSemEntrega;
    for (QWidget* g : {static_cast<QWidget*>(grupoEndereco), static_cast<QWidget*>(GrupoTipo),
                       static_cast<QWidget*>(GrupoEntregador), static_cast<QWidget*>(GrupoEnderecoLink),
                       static_cast<QWidget*>(GrupoContatos)})
        g->setVisible(comEntrega);
    // The address is opened once per opening: later clicks find the buffer open and keep what was
    // typed in it. Going back to no delivery hides the boxes but does not close it.
    if (comEntrega && endereco().estado() == RegistroBuffer::Estado::Fechado) {
        QString erro;
        if (!abrirEnderecoEntrega(endereco(), id, registro().valor("pessoaid").toString(), &erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível abrir o endereço de entrega."), erro));
        exibirEndereco();
    }
    if (abas->currentIndex() == AbaEntrega && edContatos->isVisible()) edContatos->setFocus();
}

void TformComerciosFormulario::exibirEndereco() { exibirRegistro(); }

// Answers true both after a write and when there was nothing to store, and false only when the
// write failed. After a write, or when another station's row came back, editar() returns the
// buffer to editing so that the boxes go on taking changes.
bool TformComerciosFormulario::gravarEndereco()
{
    if (!enderecoEntregaGravavel(endereco())) return true; // a blank address is never stored
    if (endereco().estado() != RegistroBuffer::Estado::Inserindo && !endereco().alterado()) return true;
    QString erro;
    if (!endereco().gravar(formBanco().Banco(), &erro)) {
        if (erro == kMensagemRegistroAlterado) {
            // The buffer holds the address as the other station stored it.
            mensagens().avisar(erro);
            exibirEndereco();
            endereco().editar();
            return false;
        }
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível gravar o endereço de entrega."), erro));
        return false;
    }
    endereco().editar();
    return true;
}

// Only an address already opened receives the customer's. While it is closed nothing is copied,
// and StatusEntregaClick passes the customer's id along when it opens the address later.
void TformComerciosFormulario::copiarEnderecoDoCliente(const QString& pessoaId, bool comLink)
{
    if (endereco().estado() == RegistroBuffer::Estado::Fechado) return;
    if (copiarEnderecoPessoa(endereco(), pessoaId, true, comLink)) gravarEndereco();
    exibirEndereco();
}

// Looks a person up by the typed phone, but only while the document has no customer. One that is
// found becomes the customer: the document is stored, the credit is checked and the address is
// copied. One that is not found changes only the title of the group.
void TformComerciosFormulario::edContatosEnter()
{
    if (!registro().valor("pessoaid").toString().isEmpty()) return; // a customer chosen: Enter does nothing
    if (documentoAberto()) {
        const PessoaEncontrada p = pessoaPorTelefone(edContatos->text().trimmed());
        if (!p.encontrada()) {
            GrupoContatos->setTitle(QStringLiteral("Contato Não Cadastrado"));
        } else {
            GrupoContatos->setTitle(QStringLiteral("Contato Localizado"));
            registro().definir("pessoaid", p.id);
            edPessoa->setText(p.nome);
            tocarDocumento();
            aplicarAvisoCredito();
            copiarEnderecoDoCliente(p.id, false);
        }
    }
    focusNextChild();
}

// Leaving the picker without a choice clears the deliverer instead of keeping the earlier one. In
// both cases only the buffer changes, and the next store of the document writes it.
void TformComerciosFormulario::edEntregadorPesquisa()
{
    const QString escolhido =
        escolherFuncionario(this, QStringLiteral(".:: Entregadores - Pesquisa ::."));
    if (!escolhido.isEmpty()) {
        registro().definir("entregadorid", escolhido);
        edEntregador->setText(obterNomeID("pessoas", "nome", escolhido, QString()));
    } else {
        registro().definir("entregadorid", QString());
        edEntregador->setText(kNenhum);
    }
}

void TformComerciosFormulario::btnEnderecoLinkClick()
{
    if (edLink->text().trimmed().isEmpty()) return;
    abrirLinkWeb(edLink->text());
}

// Stores the header at once and puts it back in editing, then stores the address and marks the
// sale as in progress. On false the caller must stop: by then the window may show a freshly read
// row or another sale, with another id.
bool TformComerciosFormulario::tocarDocumento()
{
    if (registro().estado() == RegistroBuffer::Estado::Fechado) return false;
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    QString erro, outra;
    if (!gravarDocumento(&erro, &outra)) {
        // outra holds the id of the sale that already has this tab. A new row gives way to that
        // sale, whereas a stored document, handled next, stays open and loses only the number just
        // typed.
        if (!outra.isEmpty() && registro().estado() == RegistroBuffer::Estado::Inserindo) {
            // Another station opened the tab's sale since this window was opened on it: the
            // window goes on with that one.
            mensagens().avisar(QStringLiteral("A comanda %1 já tem uma venda aberta, iniciada em outra estação: a janela "
                                              "foi aberta nela.")
                                   .arg(registro().valor("comanda").toInt()));
            id = outra;
            carregarRegistro();
            return false;
        }
        if (!outra.isEmpty()) {
            mensagens().avisar(erro + QStringLiteral(" O número digitado não foi gravado."));
            carregarRegistro();
            return false;
        }
        if (erro == kMensagemRegistroAlterado) {
            mensagens().avisar(erro);
            carregarRegistro();
            return false;
        }
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível gravar a negociação."), erro));
        return false;
    }
    registro().editar();
    // The result is not used: the document is stored by now, and gravarEndereco tells the user
    // itself when the address fails.
    gravarEndereco();
    marcarEmAndamento();
    return true;
}

// Stores the header. When an open sale takes a tab number, the search for another sale on that tab
// runs in the same transaction as the write; if there is one, nothing is written and
// outraNaComanda brings back its id.
bool TformComerciosFormulario::gravarDocumento(QString* erro, QString* outraNaComanda)
{
    outraNaComanda->clear();
    RegistroBuffer& doc = registro();
    const int numero = doc.valor("comanda").toInt();
    // The search is needed only when the number is new to this sale. A stored sale on tab 12 whose
    // number was not touched is stored directly, and so is a quote on tab 12.
    const bool paraComanda = numero > 0 && doc.valor("tipo").toInt() == kTipoComercioVenda &&
                             doc.valor("status").toInt() == kStatusComercioAberto &&
                             (doc.estado() == RegistroBuffer::Estado::Inserindo || doc.camposAlterados().contains("comanda"));
    if (!paraComanda) return doc.gravar(formBanco().Banco(), erro);
    const QString empresa = doc.valor("empresaid").toString();
    return gravarMestreComFilhos(formBanco().Banco(), doc, [&](QSqlDatabase& t, QString* e) {
        // A failed query gives false with outraNaComanda empty; no other sale gives true and lets
        // the write go on; another sale found gives false with its id filled in. This is how
        // callers tell a taken tab from an error.
        if (!outraVendaNaComanda(t, empresa, numero, doc.id(), outraNaComanda, e)) return false;
        if (outraNaComanda->isEmpty()) return true;
        if (e) *e = mensagemComandaComVenda(numero);
        return false;
    }, erro, kTentativasTransacao);
}

// Remembers the sale so that showEvent can offer it if the program stops before done() forgets it.
// A row still being inserted does not qualify, since its id would lead to no stored sale at the
// next start.
void TformComerciosFormulario::marcarEmAndamento()
{
    if (registro().valor("tipo").toInt() == kTipoComercioVenda && documentoAberto() &&
        registro().estado() != RegistroBuffer::Estado::Inserindo)
        guardarVendaEmAndamento(QString::fromLatin1(kTelaComercios), id);
}

// Shows the customer's credit state on the picker button. The weight and colour are set at each
// call, back to normal too, because the button keeps the look the last customer gave it.
void TformComerciosFormulario::aplicarAvisoCredito()
{
    const AvisoLimiteCredito a = verificarLimiteCredito(registro().valor("tipo").toInt(), registro().valor("pessoaid").toString());
    QFont fonte = btnBuscarPessoa->font();
    fonte.setBold(a.destaque != AvisoLimiteCredito::Destaque::Nenhum);
    btnBuscarPessoa->setFont(fonte);
    QPalette paleta = btnBuscarPessoa->palette();
    // The normal colour comes from the window's palette; the button's own may still hold the red
    // of an earlier customer.
    paleta.setColor(QPalette::ButtonText, a.destaque == AvisoLimiteCredito::Destaque::AbaixoDoLimite ? QColor(128, 0, 0)
                                          : a.destaque == AvisoLimiteCredito::Destaque::AcimaDoLimite ? QColor(Qt::red)
                                                                                                      : palette().color(QPalette::ButtonText));
    btnBuscarPessoa->setPalette(paleta);
    if (a.aplicavel) GrupoInfo->setTitle(a.legenda);
}

// Works only on an open document whose box is locked. The new number reaches the buffer when
// editing ends, and gravarDocumento looks for another sale on that tab when the document is
// stored.
void TformComerciosFormulario::liberarComanda()
{
    if (!documentoAberto() || !edComanda->isReadOnly()) return;
    edComanda->setReadOnly(false);
    edComanda->setFocus();
    edComanda->selectAll();
}

void TformComerciosFormulario::btnBuscarPessoaClick()
{
    if (!documentoAberto()) {
        btnBuscarPessoa->setText(QStringLiteral("Venda não está aberta..."));
        return;
    }
    const QString escolhida = escolherNaPesquisa<TformPessoasPesquisa>(this);
    if (!escolhida.isEmpty()) {
        registro().definir("pessoaid", escolhida);
        // The customer's first phone replaces any contact typed before. Leaving the picker without
        // a choice clears the customer but does not touch the contact.
        const QString fone = obterNomeID("pessoas", "fone1", escolhida, QString());
        registro().definir("entregacontatos", fone);
        edContatos->setText(fone);
        edPessoa->setText(obterNomeID("pessoas", "nome", escolhida, QString()));
    } else {
        registro().definir("pessoaid", QString());
        edPessoa->setText(kNaoInformado);
    }
    tocarDocumento();
    aplicarAvisoCredito();
    if (!escolhida.isEmpty()) copiarEnderecoDoCliente(escolhida, true);
}

void TformComerciosFormulario::edImovelDblClick()
{
    const QString escolhido =
        escolherNaPesquisa<TformImoveisPesquisa>(this, [](TformImoveisPesquisa& p) { p.modoTroca = 1; });
    // Unlike the customer's picker, leaving this one without a choice keeps the present value. A
    // new choice waits in the buffer for the next store.
    if (escolhido.isEmpty()) return;
    registro().definir("imovelid", escolhido);
    edImovel->setText(obterNomeID("imoveis", "nome", escolhido, QString()));
    mensagens().informar(QStringLiteral("* Os Itens Já Adicionados Ficarão Relacionados ao Imóvel de Antes *"));
}

void TformComerciosFormulario::btnFinalizarClick()
{
    // Only a finished document closes the window; after a refusal it stays open as it was.
    if (finalizarSemFechar()) accept();
}

// The document is stored before it is cancelled because cancelarComercio receives only the id and
// cannot know of edits still in the buffer. For a new document this is also what makes the row
// exist.
void TformComerciosFormulario::CancelarPedido1Click()
{
    if (registro().estado() == RegistroBuffer::Estado::Inserindo) {
        // Nothing stored yet: there is nothing to cancel but the pending row.
        if (!tocarDocumento()) return;
    } else if (documentoAberto() && !tocarDocumento()) {
        return;
    }
    if (cancelarComercio(id) != ResultadoComercio::Concluido) return;
    // Read again without editar(), so that done() finds no pending change and does not write the
    // old values over the cancelled row.
    registro().carregar(formBanco().Banco(), id);
    accept();
}

void TformComerciosFormulario::MenuReabrirClick()
{
    if (reabrirComercio(id) != ResultadoComercio::Concluido) return;
    registro().carregar(formBanco().Banco(), id);
    // The user goes on working in the reopened document, so here, unlike after a cancellation, the
    // buffer returns to editing.
    registro().editar();
    // The panels and the fee lock have to follow the new status first, since the calculation reads
    // that lock.
    aplicarTipoEStatus();
    btnCalcularTotaisClick();
}

void TformComerciosFormulario::TransformarEmNegociacaoClick()
{
    // The conversion also receives only the id, so pending edits of an open document are stored
    // first; if that fails nothing is converted.
    if (documentoAberto() && !tocarDocumento()) return;
    const int novo = converterComercio(id);
    if (novo < 0) return;
    // A negative answer has left above with everything unchanged. After a conversion the whole
    // record is loaded again, because the type decides the columns, pages and captions.
    tipo = novo;
    carregarRegistro();
}

// Every way of closing the window passes here, which makes it the place where pending changes are
// stored. A failed write is reported, but the window closes all the same.
void TformComerciosFormulario::done(int resultado)
{
    // Closed while its settle runs: the settle goes on and tells its outcome; nothing was read.
    if (aguardandoCancelamentoComNota()) liberarAposAcerto();
    if (registro().estado() == RegistroBuffer::Estado::Inserindo || registro().estado() == RegistroBuffer::Estado::Editando) {
        // Empty means no customer, no lines and no entries; any one of the three is enough for a
        // new document to be stored.
        const bool vazio = registro().valor("pessoaid").toString().isEmpty() && !GridItens->temLinhas() &&
                           !ExibeFinanceiro->temLinhas();
        if (registro().estado() == RegistroBuffer::Estado::Inserindo && vazio) {
            registro().cancelar(); // a new, empty document is never stored
        } else if (registro().alterado() || registro().estado() == RegistroBuffer::Estado::Inserindo) {
            QString erro, outra;
            // gravarDocumento is used and not tocarDocumento, which could load another sale and go
            // on with it in a window that is closing.
            const bool gravou = gravarDocumento(&erro, &outra);
            if (!gravou && !outra.isEmpty())
                mensagens().avisar(erro + (registro().estado() == RegistroBuffer::Estado::Inserindo
                                               ? QStringLiteral(" A venda desta janela não foi gravada.")
                                               : QStringLiteral(" O número digitado não foi gravado.")));
            else if (!gravou && erro == kMensagemRegistroAlterado)
                mensagens().avisar(erro); // the other station's row stays as it wrote it
            else if (!gravou)
                mensagens().erro(QStringLiteral("Ocorreu o seguinte erro ao fechar negociação: #1100 \r") + erro +
                                 QStringLiteral("\r\rCaso continue apresentando esta mensagem, entre em contato com o "
                                                "suporte!"));
            else
                gravarEndereco();
        } else {
            // The header has no change, but the address may have been edited on its own.
            gravarEndereco();
        }
    }
    // The window is kept, and abrirRegistro copies these ids into a new document; left as they
    // are, they would pass to the next one opened without them.
    pessoaid.clear();
    contratoid.clear();
    projetoid.clear();
    // Closed as it should: nothing of this opening is left to offer at the next start.
    esquecerVendaEmAndamento(QString::fromLatin1(kTelaComercios));
    TformFormularioBase::done(resultado);
}
