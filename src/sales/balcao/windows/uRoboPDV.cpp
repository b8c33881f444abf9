/*
 * Runs the self-service station window, where customers weigh products or scan codes. The window
 * builds the pages and passes scale readings and typed codes to m_estacao, which answers through
 * signals and callbacks that update the labels, cart, sounds, printing and log. Settings are
 * written to the local INI file when clicked, and lerOpcoes copies them from the widgets into
 * m_estacao.opcoes. showEvent restores settings, products and an empty cart; btnIniciarClick then
 * activates the scales and switches to the service page. Leaving goes through sair, which asks for
 * a password and stops the timers and scales.
 */
#include "sales/balcao/windows/uRoboPDV.h"

#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "platform/pastaPrograma.h"
#include "devices/funcaoBalancaPesar.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/balcao/windows/uBalancaConfig.h"
#include "sales/impressao/windows/uComerciosCupom.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSqlQuery>
#include <QScreen>
#include <QSoundEffect>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QUrl>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Section for the radio groups and the chosen products. The check boxes are read from the section
// "ConfigsCheckboxs" instead.
const QString kSecao = QStringLiteral("formRoboPDV");
const QString kConfigLocal = kArquivoConfigLocal;
const QString kAguardando = QStringLiteral("Aguardando Leitor/Pesagem");

// Builds a titled box of radio buttons whose ids are their positions in opcoes. Those ids are what
// gets saved and what the station receives, so reordering the captions changes the meaning of
// settings already stored.
QButtonGroup* grupo(const QString& titulo, const QStringList& opcoes, QWidget* pai, QLayout* onde)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* l = new QVBoxLayout(caixa);
    auto* g = new QButtonGroup(caixa);
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes.at(i), caixa);
        g->addButton(r, i);
        l->addWidget(r);
    }
    onde->addWidget(caixa);
    return g;
}

// Restores a saved choice, falling back to id 1, the second option. A stored "2" picks the third
// button; a missing key reads as "1"; "abc", or "2" in a group of two, also ends at 1. setChecked
// does not emit idClicked, so restoring writes nothing back to the file.
void selecionar(QButtonGroup* g, const QString& chave)
{
    bool ok = false;
    const int i = lerINIString(kSecao, chave, kConfigLocal, QStringLiteral("1")).toInt(&ok);
    if (ok && g->button(i)) g->button(i)->setChecked(true);
    else if (g->button(1)) g->button(1)->setChecked(true);
}
}

