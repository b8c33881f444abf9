/*
 * Runs the main window of a local order server: it starts and stops the HTTP server, shows its
 * addresses and state, and watches for pending orders. The constructor builds widgets, callbacks
 * and timers; iniciarServico then starts the service, loads the saved options and starts the
 * status timer. m_z holds the server and the sync state, and checarStatus keeps the window in step
 * with the service. Closing only hides the window, while restarting and shutting down set
 * m_encerrando and emit a signal.
 */
#include "servers/zambrel/windows/uZambrel.h"

#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"
#include "platform/sistema.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "sales/impressao/windows/impressaoTexto.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/windows/janelaServidor.h"
#include "servers/zambrel/dorvistaZambrel.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "servers/zambrel/pedidos/pendentesZambrel.h"
#include "servers/zambrel/rotasZambrel.h"
#include "servers/zambrel/windows/uIFoodDownload.h"
#include "servers/zambrel/windows/uPedidosPendentes.h"
#include "core/data/conexao/uBanco.h"
#include "core/windows/acesso/uLoginFirebase.h"
#include "platform/impressao/filaImpressao.h"
#include "servers/comum/inicioServidor.h"
#include "servers/zambrel/syncZambrel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSoundEffect>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kNomeInicioAutomatico = QStringLiteral("Zambrel do Quorvel");
const QString kOrigemCupom = QStringLiteral("CupomNaoFiscal0");
const QString kOrigemEntrega = QStringLiteral("Entrega");
// checarStatus clears the whole log once it passes this count, so 1001 lines leave an empty memo,
// not the last 1000.
constexpr int kMaximoLinhasLog = 1000;

// A file in the program folder wins over one beside the executables. The second path is returned
// without a test, so the result may name a file that doesn't exist. For PedidoImpresso the
// relative name is sounds/PedidoImpresso.wav.
QString arquivoSom(const QString& nome)
{
    const QString arquivo = QStringLiteral("sounds/") + nome + QStringLiteral(".wav");
    const QString noPrograma = caminhoPrograma(arquivo);
    return QFileInfo::exists(noPrograma) ? noPrograma : pastaExecutaveis() + arquivo;
}

// Both parts are escaped because the label reads the text as HTML: in an address holding a=1&b=2
// the & would otherwise be read as the start of an entity.
QString link(const QString& endereco, const QString& texto)
{
    return "<a href=\"" + endereco.toHtmlEscaped() + "\">" + texto.toHtmlEscaped() + "</a>";
}

void abrirNoNavegador(const QString& endereco) { QDesktopServices::openUrl(QUrl(endereco)); }
}

// The order of these calls matters: montarMenu ties its items to check boxes made by montarPainel,
// and montarTemporizadores connects a timer to the log made there. Without iniciarAutomaticamente,
// iniciarServico is left to the caller, and the pending, log and restart timers stay off.
TformZambrel::TformZambrel(bool iniciarAutomaticamente, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("formZambrel"));
    setWindowTitle(".:: v" + obterVersaoExe() + " :: Serviço de Vendas pelo Tablet / Smartphone na Rede Local ::.");
    montarPainel();
    montarMenu();
    montarBandeja();
    definirSomImpressoraELogin();
    ligarLogEAvisoImpressao();
    montarTemporizadores();

    if (iniciarAutomaticamente) {
        // Without a tray the window is the only way to reach the server, so it stays open.
        QTimer::singleShot(250, this, [this] { if (TrayIcon1) hide(); });
        QTimer::singleShot(1000, this, &TformZambrel::iniciarServico);
        TimerPedidosPendentes->start();
        TimerLogClear->start();
        TimerAutoReiniciar->start();
    }
}

