#pragma once
#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;

// The main window: shortcut buttons over a background picture, the status bar, the hidden
// start-up log, the timers, and the start-up sequence that runs from the first timer.
//
// What lies in the upper layers (schema passes, company picker, setup wizard, the menus of
// the other modules, the background sync's work) is reached through ganchos().inicial, which
// the program fills at start-up.
class TformInicial : public QMainWindow
{
    Q_OBJECT
public:
    explicit TformInicial(QWidget* parent = nullptr);
    ~TformInicial() override;

    static TformInicial* instancia();

    QPlainTextEdit* log() const { return m_log; }
    void adicionarLog(const QString& linha);
    QTimer* TimerComecarTudo() const { return m_timerComecarTudo; }
    QToolButton* botao(int n) const; // 1..20
    QMenu* menuFerramentas() const { return m_menuFerramentas; }
    QMenu* menuLocais() const { return m_menuLocais; }
    QMenu* MenuDev() const { return m_menuDev; }
    QLabel* painelStatus(int n) const; // 0 first, 1 last

    // Handlers, public for the menus and the tests.
    void btnCarregarBotoesClick();
    void btnPosicoesBotoesClick();
    void TimerComecarTudoTimer();
    void TimerFundoTimer();
    void TimerStatusBarTimer();
    void MenuAlterarImagemFundoClick();
    void MenuAssistenteClick();
    void MenuSairClick();
    // The system asks the program to end (a shutdown or kill): the window's close path runs,
    // and the program ends with code 0 even when a dialog is open above the window.
    void encerrarAPedidoDoSistema();
    void definirTituloLogado(bool comVersao);
    int pressionamentosF11() const { return m_f11; }
    bool inicioConcluido() const { return m_inicioConcluido; }

    // The exit hook (placement save and exit backup); tests replace the backup.
    static void definirAcaoSaida(std::function<void()> acao);
    // How the start-up ends the program (the event loop's exit code); tests replace it.
    static void definirEncerramento(std::function<void(int codigo)> encerrar);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void inicio();
    void aoSair();
    bool tratarTecla(QKeyEvent* k);

    QLabel* m_fundo = nullptr;
    QLabel* m_status[2] = {nullptr, nullptr};
    QToolButton* m_botoes[20] = {};
    QPlainTextEdit* m_log = nullptr;
    QTimer* m_timerComecarTudo = nullptr;
    QTimer* m_timerFundo = nullptr;
    QTimer* m_timerStatusBar = nullptr;
    QMenu* m_menuLocais = nullptr;
    QMenu* m_menuFerramentas = nullptr;
    QMenu* m_menuDev = nullptr;
    QAction* m_acaoAssistente = nullptr;
    int m_f11 = 0;
    bool m_inicioConcluido = false;
    bool m_saiu = false;
    bool m_mostrado = false;
};