// The pages come first, because the ligar methods connect widgets that the montar methods create.
TformRoboPDV::TformRoboPDV(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formRoboPDV"), pai, Opcoes{.guardarPosicao = false, .pintarCampos = true})
{
    setWindowTitle(QStringLiteral(".:: Autoatendimento - Quorvel - Atendimento Robôtizado - Use a tecla [ESC] para Sair  - v") +
                   obterVersaoExe() + QStringLiteral(" ::."));
    auto* raiz = new QVBoxLayout(this);
    abas = new QTabWidget(this);
    // Out of full screen the station's pages scroll on the smallest screen.
    raiz->addWidget(areaRolavel(abas, this));

    // The order of these calls fixes the tab indexes: Iniciar is 0 and Autoatendimento is 1, the
    // index that btnIniciarClick selects.
    montarPaginaInicio();
    montarPaginaAtendimento();
    montarPaginaConfiguracoes();

    memoLogs = new QPlainTextEdit(abas);
    memoLogs->setReadOnly(true);
    abas->addTab(memoLogs, QStringLiteral("Logs"));

    auto* barra = new QHBoxLayout;
    // The reference to the pointer fills the array itself. Slot 0 later shows the last weight, and
    // slots 1 and 2 the live reading of the scale with that number.
    for (QLabel*& p : painelStatus) {
        p = new QLabel(this);
        barra->addWidget(p);
    }
    raiz->addLayout(barra);

    ligarConfiguracoes();
    ligarEstacao();
    ligarTeclas();
    balancaEtiquetaCarregar();
}

// Returns the page with its layout already cast, which relies on novaPagina installing a
// QVBoxLayout.
std::pair<QWidget*, QVBoxLayout*> TformRoboPDV::novaAba(const QString& titulo)
{
    QWidget* pagina = novaPagina(abas, titulo);
    return {pagina, static_cast<QVBoxLayout*>(pagina->layout())};
}

void TformRoboPDV::montarPaginaInicio()
{
    auto [iniciar, li] = novaAba(QStringLiteral("Iniciar"));
    // Broken by hand: a wrapped caption inside the scrolled pages would make them trade a
    // horizontal bar for the vertical one.
    li->addWidget(new QLabel(
        QStringLiteral("Para o autoatendimento você precisa de uma balança para os produtos pesados, de um leitor de "
                       "código de barras para as comandas\nou os produtos com código e, para a numeração automática "
                       "das comandas, de uma impressora."),
        iniciar));
    checkModoTeste = new QCheckBox(QStringLiteral("Modo Teste"), iniciar);
    checkTelaCheia = new QCheckBox(QStringLiteral("Tela Cheia"), iniciar);
    checkTelaCheia->setChecked(true);
    btnIniciar = new QPushButton(QStringLiteral("Iniciar o Autoatendimento"), iniciar);
    li->addWidget(checkModoTeste);
    li->addWidget(checkTelaCheia);
    li->addWidget(btnIniciar);
    li->addStretch();
}

void TformRoboPDV::montarPaginaAtendimento()
{
    auto [atendimento, la] = novaAba(QStringLiteral("Autoatendimento"));
    lbEmpresa = new QLabel(SessaoGlobal.empresaNome, atendimento);
    lbStatus = new QLabel(kAguardando, atendimento);
    QFont grande = lbStatus->font();
    grande.setPointSize(28);
    grande.setBold(true);
    lbStatus->setFont(grande);
    lbStatus->setWordWrap(true);
    lbComanda = new QLabel(atendimento);
    lbComanda->setFont(grande);
    lbComanda->setVisible(false);
    lbTotal = new QLabel(atendimento);
    lbTotal->setFont(grande);
    lbTotal->setVisible(false);
    // The column order must match the list of texts that atualizarCarrinho writes.
    gradeCarrinho = new QTableWidget(0, 4, atendimento);
    gradeCarrinho->setHorizontalHeaderLabels(
        {QStringLiteral("Descrição"), QStringLiteral("Quantidade"), QStringLiteral("Unitário"), QStringLiteral("Total")});
    gradeCarrinho->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gradeCarrinho->setEditTriggers(QAbstractItemView::NoEditTriggers);
    edCodigo = new QLineEdit(atendimento);
    btnImprimirLivre = new QPushButton(QStringLiteral("IMPRIMIR LIVRE"), atendimento);
    // Stays hidden until carregarProdutos finds a fixed-price product or btnIniciarClick applies
    // the swap option.
    btnImprimirLivre->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lbEmpresa, lbStatus, lbComanda, lbTotal, gradeCarrinho, edCodigo,
                                                      btnImprimirLivre})
        la->addWidget(w);
}

