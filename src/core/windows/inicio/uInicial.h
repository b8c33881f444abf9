#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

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
// What lies in the upper layers (schema passes, company picker, setup wizard, the background
// sync's work) is reached through ganchosInicial(), which the program fills at start-up. The
// menu bar, the shortcut buttons and their keys come from the one command table
// (comandosMenu.h); each command runs the window or action registered under its name in
// ganchosMenu(), and is disabled while nothing is registered there.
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
    QMenu* menuFerramentas() const { return menu("MenuFerramentas"); }
    QMenu* menuLocais() const { return menu("MenuLocais"); }
    QMenu* MenuDev() const { return menu("MenuDev"); }
    // A top menu or submenu by item name; a command's action by item name.
    QMenu* menu(const QString& item) const { return m_menus.value(item); }
    QAction* acaoMenu(const QString& item) const { return m_acoes.value(item); }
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
    void MenuLoginAdministradorClick();
    void MenuLoginFuncionarioClick();
    void MenuPersonalizarBotoesClick();
    // Runs a command of the menu table (its button and key come here too). False when it is
    // out of use: no such command, its module hidden, nothing registered for it, or refused.
    bool executarComando(const QString& item);
    // Applies the menu hiding of the logged user and menus.ini, with the buttons and keys.
    void ocultarMenus();
    bool moduloOculto(const QString& modulo) const { return m_ocultos.contains(modulo); }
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
    void montarMenu();
    void atualizarComandos();
    void mostrarMenusAdministrador();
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
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QAction*> m_acoes;
    QHash<QString, QAction*> m_teclasOcultas; // the keys of hidden items, by item
    QHash<QString, QAction*> m_alternar; // toggles of "Ocultar Módulos"
    QHash<QString, QPointer<QWidget>> m_mantidas; // kept windows by window name
    QSet<QString> m_ocultos;
    bool m_inicioRodando = false;
    bool m_contaTrocada = false;
    int m_f11 = 0;
    bool m_inicioConcluido = false;
    bool m_saiu = false;
    bool m_mostrado = false;
};
