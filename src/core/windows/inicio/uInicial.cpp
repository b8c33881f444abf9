#include "core/windows/inicio/uInicial.h"

#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/windows/inicio/figurasBotoes.h"

#include "core/windows/inicio/uBotoesInicial.h"
#include "core/windows/acesso/uConfigBanco.h"
#include "core/windows/uSQLiteNavegacao.h"
#include "core/windows/inicio/uSobre.h"

#include "core/menu/comandosMenu.h"
#include "core/data/servidor/funcaoBackup.h"
#include "core/menu/funcaoOcultarMenus.h"
#include "core/settings/funcaoRevenda.h"
#include "core/cloud/funcaoCicloSincronizacao.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoEmpresaImovel.h"
#include "core/access/funcaoPermissoes.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/ganchos.h"
#include "core/access/ganchosAcesso.h"
#include "core/cloud/ganchosNuvem.h"
#include "core/startup/ganchosInicio.h"
#include "core/mensagens.h"
#include "core/session/notificacaoSessao.h"
#include "core/data/conexao/uBanco.h"
#include "core/startup/uConectarBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"
#include "platform/sistema.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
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
std::function<void()> g_acaoSaida = [] { backupAoSair(); };
std::function<void(int)> g_encerrar = [](int codigo) { QCoreApplication::exit(codigo); };

const int kTopos[4] = {8, 115, 222, 329};

// Tells the start-up that the program is ending, so nothing after it runs.
struct InicioInterrompido
{
};

// The own commands of the main window, by the action names of the command table.
struct AcaoPropria
{
    const char* nome;
    void (TformInicial::*metodo)();
};
const AcaoPropria kAcoesProprias[] = {
    {"MenuSairClick", &TformInicial::MenuSairClick},
    {"MenuAlterarImagemFundoClick", &TformInicial::MenuAlterarImagemFundoClick},
    {"MenuAssistenteClick", &TformInicial::MenuAssistenteClick},
    {"MenuLoginAdministradorClick", &TformInicial::MenuLoginAdministradorClick},
    {"MenuLoginFuncionarioClick", &TformInicial::MenuLoginFuncionarioClick},
    {"MenuPersonalizarBotoesClick", &TformInicial::MenuPersonalizarBotoesClick},
};
}

void TformInicial::definirAcaoSaida(std::function<void()> acao) { g_acaoSaida = std::move(acao); }
void TformInicial::definirEncerramento(std::function<void(int)> encerrar)
{
    g_encerrar = encerrar ? std::move(encerrar) : [](int codigo) { QCoreApplication::exit(codigo); };
}
TformInicial* TformInicial::instancia() { return g_instancia; }

