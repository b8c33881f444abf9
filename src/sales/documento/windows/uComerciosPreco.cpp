/*
 * Runs the dialog in which one item line of a document gets its price, quantity and extras before
 * being stored. An opener fills it with prepararLinha and then shows it; showEvent loads the item,
 * its prices and the chosen price's ingredients, in that order, since each step reads what the one
 * before left in m_item and m_preco. Typing, the price grid, a scale or a scale label then change
 * the boxes, and the total follows them. btnSalvarClick checks the boxes, may run the complements
 * chooser, and hands the gathered line to m_gravar or, when none was given, to
 * comercioGravarLinhaPreco.
 */
#include "sales/documento/windows/uComerciosPreco.h"

#include "core/access/funcaoPermissoes.h"
#include "sales/ganchosVendas.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/campos/camposValor.h"
#include "registers/itens/funcaoItemCarregarFoto.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "core/records/modeloConsulta.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoComplementosEscolha.h"
#include "sales/documento/entrada/windows/entradaItensComercio.h"
#include "sales/documento/windows/uComerciosDivisao.h"
#include "sales/documento/windows/uComerciosPrecoComplementos.h"
#include "sales/documento/windows/gradesLinhas.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr double kPesoMinimo = 0.025; // lighter readings are the empty pan
const QString kSecaoBalanca = QStringLiteral("PDVBalanca1");
// Compared without regard to case in pesar: an item in any other unit never makes the on-demand
// mode read the scale.
const QString kUnidadePeso = QStringLiteral("KG");

// Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as "0,3" and 12.5 as "12,5".
// No thousands separator or fixed decimals are added, so the text stays plain enough to be edited.
QString numero(double v) { return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')); }
}

