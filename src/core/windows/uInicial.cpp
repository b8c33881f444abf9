/*
 * Builds the main window locked, then lets a 1 ms timer run the start-up from the event loop:
 * local settings, database, schema hook, login, company choice, and only then the controls are
 * enabled. Steps in other layers are called through ganchos(), most of them skipped when no hook
 * is set. The start-up stops early by throwing a private type after asking for the exit, so the
 * steps below the throw never run. Closing, the exit menu and a system request share one exit
 * routine, guarded by m_saiu so that its work runs at most once.
 */
#include "core/windows/uInicial.h"

#include "core/windows/base/funcaoPosicoesFormulario.h"

#include "core/data/funcaoBackup.h"
#include "core/cloud/funcaoCicloSincronizacao.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoEmpresaImovel.h"
#include "core/access/funcaoPermissoes.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/ganchos.h"
#include "core/mensagens.h"
#include "core/session/notificacaoSessao.h"
#include "core/data/uBanco.h"
#include "core/startup/uConectarBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"
#include "platform/sistema.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
TformInicial* g_instancia = nullptr;
// Run by aoSair once the placement has been saved; an exception it throws is swallowed there, so a
// failed backup can't keep the program open.
std::function<void()> g_acaoSaida = [] { backupAoSair(); };
std::function<void(int)> g_encerrar = [](int codigo) { QCoreApplication::exit(codigo); };

// Tops of the four button rows, 107 pixels apart; with buttons 101 high that leaves a gap of 6.
const int kTopos[4] = {8, 115, 222, 329};

// Tells the start-up that the program is ending, so nothing after it runs.
struct InicioInterrompido
{
};
}

// An empty function is accepted and means no exit action, since aoSair tests it before calling.
void TformInicial::definirAcaoSaida(std::function<void()> acao) { g_acaoSaida = std::move(acao); }
// An empty function brings back the default instead of being stored: g_encerrar is called without
// a test, and calling an empty std::function throws.
void TformInicial::definirEncerramento(std::function<void(int)> encerrar)
{
    g_encerrar = encerrar ? std::move(encerrar) : [](int codigo) { QCoreApplication::exit(codigo); };
}
// Null before a window is constructed and after the registered one is destroyed, so callers must
// test it.
TformInicial* TformInicial::instancia() { return g_instancia; }

