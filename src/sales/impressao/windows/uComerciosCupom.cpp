/*
 * Shows the text of one sale and prints it, either as a receipt or, when producao() holds, as one
 * ticket per production place. Loading fills m_dados, then the printer settings stored under
 * OrigemID, then the memo; what is printed is the memo's text. For tickets OrigemID changes with
 * the place, so printer, font, width and items are set again at each step. m_carregando silences
 * the controls' handlers while code sets them, and m_erros gathers failures for the messages. New
 * ticket lines are reserved before printing and concluded after, place by place until m_concluido
 * is set.
 */
#include "sales/impressao/windows/uComerciosCupom.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoRevenda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "platform/impressao/impressoras.h"
#include "core/text/codigos/funcaoUUID.h"
#include "sales/ganchosVendas.h"
#include "sales/impressao/funcaoImpressoesProducao.h"
#include "sales/impressao/windows/impressaoTexto.h"
#include "sales/impressao/windows/uComerciosCupomPersonalizar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kSemImpressora = QStringLiteral("*** IMPRESSORA NÃO ESCOLHIDA AINDA ***");
const QString kTextoInicial = QStringLiteral("*** ESPAÇO DA IMPRESSÃO ***");
const QString kAvisoSemImpressora = QStringLiteral("AVISO: Impressora Padrão Não Escolhida Ainda!");
const QString kTesteLinha1 = QStringLiteral(
    "Considere o ultimo número completo da 1° Linha como sendo a quantidade máxima de colunas recomendas para este "
    "tamanho de fonte na sua impressora.");
// Each number ends at the column it names: 9 stands in column 9, the dot in 10, and 12 fills 11
// and 12. If the paper breaks the line after 48, that font gives 48 columns.
const QString kTesteLinha2 = QStringLiteral("1.3.5.7.9.12.15.18.21.24.27.30.33.36.39.42.45.48.51.54.57.60.63.66");
}

TformComerciosCupom::TformComerciosCupom(QWidget* pai) : TformDialogoBase(QStringLiteral("formComerciosCupom"), pai)
{
    setWindowTitle(QStringLiteral(".:: Impressão de Cupom ::."));
    setMinimumSize(400, 500);
    // The site line of the receipts needs one.
    if (lerSessao(&TSessaoGlobal::sistemaSite).trimmed().isEmpty())
        gravarSessao(&TSessaoGlobal::sistemaSite, QString::fromUtf8(kSitePadrao));

    auto* barra = montarMenu();

    lbImpressora = new QLabel(kSemImpressora, this);
    lbImpressora->setObjectName(QStringLiteral("lbImpressora"));
    lbLocal = new QLabel(this);
    lbLocal->setObjectName(QStringLiteral("lbLocal"));
    lbLocal->hide();
    auto* btnAnterior = botaoJanela(this, QString(), QStringLiteral("<"), [this] { localAnterior(); });
    auto* btnProximo = botaoJanela(this, QString(), QStringLiteral(">"), [this] { proximoLocal(); });

    memoImpressao = new QPlainTextEdit(kTextoInicial, this);
    memoImpressao->setObjectName(QStringLiteral("memoImpressao"));
    memoImpressao->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_fonte = fonteQt(fontePadraoImpressao());
    memoImpressao->setFont(m_fonte);

    checkAgruparItens = caixaSelecao(this, QStringLiteral("checkAgruparItens"),
                                     QStringLiteral("Agrupar Itens Iguais?"));
    // Grouping is done while the sale is read, so a change needs the whole load again; the
    // asterisk option below only changes the text and rebuilds that alone.
    connect(checkAgruparItens, &QCheckBox::clicked, this, [this](bool marcado) {
        if (m_carregando) return;
        gravarAgruparItens(OrigemID, marcado);
        btnCarregaClick();
    });
    checkQuebrarLinhasAsterisco = caixaSelecao(this, QStringLiteral("checkQuebrarLinhasAsterisco"),
                                               QStringLiteral("Quebrar Linhas no Asterisco?"));
    connect(checkQuebrarLinhasAsterisco, &QCheckBox::clicked, this, [this] {
        if (m_carregando) return;
        salvarCheckBox(checkQuebrarLinhasAsterisco);
        btnGerarImpressaoClick();
    });

    montarGrupoConfiguracoes();

    auto* btnVoltar = botaoJanela(this, QString(), QStringLiteral("Voltar [ESC]"), [this] { reject(); });
    btnImprimir = botaoJanela(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir [F6]"));
    // A ticket's button prints every place; the keys print the current one.
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        producao() && !m_locais.isEmpty() ? btnImprimirProducaoAutomaticoClick() : btnImprimirClick();
    });
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F3, [this] { btnEscolherImpressoraClick(); });
    for (int tecla : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6}) atalho(tecla, [this] { btnImprimirClick(); });

    auto* l = new QVBoxLayout(this);
    l->setMenuBar(barra);
    l->addWidget(lbImpressora);
    auto* ll = new QHBoxLayout;
    ll->addWidget(btnAnterior);
    ll->addWidget(lbLocal, 1);
    ll->addWidget(btnProximo);
    l->addLayout(ll);
    l->addWidget(memoImpressao, 1);
    auto* lk = new QHBoxLayout;
    lk->addWidget(checkAgruparItens);
    lk->addWidget(checkQuebrarLinhasAsterisco);
    lk->addStretch();
    l->addLayout(lk);
    l->addWidget(grupoConfiguracoes);
    auto* botoes = linhaNasPontas(btnVoltar, btnImprimir);
    l->addLayout(botoes);
    resize(460, 640);
}