TformComerciosPreco::TformComerciosPreco(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosPreco"), pai, Opcoes{false, true})
    , m_balanca(new LeitorBalanca(this))
{
    // The order matters: the pages take the tab widget as parent, and ligarRegras connects to
    // widgets of all the pages and to the buttons, so it can run only after they exist. The
    // starting texts of the boxes are also set before the connections, so they trigger no
    // calculation.
    setWindowTitle(QStringLiteral(".:: Negócios - Adicionar Item ::."));
    resize(525, 458);
    auto* raiz = new QVBoxLayout(this);
    abas = new QTabWidget(this);
    raiz->addWidget(abas, 1);
    abas->addTab(montarAbaPrincipal(), QStringLiteral("Principal"));
    montarAbasDaLinha();
    raiz->addLayout(montarBotoes());
    ligarRegras();
    ligarTeclas();
}

QWidget* TformComerciosPreco::montarAbaPrincipal()
{
    TabPrincipal = new QWidget(abas);
    auto* principal = new QGridLayout(TabPrincipal);
    edNome = new QLineEdit(TabPrincipal);
    edNome->setObjectName(QStringLiteral("edNome"));
    edUnidade = new QLineEdit(TabPrincipal);
    edUnidade->setReadOnly(true);
    edCodigo = new QLineEdit(TabPrincipal);
    edCodigo->setReadOnly(true);
    foto = new QLabel(TabPrincipal);
    foto->setFixedSize(160, 160);
    foto->setScaledContents(true);
    aoDuploClique(foto, [this] {
        // The path is worked out from itemid at the moment of the double click, so a reused dialog
        // opens the photo of the line now shown. When the file is not there, nothing happens.
        if (QFileInfo::exists(itemCaminhoFoto(itemid))) QDesktopServices::openUrl(QUrl::fromLocalFile(itemCaminhoFoto(itemid)));
        return false;
    });
    GridPrecos = gradeSomenteLeitura(QStringLiteral("GridPrecos"),
                       {QStringLiteral("Descrição"), QStringLiteral("Preço de Compra"), QStringLiteral("Preço de Venda")},
                       TabPrincipal);
    lbQuantidade = new QLabel(QStringLiteral("Quantidade"), TabPrincipal);
    aoClicar(
        lbQuantidade,
        [this] { mensagens().informar(m_configBalanca.pesoManual ? QStringLiteral("Manual: TRUE") : QStringLiteral("Manual: false")); },
        Qt::AllButtons);
    edQuantidade = new CampoQuantidade(TabPrincipal);
    edQuantidade->setText(QStringLiteral("1"));
    edQuantidade->definirRotulo(QStringLiteral("Quantidade"));
    edQuantidade->setObjectName(QStringLiteral("edQuantidade"));
    // Eight characters still leave room for 99999999, so the upper limit tested in btnSalvarClick
    // is needed as well.
    edQuantidade->setMaxLength(8);
    lbVrUnitario = new QLabel(QStringLiteral("Valor Unitário"), TabPrincipal);
    edVrUnitario = new QLineEdit(TabPrincipal);
    edVrUnitario->setObjectName(QStringLiteral("edVrUnitario"));
    edValorTotal = new QLineEdit(QStringLiteral("R$ 0,00"), TabPrincipal);
    edValorTotal->setObjectName(QStringLiteral("edValorTotal"));
    edValorTotal->setReadOnly(true);
    bntDivisao = new QPushButton(QStringLiteral("Meio a Meio"), TabPrincipal);
    bntDivisao->setObjectName(QStringLiteral("bntDivisao"));
    bntDivisao->setToolTip(QStringLiteral("Vender apenas uma parte deste item, selecionando outros da mesma categoria, "
                                          "para que juntos completem 1 unidade.  Atalho: F5"));
    principal->addWidget(new QLabel(QStringLiteral("Item"), TabPrincipal), 0, 0);
    principal->addWidget(edNome, 1, 0, 1, 3);
    principal->addWidget(edUnidade, 2, 0);
    principal->addWidget(edCodigo, 2, 1, 1, 2);
    principal->addWidget(foto, 0, 3, 4, 1);
    principal->addWidget(GridPrecos, 4, 0, 1, 4);
    principal->addWidget(lbQuantidade, 5, 0);
    principal->addWidget(lbVrUnitario, 5, 1);
    principal->addWidget(new QLabel(QStringLiteral("Valor Total:  "), TabPrincipal), 5, 2);
    principal->addWidget(edQuantidade, 6, 0);
    principal->addWidget(edVrUnitario, 6, 1);
    principal->addWidget(edValorTotal, 6, 2);
    principal->addWidget(bntDivisao, 6, 3);
    return TabPrincipal;
}

// What the line carries besides its price: ingredients, complements, origin, halves, notes.
void TformComerciosPreco::montarAbasDaLinha()
{
    TabInsumos = novaPagina(abas, QStringLiteral("Insumos"));
    // The cast is unchecked: it relies on novaPagina giving the page a QVBoxLayout.
    // carregarChecksClick relies on the same for the notes page, so a page with another layout
    // would break both.
    auto* insumos = static_cast<QVBoxLayout*>(TabInsumos->layout());
    GridInsumos = gradeSomenteLeitura(QStringLiteral("GridInsumos"), {QStringLiteral("Qtd. Unit."), QStringLiteral("Nome do Insumo")},
                        TabInsumos);
    btnAdicionarInsumo = new QPushButton(QStringLiteral("Adicionar"), TabInsumos);
    btnAdicionarInsumo->hide();
    btnRemoverInsumo = new QPushButton(QStringLiteral("Remover"), TabInsumos);
    btnRemoverInsumo->setObjectName(QStringLiteral("btnRemoverInsumo"));
    insumos->addWidget(GridInsumos, 1);
    insumos->addLayout(linhaBotoesDireita({btnAdicionarInsumo, btnRemoverInsumo}));

    TabComplementos = novaPagina(abas, QStringLiteral("Complementos"));
    auto* complementos = static_cast<QVBoxLayout*>(TabComplementos->layout());
    complementos->addWidget(new QLabel(QStringLiteral("Escolha os complementos ao confirmar o item."), TabComplementos));

    TabOrigem = new QWidget(abas);
    auto* origem = new QGridLayout(TabOrigem);
    edAnimal = campoSomenteLeitura(TabOrigem, QStringLiteral("edAnimal"));
    aoDuploClique(edAnimal, [this] { return edAnimalDblClick(), false; });
    edEquipamento = campoSomenteLeitura(TabOrigem, QStringLiteral("edEquipamento"));
    aoDuploClique(edEquipamento, [this] { return edEquipamentoDblClick(), false; });
    lbEquipamento = new QLabel(QStringLiteral("Equipamento"), TabOrigem);
    aoClicar(
        lbEquipamento,
        [] { mensagens().informar(QStringLiteral("Equipamento que está gerando este Item. Que fabrica o item")); },
        Qt::AllButtons);
    origem->addWidget(new QLabel(QStringLiteral("Animal"), TabOrigem), 0, 0);
    origem->addWidget(edAnimal, 1, 0);
    origem->addWidget(lbEquipamento, 2, 0);
    origem->addWidget(edEquipamento, 3, 0);
    origem->setRowStretch(4, 1);
    abas->addTab(TabOrigem, QStringLiteral("Origem"));

    TabDivididos = novaPagina(abas, QStringLiteral("Itens Divididos"));
    auto* divididos = static_cast<QVBoxLayout*>(TabDivididos->layout());
    GridDivisao = gradeSomenteLeitura(QStringLiteral("GridDivisao"),
                        {QStringLiteral("Qtd."), QStringLiteral("Descrição"), QStringLiteral("Valor")}, TabDivididos);
    divididos->addWidget(GridDivisao);

    TabObservacoes = novaPagina(abas, QStringLiteral("Observações"));
    auto* obs = static_cast<QVBoxLayout*>(TabObservacoes->layout());
    memoobs = new QPlainTextEdit(TabObservacoes);
    memoobs->setObjectName(QStringLiteral("memoobs"));
    memoobs->setMaximumHeight(70);
    // The filter makes Enter confirm the line here too, so the notes take no line break from that
    // key.
    memoobs->installEventFilter(this);
    obs->addWidget(memoobs);
    // This stretch has to stay the last entry of the layout: carregarChecksClick inserts its check
    // boxes just before the last entry, which puts them under the notes and above the empty space.
    obs->addStretch(1);
}

QLayout* TformComerciosPreco::montarBotoes()
{
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnSalvar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    return linhaBotoesDireita({btnCancelar, btnSalvar});
}

void TformComerciosPreco::ligarRegras()
{
    TimerBarras = new QTimer(this);
    TimerBarras->setInterval(50);
    TimerPesar = new QTimer(this);
    TimerPesar->setInterval(2000);

    // The total is read-only but can still hold the focus, so it is filtered with the others and
    // Enter confirms the line from there too.
    for (QLineEdit* campo : std::initializer_list<QLineEdit*>{edQuantidade, edVrUnitario, edValorTotal, edNome}) {
        manterEventosProprios(campo, EventoCampo::Enter);
        campo->installEventFilter(this);
    }
    manterEventosProprios(memoobs, EventoCampo::Enter);
    GridPrecos->installEventFilter(this);

    connect(btnSalvar, &QPushButton::clicked, this, &TformComerciosPreco::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(bntDivisao, &QPushButton::clicked, this, &TformComerciosPreco::bntDivisaoClick);
    connect(btnRemoverInsumo, &QPushButton::clicked, this, &TformComerciosPreco::btnRemoverInsumoClick);
    // A click on the row already chosen is ignored, which keeps a unit price the operator typed.
    // Another row becomes m_preco first, because GridPrecosCellClick reads the price from that
    // index and not from the grid's selection.
    connect(GridPrecos, &QTableWidget::cellClicked, this, [this](int linha) {
        if (linha == m_preco) return;
        m_preco = linha;
        GridPrecosCellClick();
    });
    // A double click applies the row's price even when the row was already chosen, so a typed unit
    // price is replaced by the register's before the line is confirmed.
    connect(GridPrecos, &QTableWidget::cellDoubleClicked, this, [this](int linha) {
        m_preco = linha;
        GridPrecosCellClick();
        btnSalvarClick();
    });
    connect(edVrUnitario, &QLineEdit::textChanged, this, &TformComerciosPreco::btnCalcularTotalClick);
    connect(edQuantidade, &QLineEdit::textChanged, this, &TformComerciosPreco::btnCalcularTotalClick);
    connect(edQuantidade, &QLineEdit::editingFinished, this, &TformComerciosPreco::btnCalcularTotalClick);
    connect(edVrUnitario, &QLineEdit::editingFinished, this, &TformComerciosPreco::btnCalcularTotalClick);
    // Keeps the notes in capitals. setPlainText raises this signal again, and the second pass ends
    // at the comparison because the text already equals its upper case. The cursor would jump to
    // the start, so its position is put back, bounded by the new length in case the conversion
    // changed it.
    connect(memoobs, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = memoobs->toPlainText();
        if (t == t.toUpper()) return;
        const int pos = memoobs->textCursor().position();
        memoobs->setPlainText(t.toUpper());
        QTextCursor c = memoobs->textCursor();
        c.setPosition(qMin(pos, int(memoobs->toPlainText().size())));
        memoobs->setTextCursor(c);
    });
    // Opening the complements tab asks for the chooser at once.
    connect(abas, &QTabWidget::currentChanged, this, [this](int indice) {
        // Tab changes made while the dialog loads or is hidden must not open the chooser; only a
        // change the operator sees counts.
        if (m_carregando || abas->widget(indice) != TabComplementos || !isVisible()) return;
        // Makes btnSalvarClick open the chooser even when no complement is mandatory. It holds
        // until the next showing, where showEvent clears it.
        mostrarComplemento = true;
        btnSalvarClick();
        // Back where the line is typed when the chooser was closed without confirming.
        if (isVisible()) {
            m_carregando = true;
            abas->setCurrentWidget(TabPrincipal);
            m_carregando = false;
        }
    });
    connect(TimerBarras, &QTimer::timeout, this, [this] {
        // The timer repeats, so it is stopped before confirming: the confirm can open message
        // boxes and the chooser, whose event loops would otherwise let it fire again every 50 ms.
        TimerBarras->stop();
        btnSalvarClick();
    });
    connect(TimerPesar, &QTimer::timeout, this, &TformComerciosPreco::pesar);
    connect(m_balanca, &LeitorBalanca::leitura, this, &TformComerciosPreco::receberLeitura);
}

void TformComerciosPreco::ligarTeclas()
{
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F4, [this] {
        // Moving the focus to the button makes the box being typed in finish its edit, so the
        // confirm works on settled text.
        if (btnSalvar->isVisible() && btnSalvar->isEnabled()) btnSalvar->setFocus();
        btnSalvarClick();
    });
    atalho(Qt::Key_F5, [this] {
        if (bntDivisao->isVisible())
            bntDivisaoClick();
        else
            btnSalvarClick();
    });
    atalho(Qt::Key_F7, [this] {
        // Undoes the large caption that receberLeitura sets with a weight. The scale is started
        // again only in the on-demand mode, with a model configured and no reading already
        // running; in the automatic mode the key just restores the caption.
        lbQuantidade->setText(QStringLiteral("Quantidade"));
        lbQuantidade->setFont(font());
        if (m_configBalanca.pesoManual && m_configBalanca.modelo > 0 && !m_balanca->ativo()) m_balanca->ativar(m_configBalanca);
    });
    atalho(Qt::Key_Up, [this] { moverPreco(-1); });
    atalho(Qt::Key_Down, [this] { moverPreco(1); });
}