TformInicial::TformInicial(QWidget* parent) : QMainWindow(parent)
{
    g_instancia = this;
    setObjectName("formInicial");
    setWindowTitle(".:: Quorvel ::.");
    // Width and height are limited separately: with a maximum of 1024 x 768 the window starts at
    // 1024 x 709.
    resize(QSize(1074, 709).boundedTo(tamanhoMaximoJanela()));
    // Another company, or the selected one renamed, shows in the caption; during the start-up
    // the sequence sets the caption itself.
    connect(&notificacaoSessao(), &NotificacaoSessao::empresaTrocada, this, [this] {
        if (m_inicioConcluido) definirTituloLogado(false);
    });
    QFont f("Segoe UI");
    f.setPixelSize(16);
    setFont(f);

    // Production behaviour from the first moment; support mode switches it off later.
    SessaoGlobal.modoProducao = 1;
    // Kept as the opposite of modoProducao: 1 gives 0 here, and tratarTecla flips both together
    // when support mode starts.
    logAtivo = SessaoGlobal.modoProducao == 1 ? 0 : 1;
    {
        const ArquivoINI ini("config-local.ini");
        // Held to the end of this block, so the session fields written here change together for
        // readers that take the same lock.
        QMutexLocker l(&travaSessao());
        SessaoGlobal.siteURL = ini.lerString("Nuvem", "SiteURL", "https://www.quorvel.com.br/");
        SessaoGlobal.firebaseProjetoId = ini.lerString("Nuvem", "ProjetoId", "quorvel");
        // Filled only when empty, so a name set before the window was built is kept.
        if (SessaoGlobal.sistemaNome.isEmpty()) SessaoGlobal.sistemaNome = QStringLiteral("Quorvel");
        if (SessaoGlobal.sistemaTitulo.isEmpty()) SessaoGlobal.sistemaTitulo = QStringLiteral("Quorvel");
    }
    if (!SessaoGlobal.sistemaNome.isEmpty()) setWindowTitle(".:: " + SessaoGlobal.sistemaNome + " ::.");

    auto* central = new QWidget(this);
    central->setObjectName("painelCentral");
    setCentralWidget(central);
    m_fundo = new QLabel(central);
    m_fundo->setObjectName("ImgFundo");
    m_fundo->setScaledContents(true);
    m_fundo->lower();
    for (int i = 0; i < 20; ++i) {
        auto* b = new QToolButton(central);
        b->setObjectName(QString("b%1").arg(i + 1));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(48, 48));
        b->setText("....Vago...");
        b->setToolTip("*");
        b->resize(200, 101);
        // The row is i / 5, so b8 (i = 7) lands in row 1 at top 115. The left edge is provisional:
        // btnPosicoesBotoesClick sets the columns and keeps this top.
        b->move(11, kTopos[i / 5]);
        b->installEventFilter(this);
        // Until a button is bound to a command it offers nothing to run.
        b->hide();
        m_botoes[i] = b;
    }
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName("log");
    m_log->setPlainText("log");
    m_log->hide();

    m_status[0] = new QLabel("Quorvel", this);
    m_status[0]->setMinimumWidth(160);
    m_status[1] = new QLabel("EMPRESA @ USUARIO", this);
    m_status[1]->setMinimumWidth(100);
    statusBar()->addWidget(m_status[0]);
    statusBar()->addPermanentWidget(m_status[1]);

    m_menuLocais = menuBar()->addMenu("Locais");
    m_menuLocais->setObjectName("MenuLocais");
    auto* sair = m_menuLocais->addAction("Sair...", this, &TformInicial::MenuSairClick);
    sair->setObjectName("MenuSair");
    m_menuFerramentas = menuBar()->addMenu("Ferramentas");
    m_menuFerramentas->setObjectName("MenuFerramentas");
    m_menuFerramentas->addAction("Alterar Imagem de Fundo...", this, &TformInicial::MenuAlterarImagemFundoClick)
        ->setObjectName("MenuAlterarImagemFundo");
    m_acaoAssistente = m_menuFerramentas->addAction("Assistente Configuração...", this, &TformInicial::MenuAssistenteClick);
    m_acaoAssistente->setObjectName("MenuAssistente");
    // Stays hidden until inicio knows whether the logged-in user is an administrator.
    m_acaoAssistente->setVisible(false);
    m_menuDev = new QMenu("* Dev Tools *", this);
    m_menuDev->setObjectName("MenuDev");
    // addMenu returns the menu's action, and hiding that action is what takes the entry off the
    // bar; tratarTecla shows it again in support mode.
    menuBar()->addMenu(m_menuDev)->setVisible(false);

    // Nothing can be used until the start-up has logged somebody in.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);

    m_timerComecarTudo = new QTimer(this);
    m_timerComecarTudo->setObjectName("TimerComecarTudo");
    // The short interval only defers the start-up until the event loop runs, so the constructor
    // finishes first. The timer repeats by nature and its handler has to stop it.
    m_timerComecarTudo->setInterval(1);
    connect(m_timerComecarTudo, &QTimer::timeout, this, &TformInicial::TimerComecarTudoTimer);
    m_timerFundo = new QTimer(this);
    m_timerFundo->setInterval(100);
    connect(m_timerFundo, &QTimer::timeout, this, &TformInicial::TimerFundoTimer);
    m_timerStatusBar = new QTimer(this);
    m_timerStatusBar->setInterval(1000);
    connect(m_timerStatusBar, &QTimer::timeout, this, &TformInicial::TimerStatusBarTimer);
    m_timerComecarTudo->start();
    m_timerFundo->start();
    m_timerStatusBar->start();

    // An application-wide filter sees a key before the focused widget does. The buttons carry the
    // same filter, but a key consumed here goes no further, so one F11 press on a button counts
    // once.
    qApp->installEventFilter(this);

    // A placement that can't be restored is ignored and the window keeps the size set above.
    try {
        carregarPosicaoFormulario(this, true);
    } catch (...) {
    }
    if (ganchos().inicial.ocultarMenus) ganchos().inicial.ocultarMenus();
}

TformInicial::~TformInicial()
{
    // Done first, so no key press is routed to a window that is being torn down.
    qApp->removeEventFilter(this);
    // If a newer window has taken the slot, its registration is left alone.
    if (g_instancia == this) g_instancia = nullptr;
    // The start-up bound the connection's log and caption to this window.
    ganchos().conexao.log.limpar();
    ganchos().conexao.definirTitulo.limpar();
}