TformInicial::TformInicial(QWidget* parent) : QMainWindow(parent)
{
    g_instancia = this;
    setObjectName("formInicial");
    setWindowTitle(".:: Quorvel ::.");
    resize(QSize(1074, 709).boundedTo(tamanhoMaximoJanela()));
    // Another company, or the selected one renamed, shows in the caption; during the start-up
    // the sequence sets the caption itself.
    connect(&notificacaoSessao(), &NotificacaoSessao::empresaTrocada, this, [this] {
        if (m_inicioConcluido) definirTituloLogado(false);
    });
    // An employee's login ended support mode (the login routine restored the switches): its
    // menu goes, and F11 counts again from nothing.
    connect(&notificacaoSessao(), &NotificacaoSessao::usuarioTrocado, this, [this](const QString& usuario) {
        if (ehAdministrador(usuario)) return;
        m_f11 = 0;
        MenuDev()->menuAction()->setVisible(false);
        if (windowTitle() == QLatin1String("Modo Suporte Ativado")) definirTituloLogado(false);
    });
    // An employee deactivated, or whose password changed, while she worked here: she was told and
    // nobody is logged in now; the login asks who goes on, once the handler that found it ends.
    connect(&notificacaoSessao(), &NotificacaoSessao::sessaoEncerrada, this, [this] { MenuLoginFuncionarioClick(); },
            Qt::QueuedConnection);
    QFont f("Segoe UI");
    f.setPixelSize(16);
    setFont(f);

    // Production behaviour from the first moment; support mode switches it off later.
    SessaoGlobal.modoProducao = 1;
    logAtivo = SessaoGlobal.modoProducao == 1 ? 0 : 1;
    {
        const ArquivoINI ini(kArquivoConfigLocal);
        QMutexLocker l(&travaSessao());
        SessaoGlobal.siteURL = ini.lerString("Nuvem", "SiteURL", "https://www.quorvel.com.br/");
        SessaoGlobal.firebaseProjetoId = ini.lerString("Nuvem", "ProjetoId", "quorvel");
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

    carregarDadosRevenda();
    const QString icone = arquivoIconePersonalizado();
    if (!icone.isEmpty()) {
        // A file that is not an icon leaves the program's own.
        const QIcon i(icone);
        if (!i.availableSizes().isEmpty()) QApplication::setWindowIcon(i);
    }
    if (!SessaoGlobal.sistemaNome.isEmpty()) setWindowTitle(".:: " + SessaoGlobal.sistemaNome + " ::.");

    for (const AcaoPropria& a : kAcoesProprias) {
        auto metodo = a.metodo;
        ganchosMenu().registrarAcao(a.nome, [this, metodo] { (this->*metodo)(); });
    }
    ganchosMenu().registrarJanela("TformSobre", [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformSobre(pai);
    });
    // The database browser lives on once opened (non-modal).
    ganchosMenu().registrarJanela("TformSQLiteNavegacao", [](QWidget* pai, const QVariantMap&, QWidget* existente) -> QWidget* {
        return existente ? existente : new TformSQLiteNavegacao(pai);
    });
    ganchosMenu().registrarJanela("TformConfigBanco", [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformConfigBanco(pai);
    });
    ganchosLoginNuvem().ocultarMenus = [this] { ocultarMenus(); };
    ganchosLoginFuncionario().ocultarMenus = [this] { ocultarMenus(); };
    ganchosLoginFuncionario().loginAdministrador = [this] { MenuLoginAdministradorClick(); };
    montarMenu();

    // Nothing can be used until the start-up has logged somebody in.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);

    m_timerComecarTudo = new QTimer(this);
    m_timerComecarTudo->setObjectName("TimerComecarTudo");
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

    // The main window's keys, whichever of its controls has the focus (it is no dialog of the kit).
    qApp->installEventFilter(this);

    try {
        carregarPosicaoFormulario(this, true);
    } catch (...) {
    }
    ocultarMenus();
}

TformInicial::~TformInicial()
{
    qApp->removeEventFilter(this);
    if (g_instancia == this) g_instancia = nullptr;
    // The start-up bound the connection's log and caption to this window, and the window its
    // own commands and routines.
    ganchosConexao().log.limpar();
    ganchosConexao().definirTitulo.limpar();
    for (const AcaoPropria& a : kAcoesProprias) ganchosMenu().registrarAcao(a.nome, {});
    ganchosLoginNuvem().ocultarMenus.limpar();
    ganchosLoginFuncionario().ocultarMenus.limpar();
    ganchosLoginFuncionario().loginAdministrador.limpar();
}

void TformInicial::montarMenu()
{
    for (const ModuloMenu& m : modulosMenuPrincipal()) {
        auto* menu = new QMenu(m.legenda, this);
        menu->setObjectName(m.item);
        menuBar()->addMenu(menu);
        m_menus.insert(m.item, menu);
    }
    QSet<QString> teclasUsadas;
    for (const ComandoMenu& c : comandosMenu()) {
        QMenu* pai = m_menus.value(c.menu);
        QString caminho = c.menu;
        for (const QString& sub : c.submenus) {
            caminho += '>' + sub;
            QMenu* filho = m_menus.value(caminho);
            if (!filho) {
                filho = pai->addMenu(sub);
                m_menus.insert(caminho, filho);
            }
            pai = filho;
        }
        QAction* a = pai->addAction(c.legenda);
        a->setObjectName(c.item);
        if (!c.dica.isEmpty()) a->setToolTip(c.dica);
        const QString item = c.item;
        if (!c.tecla.isEmpty()) {
            const QKeySequence tecla = QKeySequence::fromString(c.tecla, QKeySequence::PortableText);
            // Two actions holding one key cancel each other out (Qt runs neither): a key a
            // command earlier in the menu holds stays with it, and this item only names it.
            const bool repetida = teclasUsadas.contains(c.tecla);
            teclasUsadas.insert(c.tecla);
            if (repetida) {
                a->setText(c.legenda + '\t' + tecla.toString(QKeySequence::NativeText));
            } else if (c.oculto) {
                // A hidden action takes no keys: the key of a hidden item lives on an action of
                // the window alone, and the item, once shown, only names it.
                a->setText(c.legenda + '\t' + tecla.toString(QKeySequence::NativeText));
                auto* k = new QAction(this);
                k->setObjectName(c.item + QStringLiteral("Tecla"));
                k->setShortcut(tecla);
                addAction(k);
                connect(k, &QAction::triggered, this, [this, item] { executarComando(item); });
                m_teclasOcultas.insert(c.item, k);
            } else {
                a->setShortcut(tecla);
                // The key works from the whole window, also while its menu is closed.
                addAction(a);
            }
        }
        a->setVisible(!c.oculto);
        connect(a, &QAction::triggered, this, [this, item] { executarComando(item); });
        m_acoes.insert(c.item, a);
    }
    m_acoes.value("MenuAcessarSite")->setText(SessaoGlobal.sistemaSite);
    m_acoes.value("MenuAssistente")->setVisible(false);

    // "Ocultar Módulos": one toggle per module, for the administrator only.
    QMenu* ferramentas = m_menus.value("MenuFerramentas");
    auto* ocultar = ferramentas->addMenu("Ocultar Módulos");
    ocultar->setObjectName("MenuOcularModulos");
    m_menus.insert("MenuOcularModulos", ocultar);
    for (const ModuloMenu& m : modulosMenuPrincipal()) {
        if (m.itemAlternar.isEmpty()) continue;
        QAction* t = ocultar->addAction(m.legendaAlternar);
        t->setObjectName(m.itemAlternar);
        t->setCheckable(true);
        // Ferramentas holds this very submenu: it is never offered.
        t->setVisible(m.item != "MenuFerramentas");
        const QString nome = m.itemAlternar;
        connect(t, &QAction::triggered, this, [this, nome, t](bool marcadoAgora) {
            // The click has flipped the tick already: the file follows the new state.
            if (!alternarOcultarMenu(nome, !marcadoAgora))
                mensagens().erro("Não foi possível gravar o arquivo menus.ini.\r\rVerifique as permissões da pasta do programa.");
            ocultarMenus();
            Q_UNUSED(t);
        });
        m_alternar.insert(m.itemAlternar, t);
    }
    ocultar->menuAction()->setVisible(false);
    m_menus.value("MenuDev")->menuAction()->setVisible(false);
}

void TformInicial::ocultarMenus()
{
    const OcultacaoMenus o = calcularOcultacaoMenus();
    m_ocultos = o.ocultos;
    for (const ModuloMenu& m : modulosMenuPrincipal()) {
        if (m.item == "MenuDev") continue;
        m_menus.value(m.item)->menuAction()->setVisible(!m_ocultos.contains(m.item));
    }
    for (auto it = m_alternar.cbegin(); it != m_alternar.cend(); ++it) it.value()->setChecked(o.marcados.contains(it.key()));
    atualizarComandos();
    if (m_mostrado) btnCarregarBotoesClick();
}

void TformInicial::atualizarComandos()
{
    for (const ComandoMenu& c : comandosMenu()) {
        const bool registrado = c.janela.isEmpty() ? static_cast<bool>(ganchosMenu().acao(c.acao))
                                                   : static_cast<bool>(ganchosMenu().janela(c.janela));
        // A hidden module's keys go with it; a command nobody built yet stays disabled.
        const bool ativo = registrado && !m_ocultos.contains(c.menu);
        m_acoes.value(c.item)->setEnabled(ativo);
        if (QAction* k = m_teclasOcultas.value(c.item)) k->setEnabled(ativo);
    }
}

void TformInicial::mostrarMenusAdministrador()
{
    const bool administrador = SessaoGlobal.usuarioEhAdministrador();
    m_acoes.value("MenuAssistente")->setVisible(administrador);
    m_menus.value("MenuOcularModulos")->menuAction()->setVisible(administrador);
}

bool TformInicial::executarComando(const QString& item)
{
    const ComandoMenu* c = comandoMenu(item);
    if (!c || m_ocultos.contains(c->menu)) return false;
    const auto criar = c->janela.isEmpty() ? GanchosMenu::CriarJanela() : ganchosMenu().janela(c->janela);
    const auto acao = c->acao.isEmpty() ? GanchosMenu::Acao() : ganchosMenu().acao(c->acao);
    if (!criar && !acao) return false;
    if (c->somenteAdministrador && !SessaoGlobal.usuarioEhAdministrador()) {
        // Re-pointing the database is the owner's: an employee is asked for the account first.
        MenuLoginAdministradorClick();
        if (!SessaoGlobal.usuarioEhAdministrador()) {
            mensagens().avisar("Essa configuração é exclusiva para o Administrador!");
            return false;
        }
    }
    if (!c->permissao.isEmpty() && !verificarPermissao(c->permissao, true)) return false;
    const QString aviso = c->predefinicoes.value("avisoAntes").toString();
    if (!aviso.isEmpty()) mensagens().informar(aviso);
    if (acao) {
        acao();
        return true;
    }

    const bool mantida = c->vida == VidaJanela::Mantida || c->vida == VidaJanela::NaoModal;
    QWidget* existente = mantida ? m_mantidas.value(c->janela).data() : nullptr;
    QPointer<QWidget> janela;
    try {
        janela = criar(this, c->predefinicoes, existente);
    } catch (const std::exception& e) {
        mensagens().erro(comDetalheTecnico("Não foi possível abrir a janela.", QString::fromUtf8(e.what())));
        return false;
    }
    if (!janela) return false;
    if (mantida) m_mantidas.insert(c->janela, janela);
    if (c->vida == VidaJanela::NaoModal) {
        janela->show();
        janela->raise();
        janela->activateWindow();
        return true;
    }
    if (auto* dialogo = qobject_cast<QDialog*>(janela.data()))
        dialogo->exec();
    else {
        janela->setWindowModality(Qt::ApplicationModal);
        janela->show();
    }
    // Windows of one use (and the "new" ones) are freed when they close.
    if (!mantida && janela && qobject_cast<QDialog*>(janela.data())) delete janela.data();
    return true;
}

QToolButton* TformInicial::botao(int n) const { return (n >= 1 && n <= 20) ? m_botoes[n - 1] : nullptr; }
QLabel* TformInicial::painelStatus(int n) const { return (n == 0 || n == 1) ? m_status[n] : nullptr; }

void TformInicial::adicionarLog(const QString& linha) { m_log->appendPlainText(linha); }

void TformInicial::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_mostrado) return;
    m_mostrado = true;
    SessaoGlobal.usuarioNome = "ADMINISTRADOR";
    m_status[0]->setText(SessaoGlobal.sistemaNome + " v" + obterVersaoExe());
    // The program registers the other modules' windows after making this one.
    ocultarMenus();
}