TformComerciosPreco::~TformComerciosPreco() = default;

// Has to run before each showing: showEvent refuses an empty id, and done has dropped the previous
// m_gravar. It only stores and clears; the item itself is read when the dialog appears.
void TformComerciosPreco::prepararLinha(const PedidoLinhaComercio& pedido)
{
    id = pedido.id;
    comercioid = pedido.comercioid;
    comerciotipo = pedido.comerciotipo;
    itemid = pedido.itemid;
    barras = pedido.barras;
    // What the previous line recorded belongs to it alone.
    animalid.clear();
    equipamentoid.clear();
    meionome.clear();
    edAnimal->clear();
    edEquipamento->clear();
    memoobs->clear();
    edQuantidade->setText(pedido.quantidade);
    edQuantidade->setReadOnly(pedido.quantidadeSomenteLeitura);
    m_gravar = pedido.gravar;
    // The 50 ms start counting here, and a confirm that finds the dialog hidden does nothing, so
    // the opener should show it right after this call.
    if (pedido.confirmarSozinho) TimerBarras->start();
}

// Does ahead of time the slow parts of a first showing, while the dialog is still hidden. Calling
// it again during a run has no effect, and nothing depends on it having finished: the ingredient
// and division loads open the work file themselves when it is not open yet.
void TformComerciosPreco::preparar()
{
    if (m_preparando) return;
    m_preparando = true;
    if (!m_trabalhoAberto) {
        // Made on a connection of the task's own; opening a file that has its tables writes
        // nothing, so the dialog's own connection opens it here at no cost.
        const QPointer<TformComerciosPreco> dialogo(this);
        // Off Qt's global pool, whose threads the painting waits on.
        poolConsultas()->start([dialogo] {
            {
                // The inner block ends the life of this object, and with it the task's own use of
                // the file, before the GUI thread is asked to open the same file.
                DivisaoItens arquivo;
                if (arquivo.abrir()) criarInsumosTemp(arquivo.banco());
            }
            // Posted to the application object and not to the dialog, which may have been
            // destroyed meanwhile. The guarded pointer is tested inside the posted call, on the
            // GUI thread, where the dialog cannot vanish between the test and its use.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [dialogo] {
                    // A dialog already showing, or one that opened the file by itself meanwhile,
                    // is left alone, so m_trabalho is not opened a second time.
                    if (dialogo && !dialogo->isVisible() && !dialogo->m_trabalhoAberto)
                        dialogo->m_trabalhoAberto = dialogo->m_trabalho.abrir();
                },
                Qt::QueuedConnection);
        });
    }
    QTimer::singleShot(0, this, [this] { prepararPasso(0); });
}

