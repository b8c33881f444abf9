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
// the other modules, the background sync's work) is registered by the program at start-up.
class TformInicial : public QMainWindow
{
    Q_OBJECT
public:
    struct Ganchos
    {
        // Tables, columns and indexes; false when the pass could not run.
        std::function<bool()> passesSchema;
        // The employee login window (modal); the session says who logged in.
        std::function<void()> loginFuncionario;
        // The company picker in change mode; answers the picked id (empty: none).
        std::function<QString()> exigirEmpresa;
        // The setup wizard (modal).
        std::function<void()> abrirAssistente;
        // Pull of the companies table from the cloud (errors are the hook's own business).
        std::function<void()> sincronizarEmpresas;
        // The account data window, offered to the owner once.
        std::function<void()> abrirMeusDados;
        // Dresses a shortcut button from its botoes.ini value; without it buttons stay hidden.
        std::function<void(QToolButton* botao, const QString& valor)> carregarBotaoInicial;
        // Hides the module menus that menus.ini switches off.
        std::function<void()> ocultarMenus;
        // The update check (starts its own task).
        std::function<void()> verificarAtualizacoes;
    };
    static void definirGanchos(const Ganchos& g);
    static Ganchos& ganchos();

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