void TformZambrel::montarPainel()
{
    auto* centro = new QWidget(this);
    setCentralWidget(centro);
    auto* layout = new QVBoxLayout(centro);

    lbstatuservidor = new QLabel(QStringLiteral("Servidor: Desconectado"), centro);
    lbhostnome = new QLabel(centro);
    lbip = new QLabel(centro);
    lbSiteOnline = new QLabel(centro);
    lbSincronizacao = new QLabel(situacaoSincronizacaoZambrel(), centro);
    lbSincronizacao->setObjectName(QStringLiteral("lbSincronizacao"));
    lbSincronizacao->setWordWrap(true);
    for (QLabel* l : {lbhostnome, lbip, lbSiteOnline}) {
        l->setTextInteractionFlags(Qt::TextBrowserInteraction);
        connect(l, &QLabel::linkActivated, this, [](const QString& endereco) { abrirNoNavegador(endereco); });
    }

    auto* linhaPorta = new QHBoxLayout;
    edPortaMovel = new QComboBox(centro);
    edPortaMovel->setObjectName(QStringLiteral("edPortaMovel"));
    edPortaMovel->setEditable(true);
    edPortaMovel->addItems({"80", "90", "8080", "8081", "8090", "9090"});
    edPortaMovel->lineEdit()->setMaxLength(5);
    edPortaMovel->setCurrentText(QString::number(kPortaZambrelPadrao));
    // Leaving the box stores a port that reads as one; anything else is not stored.
    connect(edPortaMovel->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QString erro;
        if (!gravarPortaServidor(edPortaMovel->currentText(), &erro)) registrarLogServidor(erro);
    });
    btnAtivaServidor = new QPushButton(QStringLiteral("Iniciar Servidor"), centro);
    connect(btnAtivaServidor, &QPushButton::clicked, this, &TformZambrel::btnAtivaServidorClick);
    linhaPorta->addWidget(new QLabel(QStringLiteral("Porta:"), centro));
    linhaPorta->addWidget(edPortaMovel);
    linhaPorta->addWidget(btnAtivaServidor);

    checkInicioAutomatico = new QCheckBox(centro);
    checkInicioAutomatico->setObjectName(QStringLiteral("checkInicioAutomatico"));
    ligarCaixaInicioAutomatico(checkInicioAutomatico, kNomeInicioAutomatico, QApplication::applicationFilePath(), pastaPrograma(),
                               [this](const QString& erro) { mensagens().avisar(erro); });

    QBoxLayout* linhaQR = montarAreaQrCode(centro, &Image1);

    auto* versaoAnterior = new QPushButton(QStringLiteral("Móvel: Versão Anterior"), centro);
    versaoAnterior->setToolTip(QStringLiteral("Mostrar a versão antiga do móvel, ainda está em funcionamento..."));
    connect(versaoAnterior, &QPushButton::clicked, this, &TformZambrel::versaoAnterior);

    checkPedidosOnlineImpressaoAutomatica = new QCheckBox(QStringLiteral("Imprimir Novos Pedidos?"), centro);
    checkPedidosOnlineImprimirCupom = new QCheckBox(QStringLiteral("Imprimir Cupom ao Finalizar?"), centro);
    checkPedidosOnlineImprimirCupomEntrega = new QCheckBox(QStringLiteral("Imprimir Cupom p/ Entregas?"), centro);
    checkPedidosOnlineImprimirCupomEntrega->setToolTip(
        QStringLiteral("Ao habilitar essa configuração, ao receber um pedido que seja para entrega, será impresso o cupom não fiscal."));
    checkPedidosOnlineImpressaoAutomatica->setObjectName(QStringLiteral("checkPedidosOnlineImpressaoAutomatica"));
    checkPedidosOnlineImprimirCupom->setObjectName(QStringLiteral("checkPedidosOnlineImprimirCupom"));
    checkPedidosOnlineImprimirCupomEntrega->setObjectName(QStringLiteral("checkPedidosOnlineImprimirCupomEntrega"));

    log = new QPlainTextEdit(centro);
    log->setObjectName(QStringLiteral("log"));
    log->setReadOnly(true);
    log->setStyleSheet(QStringLiteral("QPlainTextEdit { background: navy; color: yellow; font-weight: bold; font-family: monospace; }"));
    log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(log, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Limpar Logs..."), log, &QPlainTextEdit::clear);
        menu.exec(log->mapToGlobal(p));
    });

    auto* botoes = new QHBoxLayout;
    auto* btnCancelar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), centro);
    auto* bntReiniciar = new QPushButton(QStringLiteral("Reiniciar"), centro);
    connect(btnCancelar, &QPushButton::clicked, this, &QWidget::hide);
    connect(bntReiniciar, &QPushButton::clicked, this, &TformZambrel::reiniciar);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(bntReiniciar);

    layout->addWidget(lbstatuservidor);
    layout->addWidget(lbSincronizacao);
    layout->addWidget(lbhostnome);
    layout->addWidget(lbip);
    layout->addLayout(linhaPorta);
    layout->addWidget(checkInicioAutomatico);
    layout->addLayout(linhaQR);
    layout->addWidget(versaoAnterior);
    layout->addWidget(checkPedidosOnlineImpressaoAutomatica);
    layout->addWidget(checkPedidosOnlineImprimirCupom);
    layout->addWidget(checkPedidosOnlineImprimirCupomEntrega);
    layout->addWidget(log, 1);
    layout->addWidget(lbSiteOnline);
    layout->addLayout(botoes);
}