// Runs one step per turn of the event loop, so keys and painting get through between the reads.
// Steps 0 to 3 do the work; step 4 falls to the default branch, which clears m_preparando and ends
// the chain. A showing in the middle also ends it, as showEvent then does the real loads.
void TformComerciosPreco::prepararPasso(int passo)
{
    if (isVisible()) {
        m_preparando = false;
        return;
    }
    // Reads with no id find nothing: what stays is the statement, prepared on the connection.
    switch (passo) {
    case 0:
        // What the first show would do first: the style's polish and the layout's geometry.
        ensurePolished();
        layout()->activate();
        break;
    case 1: {
        ItemLinhaPreco nenhum;
        carregarItemLinha(QString(), &nenhum);
        break;
    }
    case 2: {
        QList<InsumoTemp> nenhum;
        lerInsumosDoPreco(QString(), &nenhum);
        break;
    }
    case 3: {
        QList<GrupoComplemento> nenhum;
        carregarGruposComplementos(QString(), &nenhum);
        break;
    }
    default:
        m_preparando = false;
        return;
    }
    QTimer::singleShot(0, this, [this, passo] { prepararPasso(passo + 1); });
}

void TformComerciosPreco::showEvent(QShowEvent* e)
{
    // While this is set, GridPrecosCellClick fills the price but leaves ingredients and
    // complements alone, since they are loaded once further down. The early exits have to clear it
    // as well, or later clicks on a price would no longer reload them.
    m_carregando = true;
    TformDialogoBase::showEvent(e);
    mostrarComplemento = false;
    m_gravando = false;
    if (id.isEmpty()) {
        m_carregando = false;
        mensagens().erro(QStringLiteral("ERRO: ID não encontrada para essa tela. Entre em contato com o Suporte #15346"));
        fecharDepois();
        return;
    }
    lbQuantidade->setText(QStringLiteral("Quantidade"));
    lbQuantidade->setFont(font());
    m_configBalanca = lerConfiguracaoBalanca(kSecaoBalanca);
    abas->setCurrentIndex(0);
    memoobs->clear();
    m_etiqueta.reset();
    const std::optional<LinhaEtiqueta> etiqueta = balancaEtiquetaConsumir();
    if (etiqueta) {
        edQuantidade->definirValor(etiqueta->quantidade);
        // The quantity is kept as the box shows it, not as a number, because totalEtiqueta
        // compares texts. The unit price is still blank at this point; it is filled in once the
        // prices have been loaded.
        if (etiqueta->total) m_etiqueta = EtiquetaLinha{*etiqueta->total, edQuantidade->text(), QString()};
    }
    if (comercioid.isEmpty()) {
        mensagens().erro(QStringLiteral("Erro: Comercio ID nao informado"));
        fecharDepois();
    }
    btnCarregarItensClick();
    if (!m_item.encontrado) {
        m_carregando = false;
        // Without an item there is nothing to confirm, so a pending automatic confirm is cancelled
        // before the dialog closes.
        TimerBarras->stop();
        fecharDepois();
        return;
    }
    btnCarregarPrecosClick();
    if (m_etiqueta) {
        // Until here the label did not match the unit price box, so the total shown was quantity
        // times price. With the price recorded, a second calculation brings up the total printed
        // on the label.
        m_etiqueta->unitario = edVrUnitario->text();
        btnCalcularTotalClick();
    }
    btnCarregarInsumosClick();
    btnVerificarDivisaoClick();
    btnMostrarOcultarTabComplementosClick();
    abas->setTabVisible(abas->indexOf(TabOrigem), comerciotipo == kTipoComercioProducao);
    // For the other document types the price boxes are hidden and the quantity takes their width.
    // The hidden unit price still holds the value of the chosen price and is sent along on
    // confirming.
    const bool comValores = comerciotipo == kTipoComercioVenda || comerciotipo == kTipoComercioCompra ||
                            comerciotipo == kTipoComercioOrcamento;
    lbVrUnitario->setVisible(comValores);
    edVrUnitario->setVisible(comValores);
    edValorTotal->setVisible(comValores);
    edQuantidade->setFixedWidth(comValores ? 198 : 442);
    carregarChecksClick();
    const bool editar = verificarPermissao(QStringLiteral("Editar Detalhes dos Itens"), false);
    // Read-only stops typing, not the code: choosing another price still changes the unit price of
    // an operator without this right.
    edVrUnitario->setReadOnly(!editar);
    edNome->setReadOnly(!editar);
    edQuantidade->setFocus();
    edQuantidade->selectAll();
    // The scale reports by itself unless it is read on demand (the timer, F7).
    m_balanca->desativar();
    // In the automatic mode the scale starts at once and the timer's ticks do nothing. In the
    // on-demand mode it stays off here, and pesar starts it at the first tick that finds an item
    // sold by weight, at most about two seconds later.
    if (m_configBalanca.modelo > 0) {
        if (!m_configBalanca.pesoManual) m_balanca->ativar(m_configBalanca);
        TimerPesar->start();
    }
    m_carregando = false;
}