void TformRoboPDV::montarPaginaConfiguracoes()
{
    auto [config, lc] = novaAba(QStringLiteral("Configurações"));
    // The position becomes opcoes.ordem: 0 any order, 1 comanda first, 2 weight first. Without a
    // saved choice, selecionar picks 1.
    GrupoOrdemAcoes = grupo(QStringLiteral("Ordem das ações"),
                            {QStringLiteral("Permitir ler a comanda ou peso em qualquer ordem"),
                             QStringLiteral("Primeiro ler comanda depois ler o peso"),
                             QStringLiteral("Primeiro ler o peso depois ler a comanda")},
                            config, lc);
    // The position becomes opcoes.impressao; without a saved choice it is 1, weight alone.
    GrupoImpressao = grupo(QStringLiteral("Impressão"), {QStringLiteral("Peso e Valor"), QStringLiteral("Somente Peso")}, config, lc);
    auto* produtos = new QFormLayout;
    edBalanca1 = new QLineEdit(config);
    edBalanca2 = new QLineEdit(config);
    edLivre = new QLineEdit(config);
    // The number paired with each field selects its settings key in escolherProduto. The fields
    // are read-only because they show a product's description and price, while the value kept is a
    // price id.
    for (auto [e, qual] : {std::pair{edBalanca1, 1}, std::pair{edBalanca2, 2}, std::pair{edLivre, 3}}) {
        e->setReadOnly(true);
        aoDuploClique(e, [this, qual] { escolherProduto(qual); return false; });
    }
    produtos->addRow(QStringLiteral("PRODUTO PRINCIPAL KG (Balança 01) (Duplo Clique p/ Escolher)"), edBalanca1);
    produtos->addRow(QStringLiteral("PRODUTO SECUNDÁRIO KG (Balança 02) (Duplo Clique p/ Escolher)"), edBalanca2);
    produtos->addRow(QStringLiteral("PRODUTO PADRÃO PREÇO FIXO (Livre, À Vontade) (Duplo Clique p/ Escolher)"), edLivre);
    lc->addLayout(produtos);
    // The station's options in their order, each named for the settings it is kept in.
    using T = TformRoboPDV;
    // Each row pairs a pointer to a member with the box's name and caption, so one loop can create
    // the box, store it in its field and connect it.
    const struct
    {
        QCheckBox* T::*caixa;
        const char* nome;
        QString legenda;
    } opcoes[] = {
        {&T::checkComandaAutomatica, "checkComandaAutomatica",
         QStringLiteral("Gerar Comandas Automáticas (Gera um número sequencial para cada pesagem ou leitura de código de "
                        "barras)")},
        {&T::checkImprimirComanda, "checkImprimirComanda",
         QStringLiteral("Imprimir Comandas (Imprimir na impressora padrão de cada produto)")},
        {&T::formRoboPDVBloquePesosIguais, "formRoboPDVBloquePesosIguais",
         QStringLiteral("Não ler 2 pesos iguais seguidos (Isso evita duplicar o pedido, se o cliente esquecer o Produto na "
                        "Balança)")},
        {&T::formRoboPDVBloqueiaComandaRepetida, "formRoboPDVBloqueiaComandaRepetida",
         QStringLiteral("Não ler a mesma comanda 2 vezes seguidas. (Isso evita registros duplicados pelo cliente)")},
        {&T::formRoboPDVPermitirDigitarCodigo, "formRoboPDVPermitirDigitarCodigo",
         QStringLiteral("Permitir Digitar Código de Barras do Produto (Permite que você adicione o produto pelo leitor ou "
                        "digitando o código do mesmo)")},
        {&T::formRoboPDVOcultarGrid, "formRoboPDVOcultarGrid",
         QStringLiteral("Ocultar Lista de Produtos (oculta os produtos que estão sendo adicionados)")},
        {&T::formRoboPDVLimitarUmProduto, "formRoboPDVLimitarUmProduto",
         QStringLiteral("Limitar apenas 1 produto por vez por comanda.")},
        {&T::formRoboPDVTrocarPesoPorLivre, "formRoboPDVTrocarPesoPorLivre",
         QStringLiteral("Permitir Cliente Trocar Peso por Livre")},
        {&T::formRoboPDVPesoLivreAutomatico, "formRoboPDVPesoLivreAutomatico",
         QStringLiteral("Trocar Automático para Peso Livre Quando Valor do Peso For Maior")},
    };
    for (const auto& o : opcoes) {
        QCheckBox* c = caixaSelecao(config, QString::fromLatin1(o.nome), o.legenda);
        this->*o.caixa = c;
        lc->addWidget(c);
        // clicked answers the user but not setChecked, so restoring the boxes in showEvent neither
        // saves them again nor triggers the rules below.
        connect(c, &QCheckBox::clicked, this, [this, c] {
            // Automatic comandas switch printing on too. The box set from code emits no clicked
            // signal, so it has to be saved here explicitly. The link runs one way: clearing the
            // printing box later leaves automatic comandas checked.
            if (c == checkComandaAutomatica && c->isChecked()) {
                checkImprimirComanda->setChecked(true);
                salvarCheckBox(checkImprimirComanda);
            }
            // Likewise, the automatic swap to the fixed price switches on the permission to swap.
            if (c == formRoboPDVPesoLivreAutomatico && c->isChecked()) {
                formRoboPDVTrocarPesoPorLivre->setChecked(true);
                salvarCheckBox(formRoboPDVTrocarPesoPorLivre);
            }
            salvarCheckBox(c);
            // Hands the new choice to the station at once, without waiting for the next start.
            lerOpcoes();
        });
    }
    auto* botoesBalanca = new QHBoxLayout;
    btnConfigurarBalanca1 = new QPushButton(QStringLiteral("Configurar Balança 01"), config);
    btnConfigurarBalanca2 = new QPushButton(QStringLiteral("Configurar Balança 02"), config);
    botoesBalanca->addWidget(btnConfigurarBalanca1);
    botoesBalanca->addWidget(btnConfigurarBalanca2);
    lc->addLayout(botoesBalanca);
    lc->addStretch();
}

