/*
 * Runs the window and tray icon that control the tablet/phone sales server: it starts and stops
 * the server, shows its addresses with a QR code, and keeps a log. A one-second timer, started by
 * iniciarServico, drives checarStatus, which redraws the state from the server and periodically
 * has the catalogue checked. Catalogue work runs in the thread pool, and one atomic flag,
 * m_reconstruindo, keeps it to one run at a time and lets the shutdown wait for it. Closing the
 * window only hides it; encerrarServidor sets m_encerrando first, so that the close is then
 * accepted.
 */
#include "servers/velmora/windows/uStatusMovel.h"

#include "core/session/uVariaveisGlobais.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"
#include "platform/sistema.h"
#include "servers/comum/windows/janelaServidor.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include "core/mensagens.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QDeadlineTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
// How often the catalogue looks for changed items, in status ticks of a second.
constexpr int kSegundosVerificarItens = 5;
}

// Builds the widgets, then the tray icon if the desktop has a tray, then the status timer, which
// is left stopped until iniciarServico. m_bandeja is set only when a tray exists, so the other
// methods test it before use.
TformStatusMovel::TformStatusMovel(bool iniciarAutomaticamente, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(".:: v" + obterVersaoExe() + " :: Serviço de Vendas pelo Tablet / Smartphone na Rede Local ::.");
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(QStringLiteral("Servidor: Desconectado"), this);
    m_host = new QLabel(this);
    m_ip = new QLabel(this);
    // Both labels receive HTML anchors in atualizarEnderecos; a click arrives as linkActivated and
    // is opened from here.
    for (QLabel* l : {m_host, m_ip}) {
        l->setTextInteractionFlags(Qt::TextBrowserInteraction);
        connect(l, &QLabel::linkActivated, this, [](const QString& link) { abrirUrlOuArquivo(link); });
    }
    auto* linha = new QHBoxLayout;
    m_porta = new QComboBox(this);
    m_porta->setEditable(true);
    m_porta->addItems({"80", "90", "8080", "8081", "8090", "9090"});
    // Five characters fit the highest port, 65535, but also 99999, so btnAtivaServidorClick still
    // checks the range.
    m_porta->lineEdit()->setMaxLength(5);
    m_porta->setCurrentText(QString::number(kPortaVelmoraPadrao));
    m_ativar = new QPushButton(QStringLiteral("Iniciar Servidor"), this);
    connect(m_ativar, &QPushButton::clicked, this, &TformStatusMovel::btnAtivaServidorClick);
    linha->addWidget(new QLabel(QStringLiteral("Porta:"), this));
    linha->addWidget(m_porta);
    linha->addWidget(m_ativar);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setStyleSheet(QStringLiteral("QPlainTextEdit { background: navy; color: yellow; font-weight: bold; font-family: monospace; }"));
    m_log->appendPlainText(QStringLiteral("RELATÓRIO DO SERVIÇO DE VENDA PELO CELULAR / MÓVEL"));
    aoDuploClique(
        m_log, [this] {
            for (const QString& l : retirarLogUsuario()) adicionarRelatorio(l);
            return true;
        });
    m_inicioAutomatico = new QCheckBox(this);
    m_inicioAutomatico->setObjectName(QStringLiteral("checkInicioAutomatico"));
    ligarCaixaInicioAutomatico(m_inicioAutomatico, QStringLiteral("Velmora do Quorvel"), QApplication::applicationFilePath(),
                               pastaPrograma(), [](const QString& erro) { mensagens().avisar(erro); });
    QBoxLayout* linhaQR = montarAreaQrCode(this, &m_qr);
    auto* botoes = new QHBoxLayout;
    auto* fechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    auto* reiniciarBotao = new QPushButton(QStringLiteral("Reiniciar"), this);
    // Hides the window directly, so the server goes on running.
    connect(fechar, &QPushButton::clicked, this, &QWidget::hide);
    connect(reiniciarBotao, &QPushButton::clicked, this, &TformStatusMovel::reiniciar);
    botoes->addWidget(fechar);
    botoes->addWidget(reiniciarBotao);
    layout->addWidget(m_status);
    layout->addWidget(m_host);
    layout->addWidget(m_ip);
    layout->addLayout(linha);
    layout->addWidget(m_inicioAutomatico);
    layout->addLayout(linhaQR);
    layout->addWidget(m_log, 1);
    layout->addLayout(botoes);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_bandeja = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
        auto* menu = new QMenu(this);
        menu->addAction(QStringLiteral("Reiniciar..."), this, &TformStatusMovel::reiniciar);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Configurar..."), this, &TformStatusMovel::mostrarJanela);
        menu->addAction(QStringLiteral("Encerrar Servidor Móvel..."), this, &TformStatusMovel::encerrarServidor);
        m_bandeja->setContextMenu(menu);
        connect(m_bandeja, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick) mostrarJanela();
        });
        m_bandeja->show();
    }
    m_checaStatus = new QTimer(this);
    m_checaStatus->setInterval(1000);
    connect(m_checaStatus, &QTimer::timeout, this, &TformStatusMovel::checarStatus);
    // The delayed call comes from the event loop, after the constructor has returned, so the
    // creator can connect to servicoIniciado first. With this as context, it is not made if the
    // window is destroyed before then.
    if (iniciarAutomaticamente) QTimer::singleShot(500, this, &TformStatusMovel::iniciarServico);
}