// Queued because the callers are still inside showEvent: the dialog finishes being shown first and
// is then closed from the event loop.
void TformComerciosPreco::fecharDepois() { QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection); }

// Both accept and reject end here, so timers and scale stop however the dialog closes; a tick left
// running would act on a line already finished.
void TformComerciosPreco::done(int resultado)
{
    TimerBarras->stop();
    TimerPesar->stop();
    m_balanca->desativar();
    edQuantidade->setText(QStringLiteral("0"));
    m_gravar = {}; // the next opener brings its own
    TformDialogoBase::done(resultado);
}

void TformComerciosPreco::btnCarregarItensClick()
{
    QString erro;
    // A failed load returns with the old texts still in the boxes. showEvent does not look at
    // them: it tests m_item.encontrado and closes the dialog.
    if (!carregarItemLinha(itemid, &m_item, &erro)) {
        mensagens().erro(QStringLiteral("Erro: Carregar Itens\r") + erro);
        return;
    }
    edNome->setText(m_item.nome);
    edUnidade->setText(m_item.unidade);
    edCodigo->setText(m_item.barras);
    const QString caminho = itemCaminhoFoto(itemid);
    QPixmap imagem;
    // A file that exists but cannot be read as an image counts as no photo. The photo, the code
    // box and the wider window go together, so all three follow this flag.
    const bool comFoto = QFileInfo::exists(caminho) && imagem.load(caminho);
    foto->setPixmap(comFoto ? imagem : QPixmap());
    foto->setVisible(comFoto);
    edCodigo->setVisible(comFoto);
    resize(comFoto ? 700 : 525, height());
}

void TformComerciosPreco::btnCarregarPrecosClick()
{
    const bool compra = comerciotipo == kTipoComercioCompra || comerciotipo == kTipoComercioPedidoCompra ||
                        comerciotipo == kTipoComercioProducao;
    // One of the two price columns is shown at a time, depending on the document type.
    GridPrecos->setColumnHidden(1, !compra);
    GridPrecos->setColumnHidden(2, compra);
    GridPrecos->setRowCount(m_item.precos.size());
    for (int i = 0; i < m_item.precos.size(); ++i)
        preencherLinhaGrade(GridPrecos, i, {m_item.precos[i].nome, moedaOuVazio(m_item.precos[i].compra), moedaOuVazio(m_item.precos[i].venda)});
    // The result may be negative, for instance when there is no price to choose; the methods that
    // index the prices therefore test m_preco first.
    m_preco = precoInicialLinha(m_item.precos, barras);
    if (m_preco >= 0) GridPrecos->selectRow(m_preco);
    GridPrecosCellClick();
    // With a single price there is nothing to choose, so the grid is hidden and the window
    // shrinks. The price stays selected all the same.
    const bool varios = m_item.precos.size() >= 2;
    GridPrecos->setVisible(varios);
    resize(width(), varios ? 571 : 458);
}

// Applies the price at m_preco, replacing whatever was typed as unit price. With no valid index
// the box keeps its text and only the total is worked out again.
void TformComerciosPreco::GridPrecosCellClick()
{
    if (m_preco >= 0 && m_preco < m_item.precos.size()) {
        const PrecoItemLinha& p = m_item.precos[m_preco];
        const bool venda = comerciotipo == kTipoComercioVenda || comerciotipo == kTipoComercioOrcamento ||
                           comerciotipo == kTipoComercioProducao;
        edVrUnitario->setText(numero(venda ? p.venda : p.compra));
        if (!m_carregando) {
            // Another price has its own recipe and complements.
            btnCarregarInsumosClick();
            btnMostrarOcultarTabComplementosClick();
        }
    }
    btnCalcularTotalClick();
}

// The step is held inside the list. With three prices and index 2 chosen, Down gives 3, which is
// cut back to 2 and changes nothing, so a typed unit price survives a key press at either end.
void TformComerciosPreco::moverPreco(int passo)
{
    if (m_item.precos.size() < 2) return;
    const int novo = qBound(0, m_preco + passo, int(m_item.precos.size()) - 1);
    if (novo == m_preco) return;
    m_preco = novo;
    GridPrecos->selectRow(m_preco);
    GridPrecosCellClick();
}

// An empty box counts as a line still being typed and shows the zero amount. Text that is no
// number shows "-0,00" after the currency symbol, which sets it apart from a true zero without
// interrupting the typing with a message.
void TformComerciosPreco::btnCalcularTotalClick()
{
    if (edVrUnitario->text().trimmed().isEmpty() || edQuantidade->vazio()) {
        edValorTotal->setText(moedaOuVazio(0));
        return;
    }
    const std::optional<double> unitario = numeroDigitado(edVrUnitario->text());
    const std::optional<double> quantidade = edQuantidade->valor();
    if (!unitario || !quantidade) {
        edValorTotal->setText(simboloMoeda() + QStringLiteral(" -0,00"));
        return;
    }
    // The same total the line will store.
    edValorTotal->setText(moedaOuVazio(calcularTotaisLinha(*quantidade, 0, *unitario, totalEtiqueta()).vendatotal));
}

// Gives the label's total only while both boxes read as they did when the label was applied. If
// the quantity read "1,25", changing it to "1,3" drops the label's total and typing "1,25" again
// brings it back; "1,250" does not match, because texts are compared.
std::optional<double> TformComerciosPreco::totalEtiqueta() const
{
    // Another quantity or another price is a line of its own, priced by the kilo.
    if (!m_etiqueta || edQuantidade->text() != m_etiqueta->quantidade || edVrUnitario->text() != m_etiqueta->unitario)
        return std::nullopt;
    return m_etiqueta->total;
}