void TformRoboPDV::ligarConfiguracoes()
{
    // The saved number is the button id, which selecionar reads back through the same key.
    connect(GrupoOrdemAcoes, &QButtonGroup::idClicked, this, [this](int i) {
        gravarINIString(kSecao, QStringLiteral("GrupoOrdemAcoesIndex"), QString::number(i), kConfigLocal);
        lerOpcoes();
    });
    connect(GrupoImpressao, &QButtonGroup::idClicked, this, [this](int i) {
        gravarINIString(kSecao, QStringLiteral("GrupoImpressaoIndex"), QString::number(i), kConfigLocal);
        lerOpcoes();
    });
    connect(btnIniciar, &QPushButton::clicked, this, &TformRoboPDV::btnIniciarClick);
    connect(btnImprimirLivre, &QPushButton::clicked, this, [this] { m_estacao.imprimirLivre(); });
    connect(edCodigo, &QLineEdit::returnPressed, this, &TformRoboPDV::edCodigoEnter);
    // The section is captured by value because the loop variable is gone by the time of the click.
    // btnIniciarClick passes the same two section names when it activates the scales.
    for (auto [botao, secao] : {std::pair{btnConfigurarBalanca1, QStringLiteral("PDVBalanca1")},
                                std::pair{btnConfigurarBalanca2, QStringLiteral("PDVBalanca2")}})
        connect(botao, &QPushButton::clicked, this, [this, secao] {
            TformBalancaConfig j(this);
            j.balancaid = secao;
            j.exec();
        });
}

// Signals carry the station's news to the screen. The function members cover what the station asks
// the window to do: play a sound, print a coupon, or return a reading from scale 1.
void TformRoboPDV::ligarEstacao()
{
    connect(&m_estacao, &EstacaoAutoatendimento::statusMudou, lbStatus, &QLabel::setText);
    connect(&m_estacao, &EstacaoAutoatendimento::registro, memoLogs, &QPlainTextEdit::appendPlainText);
    connect(&m_estacao, &EstacaoAutoatendimento::carrinhoMudou, this, &TformRoboPDV::atualizarCarrinho);
    connect(&m_estacao, &EstacaoAutoatendimento::totalMudou, this, [this](const QString& texto, bool visivel) {
        lbTotal->setText(texto);
        lbTotal->setVisible(visivel);
    });
    // Clearing and focusing together leave the box ready for the reader, which types into
    // whichever widget has the focus.
    connect(&m_estacao, &EstacaoAutoatendimento::focarCodigo, this, [this] {
        edCodigo->clear();
        edCodigo->setFocus();
    });
    m_estacao.tocarSom = [this](const QString& nome) { tocar(nome); };
    m_estacao.imprimirCupom = [this](const QString& id) { imprimirCupom(id); };
    m_estacao.lerBalanca1 = [this] {
        // An inactive scale answers with an empty reading and is not asked for a weight.
        if (!m_balanca1.ativo()) return LeituraBalanca{};
        return m_balanca1.lerPeso(1000);
    };
    // Both scales share one handler, with n as status slot and scale number. A reading of 0.35
    // from scale 2 shows as "Balança 02 => 0,350kg" and is then passed on with the number 2 and
    // that scale's model.
    for (auto [b, n] : {std::pair{&m_balanca1, 1}, std::pair{&m_balanca2, 2}})
        connect(b, &LeitorBalanca::leitura, this, [this, b, n](const LeituraBalanca& l) {
            painelStatus[n]->setText(QStringLiteral("Balança 0%1 => ").arg(n) +
                                     localeBR().toString(valorLeituraBalanca(l), 'f', 3) + QStringLiteral("kg"));
            m_estacao.receberPeso(n, l, b->modelo());
        });
    // Refreshes the status labels once a second, from showEvent until sair stops it.
    TimerUltimoPeso.setInterval(1000);
    connect(&TimerUltimoPeso, &QTimer::timeout, this, &TformRoboPDV::atualizarStatus);
}