TformStatusMovel::~TformStatusMovel()
{
    // The wait inside encerrar has a deadline and may give up; the loop below has none, because
    // the pool task holds this.
    encerrar();
    // A rebuild in the pool uses the window's server and its catalogue: it ends before they do.
    while (m_reconstruindo.loadAcquire()) QThread::msleep(5);
}

// Returns true only if the server reported itself stopped and no rebuild was left running at the
// deadline. A false result means the pool task may still be using this window's members, so they
// must not be freed yet. It blocks the calling thread while it waits.
bool TformStatusMovel::encerrar()
{
    m_checaStatus->stop();
    // The server stops first: the phones waiting are answered at once, not after a check of
    // the catalogue that may wait on the same database that does not answer.
    const bool parado = m_servidor.parar();
    QDeadlineTimer prazo(kEsperaReconstrucaoMs);
    while (m_reconstruindo.loadAcquire() && !prazo.hasExpired()) QThread::msleep(5);
    // The flag is read again because the loop also ends when the time runs out.
    return parado && !m_reconstruindo.loadAcquire();
}

void TformStatusMovel::mostrarJanela()
{
    showNormal();
    raise();
    activateWindow();
}

QString TformStatusMovel::relatorio() const { return m_log->toPlainText(); }

void TformStatusMovel::adicionarRelatorio(const QString& linha) { m_log->appendPlainText(linha); }

// Starts the server and brings the window in line with the result. The status timer is started
// only here, on every path except a failed start with no company in the session.
void TformStatusMovel::iniciarServico()
{
    // Without a tray the window is the only way to reach the server, so it stays open.
    if (m_bandeja) hide();
    QString erro;
    const bool ok = m_servidor.iniciar(&erro);
    for (const QString& aviso : m_servidor.avisos()) adicionarRelatorio(aviso);
    // With no company id the error goes to the log and the method ends here, so neither the
    // addresses nor the timer are touched.
    if (!ok && lerSessao(&TSessaoGlobal::empresaId).isEmpty()) {
        adicionarRelatorio(erro);
        return;
    }
    // The port box must be set before atualizarEnderecos, which reads it to build the links. On
    // success it shows the server's own port, otherwise the one lerPortaVelmora returns.
    m_porta->setCurrentText(QString::number(ok ? m_servidor.porta() : lerPortaVelmora()));
    atualizarEnderecos();
    if (ok) emit servicoIniciado(enderecoVelmora(m_servidor.porta()));
    checarStatus();
    m_checaStatus->start();
}

void TformStatusMovel::atualizarEnderecos()
{
    const QString porta = m_porta->currentText().trimmed();
    const QString host = "http://" + obterNomeHost() + ":" + porta;
    const QString ip = "http://" + retornarIP() + ":" + porta;
    // The port box is editable text, so it is escaped before it goes into the label's rich text.
    m_host->setText("<a href=\"" + host.toHtmlEscaped() + "\">" + host.toHtmlEscaped() + "</a>");
    m_ip->setText("<a href=\"" + ip.toHtmlEscaped() + "\">" + ip.toHtmlEscaped() + "</a>");
    QString erro;
    // The QR code carries the IP address, not the host name. The result is kept because
    // checarStatus shows the code only if it loaded.
    m_qrCarregado = mostrarQrCodeEndereco(m_qr, ip, &erro);
    if (!m_qrCarregado) adicionarRelatorio(erro);
}