void TformZambrel::montarBandeja()
{
    // TrayIcon1 stays null when the desktop has no tray, so the code that uses it elsewhere tests
    // it first.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon1 = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
        auto* menu = new QMenu(this);
        menu->addAction(QStringLiteral("Reiniciar..."), this, &TformZambrel::reiniciar);
        menu->addAction(QStringLiteral("Mostrar Tela..."), this, &TformZambrel::mostrarJanela);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Encerrar Servidor Móvel..."), this, &TformZambrel::encerrarServidor);
        TrayIcon1->setContextMenu(menu);
        connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) mostrarJanela();
        });
        TrayIcon1->show();
    }
}

// Sound, printer choice and login are held as callbacks, so they can be replaced without changing
// the code that uses them; that code tests for an empty one before the call.
void TformZambrel::definirSomImpressoraELogin()
{
    tocarSom = [this](const QString& nome) {
        // A PC without an audio device (or a missing file) simply stays silent.
        auto* s = new QSoundEffect(this);
        s->setSource(QUrl::fromLocalFile(arquivoSom(nome)));
        // The player frees itself when the sound ends. If playing never starts, this signal never
        // comes, and the 30 second timer below frees it. That timer is bound to s, so it does
        // nothing when s has already gone.
        connect(s, &QSoundEffect::playingChanged, s, [s] {
            if (!s->isPlaying()) s->deleteLater();
        });
        s->play();
        QTimer::singleShot(30000, s, &QObject::deleteLater);
    };
    escolherImpressora = [this](const QString& atual, QString* nome, int* indice) {
        return escolherImpressoraDialogo(this, atual, nome, indice);
    };
    abrirLoginNuvem = [this] {
        TformLoginFirebase login(this);
        login.exec();
        // The answer comes from the token in the session, not from how the dialog was closed.
        return !lerSessao(&TSessaoGlobal::firebaseIdToken).isEmpty();
    };
}

void TformZambrel::ligarLogEAvisoImpressao()
{
    // Every part of Zambrel logs from its own thread; the lines join the memo on this one.
    QPointer<TformZambrel> eu(this);
    definirSaidaLogServidor([eu](const QString& linha) {
        if (!eu) return;
        // A line from the window's own thread is added at once; others wait for the event loop,
        // since widgets may be touched only on the GUI thread.
        if (QThread::currentThread() == eu->thread()) eu->adicionarLog(linha);
        else QMetaObject::invokeMethod(eu, [eu, linha] { if (eu) eu->adicionarLog(linha); }, Qt::QueuedConnection);
    });
    // The print sound is decided and played here, just before a sale's new tickets go out.
    definirAvisoImpressaoZambrel([eu](const QString&) {
        QMetaObject::invokeMethod(eu, [eu] {
            if (eu && eu->MenuAvisoSonoroImpressao->isChecked() && eu->tocarSom) eu->tocarSom(QStringLiteral("PedidoImpresso"));
        }, Qt::QueuedConnection);
    });
}

// The timers are only made here. The status check runs each second and is started by
// iniciarServico. The constructor starts the other three: pending orders every 15 seconds,
// clearing the log every 5 minutes (300000 ms) and asking for a restart after 50 minutes (3000000
// ms).
void TformZambrel::montarTemporizadores()
{
    TimerChecaStatus = new QTimer(this);
    TimerChecaStatus->setInterval(1000);
    connect(TimerChecaStatus, &QTimer::timeout, this, &TformZambrel::checarStatus);
    TimerPedidosPendentes = new QTimer(this);
    TimerPedidosPendentes->setInterval(15000);
    connect(TimerPedidosPendentes, &QTimer::timeout, this, &TformZambrel::TimerPedidosPendentesTimer);
    TimerLogClear = new QTimer(this);
    TimerLogClear->setInterval(300000);
    connect(TimerLogClear, &QTimer::timeout, log, &QPlainTextEdit::clear);
    TimerAutoReiniciar = new QTimer(this);
    TimerAutoReiniciar->setInterval(3000000);
    connect(TimerAutoReiniciar, &QTimer::timeout, this, &TformZambrel::reiniciar);
}