void TformComerciosPreco::carregarChecksClick()
{
    // The boxes belong to the previous item, so they are deleted before new ones are made. An item
    // without a category gets no options, and the whole notes tab is then hidden.
    qDeleteAll(checksObs);
    checksObs.clear();
    const QStringList opcoes = opcoesObservacao(m_item.categoriaId.isEmpty() ? QString() : m_item.obs);
    auto* camada = static_cast<QVBoxLayout*>(TabObservacoes->layout());
    for (const QString& o : opcoes) {
        auto* caixa = new QCheckBox(o, TabObservacoes);
        camada->insertWidget(camada->count() - 1, caixa);
        connect(caixa, &QCheckBox::toggled, this, [this, caixa] { marcarObs(caixa); });
        checksObs << caixa;
    }
    abas->setTabVisible(abas->indexOf(TabObservacoes), !checksObs.isEmpty());
}

// Ticking adds " *" and the option's text to the notes, and unticking takes it out. Setting the
// text sets off the conversion to capitals, so " *Sem sal" is held as " *SEM SAL"; the removal has
// to ignore case or it would find nothing.
void TformComerciosPreco::marcarObs(QCheckBox* caixa)
{
    const QString marca = QStringLiteral(" *") + caixa->text();
    QString t = memoobs->toPlainText();
    if (caixa->isChecked())
        t += marca;
    else
        t.remove(marca, Qt::CaseInsensitive);
    memoobs->setPlainText(t);
}

// Copies the recipe of the chosen price into the work file and reads it back from there, so
// removing an ingredient touches this line and not the register. Changing the price loads the
// recipe afresh, and earlier removals are lost.
void TformComerciosPreco::btnCarregarInsumosClick()
{
    m_insumos.clear();
    m_insumosCarregados = false;
    QString erro;
    if (!m_trabalhoAberto) m_trabalhoAberto = m_trabalho.abrir(&erro);
    if (!m_trabalhoAberto) {
        mensagens().erro(QStringLiteral("Erro ao criar tabela de insumos\r\r") + erro);
    } else if (m_preco >= 0 && !carregarInsumosTemp(m_trabalho.banco(), m_item.precos[m_preco].id, &erro)) {
        mensagens().erro(QStringLiteral("Erro ao incluir insumos:\r") + erro +
                         QStringLiteral("\r\rVerifique o cadastro dos itens, persistindo o problema, entre em contato "
                                        "com o suporte"));
    } else {
        m_insumos = m_preco >= 0 ? lerInsumosTemp(m_trabalho.banco()) : QList<InsumoTemp>();
        // Tells a recipe that was read, even an empty one, from one that failed to load.
        // btnSalvarClick sends the list of kept ingredients only in the first case, so a failure
        // is not passed on as if everything had been removed.
        m_insumosCarregados = m_preco >= 0;
    }
    GridInsumos->setRowCount(m_insumos.size());
    for (int i = 0; i < m_insumos.size(); ++i)
        preencherLinhaGrade(GridInsumos, i, {numero(m_insumos[i].quantidade), m_insumos[i].insumonome});
    abas->setTabVisible(abas->indexOf(TabInsumos), !m_insumos.isEmpty());
}