QMenuBar* TformComerciosCupom::montarMenu()
{
    auto* barra = new QMenuBar(this);
    QMenu* config = barra->addMenu(QStringLiteral("Configurações"));
    config->addAction(QStringLiteral("Impressora Padrão..."), this, [this] { btnEscolherImpressoraClick(); });
    config->addAction(QStringLiteral("Fonte (tamanho e estilo)..."), this, [this] {
        btnEscolherFonteClick();
        grupoConfiguracoes->show();
    });
    config->addAction(QStringLiteral("Largura do Papel (colunas)..."), this, [this] { grupoConfiguracoes->show(); });
    config->addAction(QStringLiteral("Impressora Térmica de Cupom (ESC/POS)..."), this,
                      [this] { configurarFilaTermica(this, m_impressora); });
    MenuPersonalizar = config->addAction(QStringLiteral("Personalização do Cabeçalho e Rodapé..."), this,
                                         [this] { personalizarCabecalhoRodape(); });
    MenuPersonalizar->setVisible(false);
    config->addSeparator();
    const auto opcao = [&](const QString& titulo, const QString& chave) {
        QAction* a = config->addAction(titulo);
        a->setCheckable(true);
        a->setChecked(true);
        // triggered comes from a click or a shortcut and not from setChecked, so loading the
        // stored options writes nothing back.
        connect(a, &QAction::triggered, this, [this, a, chave] { alternarOpcao(a, chave); });
        return a;
    };
    MenuMostrarDataAbertura = opcao(QStringLiteral("Mostrar Data Abertura"), QStringLiteral("MostrarDataAbertura"));
    MenuMostrarValorUnitario = opcao(QStringLiteral("Mostrar Valor Unitário"), QStringLiteral("MenuMostrarValorUnitario"));
    MenuMostrarFuncionario = opcao(QStringLiteral("Mostrar Funcionário"), QStringLiteral("MenuMostrarFuncionario"));
    MenuMostrarTempo = opcao(QStringLiteral("Mostrar Tempo"), QStringLiteral("MenuMostrarTempo"));
    MenuMostrarDataImpressao = opcao(QStringLiteral("Mostrar Data Impressão"), QStringLiteral("MostrarDataImpressao"));
    barra->addAction(QStringLiteral("Trocar Impressora [F3]"), this, [this] { btnEscolherImpressoraClick(); });
    oferecerCompartilhar(barra->addMenu(QStringLiteral("Compartilhar")), this, [this] { gerarPDF(); },
                         [this] { return memoImpressao->toPlainText(); });
    barra->addAction(QStringLiteral("Ajuda?"), this, [] {
        mensagens().informar(QStringLiteral(
            "Nesta tela você pode escolher um impressora padrão e Habilitar, na tela de anterior, a Impressão Automática!"));
    });
    return barra;
}