TformZambrel::~TformZambrel()
{
    // The log and print hooks hold lambdas that refer to this window, so empty ones replace them
    // before its widgets are destroyed.
    definirSaidaLogServidor({});
    definirAvisoImpressaoZambrel({});
}

void TformZambrel::montarMenu()
{
    QMenu* impressao = menuBar()->addMenu(QStringLiteral("Impressão"));
    // Keeps a menu item and its check box equal. A click on the item makes Qt flip its tick and
    // then clicks the box, which flips too; the box's clicked signal runs opcaoClicada, which
    // stores the box and copies its state to the item. If the two ever differed, the box wins.
    const auto espelho = [&](QCheckBox* caixa, const QString& texto, const QString& nome) {
        QAction* a = impressao->addAction(texto);
        a->setObjectName(nome);
        a->setCheckable(true);
        // The item sets its box to the opposite of its tick; the box's click stores it.
        connect(a, &QAction::triggered, caixa, [caixa] { caixa->click(); });
        connect(caixa, &QCheckBox::clicked, this, [this, caixa, a] { opcaoClicada(caixa, a); });
        return a;
    };
    menuPedidosOnlineImpressaoAutomatica =
        espelho(checkPedidosOnlineImpressaoAutomatica, QStringLiteral("Imprimir Novos Pedidos"), QStringLiteral("menuPedidosOnlineImpressaoAutomatica"));
    menuPedidosOnlineImprimirCupom =
        espelho(checkPedidosOnlineImprimirCupom, QStringLiteral("Imprimir Cupom ao Finalizar"), QStringLiteral("menuPedidosOnlineImprimirCupom"));
    menuPedidosOnlineImprimirCupomEntrega = espelho(checkPedidosOnlineImprimirCupomEntrega, QStringLiteral("Imprimir Cupom p/ Entregas"),
                                                    QStringLiteral("menuPedidosOnlineImprimirCupomEntrega"));
    QMenu* padrao = impressao->addMenu(QStringLiteral("Configurar Impressora Padrão"));
    padrao->addAction(QStringLiteral("Impressora Padrão do Cupom Não Fiscal"), this, [this] { escolherImpressoraOrigem(kOrigemCupom); });
    padrao->addAction(QStringLiteral("Impressora Padrão do Cupom de Entrega..."), this, [this] { escolherImpressoraOrigem(kOrigemEntrega); });

    QMenu* integracoes = menuBar()->addMenu(QStringLiteral("Integrações"));
    integracoes->addAction(QStringLiteral("Site Online..."), this, [this] { abrirNoNavegador(enderecoSite()); });
    integracoes->addAction(QStringLiteral("Pedidos iFood..."), this, &TformZambrel::pedidosIFood);
    integracoes->addAction(QStringLiteral("Robô Kelvo..."), this, [] {
        mensagens().informar(QStringLiteral("Robô Kelvo é um robô de autoatendimento para restaurantes e similares, caso você tenha e "
                                            "queira integrar com nosso sistema, entre em contato para instruções de integração."));
        abrirNoNavegador(lerINIString("Nuvem", "UrlRoboKelvo", kArquivoConfigLocal, QStringLiteral("https://www.kelvo.com.br/")));
    });

    QMenu* configuracoes = menuBar()->addMenu(QStringLiteral("Configurações"));
    // These items have no check box behind them, so their own tick is what gets stored, on each
    // user click.
    const auto marcado = [&](const QString& texto, const QString& nome) {
        QAction* a = configuracoes->addAction(texto);
        a->setObjectName(nome);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { salvarMenuMarcado(a, this); });
        return a;
    };
    MenuAvisoSonoroDelivery = marcado(QStringLiteral("Aviso Sonoro: Delivery"), QStringLiteral("MenuAvisoSonoroDelivery"));
    MenuAvisoSonoroImpressao = marcado(QStringLiteral("Aviso Sonoro: Impressão"), QStringLiteral("MenuAvisoSonoroImpressao"));
    MenuMonitorarPendentes = marcado(QStringLiteral("Monitorar Pendentes"), QStringLiteral("MenuMonitorarPendentes"));

    QMenu* ajuda = menuBar()->addMenu(QStringLiteral("Ajuda?"));
    ajuda->addAction(QStringLiteral("Sobre..."), this, [] { mensagens().informar("Versão: " + obterVersaoExe()); });
}

