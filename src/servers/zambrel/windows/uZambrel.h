#pragma once
#include "servers/zambrel/inicioZambrel.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

// Zambrel's window: whether the server runs and where the phones reach it (with the QR code of
// the address), the port, the print and sound options the order handlers read, the receipt
// printers, the autostart entry and the log in which every part of Zambrel reports. It lives
// in the tray: closing it only hides it. Its timers drive the main thread's periodic work: the
// status display, the watch for online orders waiting, the log clearing and the restart every
// 50 minutes, which is graceful (see encerrarZambrel): the window only asks for it, and the
// program ends its work and starts a fresh copy of itself.
class TformZambrel : public QMainWindow
{
    Q_OBJECT
public:
    // iniciarAutomaticamente false: the start waits for iniciarServico (tests).
    explicit TformZambrel(bool iniciarAutomaticamente = true, QWidget* parent = nullptr);
    ~TformZambrel() override;

    // The start sequence: session, database, HTTP server, addresses and QR code, options.
    void iniciarServico();
    ZambrelIniciado& zambrel() { return m_z; }
    QString textoLog() const;
    void mostrarJanela();
    // "Iniciar Servidor" / "Para Servidor".
    void btnAtivaServidorClick();
    // The watch for waiting online orders (every 15 s).
    void TimerPedidosPendentesTimer();

    // How a sound is played and a printer is chosen; tests replace them.
    std::function<void(const QString& nomeSom)> tocarSom;
    std::function<bool(const QString& atual, QString* nome, int* indice)> escolherImpressora;
    // The administrator's cloud login, shown modally when the silent login failed; true when
    // it logged in. Tests replace it.
    std::function<bool()> abrirLoginNuvem;

signals:
    // The server listens at this address on the network.
    void servicoIniciado(const QString& endereco);
    // No company is selected: Quorvel must be opened to select one.
    void semEmpresa(const QString& aviso);
    // The program is asked to restart (graceful) or to end.
    void reinicioPedido();
    void encerramentoPedido();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Status and addresses, the port and its button, autostart, the QR code, the print
    // options, the log and the buttons.
    void montarPainel();
    void montarMenu();
    // The tray icon and its menu (where the system has a tray).
    void montarBandeja();
    // The real sound, printer choice and cloud login (what tests replace).
    void definirSomImpressoraELogin();
    // Zambrel's log lines and its print sound reach this window from any thread.
    void ligarLogEAvisoImpressao();
    // Status, waiting orders, log clearing and restart (started only with the automatic start).
    void montarTemporizadores();
    void adicionarLog(const QString& linha);
    void checarStatus();
    void pedirLoginNuvem();
    void atualizarEnderecos();
    void carregarQRCode();
    void opcaoClicada(QCheckBox* caixa, QAction* item);
    void escolherImpressoraOrigem(const QString& origem);
    void pedidosIFood();
    void versaoAnterior();
    void reiniciar();
    void encerrarServidor();
    QString enderecoSite() const;

    ZambrelIniciado m_z;
    QLabel* lbstatuservidor = nullptr;
    QLabel* lbhostnome = nullptr;
    QLabel* lbip = nullptr;
    QLabel* lbSiteOnline = nullptr;
    QLabel* lbSincronizacao = nullptr;
    QComboBox* edPortaMovel = nullptr;
    QPushButton* btnAtivaServidor = nullptr;
    QCheckBox* checkInicioAutomatico = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* checkPedidosOnlineImpressaoAutomatica = nullptr;
    QCheckBox* checkPedidosOnlineImprimirCupom = nullptr;
    QCheckBox* checkPedidosOnlineImprimirCupomEntrega = nullptr;
    QAction* menuPedidosOnlineImpressaoAutomatica = nullptr;
    QAction* menuPedidosOnlineImprimirCupom = nullptr;
    QAction* menuPedidosOnlineImprimirCupomEntrega = nullptr;
    QAction* MenuAvisoSonoroDelivery = nullptr;
    QAction* MenuAvisoSonoroImpressao = nullptr;
    QAction* MenuMonitorarPendentes = nullptr;
    QPlainTextEdit* log = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QTimer* TimerChecaStatus = nullptr;
    QTimer* TimerPedidosPendentes = nullptr;
    QTimer* TimerLogClear = nullptr;
    QTimer* TimerAutoReiniciar = nullptr;
    bool m_iniciado = false;
    bool m_encerrando = false;
    bool m_qrCarregado = false;
};