void TformComerciosCupom::montarGrupoConfiguracoes()
{
    grupoConfiguracoes = new QGroupBox(QStringLiteral("Configurações de Impressão"), this);
    sliderColunas = sliderColunasImpressao(grupoConfiguracoes, 110);
    lbColunas = new QLabel(grupoConfiguracoes);
    // The label follows the slider even while loading; only a change outside loading rebuilds the
    // text. The new width lives in qtdcolunas until done() stores it, unlike the margin, which is
    // written at once.
    connect(sliderColunas, &QSlider::valueChanged, this, [this](int n) {
        lbColunas->setText(QStringLiteral("%1 colunas").arg(n));
        if (m_carregando) return;
        qtdcolunas = n;
        btnGerarImpressaoClick();
    });
    cmbMargens = comboMargensImpressao(grupoConfiguracoes);
    connect(cmbMargens, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_carregando) return;
        gravarMargemImpressora(kArquivoImpressoraCupom, OrigemID, i);
        btnGerarImpressaoClick();
    });
    auto* btnFonte = new QPushButton(QStringLiteral("Escolher Fonte"), grupoConfiguracoes);
    auto* btnEscolher = new QPushButton(QStringLiteral("Escolher Impressora"), grupoConfiguracoes);
    auto* btnTeste = new QPushButton(QStringLiteral("Imprimir Teste"), grupoConfiguracoes);
    btnTeste->setFlat(true);
    connect(btnFonte, &QPushButton::clicked, this, [this] { btnEscolherFonteClick(); });
    connect(btnEscolher, &QPushButton::clicked, this, [this] { btnEscolherImpressoraClick(); });
    connect(btnTeste, &QPushButton::clicked, this, [this] { imprimirTeste(); });
    auto* lg = new QVBoxLayout(grupoConfiguracoes);
    lg->addWidget(new QLabel(QStringLiteral("Ajuste da Largura de Impressão"), grupoConfiguracoes));
    auto* lc = new QHBoxLayout;
    lc->addWidget(sliderColunas, 1);
    lc->addWidget(lbColunas);
    lg->addLayout(lc);
    auto* lm = new QHBoxLayout;
    lm->addWidget(new QLabel(QStringLiteral("Margens à Esquerda:"), grupoConfiguracoes));
    lm->addWidget(cmbMargens, 1);
    lg->addLayout(lm);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btnFonte);
    lb->addWidget(btnEscolher);
    lb->addWidget(btnTeste);
    lg->addLayout(lb);
}

// The load happens at the first show only, so showing the window again does not read the sale
// anew. m_exibida tells done() that the window was really on screen.
void TformComerciosCupom::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    m_exibida = true;
    if (!m_mostrado) aoMostrar();
    if (semItensParaProducao()) {
        // Nothing to send: said once, and the window leaves without marking anything.
        mensagens().avisar(QString::fromUtf8(kSemItensParaProducao));
        QTimer::singleShot(0, this, [this] { reject(); });
    }
}

// True when all the places are blank, and so for an empty list too; a receipt answers false
// without looking at them.
bool TformComerciosCupom::semItensParaProducao() const
{
    if (!producao()) return false;
    for (const QString& local : m_locais)
        if (!local.trimmed().isEmpty()) return false;
    return true;
}

void TformComerciosCupom::aoMostrar()
{
    // Marked before the load, which can open dialogs: a show event that came meanwhile would
    // otherwise start a second load.
    m_mostrado = true;
    btnCarregaClick();
    // Read after the load, since loading tickets replaces OrigemID with the first place.
    MenuPersonalizar->setVisible(OrigemID.contains(QLatin1String("CupomNaoFiscal")));
}

// The order matters: the tables give the places and the sale's tipo, which the custom texts need.
// A receipt then loads its one printer; for tickets selecionarLocal does that, as the settings go
// by place. Calling it again reloads the sale and drops the progress through the places.
void TformComerciosCupom::btnCarregaClick()
{
    m_erros.clear();
    try {
        btnCarregarTabelasClick();
        if (!producao()) btnCarregarImpressoraPadraoClick();
        m_carregando = true;
        checkAgruparItens->setVisible(!producao());
        checkQuebrarLinhasAsterisco->setVisible(producao());
        carregarCheckBox(checkQuebrarLinhasAsterisco, false);
        m_carregando = false;
        if (!producao()) {
            if (comercioid.isEmpty()) mensagens().avisar(QStringLiteral("Erro: Comércio Não informado!"));
            const int tipo = m_dados.comercio.value("tipo").toInt();
            // A header or footer already set wins; the file for this tipo is read only when the
            // text is blank.
            if (personalizadocabecalho.trimmed().isEmpty())
                personalizadocabecalho = lerTextoPersonalizado(arquivoCabecalhoCupom(tipo));
            if (personalizadorodape.trimmed().isEmpty())
                personalizadorodape = lerTextoPersonalizado(arquivoRodapeCupom(tipo));
            btnGerarImpressaoClick();
        } else {
            btnFiltrarLocaisClick();
        }
    } catch (const std::exception& e) {
        // The exception may have left the flag raised, and then the slider and boxes would stop
        // answering.
        m_carregando = false;
        gravarLog(QString::fromUtf8(e.what()), QStringLiteral("erroComecioCupom"), QStringLiteral("/"));
    }
}