void TformRoboPDV::ligarTeclas()
{
    atalho(Qt::Key_Escape, [this] { sair(); });
    atalho(Qt::Key_F3, [this] { edCodigo->setFocus(); });
    atalho(Qt::Key_F5, [this] { atualizarCarrinho(); });
    atalho(Qt::Key_F12, [this] { m_estacao.esquecer(); });
    // Clicks on these widgets are caught by eventFilter. For the grid the filter sits on the
    // viewport, because that is the widget that receives a table's mouse events.
    for (QWidget* w : std::initializer_list<QWidget*>{lbStatus, lbTotal, lbComanda, gradeCarrinho->viewport()})
        w->installEventFilter(this);
}

// Also covers a window destroyed without passing through sair. After a normal exit the scales are
// deactivated a second time here.
TformRoboPDV::~TformRoboPDV()
{
    m_balanca1.desativar();
    m_balanca2.desativar();
}

// Looks in the program folder first and then falls back to the executables folder. The second path
// is returned without checking that the file exists.
QString TformRoboPDV::arquivoSom(const QString& nome)
{
    const QString arquivo = QStringLiteral("sounds/") + nome + QStringLiteral(".wav");
    const QString noPrograma = caminhoPrograma(arquivo);
    if (QFileInfo::exists(noPrograma)) return noPrograma;
    return pastaExecutaveis() + arquivo;
}

void TformRoboPDV::tocar(const QString& nome)
{
    // A station without an audio device (or a missing file) simply stays silent.
    QSoundEffect*& s = m_sons[nome];
    // Each sound is created on first use and kept in m_sons. Since s refers to the entry in the
    // map, assigning it stores the new effect, which the window owns.
    if (!s) {
        s = new QSoundEffect(this);
        s->setSource(QUrl::fromLocalFile(arquivoSom(nome)));
    }
    // A different sound still playing is cut off, so two never overlap. The same sound is just
    // played again.
    if (m_tocando && m_tocando != s) m_tocando->stop();
    m_tocando = s;
    s->play();
}

// Copies the widgets into the station's options, so it must run after the widgets change. The
// option that hides the grid is not among them: btnIniciarClick reads its box directly.
void TformRoboPDV::lerOpcoes()
{
    OpcoesEstacao& o = m_estacao.opcoes;
    // checkedId is -1 when no button is checked; qMax turns that into the first option.
    o.ordem = qMax(0, GrupoOrdemAcoes->checkedId());
    o.impressao = qMax(0, GrupoImpressao->checkedId());
    o.comandaAutomatica = checkComandaAutomatica->isChecked();
    o.imprimirComanda = checkImprimirComanda->isChecked();
    o.bloquearPesosIguais = formRoboPDVBloquePesosIguais->isChecked();
    o.bloquearComandaRepetida = formRoboPDVBloqueiaComandaRepetida->isChecked();
    o.permitirDigitarCodigo = formRoboPDVPermitirDigitarCodigo->isChecked();
    o.limitarUmProduto = formRoboPDVLimitarUmProduto->isChecked();
    o.trocarPesoPorLivre = formRoboPDVTrocarPesoPorLivre->isChecked();
    o.pesoLivreAutomatico = formRoboPDVPesoLivreAutomatico->isChecked();
}