// Numbers start at 1, matching the object names b1 to b20; outside that range the result is null.
QToolButton* TformInicial::botao(int n) const { return (n >= 1 && n <= 20) ? m_botoes[n - 1] : nullptr; }
QLabel* TformInicial::painelStatus(int n) const { return (n == 0 || n == 1) ? m_status[n] : nullptr; }

void TformInicial::adicionarLog(const QString& linha) { m_log->appendPlainText(linha); }

void TformInicial::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Qt sends another show event when a hidden or minimised window comes back; without this guard
    // the logged-in user's name would be overwritten with ADMINISTRADOR.
    if (m_mostrado) return;
    m_mostrado = true;
    SessaoGlobal.usuarioNome = "ADMINISTRADOR";
    m_status[0]->setText(SessaoGlobal.sistemaNome + " v" + obterVersaoExe());
    btnCarregarBotoesClick();
}

void TformInicial::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    m_fundo->setGeometry(centralWidget()->rect());
    btnPosicoesBotoesClick();
}

// Each button takes its command from the key of the same name in botoes.ini; a missing key reaches
// the hook as an empty string. Without a hook, all the buttons are hidden.
void TformInicial::btnCarregarBotoesClick()
{
    ArquivoINI ini("botoes.ini");
    for (int i = 0; i < 20; ++i) {
        const QString valor = ini.lerString("botoes", QString("b%1").arg(i + 1), QString());
        if (ganchos().inicial.carregarBotaoInicial)
            ganchos().inicial.carregarBotaoInicial(m_botoes[i], valor);
        else
            m_botoes[i]->hide();
    }
}

void TformInicial::btnPosicoesBotoesClick()
{
    // Columns are w - 6 apart and buttons w - 12 wide, leaving gaps of 6. A frame 1074 wide gives
    // w = 214, left edges 11, 219, 427, 635 and 843, and a button width of 202.
    const int w = frameGeometry().width() / 5;
    const int lefts[5] = {11, w + 5, 2 * w - 1, 3 * w - 7, 4 * w - 13};
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = m_botoes[i];
        b->setGeometry(lefts[i % 5], b->y(), w - 12, b->height());
    }
}

void TformInicial::TimerFundoTimer()
{
    // Makes the repeating timer fire once. A missing or undecodable picture simply leaves the
    // background empty.
    m_timerFundo->stop();
    const QString fundo = caminhoPrograma("fundo.jpg");
    if (!QFile::exists(fundo)) return;
    QPixmap p(fundo);
    if (!p.isNull()) m_fundo->setPixmap(p);
}

void TformInicial::TimerStatusBarTimer()
{
    // Read again every second, so a change of company or user shows without any notification.
    m_status[1]->setText(lerSessao(&TSessaoGlobal::empresaNome) + " @ " + lerSessao(&TSessaoGlobal::usuarioNome));
}

void TformInicial::definirTituloLogado(bool comVersao)
{
    QString t = ".:: " + lerSessao(&TSessaoGlobal::sistemaTitulo) + " :: " + lerSessao(&TSessaoGlobal::empresaNome) + " @ "
                + lerSessao(&TSessaoGlobal::usuarioNome);
    if (comVersao) t += " - v" + obterVersaoExe();
    setWindowTitle(t + " ::.");
}

void TformInicial::TimerComecarTudoTimer()
{
    adicionarLog(linhaLog(" - Começando..."));
    // Stopped before inicio, because a dialog opened there runs its own event loop, in which a
    // live timer would start the whole sequence a second time.
    m_timerComecarTudo->stop();
    m_inicioConcluido = false;
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    try {
        inicio();
    } catch (const InicioInterrompido&) {
    } catch (const std::exception& e) {
        mensagens().erro(comDetalheTecnico("Erro ao iniciar o sistema. O programa será fechado.", QString::fromUtf8(e.what())));
        // Marks the exit as already handled, so closing after a failed start neither saves the
        // placement nor runs the exit action.
        m_saiu = true;
        g_encerrar(1);
    } catch (...) {
        mensagens().erro("Erro ao iniciar o sistema. O programa será fechado.");
        m_saiu = true;
        g_encerrar(1);
    }
}