void TformComerciosCupom::btnCarregarTabelasClick()
{
    QString erro;
    // Tickets ask for ungrouped lines, since they are reserved and marked by the id of each. The
    // empty printer list is enough here, as only agruparItens is used.
    const bool agrupar = !producao() && lerConfigImpressoraCupom(OrigemID, {}).agruparItens;
    if (!carregarDadosCupom(formBanco().Banco(), comercioid, agrupar, VarianteCupom::Desktop, &m_dados, &erro))
        gravarLog(erro, QStringLiteral("erroComecioCupom"), QStringLiteral("/"));
    // Every receipt of a stay's sale asks for what the guest still owes, whichever window opens it.
    if (const std::optional<double> pago = ganchosVendas().pagoNoCupom(comercioid)) totallancado = *pago;
    m_carregando = true;
    checkAgruparItens->setChecked(agrupar);
    m_carregando = false;
    if (producao()) {
        m_locais = locaisProducaoComercio(formBanco().Banco(), comercioid, tipodeimpressao, VarianteCupom::Desktop, &erro);
        m_localAtual = 0;
        m_impressos.clear();
        m_concluido = false;
    } else {
        m_itens = m_dados.itens;
    }
}

void TformComerciosCupom::btnCarregarImpressoraPadraoClick()
{
    const QStringList impressoras = listarImpressoras();
    const ConfigImpressoraCupom c = lerConfigImpressoraCupom(OrigemID, impressoras);
    impressorapadrao = c.indice;
    m_impressora = c.nome;
    if (!c.guardada && !producao() && isVisible()) {
        // A receipt asks for its printer once; cancelling leaves none chosen.
        QString nome;
        int indice = -1;
        if (escolherImpressoraDialogo(this, QString(), &nome, &indice)) {
            gravarImpressoraEscolhida(kArquivoImpressoraCupom, OrigemID, indice, nome);
            // Loads again to take the stored values for the new printer; the return keeps the
            // older c from overwriting them.
            btnCarregarImpressoraPadraoClick();
            return;
        }
    }
    if (impressorapadrao >= 0) {
        lbImpressora->setText("Impressão sairá em: " + m_impressora);
        // Only a chosen printer changes the font; without one the memo and m_fonte keep the font
        // they had. The two must stay equal, because one shows the text and the other prints it.
        m_fonte = fonteQt(carregarFonteINI(kArquivoImpressoraCupom, secaoImpressoraFonte(OrigemID), fonteINI(memoImpressao->font())));
        memoImpressao->setFont(m_fonte);
    } else {
        lbImpressora->setText(c.guardada ? QStringLiteral("Escolha a impressora padrão antes de continuar...") : kSemImpressora);
    }
    // While this flag is up the slider and the margin box neither rebuild the text nor write
    // settings; the caller rebuilds it once afterwards.
    m_carregando = true;
    qtdcolunas = c.colunas;
    sliderColunas->setValue(qtdcolunas);
    // Set by hand because the slider says nothing when its value stays the same: it starts at 20,
    // so a stored 20 would leave the label blank.
    lbColunas->setText(QStringLiteral("%1 colunas").arg(qtdcolunas));
    if (c.margem >= 0) cmbMargens->setCurrentIndex(c.margem);
    MenuMostrarValorUnitario->setChecked(c.mostrarValorUnitario);
    MenuMostrarTempo->setChecked(c.mostrarTempo);
    MenuMostrarFuncionario->setChecked(c.mostrarFuncionario);
    MenuMostrarDataAbertura->setChecked(c.mostrarDataAbertura);
    MenuMostrarDataImpressao->setChecked(c.mostrarDataImpressao);
    m_carregando = false;
    grupoConfiguracoes->setVisible(impressorapadrao < 0);
}