// Runs on every show, including the one btnIniciarClick causes for full screen, so settings are
// read again and the cart is emptied then too.
void TformRoboPDV::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    m_estacao.empresaid = empresaid;
    // The object name is the key in the file, so renaming a box loses its saved value. A box
    // without one starts unchecked.
    for (QCheckBox* c : {checkComandaAutomatica, checkImprimirComanda, formRoboPDVBloquePesosIguais,
                         formRoboPDVBloqueiaComandaRepetida, formRoboPDVPermitirDigitarCodigo, formRoboPDVOcultarGrid,
                         formRoboPDVLimitarUmProduto, formRoboPDVTrocarPesoPorLivre, formRoboPDVPesoLivreAutomatico})
        c->setChecked(lerINIBoolean(QStringLiteral("ConfigsCheckboxs"), c->objectName(), kConfigLocal, false));
    selecionar(GrupoOrdemAcoes, QStringLiteral("GrupoOrdemAcoesIndex"));
    selecionar(GrupoImpressao, QStringLiteral("GrupoImpressaoIndex"));
    // Has to follow the restoring above, or the station would keep the options from before.
    lerOpcoes();
    carregarProdutos();
    m_estacao.comandaautomatica = roboPrimeiraComandaAutomatica(empresaid);
    m_estacao.carrinho.clear();
    atualizarCarrinho();
    TimerUltimoPeso.start();
}

// Fills the station's three products from their saved price ids. A slot whose product is not
// defined gets a blank field.
void TformRoboPDV::carregarProdutos()
{
    const auto ler = [](const QString& chave, bool ativo, ProdutoEstacao* p, QLineEdit* campo) {
        roboLerProduto(lerINIString(kSecao, chave, kConfigLocal, {}), ativo, p);
        campo->setText(p->definido() ? p->descricao + QStringLiteral(" - ") + floatParaMoeda(p->valor) : QString());
    };
    ler(QStringLiteral("balanca1_precoid"), true, &m_estacao.balanca1, edBalanca1);
    ler(QStringLiteral("balanca2_precoid"), true, &m_estacao.balanca2, edBalanca2);
    ler(QStringLiteral("livre_precoid"), false, &m_estacao.livre, edLivre);
    // The button is offered when a fixed-price product exists. btnIniciarClick later decides again
    // by the swap option.
    btnImprimirLivre->setVisible(m_estacao.livre.definido());
}

// Lets the user pick an item and saves the id of its price under the key for qual. An empty
// choice, an item without a price or a failed query saves an empty id, which clears the slot.
void TformRoboPDV::escolherProduto(int qual)
{
    static const QString chaves[] = {QStringLiteral("balanca1_precoid"), QStringLiteral("balanca2_precoid"),
                                     QStringLiteral("livre_precoid")};
    const QString itemId =
        escolherNaPesquisa<TformItensPesquisa>(*formItensPesquisa(this), [](TformItensPesquisa& p) { p.limparFiltros(); });
    QString precoId;
    if (!itemId.isEmpty()) {
        QSqlQuery q(formBanco().Banco());
        // An item may have several prices; the ordering makes the one with the lowest id win each
        // time.
        q.prepare(QStringLiteral("SELECT p.\"id\" FROM \"itens\" i JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
                                 "WHERE i.\"id\" = ? ORDER BY p.\"id\""));
        q.addBindValue(itemId);
        if (q.exec() && q.next()) precoId = q.value(0).toString();
    }
    // Maps 1, 2 and 3 to indexes 0, 1 and 2. qBound keeps other numbers inside the array, so 0
    // would use the first key.
    gravarINIString(kSecao, chaves[qBound(1, qual, 3) - 1], precoId, kConfigLocal);
    carregarProdutos();
}