void TformInicial::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    m_fundo->setGeometry(centralWidget()->rect());
    btnPosicoesBotoesClick();
}

void TformInicial::btnCarregarBotoesClick()
{
    const QStringList chaves = botoesConfigurados();
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = m_botoes[i];
        b->disconnect(this);
        const ComandoMenu* c = comandoMenu(chaves.at(i));
        // A key that names no command, or a command of a hidden module, leaves no button.
        if (!c || m_ocultos.contains(c->menu)) {
            b->hide();
            b->setProperty("comando", QString());
            continue;
        }
        b->setText(legendaBotao(*c));
        b->setIcon(figuraBotao(c->figura));
        b->setToolTip(c->item);
        b->setProperty("comando", c->item);
        b->setEnabled(m_acoes.value(c->item)->isEnabled());
        const QString item = c->item;
        connect(b, &QToolButton::clicked, this, [this, item] { executarComando(item); });
        b->show();
    }
}

void TformInicial::btnPosicoesBotoesClick()
{
    const int w = frameGeometry().width() / 5;
    const int lefts[5] = {11, w + 5, 2 * w - 1, 3 * w - 7, 4 * w - 13};
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = m_botoes[i];
        b->setGeometry(lefts[i % 5], b->y(), w - 12, b->height());
    }
}