void TformInicial::inicio()
{
    bool terminar = false;
    Ganchos::Conexao& gc = ganchos().conexao;
    gc.log = [this](const QString& l) { adicionarLog(l); };
    gc.definirTitulo = [this](const QString& t) { setWindowTitle(t); };
    // Only raises a flag, because the hook is called from inside the connection code; inicio acts
    // on it once that code has returned.
    gc.encerrarAplicacao = [&terminar]() { terminar = true; };
    // The hook points at this call's local flag: it must not outlive the call.
    struct SoltarEncerramento
    {
        ~SoltarEncerramento() { ganchos().conexao.encerrarAplicacao.limpar(); }
    } soltar;
    // Does nothing until terminar is set. Then it asks for exit code 0 and throws, since the exit
    // request itself returns and the steps below would otherwise still run.
    auto interromperSeTerminando = [&]() {
        if (!terminar) return;
        m_saiu = true;
        g_encerrar(0);
        throw InicioInterrompido{};
    };

    carregarVariaveisLocais();
    adicionarLog(linhaLog(" - ConectarBanco()..."));
    const bool conectado = ConectarBanco();
    adicionarLog(linhaLog(" - Banco Conectado..."));
    // Tested before the result, because the hook may have asked for the end whatever ConectarBanco
    // returned.
    interromperSeTerminando();
    if (!conectado) {
        terminar = true;
        interromperSeTerminando();
    }

    adicionarLog(linhaLog(" - verificarTabelas()..."));
    adicionarLog(linhaLog(" - VerificarTodosCamposSQLite()..."));
    if (ganchos().inicial.passesSchema) ganchos().inicial.passesSchema();

    if (ganchos().inicial.loginFuncionario) ganchos().inicial.loginFuncionario();
    adicionarLog(linhaLog(" - Login Efetuado..."));
    definirTituloLogado(true);
    // An empty user id is how a login that didn't succeed is recognised; the hook's own result
    // isn't used.
    if (lerSessao(&TSessaoGlobal::usuarioId).isEmpty()) {
        mensagens().erro("Erro: Funcionário não localizado. Entre em contato com o suporte");
        terminar = true;
        interromperSeTerminando();
    }
    m_acaoAssistente->setVisible(SessaoGlobal.usuarioEhAdministrador());

    carregarConfiguracoesEmpresa();

    // Only the database-server PC syncs with the cloud; clients reach its database.
    if (hostEhLocal(formBanco().parametros().host)) iniciarCicloSincronizacao();

    // Falls back step by step: synchronise the companies, take an active one from the table, open
    // the wizard, and finally demand a choice. If that also gives nothing, the program ends.
    if (!empresaValida(lerSessao(&TSessaoGlobal::empresaId))) {
        if (ganchos().inicial.sincronizarEmpresas) {
            // A failed synchronisation is tolerated because the query below still works on the
            // rows already stored.
            try {
                ganchos().inicial.sincronizarEmpresas();
            } catch (const std::exception&) {
            }
        }
        QSqlQuery q(formBanco().Banco());
        // Takes the first row returned and sets no order, so with several active companies the
        // database decides which one. A failed query is treated like an empty table.
        if (q.exec("SELECT \"id\", \"nome\" FROM \"empresas\" WHERE \"status\" = 1") && q.next()) {
            selecionarEmpresa(q.value(0).toString(), q.value(1).toString());
            setWindowTitle(".:: Empresa Localizada: " + q.value(1).toString() + " ::.");
        } else {
            MenuAssistenteClick();
            // Checked again because the wizard may have selected a company, in which case no
            // further question is needed.
            if (!empresaValida(lerSessao(&TSessaoGlobal::empresaId))) {
                const QString escolhida = ganchos().inicial.exigirEmpresa();
                if (escolhida.isEmpty()) {
                    mensagens().avisar("Para iniciar o sistema é necessário ter pelo menos 1 empresa selecionada.");
                    terminar = true;
                    interromperSeTerminando();
                }
                definirTituloLogado(false);
            }
        }
    }
    validarImovelSelecionado();
    cadastrarAdministrador();
    if (ganchos().inicial.verificarAtualizacoes) {
        // A failed update check must not keep the user out of the program.
        try {
            ganchos().inicial.verificarAtualizacoes();
        } catch (...) {
        }
    }
    // From here on the empresaTrocada handler may rewrite the caption; earlier it would have
    // replaced the start-up's own titles.
    m_inicioConcluido = true;
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
}