// Toggles the server: stops it if active, otherwise listens on all IPv4 interfaces at the typed
// port. No path returns early, so the button is always enabled again at the end.
void TformStatusMovel::btnAtivaServidorClick()
{
    m_ativar->setEnabled(false);
    if (m_porta->currentText().trimmed().isEmpty()) m_porta->setCurrentText(QString::number(kPortaVelmoraPadrao));
    if (m_servidor.ativo()) {
        m_servidor.parar();
    } else {
        bool ok = false;
        const int porta = m_porta->currentText().trimmed().toInt(&ok);
        QString erro;
        // Text such as "80a" fails the conversion, while "70000" converts but is out of range;
        // both end in the message without trying to listen.
        if (!ok || porta < 1 || porta > 65535) adicionarRelatorio(QStringLiteral("Informe a porta do servidor como um número de 1 a 65535."));
        else if (!m_servidor.escutar(QStringLiteral("0.0.0.0"), porta, &erro)) adicionarRelatorio(erro);
        else atualizarEnderecos();
    }
    checarStatus();
    m_ativar->setEnabled(true);
}

void TformStatusMovel::checarStatus()
{
    const bool ativo = m_servidor.ativo();
    m_status->setText(ativo ? QStringLiteral("Servidor: Conectado") : QStringLiteral("Servidor: Desconectado"));
    m_status->setStyleSheet(ativo ? QStringLiteral("color: green; font-weight: bold;") : QStringLiteral("color: red; font-weight: bold;"));
    m_ativar->setText(ativo ? QStringLiteral("Parar Servidor") : QStringLiteral("Iniciar Servidor"));
    // The port can be edited only while the server is stopped, so the box keeps matching the port
    // in use.
    m_porta->setEnabled(!ativo);
    m_qr->setVisible(ativo && m_qrCarregado);
    // The counter advances on each call, including those from the button and from the start, so
    // the interval is approximate. Going from 4 to 5 gives 5 % 5 == 0 and starts a check; 6 to 9
    // do not.
    if (++m_segundos % kSegundosVerificarItens == 0) rebuildEmSegundoPlano(false);
}

void TformStatusMovel::rebuildEmSegundoPlano(bool forcar)
{
    // Moves the flag from 0 to 1 in one atomic step. If a run is already in progress, the request
    // is dropped, not queued, even a forced one.
    if (!m_reconstruindo.testAndSetAcquire(0, 1)) return;
    // The catalogue reads the database: never on the window's thread.
    (void)QtConcurrent::run([this, forcar] {
        if (forcar) m_servidor.reconstruirCatalogo();
        else m_servidor.verificarMudancas();
        // Must stay the task's last use of this: once the flag reads 0, the destructor may go on
        // to destroy the members. The release pairs with the acquire loads in the waiting loops.
        m_reconstruindo.storeRelease(0);
    });
}

void TformStatusMovel::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (e->key() == Qt::Key_F5) {
        adicionarRelatorio(QStringLiteral("Recarregando os itens do catálogo..."));
        rebuildEmSegundoPlano(true);
        return;
    }
    QWidget::keyPressEvent(e);
}

// A close request, such as the title bar button, only hides the window unless encerrarServidor has
// begun the exit.
void TformStatusMovel::closeEvent(QCloseEvent* e)
{
    if (m_encerrando) {
        e->accept();
        return;
    }
    e->ignore();
    hide();
}

// Saves the port in the box and ends the application. A failed save is logged but does not hold
// back the exit.
void TformStatusMovel::encerrarServidor()
{
    m_checaStatus->stop();
    QString erro;
    if (!gravarPortaVelmora(m_porta->currentText(), &erro)) adicionarRelatorio(erro);
    // Set before quit, since Qt may ask the windows to close while quitting, and closeEvent would
    // otherwise refuse.
    m_encerrando = true;
    QApplication::quit();
}

// Writes a restart script for this executable and launches it detached, so that it does not depend
// on this process staying alive. If either step fails, the user is warned and the tray icon stays,
// keeping the server reachable.
void TformStatusMovel::reiniciar()
{
    const QString script = escreverScriptReinicio(pastaPrograma(), {QStringLiteral("velmora")}, QApplication::applicationFilePath());
    if (script.isEmpty() || !executarScriptDesanexado(script)) {
        mensagens().avisar(QStringLiteral("Não foi possível reiniciar o servidor móvel."));
        return;
    }
    if (m_bandeja) m_bandeja->hide();
}
