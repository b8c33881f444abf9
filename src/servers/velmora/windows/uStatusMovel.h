#pragma once
#include "servers/velmora/inicioVelmora.h"

#include <QAtomicInt>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

// The window of the waiters' pages server: status, addresses, port, start and stop, the
// service report and the tray icon. It lives in the tray; closing it only hides it. The
// start runs once, half a second after the window is made.
class TformStatusMovel : public QWidget
{
    Q_OBJECT
public:
    // iniciarAutomaticamente false: the start waits for iniciarServico (tests).
    explicit TformStatusMovel(bool iniciarAutomaticamente = true, QWidget* parent = nullptr);
    ~TformStatusMovel() override;

    void mostrarJanela();
    // The start sequence: session, database, page files, catalogue, HTTP server.
    void iniciarServico();
    ServidorVelmora& servidor() { return m_servidor; }
    // The end of the program's work (also the destructor's): the server stops, then a check
    // of the catalogue in the pool is waited for a few seconds. False when the server left a
    // request held by the database behind (ServidorHttp::parar) or the check still runs: the
    // program then leaves without its destructors.
    bool encerrar();
    static constexpr int kEsperaReconstrucaoMs = 5000;
    QString relatorio() const;

signals:
    // The server listens at this address on the network.
    void servicoIniciado(const QString& endereco);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void btnAtivaServidorClick();
    void checarStatus();
    void atualizarEnderecos();
    void encerrarServidor();
    void reiniciar();
    void adicionarRelatorio(const QString& linha);
    void rebuildEmSegundoPlano(bool forcar);

    ServidorVelmora m_servidor;
    QLabel* m_status = nullptr;
    QLabel* m_host = nullptr;
    QLabel* m_ip = nullptr;
    QComboBox* m_porta = nullptr;
    QPushButton* m_ativar = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QCheckBox* m_inicioAutomatico = nullptr;
    QLabel* m_qr = nullptr;
    bool m_qrCarregado = false;
    QSystemTrayIcon* m_bandeja = nullptr;
    QTimer* m_checaStatus = nullptr;
    QAtomicInt m_reconstruindo{0};
    int m_segundos = 0;
    bool m_encerrando = false;
};