void TformInicial::MenuAssistenteClick()
{
    if (ganchos().inicial.abrirAssistente) ganchos().inicial.abrirAssistente();
    // Reads the shortcuts again, so changes the wizard made to them show at once.
    btnCarregarBotoesClick();
    if (ganchos().inicial.ocultarMenus) ganchos().inicial.ocultarMenus();
}

void TformInicial::MenuAlterarImagemFundoClick()
{
    if (!verificarPermissao("Alterar Imagem de Fundo", true)) return;
    const QString fundo = caminhoPrograma("fundo.jpg");
    const QString escolhido = QFileDialog::getOpenFileName(this, "Imagem de Fundo", QString(),
                                                           "Arquivo de Imagem JPEG (*.jpg *.jpeg)");
    if (!escolhido.isEmpty()) {
        if (!QFile::exists(escolhido)) return;
        QFile::remove(fundo);
        if (QFile::copy(escolhido, fundo)) {
            m_fundo->setPixmap(QPixmap(fundo));
            mensagens().informar("Imagem alterada com sucesso!");
        } else {
            mensagens().erro("Falha ao selecionar imagem! Tente novamente!");
        }
        return;
    }
    if (QFile::exists(fundo) && mensagens().confirmar("Excluir Imagem de Fundo?")) {
        QFile::remove(fundo);
        m_fundo->hide();
    }
}

// Shared by all the normal ways out. The flag is set before the work, so a second or nested call
// returns at once, and each step has its own try so that a failed placement save doesn't cancel
// the exit action.
void TformInicial::aoSair()
{
    if (m_saiu) return;
    m_saiu = true;
    try {
        salvarPosicaoFormulario(this);
    } catch (...) {
    }
    try {
        if (g_acaoSaida) g_acaoSaida();
    } catch (...) {
    }
}

void TformInicial::closeEvent(QCloseEvent* e)
{
    aoSair();
    e->accept();
    QMainWindow::closeEvent(e);
}

void TformInicial::MenuSairClick()
{
    // The window disappears first, so the user isn't left looking at it while the exit action
    // runs.
    hide();
    aoSair();
    g_encerrar(0);
}

void TformInicial::encerrarAPedidoDoSistema()
{
    close();
    // Does nothing when close() has already run it through closeEvent.
    aoSair();
    // Ends the event loops of the dialogs above the window too; the start-up unwinds from there.
    g_encerrar(0);
}

// Returns true when the key is used up; false lets it travel on to the focused control.
bool TformInicial::tratarTecla(QKeyEvent* k)
{
    if (k->key() == Qt::Key_Escape) {
        // Esc leaves the program from the window and its shortcut buttons; inside an editing
        // control it belongs to that control.
        QWidget* foco = QApplication::focusWidget();
        // The casts accept null, so with no focused widget Esc closes the window.
        const bool edicao = qobject_cast<QLineEdit*>(foco) || qobject_cast<QPlainTextEdit*>(foco)
                            || qobject_cast<QTextEdit*>(foco) || qobject_cast<QComboBox*>(foco)
                            || qobject_cast<QAbstractSpinBox*>(foco);
        if (edicao) return false;
        close();
        return true;
    }
    if (k->key() == Qt::Key_F11) {
        // Never reset, so the six presses needn't be consecutive. Presses made by a
        // non-administrator count too: five of those and one more after an administrator logs in
        // are enough.
        ++m_f11;
        if (m_f11 >= 6 && SessaoGlobal.usuarioEhAdministrador()) {
            setWindowTitle("Modo Suporte Ativado");
            m_menuDev->menuAction()->setVisible(true);
            logAtivo = 1;
            SessaoGlobal.modoProducao = 0;
        }
        return true;
    }
    return false;
}

bool TformInicial::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // The filter also receives events for objects that aren't widgets, such as the native
        // window; the cast gives null and they pass through.
        auto* w = qobject_cast<QWidget*>(o);
        // Only keys meant for this window (it or one of its children), not for a dialog above it.
        if (w && w->window() == this && QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr)
            return tratarTecla(static_cast<QKeyEvent*>(e));
    }
    return QMainWindow::eventFilter(o, e);
}