// Rebuilds the memo from what is already loaded, with no new read of the sale, so a changed option
// needs only this call. m_itens holds the items of the current place or, for a receipt, all of
// them. Whatever was in the memo is replaced, and a sale not found leaves it empty.
void TformComerciosCupom::btnGerarImpressaoClick()
{
    OpcoesCupom o;
    o.tipodeimpressao = tipodeimpressao;
    o.personalizadocabecalho = personalizadocabecalho;
    o.personalizadorodape = personalizadorodape;
    o.ocultarfuncionario = ocultarfuncionario;
    o.total = total;
    o.totallancado = totallancado;
    o.qtdcolunas = qtdcolunas;
    o.margem = cmbMargens->currentIndex();
    o.mostrarDataAbertura = MenuMostrarDataAbertura->isChecked();
    o.mostrarValorUnitario = MenuMostrarValorUnitario->isChecked();
    o.mostrarFuncionario = MenuMostrarFuncionario->isChecked();
    o.mostrarTempo = MenuMostrarTempo->isChecked();
    o.mostrarDataImpressao = MenuMostrarDataImpressao->isChecked();
    o.quebrarLinhasAsterisco = checkQuebrarLinhasAsterisco->isChecked();
    o.sistemaSite = lerSessao(&TSessaoGlobal::sistemaSite).trimmed();
    memoImpressao->setPlainText(m_dados.encontrado ? gerarTextoCupom(m_dados, m_itens, o) : QString());
}

void TformComerciosCupom::btnFiltrarLocaisClick()
{
    selecionarLocal(m_localAtual);
}

// OrigemID must be set first, since the printer settings are read by it, and the items and the
// width must be there before the text is made. The index is held between 0 and the number of
// places; with no places it is 0 and local is empty.
void TformComerciosCupom::selecionarLocal(int indice)
{
    m_localAtual = std::clamp(indice, 0, std::max(0, int(m_locais.size())));
    const QString local = m_localAtual < m_locais.size() ? m_locais[m_localAtual] : QString();
    OrigemID = local;
    btnCarregarImpressoraPadraoClick();
    m_itens = itensDoLocal(m_dados.itens, local, tipodeimpressao);
    lbLocal->setText("Itens do Local: " + nomeLocal(formBanco().Banco(), local));
    lbLocal->setVisible(true);
    btnGerarImpressaoClick();
}

void TformComerciosCupom::localAnterior()
{
    if (m_localAtual > 0) selecionarLocal(m_localAtual - 1);
}

void TformComerciosCupom::proximoLocal()
{
    if (m_localAtual + 1 < m_locais.size()) selecionarLocal(m_localAtual + 1);
}

void TformComerciosCupom::falhou(const QString& erro)
{
    m_erros << erro;
    if (SessaoGlobal.modoProducao == 0)
        gravarLog("Erro 827 ComercioCupom " + erro, QStringLiteral("GRAVISSIMO"), QStringLiteral("/"));
}

// False has two meanings, told apart by semImpressora: with no printer nothing is sent and m_erros
// is left alone, while a failed print adds one entry to it. btnImprimirClick counts on that entry
// when it takes the last one back.
bool TformComerciosCupom::imprimirTextoAtual(bool* semImpressora, const QString& titulo)
{
    *semImpressora = impressorapadrao < 0 || m_impressora.isEmpty();
    if (*semImpressora) return false;
    QString erro;
    // One blank first, as the printers of the shops were set up for it.
    if (imprimirTextoFila(m_impressora, " " + memoImpressao->toPlainText() + "\r\n", m_fonte, qtdcolunas,
                          titulo.isEmpty() ? "Pedido #" + comercioid.left(5).toUpper() : titulo, &erro))
        return true;
    falhou(erro);
    return false;
}