// setChecked doesn't emit triggered, so copying the state to the item can't click the box again
// and start a loop.
void TformZambrel::opcaoClicada(QCheckBox* caixa, QAction* item)
{
    salvarCheckBox(caixa);
    item->setChecked(caixa->isChecked());
}

// Starts the service once; a second call returns at once. A failed start without a company emits
// semEmpresa and goes no further, while any other failure still fills in the window, so that the
// user can change the port and try the button.
void TformZambrel::iniciarServico()
{
    if (m_iniciado) return;
    m_iniciado = true;
    QString erro;
    const bool ok = iniciarZambrel(m_z, &erro);
    if (!ok && lerSessao(&TSessaoGlobal::empresaId).isEmpty()) {
        adicionarLog(erro);
        emit semEmpresa(erro);
        return;
    }
    if (!m_z.servidor) m_z.servidor = std::make_unique<ServidorHttp>(montarRoteadorZambrel(), opcoesServidorComBanco());
    // The box takes the running server's port, or the stored one after a failed start.
    // atualizarEnderecos reads the box, so this has to come first.
    edPortaMovel->setCurrentText(QString::number(ok ? m_z.servidor->porta() : lerPortaServidor()));
    atualizarEnderecos();
    carregarCheckBox(checkPedidosOnlineImpressaoAutomatica, true);
    carregarCheckBox(checkPedidosOnlineImprimirCupom, false);
    carregarCheckBox(checkPedidosOnlineImprimirCupomEntrega, false);
    // The ticks are copied here because the link made in montarMenu reacts only to a click on the
    // box.
    for (auto [caixa, item] : {std::pair{checkPedidosOnlineImpressaoAutomatica, menuPedidosOnlineImpressaoAutomatica},
                               std::pair{checkPedidosOnlineImprimirCupom, menuPedidosOnlineImprimirCupom},
                               std::pair{checkPedidosOnlineImprimirCupomEntrega, menuPedidosOnlineImprimirCupomEntrega}})
        item->setChecked(caixa->isChecked());
    for (QAction* a : {MenuAvisoSonoroDelivery, MenuAvisoSonoroImpressao, MenuMonitorarPendentes}) carregarMenuMarcado(a, this, true);
    checarStatus();
    TimerChecaStatus->start();
    if (ok) emit servicoIniciado(lbip->property("endereco").toString());
    // After the start has returned, so the server already answers while the window is open.
    if (m_z.sync == InicioSyncZambrel::SemLogin) QTimer::singleShot(0, this, [this] { pedirLoginNuvem(); });
}

// Used when the start found no cloud login. A refused or failed login is logged and leaves
// m_z.sync as it was; a good one connects the database if needed and starts the sync again.
void TformZambrel::pedirLoginNuvem()
{
    const bool entrou = abrirLoginNuvem ? abrirLoginNuvem() : false;
    // Both are tested, so a callback that reports success without leaving a token in the session
    // still counts as no login.
    if (!entrou || lerSessao(&TSessaoGlobal::firebaseIdToken).isEmpty()) {
        registrarLogServidor(kSyncZambrelSemLogin);
        checarStatus();
        return;
    }
    // The account may have changed with the login: its database is connected again.
    if (!formBanco().Banco().isOpen()) {
        QString erro;
        if (!conectarBancoServidor(&erro)) registrarLogServidor(erro);
    }
    m_z.sync = iniciarSyncZambrel(false);
    checarStatus();
}

// Builds both addresses from the port in the box: with 8080 typed, they end in :8080. It has to
// run after a change of port, as the links and the QR code keep the old one until then.
void TformZambrel::atualizarEnderecos()
{
    const QString porta = edPortaMovel->currentText().trimmed();
    const QString host = "http://" + obterNomeHost() + ":" + porta;
    const QString ip = "http://" + retornarIP() + ":" + porta;
    lbhostnome->setText(link(host, host));
    lbip->setText(link(ip, ip));
    // The label's text is HTML, so the plain address is kept as a property for the QR code and the
    // servicoIniciado signal.
    lbip->setProperty("endereco", ip);
    carregarQRCode();
}

void TformZambrel::carregarQRCode()
{
    QString erro;
    m_qrCarregado = mostrarQrCodeEndereco(Image1, lbip->property("endereco").toString(), &erro);
    if (!m_qrCarregado) registrarLogServidor(erro);
}