void TformInicial::TimerFundoTimer()
{
    m_timerFundo->stop();
    const QString fundo = caminhoPrograma("fundo.jpg");
    if (!QFile::exists(fundo)) return;
    QPixmap p(fundo);
    if (!p.isNull()) m_fundo->setPixmap(p);
}

void TformInicial::TimerStatusBarTimer()
{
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
    // An account change from a window of the running start-up restarts it once it unwinds.
    if (m_inicioRodando) return;
    adicionarLog(linhaLog(" - Começando..."));
    m_timerComecarTudo->stop();
    m_inicioConcluido = false;
    m_contaTrocada = false;
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    struct Rodando
    {
        TformInicial* j;
        ~Rodando()
        {
            j->m_inicioRodando = false;
            if (j->m_contaTrocada && !j->m_saiu) j->m_timerComecarTudo->start();
        }
    } rodando{this};
    m_inicioRodando = true;
    try {
        inicio();
    } catch (const InicioInterrompido&) {
    } catch (const std::exception& e) {
        mensagens().erro(comDetalheTecnico("Erro ao iniciar o sistema. O programa será fechado.", QString::fromUtf8(e.what())));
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
    GanchosConexao& gc = ganchosConexao();
    gc.log = [this](const QString& l) { adicionarLog(l); };
    gc.definirTitulo = [this](const QString& t) { setWindowTitle(t); };
    gc.encerrarAplicacao = [&terminar]() { terminar = true; };
    // The hook points at this call's local flag: it must not outlive the call.
    struct SoltarEncerramento
    {
        ~SoltarEncerramento() { ganchosConexao().encerrarAplicacao.limpar(); }
    } soltar;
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
    interromperSeTerminando();
    if (!conectado) {
        terminar = true;
        interromperSeTerminando();
    }

    adicionarLog(linhaLog(" - verificarTabelas()..."));
    adicionarLog(linhaLog(" - VerificarTodosCamposSQLite()..."));
    if (ganchosInicial().passesSchema) ganchosInicial().passesSchema();

    MenuLoginFuncionarioClick();
    // Another account logged in from the login window: the start-up runs again for it.
    if (m_contaTrocada) throw InicioInterrompido{};
    adicionarLog(linhaLog(" - Login Efetuado..."));
    definirTituloLogado(true);
    if (lerSessao(&TSessaoGlobal::usuarioId).isEmpty()) {
        mensagens().erro("Erro: Funcionário não localizado. Entre em contato com o suporte");
        terminar = true;
        interromperSeTerminando();
    }
    mostrarMenusAdministrador();

    carregarConfiguracoesEmpresa();

    // Only the database-server PC syncs with the cloud; clients reach its database.
    if (hostEhLocal(formBanco().parametros().host)) iniciarCicloSincronizacao();

    if (!empresaValida(lerSessao(&TSessaoGlobal::empresaId))) {
        if (ganchosInicial().sincronizarEmpresas) {
            try {
                ganchosInicial().sincronizarEmpresas();
            } catch (const std::exception&) {
            }
        }
        QSqlQuery q(formBanco().Banco());
        if (q.exec("SELECT \"id\", \"nome\" FROM \"empresas\" WHERE \"status\" = 1") && q.next()) {
            selecionarEmpresa(q.value(0).toString(), q.value(1).toString());
            setWindowTitle(".:: Empresa Localizada: " + q.value(1).toString() + " ::.");
        } else {
            MenuAssistenteClick();
            if (!empresaValida(lerSessao(&TSessaoGlobal::empresaId))) {
                const QString escolhida = ganchosInicial().exigirEmpresa();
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
    if (ganchosInicial().verificarAtualizacoes) {
        try {
            ganchosInicial().verificarAtualizacoes();
        } catch (...) {
        }
    }
    if (ganchosInicial().concluirPendenciasTEF) {
        try {
            ganchosInicial().concluirPendenciasTEF();
        } catch (const std::exception&) {
        }
    }
    if (ganchosInicial().concluirPendenciasFiscais) {
        try {
            ganchosInicial().concluirPendenciasFiscais();
        } catch (const std::exception&) {
        }
    }
    m_inicioConcluido = true;
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
}

void TformInicial::MenuAssistenteClick()
{
    if (ganchosInicial().abrirAssistente) ganchosInicial().abrirAssistente();
    btnCarregarBotoesClick();
    ocultarMenus();
    // The wizard may have made the first company: the caption shows it at once.
    if (!lerSessao(&TSessaoGlobal::empresaId).isEmpty()) definirTituloLogado(false);
}

void TformInicial::MenuLoginAdministradorClick()
{
    const QString contaAntes = lerSessao(&TSessaoGlobal::firebaseLocalUID);
    ganchosConexao().mostrarLoginNuvem(QString());
    if (lerSessao(&TSessaoGlobal::firebaseLocalUID) != contaAntes) {
        // Another account: what the start-up loaded belongs to the previous one. The database
        // closes and the whole start-up runs again for the new account.
        pararCicloSincronizacao();
        formBanco().desconectar();
        formBanco().configurar(ParametrosBanco{});
        m_contaTrocada = true;
        m_inicioConcluido = false;
        centralWidget()->setEnabled(false);
        menuBar()->setEnabled(false);
        if (!m_inicioRodando) m_timerComecarTudo->start();
    }
    if (SessaoGlobal.usuarioEhAdministrador()) m_menus.value("MenuOcularModulos")->menuAction()->setVisible(true);
    ocultarMenus();
}

void TformInicial::MenuLoginFuncionarioClick()
{
    if (ganchosInicial().loginFuncionario) ganchosInicial().loginFuncionario();
    if (m_contaTrocada) return;
    definirTituloLogado(false);
    mostrarMenusAdministrador();
    ocultarMenus();
}

void TformInicial::MenuPersonalizarBotoesClick()
{
    {
        TformBotoesInicial editor(this);
        editor.exec();
    }
    btnCarregarBotoesClick();
}

void TformInicial::MenuAlterarImagemFundoClick()
{
    if (!verificarPermissao(Permissao::AlterarImagemFundo, true)) return;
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
    hide();
    aoSair();
    g_encerrar(0);
}

void TformInicial::encerrarAPedidoDoSistema()
{
    close();
    aoSair();
    // Ends the event loops of the dialogs above the window too; the start-up unwinds from there.
    g_encerrar(0);
}

bool TformInicial::tratarTecla(QKeyEvent* k)
{
    if (k->key() == Qt::Key_Escape) {
        // Esc leaves the program from the window and its shortcut buttons; inside an editing
        // control it belongs to that control.
        QWidget* foco = QApplication::focusWidget();
        const bool edicao = qobject_cast<QLineEdit*>(foco) || qobject_cast<QPlainTextEdit*>(foco)
                            || qobject_cast<QTextEdit*>(foco) || qobject_cast<QComboBox*>(foco)
                            || qobject_cast<QAbstractSpinBox*>(foco);
        if (edicao) return false;
        close();
        return true;
    }
    if (k->key() == Qt::Key_F11) {
        ++m_f11;
        if (m_f11 >= 6 && SessaoGlobal.usuarioEhAdministrador()) {
            setWindowTitle("Modo Suporte Ativado");
            MenuDev()->menuAction()->setVisible(true);
            ativarModoSuporte();
        }
        return true;
    }
    return false;
}

bool TformInicial::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        // Only keys meant for this window (it or one of its children), not for a dialog above it.
        if (w && w->window() == this && QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr)
            return tratarTecla(static_cast<QKeyEvent*>(e));
    }
    return QMainWindow::eventFilter(o, e);
}