// A receipt prints the memo once and closes the window on success. A ticket call handles the
// current place only and then moves to the next, or concludes after the last, whether or not the
// print worked; the batch loop relies on that step to end.
bool TformComerciosCupom::btnImprimirClick()
{
    if (!producao()) {
        m_erros.clear();
        // Nothing to show: no lines and no entries.
        if (m_itens.isEmpty() && m_dados.lancamentos.isEmpty()) return true;
        bool semImpressora = false;
        const bool ok = imprimirTextoAtual(&semImpressora);
        if (semImpressora) {
            mensagens().avisar(kAvisoSemImpressora);
            reject();
            return true;
        }
        if (!ok) {
            // The receipt stays on screen, to print again or on another printer.
            if (isVisible()) mensagens().avisar("Não foi possível imprimir o cupom.\r\r" + ultimoErro());
            return false;
        }
        accept();
        return true;
    }

    if (m_concluido) return m_erros.isEmpty();
    // Selecting the place again rebuilds the memo and reloads its printer, so the ticket holds the
    // place's items and not a test text left on screen.
    btnFiltrarLocaisClick();
    bool ok = true;
    // A place set to print nothing keeps its lines unprinted, without a complaint.
    if (!m_itens.isEmpty() && impressorapadrao >= 0 && !m_impressora.isEmpty()) {
        const QSqlDatabase db = formBanco().Banco();
        // Notes the place's name with the reason, or its id when it has no name. In a visible
        // window the message appears at once for a single place and is held back in a batch.
        const auto falhaDoLocal = [&](const QString& erro) {
            const QString nome = nomeLocal(db, OrigemID);
            m_erros << "Local " + (nome.isEmpty() ? OrigemID : nome) + ": " + erro;
            ok = false;
            if (isVisible() && !m_emLote) mensagens().avisar("Não foi possível imprimir o pedido.\r\r" + m_erros.last());
        };
        // The new lines are this ticket's before it goes, as for every sender: those another
        // program reserved since the sale was read are left to it, and the text shows the rest.
        // A ticket of every line prints them all again and reserves nothing.
        const bool reservar = tipodeimpressao == kImpressaoEntregaNovos;
        QStringList ids;
        for (const QVariantMap& i : m_itens) ids << i.value("id").toString();
        TicketProducao t;
        // A new id for each ticket links the reservation, the job's title and the conclusion, so
        // the three must use the same one.
        t.reserva = novoId();
        t.localId = OrigemID;
        t.fila = m_impressora;
        // Starts as every line; a reservation replaces it with the lines it got. An empty result
        // means nothing is left for this ticket, which is no failure, and the place is passed
        // over.
        t.linhas = ids;
        QString erro;
        if (reservar && !reservarTicketProducao(db, comercioid, OrigemID, ids, m_impressora, t.reserva, &t.linhas, &erro)) {
            falhaDoLocal(erro);
        } else if (!t.linhas.isEmpty()) {
            // With three lines and one already reserved elsewhere, t.linhas has two: the third
            // leaves m_itens and the text is made again before it prints.
            if (t.linhas.size() != ids.size()) {
                m_itens.removeIf([&](const QVariantMap& i) { return !t.linhas.contains(i.value("id").toString()); });
                btnGerarImpressaoClick();
            }
            bool semImpressora = false;
            // A ticket the print system took is printed for the desktop, as it always was;
            // one it refused is free for the next send of any program.
            if (imprimirTextoAtual(&semImpressora, reservar ? tituloTicketProducao(comercioid, t.reserva) : QString())) {
                m_impressos << t.linhas;
                // The print system has the ticket by now, so a failure to record it joins m_erros
                // but does not turn ok false.
                if (!concluirTicketProducao(db, t, DestinoTicketProducao::Impresso, {}, &erro)) m_erros << erro;
            } else {
                // falhou added the bare reason; it is taken off here and put back by falhaDoLocal
                // with the place's name, so it is not listed twice.
                const QString falha = m_erros.takeLast();
                if (reservar && !concluirTicketProducao(db, t, DestinoTicketProducao::Falhou, falha, &erro)) m_erros << erro;
                falhaDoLocal(falha);
            }
        }
    }
    if (m_localAtual + 1 < m_locais.size()) selecionarLocal(m_localAtual + 1);
    else concluirProducao();
    return ok;
}

bool TformComerciosCupom::btnImprimirProducaoAutomaticoClick()
{
    if (!producao()) return btnImprimirClick();
    m_erros.clear();
    m_concluido = false;
    m_impressos.clear();
    // Read now, because concluding closes the window and isVisible() would be false by the time of
    // the message.
    const bool visivel = isVisible();
    // Each place's failure is gathered and told once at the end.
    m_emLote = true;
    // The batch starts at the first place whichever was on screen, and each turn of the loop moves
    // one on: three places take three calls. An empty list is concluded at once, so the loop does
    // not run.
    selecionarLocal(0);
    if (m_locais.isEmpty()) concluirProducao();
    while (!m_concluido) btnImprimirClick();
    m_emLote = false;
    if (!m_erros.isEmpty() && visivel)
        mensagens().avisar("Não foi possível imprimir o pedido.\r\r" + ultimoErro());
    return m_erros.isEmpty();
}