// Switches the server between running and stopped. The button is disabled meanwhile and enabled
// again on the single way out. Failures are only logged, and the final checarStatus sets the
// caption from the server's real state.
void TformZambrel::btnAtivaServidorClick()
{
    btnAtivaServidor->setEnabled(false);
    if (edPortaMovel->currentText().trimmed().isEmpty()) edPortaMovel->setCurrentText(QString::number(kPortaZambrelPadrao));
    if (!m_z.servidor) m_z.servidor = std::make_unique<ServidorHttp>(montarRoteadorZambrel(), opcoesServidorComBanco());
    if (m_z.servidor->ativo()) {
        m_z.servidor->parar();
        registrarLogServidor(QStringLiteral("Servidor Parado."));
    } else {
        bool ok = false;
        const int porta = edPortaMovel->currentText().trimmed().toInt(&ok);
        QString erro;
        // toInt fails on text such as abc, and the range refuses 0 and 65536; the server is asked
        // to listen, on all IPv4 interfaces, only after both tests pass.
        if (!ok || porta < 1 || porta > 65535) registrarLogServidor(QStringLiteral("Informe a porta do servidor como um número de 1 a 65535."));
        else if (!m_z.servidor->iniciar(QStringLiteral("0.0.0.0"), porta, &erro)) registrarLogServidor(erro);
        else {
            registrarLogServidor("Servidor Iniciado na porta: " + QString::number(porta));
            atualizarEnderecos();
        }
    }
    const QDateTime agora = QDateTime::currentDateTime();
    registrarLogServidor("Data Local: " + agora.toString("dd/MM/yyyy hh:mm:ss") + " | Data UTC-0:00: " + agora.toUTC().toString("dd/MM/yyyy hh:mm:ss"));
    checarStatus();
    btnAtivaServidor->setEnabled(true);
}

void TformZambrel::checarStatus()
{
    const QString sync = situacaoSincronizacaoZambrel();
    // The style sheet and tray tip are set again only when the text changes, not every second. The
    // red colour depends on how the text begins, so a new wording of either state in
    // situacaoSincronizacaoZambrel must be matched here.
    if (lbSincronizacao->text() != sync) {
        lbSincronizacao->setText(sync);
        const bool problema = sync.startsWith(QStringLiteral("Sincronização parada")) || sync.startsWith(QStringLiteral("Sincronização com falha"));
        lbSincronizacao->setStyleSheet(problema ? QStringLiteral("color: red;") : QString());
        if (TrayIcon1) TrayIcon1->setToolTip("Zambrel - " + sync);
    }
    const bool ativo = m_z.servidor && m_z.servidor->ativo();
    lbstatuservidor->setText(ativo ? QStringLiteral("Servidor: Conectado") : QStringLiteral("Servidor: Desconectado"));
    lbstatuservidor->setStyleSheet(ativo ? QStringLiteral("color: green; font-weight: bold;") : QStringLiteral("color: red; font-weight: bold;"));
    btnAtivaServidor->setText(ativo ? QStringLiteral("Para Servidor") : QStringLiteral("Iniciar Servidor"));
    // The port can't be edited while the server runs on it; stopping the server frees the box
    // again.
    edPortaMovel->setEnabled(!ativo);
    Image1->setVisible(ativo && m_qrCarregado);
    if (log->blockCount() > kMaximoLinhasLog) log->clear();
    const QString site = enderecoSite();
    if (!site.isEmpty()) lbSiteOnline->setText(link(site, "Site Online: " + site));
}

// The site identifier wins over the cloud account. With the identifier loja the result is the base
// followed by loja; with only an account a+b it is the base followed by ?uid=a%2Bb. With neither,
// the result is empty, which checarStatus tests for.
QString TformZambrel::enderecoSite() const
{
    const QString base = lerINIString("Nuvem", "UrlSiteOnline", kArquivoConfigLocal, QStringLiteral("https://www.quorvel.com.br/cardapio/"));
    const QString identificador = identificadorSite();
    if (!identificador.isEmpty()) return base + identificador;
    const QString conta = lerSessao(&TSessaoGlobal::firebaseLocalId);
    if (!conta.isEmpty()) return base + "?uid=" + QString::fromLatin1(QUrl::toPercentEncoding(conta));
    return {};
}