// Activates one scale from its saved settings. A model of 0 or less means none is configured, and
// the method returns without touching the reader.
void TformRoboPDV::configurarBalanca(LeitorBalanca& b, const QString& secao, const QString& portaPadrao,
                                     const QString& log, const QString& rotulo)
{
    ConfiguracaoBalanca c = lerConfiguracaoBalanca(secao);
    if (c.modelo <= 0) return;
    // The default port applies when the key is absent from the file, so a port that was saved
    // takes precedence.
    if (!ArquivoINI(QStringLiteral("balancas.ini")).existe(secao, QStringLiteral("cmbPortaSerial"))) c.porta = portaPadrao;
    // Stops the reader before it is set up again, since the start button can be pressed with the
    // scale already running.
    b.desativar();
    b.definirArquivoLog(caminhoPrograma(log));
    QString erro;
    // A failure goes to the log and does not stop the start; the caller checks ativo() afterwards.
    if (!b.ativar(c, &erro, 1000)) memoLogs->appendPlainText(rotulo + erro);
    // Holds the window's thread for 100 ms after the attempt, whether or not it worked.
    QThread::msleep(100);
}

// Starts the station, then activates the scales, and changes the window last. The options are read
// first so that iniciar already sees the current ones.
void TformRoboPDV::btnIniciarClick()
{
    lerOpcoes();
    m_estacao.iniciar();
    configurarBalanca(m_balanca1, QStringLiteral("PDVBalanca1"), QStringLiteral("COM1"), QStringLiteral("logs/log_balanca.txt"),
                      QStringLiteral("Erro Balança1: "));
    configurarBalanca(m_balanca2, QStringLiteral("PDVBalanca2"), QStringLiteral("COM2"), QStringLiteral("logs/log_balanca2.txt"),
                      QStringLiteral("Erro Balança2: "));
    // One active scale is enough to rearm and start the wake-up timer. With none, the station goes
    // on with codes alone.
    if (m_balanca1.ativo() || m_balanca2.ativo()) {
        m_estacao.rearmar();
        m_estacao.TimerAcordaBalanca.start();
    }
    abas->setCurrentIndex(1);
    // Without the tab bar the customer stays on the service page; test mode keeps the other pages
    // within reach.
    abas->tabBar()->setVisible(checkModoTeste->isChecked());
    gradeCarrinho->setVisible(!formRoboPDVOcultarGrid->isChecked());
    if (checkTelaCheia->isChecked()) {
        // Changing the window flags hides a visible window, which is why show() follows.
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        if (QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) setGeometry(tela->geometry());
        show();
    }
    // The box is flattened instead of hidden because a hidden widget cannot hold the focus, and
    // the reader's keystrokes still have to land here.
    if (!formRoboPDVPermitirDigitarCodigo->isChecked()) edCodigo->setFixedHeight(0);
    edCodigo->setFocus();
    // Must come after show(), since that runs showEvent, where carregarProdutos sets this same
    // button by whether a product is defined.
    btnImprimirLivre->setVisible(formRoboPDVTrocarPesoPorLivre->isChecked());
}

// Empties the box before the code is handled, so the next scan does not get appended to this one.
void TformRoboPDV::edCodigoEnter()
{
    const QString codigo = edCodigo->text();
    edCodigo->clear();
    m_estacao.lerCodigo(codigo);
}

// Rewrites the grid from the station's cart. setRowCount drops surplus rows, and setItem takes
// ownership of the new cell and deletes the one it replaces.
void TformRoboPDV::atualizarCarrinho()
{
    const QList<LinhaCarrinho>& c = m_estacao.carrinho;
    gradeCarrinho->setRowCount(int(c.size()));
    for (int i = 0; i < c.size(); ++i) {
        const LinhaCarrinho& l = c.at(i);
        const QStringList textos{l.descricao, localeBR().toString(l.quantidade, 'f', 3), floatParaMoeda(l.valorunitario),
                                 floatParaMoeda(l.valortotal)};
        for (int j = 0; j < textos.size(); ++j) gradeCarrinho->setItem(i, j, new QTableWidgetItem(textos.at(j)));
    }
}