void TformComerciosCupom::concluirProducao()
{
    if (m_concluido) return;
    m_concluido = true;
    accept();
}

void TformComerciosCupom::done(int resultado)
{
    // The width is the one setting not stored as it changes, so it is written here, on accepting
    // and on leaving alike, under the current OrigemID.
    if (!OrigemID.isEmpty()) gravarColunasImpressora(kArquivoImpressoraCupom, OrigemID, qtdcolunas);
    // A print run without the window keeps the placement the user left.
    if (!m_exibida) QDialog::done(resultado);
    else TformDialogoBase::done(resultado);
}

void TformComerciosCupom::btnEscolherImpressoraClick()
{
    QString nome;
    int indice = -1;
    if (escolherImpressoraDialogo(this, m_impressora, &nome, &indice))
        gravarImpressoraEscolhida(kArquivoImpressoraCupom, OrigemID, indice, nome);
    // The settings are loaded again even after a cancel; after a choice this is what brings the
    // new printer's name into m_impressora before the text is rebuilt.
    btnCarregarImpressoraPadraoClick();
    btnGerarImpressaoClick();
}

void TformComerciosCupom::btnEscolherFonteClick()
{
    bool ok = false;
    QFontDialog dialogo(memoImpressao->font(), this);
    dialogo.setOption(QFontDialog::MonospacedFonts, false);
    if (dialogo.exec() != QDialog::Accepted) return;
    QFont f = dialogo.selectedFont();
    // The size is held between 3 and 16 points: 24 becomes 16, and a font sized in pixels, whose
    // pointSize() is -1, becomes 10.
    f.setPointSize(std::clamp(f.pointSize() > 0 ? f.pointSize() : 10, 3, 16));
    ok = true;
    m_fonte = f;
    memoImpressao->setFont(f);
    if (ok) salvarFonteINI(kArquivoImpressoraCupom, secaoImpressoraFonte(OrigemID), fonteINI(f));
}

void TformComerciosCupom::alternarOpcao(QAction* item, const QString& chave)
{
    // The action has already switched when triggered arrives, so isChecked() is the new state.
    gravarOpcaoImpressora(OrigemID, chave, item->isChecked());
    btnGerarImpressaoClick();
}

void TformComerciosCupom::imprimirTeste()
{
    // The test goes out through the memo, so it uses the printer, font and width a real print
    // would.
    memoImpressao->setPlainText(kTesteLinha1 + "\r\n" + kTesteLinha2);
    bool semImpressora = false;
    m_erros.clear();
    if (!imprimirTextoAtual(&semImpressora))
        mensagens().avisar(semImpressora ? kAvisoSemImpressora : "Não foi possível imprimir o teste.\r\r" + ultimoErro());
}

void TformComerciosCupom::gerarPDF()
{
    QString erro;
    // The empty path makes the save dialog ask; a cancel answers true, so no error is shown for
    // it.
    if (!salvarTextoPDF(memoImpressao->toPlainText(), memoImpressao->font(), "Pedido #" + comercioid.left(5).toUpper(),
                        QString(), this, true, &erro))
        mensagens().erro(erro);
}

void TformComerciosCupom::personalizarCabecalhoRodape()
{
    if (!verificarPermissao(QStringLiteral("ADMINISTRADOR: PERSONALIZAR RODAPE"))) return;
    const int tipo = m_dados.comercio.value("tipo").toInt();
    TformComerciosCupomPersonalizar editor(this);
    editor.comerciotipo = QString::number(tipo);
    editor.qtdcolunas = qtdcolunas;
    editor.exec();
    if (producao()) return;
    // The files are the custom texts now: a removed file gives back the company header.
    personalizadocabecalho = lerTextoPersonalizado(arquivoCabecalhoCupom(tipo));
    // Both are read again whatever the editor answered, and here they replace even texts the
    // caller had set.
    personalizadorodape = lerTextoPersonalizado(arquivoRodapeCupom(tipo));
    btnGerarImpressaoClick();
}