void TformComerciosPreco::btnRemoverInsumoClick()
{
    const int linha = GridInsumos->currentRow();
    if (linha < 0 || linha >= m_insumos.size()) return;
    QString erro;
    if (!removerInsumoTemp(m_trabalho.banco(), m_insumos[linha].id, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível remover o insumo."), erro));
        return;
    }
    // The list and the grid lose the same row, and only after the work file did, so a grid row
    // keeps pointing at the matching entry of m_insumos.
    m_insumos.removeAt(linha);
    GridInsumos->removeRow(linha);
}

void TformComerciosPreco::btnMostrarOcultarTabComplementosClick()
{
    abas->setTabVisible(abas->indexOf(TabComplementos), m_preco >= 0 && m_item.precos[m_preco].complementos);
}

// Offers the division only on sales and for an item whose meiominimo is above 1: a value of 2
// shows the button, 1 does not. The fractions of the previous line must also have been cleared
// from the work file; if that fails the button stays hidden, as old parts could join the new line.
void TformComerciosPreco::btnVerificarDivisaoClick()
{
    m_fracoes.clear();
    abas->setTabVisible(abas->indexOf(TabDivididos), false);
    bool oferecer = m_item.meiominimo > 1;
    if (oferecer) {
        if (!m_trabalhoAberto) m_trabalhoAberto = m_trabalho.abrir();
        oferecer = m_trabalhoAberto && m_trabalho.limparFracoes();
    }
    bntDivisao->setVisible(oferecer && comerciotipo == kTipoComercioVenda);
}

void TformComerciosPreco::bntDivisaoClick()
{
    if (!bntDivisao->isVisible() || m_preco < 0) return;
    TformComerciosDivisao divisao(this);
    // The division window writes to this dialog's own work file through the pointer. That is why
    // the fractions can be read here after it closes, and also why a cancelled division has to be
    // cleared.
    divisao.divisao = &m_trabalho;
    divisao.comercioid = comercioid;
    divisao.categoriaid = m_item.categoriaId;
    divisao.primeiroprecoid = m_item.precos[m_preco].id;
    divisao.primeiropreconome = m_item.precos[m_preco].nome;
    // Closing the window without confirming leaves the unit whole.
    if (divisao.exec() != QDialog::Accepted) m_trabalho.limparFracoes();
    exibirFracoes();
    if (!m_fracoes.isEmpty()) abas->setCurrentWidget(TabDivididos);
}

// The visibility of this tab is more than display: btnSalvarClick sends the fractions only while
// the tab is visible, so the list and the tab must be updated together.
void TformComerciosPreco::exibirFracoes()
{
    m_fracoes = m_trabalho.fracoes();
    GridDivisao->setRowCount(m_fracoes.size());
    for (int i = 0; i < m_fracoes.size(); ++i)
        preencherLinhaGrade(GridDivisao, i, {m_fracoes[i].ordem, m_fracoes[i].descricao, moedaOuVazio(m_fracoes[i].vendatotal)});
    abas->setTabVisible(abas->indexOf(TabDivididos), !m_fracoes.isEmpty());
}

void TformComerciosPreco::edAnimalDblClick()
{
    // The chooser comes from a hook that may not be set; the double click then does nothing. When
    // it returns no id, the earlier animal is cleared along with its text.
    const auto escolher = ganchosVendas().escolherAnimal.funcao();
    if (!escolher) return;
    QString texto;
    animalid = escolher(this, &texto);
    edAnimal->setText(animalid.isEmpty() ? QString() : texto);
}

void TformComerciosPreco::edEquipamentoDblClick()
{
    TformItensPesquisa* pesquisa = formItensPesquisa(this);
    // The search is narrowed to asset items before the choice, with the other kinds unticked and
    // locked. They are unlocked after the choice, so the lock does not outlast this use of the
    // search window.
    equipamentoid = escolherNaPesquisa<TformItensPesquisa>(*pesquisa, [](TformItensPesquisa& p) {
        p.limparFiltros();
        for (QCheckBox* c : {p.CheckProdutos, p.CheckInsumos, p.CheckComplementos, p.CheckServicos}) {
            c->setChecked(false);
            c->setEnabled(false);
        }
        p.CheckItensPatrimoniais->setChecked(true);
    });
    edEquipamento->setText(equipamentoid.isEmpty() ? QString() : pesquisa->valorSelecionado(QStringLiteral("nome")).toString());
    for (QCheckBox* c : {pesquisa->CheckProdutos, pesquisa->CheckInsumos, pesquisa->CheckComplementos,
                         pesquisa->CheckServicos})
        c->setEnabled(true);
}

// Runs every two seconds while a scale is configured. In the on-demand mode it starts the scale
// when this dialog is the active window and the item is sold in KG, and releases it as soon as
// either is no longer so, for example while a message box is in front.
void TformComerciosPreco::pesar()
{
    if (m_configBalanca.modelo <= 0) {
        TimerPesar->stop();
        return;
    }
    if (!m_configBalanca.pesoManual) return;
    // Read on demand: only while the operator looks at this dialog for an item sold by weight.
    const bool pesando = isVisible() && QApplication::activeWindow() == this &&
                         m_item.unidade.compare(kUnidadePeso, Qt::CaseInsensitive) == 0;
    if (!pesando) {
        m_balanca->desativar();
        return;
    }
    // A scale that fails to start ends the timer, so the failure does not repeat every two
    // seconds. F7 can still try it again during this showing.
    if (!m_balanca->ativo() && !m_balanca->ativar(m_configBalanca)) TimerPesar->stop();
}

void TformComerciosPreco::receberLeitura(const LeituraBalanca& l)
{
    if (!m_balanca->configurada()) {
        lbQuantidade->setText(QStringLiteral("No.") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        return;
    }
    // With the limit at 0.025, a reading of 0.020 is dropped and one of 0.350 goes into the box. A
    // quantity the opener locked is not changed by the scale.
    if (l.tipo != LeituraBalanca::Tipo::Peso || l.peso < kPesoMinimo || edQuantidade->isReadOnly()) return;
    edQuantidade->definirValor(l.peso);
    lbQuantidade->setText(QStringLiteral("Qtd.: [F7 atualiza]"));
    QFont f = lbQuantidade->font();
    f.setPointSize(18);
    lbQuantidade->setFont(f);
}

bool TformComerciosPreco::confirmarDoCampo()
{
    if (btnSalvar->isVisible() && btnSalvar->isEnabled()) btnSalvar->setFocus();
    btnSalvarClick();
    return true;
}

bool TformComerciosPreco::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        // The money and quantity boxes take every key: a letter dropped unseen turned "1e20" into
        // 120; the text is read whole on confirming and refused with a message.
        auto* k = static_cast<QKeyEvent*>(evento);
        const bool enter = ehEnter(k);
        // Enter is consumed even when the item has no price, so it neither confirms the line nor
        // reaches the dialog's own key handling.
        if (enter && (objeto == edQuantidade || objeto == edVrUnitario || objeto == edValorTotal || objeto == memoobs ||
                      objeto == GridPrecos || objeto == edNome)) {
            if (!m_item.precos.isEmpty()) confirmarDoCampo();
            return true;
        }
    } else if (evento->type() == QEvent::FocusIn && objeto == edQuantidade) {
        // Selecting is put off to the next turn of the event loop: when the focus comes from a
        // mouse click, the press handled after this event would undo the selection.
        QTimer::singleShot(0, edQuantidade, [this] { edQuantidade->selectAll(); });
    }
    return TformDialogoBase::eventFilter(objeto, evento);
}