void TformRoboPDV::atualizarStatus()
{
    const EstacaoAutoatendimento& e = m_estacao;
    painelStatus[0]->setText(QStringLiteral("Último Peso: ") + localeBR().toString(e.ultimopeso, 'f', 3) + QStringLiteral("KG"));
    lbComanda->setText(QStringLiteral("Comanda: ") + e.comanda);
    lbComanda->setVisible(!e.comanda.trimmed().isEmpty());
    // One line in the cart, say 0.350, shows "Qtd.: 0,350 | Valor: " and the total; with several
    // lines just the total appears. A total of zero leaves the label as it is, since hiding it is
    // done through totalMudou.
    if (e.total > 0) {
        lbTotal->setText(e.carrinho.size() == 1 ? QStringLiteral("Qtd.: ") + localeBR().toString(e.carrinho.first().quantidade, 'f', 3) +
                                                       QStringLiteral(" | Valor: ") + floatParaMoeda(e.total)
                                                 : floatParaMoeda(e.total));
        lbTotal->setVisible(true);
    }
}

// Prints without showing the coupon window: aoMostrar is called directly, after the sale id and
// print type are set, and then the print button's handler. A failure is written to the log, so no
// message box blocks the station.
void TformRoboPDV::imprimirCupom(const QString& comercioId)
{
    TformComerciosCupom cupom(this);
    cupom.comercioid = comercioId;
    cupom.OrigemID = QStringLiteral("CupomNaoFiscal0");
    cupom.tipodeimpressao = kImpressaoCupom;
    cupom.aoMostrar();
    if (!cupom.btnImprimirClick())
        memoLogs->appendPlainText(QStringLiteral("Erro ao Imprimir: ") + cupom.ultimoErro());
}

// QSaveFile replaces the target on commit, so the previous log survives if writing fails. Each
// successful save overwrites the file instead of adding to it.
void TformRoboPDV::salvarLogs()
{
    QSaveFile f(caminhoPrograma(QStringLiteral("AutoAtendimentoLogs.txt")));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(memoLogs->toPlainText().toUtf8());
        f.commit();
    }
}

// Returns true when the window was really left. A cancelled prompt or a wrong password returns
// false before anything is stopped, so the station keeps working.
bool TformRoboPDV::sair()
{
    QString senha;
    if (!mensagens().perguntarTexto(QStringLiteral("Sair do Autoatendimento"),
                                    QStringLiteral("Senha do funcionário para sair do autoatendimento:"), senha, true))
        return false;
    if (!roboConferirSenhaSaida(senha)) {
        mensagens().avisar(QStringLiteral("Senha incorreta! O autoatendimento continua aberto."));
        edCodigo->setFocus();
        return false;
    }
    // Set before closing so that a further call to reject passes straight through instead of
    // asking for the password again.
    m_saindo = true;
    m_estacao.TimerAcordaBalanca.stop();
    TimerUltimoPeso.stop();
    m_balanca1.desativar();
    m_balanca2.desativar();
    // Saved after the scales stop, so that what they logged up to then is included.
    salvarLogs();
    // Calls the base version directly, because this class's own reject would lead back to sair.
    TformDialogoBase::reject();
    return true;
}

void TformRoboPDV::reject()
{
    // Closing the window (Esc included) never leaves the station without the password.
    if (m_saindo) {
        TformDialogoBase::reject();
        return;
    }
    sair();
}

// Returns the focus to the code box when the customer touches a label or the cart, so the next
// scan is not lost. The event is still passed on to the base class.
bool TformRoboPDV::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress &&
        (alvo == lbStatus || alvo == lbTotal || alvo == lbComanda || alvo == gradeCarrinho->viewport()))
        edCodigo->setFocus();
    return TformDialogoBase::eventFilter(alvo, e);
}