void TformZambrel::adicionarLog(const QString& linha) { log->appendPlainText(linha); }

QString TformZambrel::textoLog() const { return log->toPlainText(); }

void TformZambrel::mostrarJanela()
{
    showNormal();
    raise();
    activateWindow();
}

void TformZambrel::TimerPedidosPendentesTimer()
{
    // With monitoring off or no database the timer is left running, so the check is simply tried
    // again 15 seconds later.
    if (!MenuMonitorarPendentes->isChecked() || !formBanco().conectado()) return;
    // janela.exec() runs its own event loop for as long as the window is open; with the timer
    // still running, a second window could open over the first.
    TimerPedidosPendentes->stop();
    QString erro;
    const bool ha = existePedidoPendente(&erro);
    if (!erro.isEmpty()) {
        registrarLogServidor("ERRO: 776 - " + erro);
    } else if (ha) {
        registrarLogServidor(QStringLiteral("Você recebeu novos pedidos..."));
        TformPedidosPendentes janela([this] { return MenuAvisoSonoroDelivery->isChecked(); }, tocarSom, this);
        janela.exec();
    }
    // A restart or shutdown can be asked for while the window is open, and the timer must then
    // stay stopped.
    if (!m_encerrando) TimerPedidosPendentes->start();
}

void TformZambrel::escolherImpressoraOrigem(const QString& origem)
{
    const ConfigImpressoraCupom atual = lerConfigImpressoraCupom(origem, listarFilasImpressao());
    QString nome;
    int indice = -1;
    // A missing callback or a false answer returns before anything is stored, so the present
    // printer stays.
    if (!escolherImpressora || !escolherImpressora(atual.nome, &nome, &indice)) return;
    if (!gravarImpressoraEscolhida(kArquivoImpressoraCupom, origem, indice, nome))
        mensagens().avisar(QStringLiteral("Não foi possível gravar a impressora escolhida."));
}

void TformZambrel::pedidosIFood()
{
    // A program already in place is started directly. Otherwise the dialog downloads it and, when
    // it closes after a full download, installs and starts it itself, so nothing is left to do
    // here.
    if (QFileInfo::exists(arquivoDorvista())) {
        QString erro;
        if (!iniciarDorvista(&erro)) mensagens().avisar(erro);
        return;
    }
    TformIFoodDownload janela(this);
    janela.exec();
}

void TformZambrel::versaoAnterior()
{
    const QString exe = pastaExecutaveis() + QStringLiteral("velmora");
    const QString script = escreverScriptReinicio(pastaPrograma(), {QStringLiteral("velmora")}, exe);
    if (script.isEmpty() || !executarScriptDesanexado(script)) mensagens().avisar(QStringLiteral("Não foi possível iniciar o Velmora."));
}

void TformZambrel::reiniciar()
{
    // A second request does nothing, for instance the timer firing after a click. Setting the flag
    // before the signal lets closeEvent accept the close and keeps the pending timer from being
    // started again.
    if (m_encerrando) return;
    m_encerrando = true;
    TimerChecaStatus->stop();
    TimerPedidosPendentes->stop();
    registrarLogServidor(QStringLiteral("Reiniciando o servidor..."));
    if (TrayIcon1) TrayIcon1->hide();
    emit reinicioPedido();
}

void TformZambrel::encerrarServidor()
{
    if (m_encerrando) return;
    TimerChecaStatus->stop();
    QString erro;
    // Stores a port that was typed while the box still has the focus, before editingFinished has
    // fired for it. A refused value is logged and doesn't stop the shutdown.
    if (!gravarPortaServidor(edPortaMovel->currentText(), &erro)) registrarLogServidor(erro);
    m_encerrando = true;
    emit encerramentoPedido();
}

// Esc hides the window and the server keeps running. F11 sets its two values rather than switching
// them, so a second press doesn't undo the first. Other keys go to the base class.
void TformZambrel::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (e->key() == Qt::Key_F11) {
        SessaoGlobal.modoProducao = 0;
        logAtivo = 1;
        adicionarLog(QStringLiteral("Modo Desenvolvedor Ativado!"));
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TformZambrel::closeEvent(QCloseEvent* e)
{
    // Only after reiniciar or encerrarServidor does the window really close; any other close
    // request is refused and turned into hiding, which leaves the server running.
    if (m_encerrando) {
        e->accept();
        return;
    }
    e->ignore();
    hide();
}