// Checks from the cheapest to the dearest, and each refusal leaves the dialog open with its
// values. Only after all of them pass does it open the chooser, gather the line and write it, so a
// refused quantity or price costs the operator no choices already made.
void TformComerciosPreco::btnSalvarClick()
{
    // Stops a second confirm while one is running, and a late timer or shortcut after the dialog
    // has closed.
    if (m_gravando || !isVisible()) return;
    if (m_preco < 0 || m_preco >= m_item.precos.size()) {
        mensagens().avisar(QStringLiteral("AVISO: Produto sem preço cadastrado!"));
        return;
    }
    if (edQuantidade->vazio()) {
        mensagens().avisar(QStringLiteral("Informe a quantidade"));
        edQuantidade->setFocus();
        return;
    }
    const std::optional<double> lida = edQuantidade->lerValor();
    if (!lida) return;
    const double quantidade = *lida;
    // A typed unit price is kept as typed (the line's total is its own rounding), but a text
    // that is no price is refused rather than dropped for the register's price.
    std::optional<double> unitario;
    if (!edVrUnitario->text().trimmed().isEmpty()) {
        unitario = numeroDigitado(edVrUnitario->text());
        if (!unitario) {
            mensagens().avisar(mensagemNumeroInvalido(lbVrUnitario->text()));
            edVrUnitario->setFocus();
            return;
        }
    }
    // Zero or less only returns the focus to the box, without a message.
    if (quantidade <= 0) {
        edQuantidade->setFocus();
        return;
    }
    if (quantidade > kQuantidadeMaximaLinha) {
        mensagens().avisar(
            QStringLiteral("Verifique se digitou a quantidade corretamente, a quantidade máxima é 999999 itens."));
        edQuantidade->setFocus();
        return;
    }
    // A price, or a total, that no line column holds is refused here: stored, it would wrap the
    // sale's total.
    if (unitario) {
        const double total = calcularTotaisLinha(quantidade, 0, *unitario, totalEtiqueta()).vendatotal;
        // The first problem found is the one told: a price beyond the limit for typed money, then
        // a price its column cannot hold, then a total its column cannot hold. The limit is tested
        // on the absolute value, so a large negative price is caught too.
        QString problema = std::fabs(*unitario) >= kMaiorDinheiroDigitado ? mensagemNumeroInvalido(lbVrUnitario->text())
                           : problemaValorColuna(QStringLiteral("comerciositens"), QStringLiteral("vendaunitario"),
                                                 *unitario, lbVrUnitario->text());
        if (problema.isEmpty())
            problema = problemaValorColuna(QStringLiteral("comerciositens"), QStringLiteral("vendatotal"), total,
                                           QStringLiteral("Valor Total"));
        if (!problema.isEmpty()) {
            mensagens().avisar(problema);
            edVrUnitario->setFocus();
            return;
        }
    }
    // Set before the chooser opens, because its event loop lets keys and timers through. Each way
    // out from here has to clear it, or the dialog would refuse further confirms until shown
    // again.
    m_gravando = true;
    const PrecoItemLinha& preco = m_item.precos[m_preco];
    LinhaPrecoComercio linha;
    {
        TformComerciosPrecoComplementos escolha(this);
        escolha.quantidadeItemPrincipal = quantidade;
        escolha.comercioid = comercioid;
        escolha.categoriaid = m_item.categoriaId;
        escolha.precoid = preco.id;
        // The load reads the ids set just above, and the question whether complements are
        // mandatory is asked after it. The chooser is therefore built on each confirm, even when
        // it ends up not being displayed.
        escolha.btnCarregarTabelasClick();
        if (escolha.ComplementosObrigatorios() || mostrarComplemento) {
            escolha.exec();
            // Leaving the chooser without a valid choice cancels this confirm alone; the dialog
            // stays open with its boxes untouched.
            if (!escolha.complementosValidados) {
                m_gravando = false;
                return;
            }
            linha.complementos = escolha.escolhidos();
        }
    }
    linha.id = id;
    linha.comercioId = comercioid;
    linha.itemId = itemid;
    linha.precoId = preco.id;
    linha.nomeItem = edNome->text();
    linha.observacao = memoobs->toPlainText();
    linha.quantidade = quantidade;
    linha.valorUnitario = unitario;
    linha.totalEtiqueta = totalEtiqueta();
    linha.animalId = animalid;
    linha.equipamentoId = equipamentoid;
    if (abas->isTabVisible(abas->indexOf(TabDivididos))) linha.fracoes = m_trabalho.fracoes();
    if (m_insumosCarregados) {
        QStringList mantidos;
        for (const InsumoTemp& i : std::as_const(m_insumos)) mantidos << i.insumoid;
        linha.insumosMantidos = mantidos;
    }
    QString erro;
    // An opener that supplied its own writer receives the line instead of the usual routine. Both
    // answer with the same results, so what follows does not depend on who stored the line.
    const ResultadoLinha r = m_gravar ? m_gravar(linha, &erro) : comercioGravarLinhaPreco(linha, &erro);
    m_gravando = false;
    switch (r) {
    case ResultadoLinha::Gravada:
        // The stored line has taken its fractions, so they are cleared from the work file before
        // the dialog serves another one.
        m_trabalho.limparFracoes();
        m_fracoes.clear();
        edQuantidade->setText(QStringLiteral("0"));
        accept();
        return;
    case ResultadoLinha::QuantidadeInvalida:
    case ResultadoLinha::SemDireito:
        mensagens().avisar(erro);
        // The operator can put this right, so the dialog stays open on the quantity. A closed or
        // missing document, handled below, cannot be mended here, and the dialog closes instead.
        edQuantidade->setFocus();
        return;
    case ResultadoLinha::ComercioFechado:
    case ResultadoLinha::NaoEncontrado:
        mensagens().avisar(erro);
        reject();
        return;
    case ResultadoLinha::Falhou:
        break;
    }
    // Nothing was written: the operator may try again or cancel.
    avisarFalhaInclusaoItem(erro);
}

// The dialog returned may have served an earlier line, so the caller has to run prepararLinha on
// it before showing it.
TformComerciosPreco* formComerciosPreco(QWidget* pai) { return janelaUnica<TformComerciosPreco>(pai); }
