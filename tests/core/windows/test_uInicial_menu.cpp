/*
 * Drives a real TformInicial through its menu, twenty buttons, keys and button editor, and checks
 * which commands run, for which user, and what reaches the ini files. MenuPrincipal opens the
 * window over an embedded database, with fake windows and actions registered in the global hooks.
 * TrocaConta logs in through an identity peer and follows a change of account from one database to
 * another. Session, hooks and ini files are shared state, so both fixtures clear the hooks before
 * creating the window and after destroying it. Both also stop the start-up timer, leaving the
 * tests to decide when the start-up runs.
 */
#include "core/menu/comandosMenu.h"
#include "core/cloud/funcaoCicloSincronizacao.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/cloud/ganchosNuvem.h"
#include "core/startup/ganchosInicio.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/startup/uConectarBanco.h"
#include "core/cloud/uLoginFirebaseLogica.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/inicio/uBotoesInicial.h"
#include "core/windows/inicio/figurasBotoes.h"
#include "core/windows/inicio/uInicial.h"
#include "support/peers/peerIdentidade.h"
#include "support/tabelasDeTeste.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Tipo = MensagensRoteirizadas::Tipo;

namespace {
// The fixture stores kAdmin as the account's uid, so a session whose usuarioId equals it is the
// administrator; kJoao differs from it and stands for an employee.
const QString kAdmin = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kJoao = QStringLiteral("joao0000000000000000000000000000");

// A window registered for a command: records its presets, closes itself once shown, and
// tells whether it was freed.
struct JanelaFalsa
{
    // Goes up by one for each window created, so a refused command is recognised by an unchanged
    // count.
    int aberturas = 0;
    QVariantMap ultimas;
    // QPointer becomes null by itself when the dialog is deleted, which lets a test check that the
    // window was freed without touching a dead object.
    QPointer<QDialog> ultima;
    GanchosMenu::CriarJanela fabrica()
    {
        // The lambda keeps a pointer to this object, so the JanelaFalsa must outlive any command
        // that can still reach the factory.
        return [this](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
            ++aberturas;
            ultimas = p;
            auto* d = new QDialog(pai);
            // The zero delay fires on the next pass of the event loop, so a dialog run modally
            // closes itself instead of blocking the test. With d as context, the call is dropped
            // if the dialog is deleted first.
            QTimer::singleShot(0, d, &QDialog::accept);
            ultima = d;
            return d;
        };
    }
};

// Writes all of b1 to b20 each time: value(i) gives an empty string past the end of the list, so
// three commands leave b4 to b20 empty and no binding from an earlier call survives.
void gravarBotoesIni(const QStringList& chaves)
{
    QList<QPair<QString, QString>> v;
    for (int i = 0; i < 20; ++i) v.append({QString("b%1").arg(i + 1), chaves.value(i)});
    // A fatal failure here leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(gravarINIValores("botoes", v, "botoes.ini"));
}

// Sets the account but no usuarioId; the tests choose administrator or employee by assigning it,
// before criar when the window must start with that user's rights.
class MenuPrincipal : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        // Hooks left by another test may capture locals that no longer exist, so they are dropped
        // before a window can call them.
        limparGanchos();
        criarTabelasTeste(banco(), {QStringLiteral("permissoes")});
        SessaoGlobal.firebaseLocalUID = kAdmin;
        SessaoGlobal.empresaId = QStringLiteral("empresa1");
        // Closing or ending the main window must neither run the real exit action nor stop the
        // test process.
        TformInicial::definirAcaoSaida([] {});
        TformInicial::definirEncerramento([](int) {});
    }
    void TearDown() override
    {
        // The window goes first, while the harmless exit actions and the database it may use are
        // still in place.
        j.reset();
        TformInicial::definirAcaoSaida({});
        TformInicial::definirEncerramento({});
        limparGanchos();
        BancoEmbutidoFixture::TearDown();
    }
    // The window reads botoes.ini on its way up, so a test that wants certain buttons from the
    // start writes the file before this call.
    TformInicial& criar()
    {
        j = std::make_unique<TformInicial>();
        j->TimerComecarTudo()->stop();
        j->show();
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(j.get()));
        // The start-up would enable the window once somebody logged in.
        j->centralWidget()->setEnabled(true);
        j->menuBar()->setEnabled(true);
        return *j;
    }
    std::unique_ptr<TformInicial> j;
};
}

// However many buttons botoes.ini binds, each keeps its fixed cell: row by number, column by
// position in the row; the others are hidden.
TEST_F(MenuPrincipal, BotoesDe1a20OcupamSuasCelulas)
{
    TformInicial& janela = criar();
    // Rows are 107 apart and buttons 101 high, which leaves 6 pixels between them.
    const int tops[4] = {8, 115, 222, 329};
    const int w = janela.frameGeometry().width() / 5;
    // Columns follow the real frame width. For a frame 1090 wide, w is 218: the cells start at 11,
    // 223, 435, 647 and 859, a step of w - 6 = 212, and are 206 wide.
    const int lefts[5] = {11, w + 5, 2 * w - 1, 3 * w - 7, 4 * w - 13};
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        QStringList chaves;
        for (int i = 0; i < n; ++i) chaves << "MenuSair";
        gravarBotoesIni(chaves);
        // The window is already up, so the rewritten file takes effect only through this reload.
        janela.btnCarregarBotoesClick();
        for (int i = 1; i <= 20; ++i) {
            QToolButton* b = janela.botao(i);
            EXPECT_EQ(b->isVisible(), i <= n) << i;
            // Hidden buttons must keep their cell too. Button 7 has column (7 - 1) % 5 = 1 and row
            // (7 - 1) / 5 = 1, so its top is 115 whether or not n reaches it.
            EXPECT_EQ(b->geometry(), QRect(lefts[(i - 1) % 5], tops[(i - 1) / 5], w - 12, 101)) << i;
        }
    }
}

TEST_F(MenuPrincipal, JanelaMostraOsBotoesDoBotoesIni)
{
    JanelaFalsa categorias;
    // Registered before the window is created, since the test expects the button enabled without a
    // reload.
    ganchosMenu().registrarJanela("TformCategoriasPesquisa", categorias.fabrica());
    // The odd capitals check that commands are found regardless of case. The unknown name and the
    // empty entry hide buttons 3 and 4 without moving the command of button 5.
    gravarBotoesIni({"menucategoriasprodutos", "MenuNovaVenda", "NaoExiste", "", "MenuSAIR"});
    TformInicial& janela = criar();

    QToolButton* b1 = janela.botao(1);
    EXPECT_TRUE(b1->isVisible());
    EXPECT_TRUE(b1->isEnabled());
    EXPECT_EQ(b1->text(), "Categorias de Produtos");
    // The tooltip carries the command's own spelling, not the one written in botoes.ini.
    EXPECT_EQ(b1->toolTip(), "MenuCategoriasProdutos");
    EXPECT_FALSE(b1->icon().pixmap(48).isNull());
    // A command whose window no module built yet: shown, disabled, never faked.
    EXPECT_TRUE(janela.botao(2)->isVisible());
    EXPECT_FALSE(janela.botao(2)->isEnabled());
    EXPECT_EQ(janela.botao(2)->text(), "Nova &Venda");
    EXPECT_FALSE(janela.acaoMenu("MenuNovaVenda")->isEnabled());
    EXPECT_FALSE(janela.botao(3)->isVisible());
    EXPECT_FALSE(janela.botao(4)->isVisible());
    EXPECT_EQ(janela.botao(5)->text(), "Sair");

    // The button runs the menu's command with its presets; the window is freed once closed.
    QTest::mouseClick(b1, Qt::LeftButton);
    // Nothing here pumps events after the click, so the command itself must have opened the
    // dialog, waited for it to close and freed it before returning.
    EXPECT_EQ(categorias.aberturas, 1);
    EXPECT_EQ(categorias.ultimas.value("tipodecategoria").toString(), "produtos");
    EXPECT_EQ(categorias.ultimas.value("titulo").toString(), "Categorias de Produtos");
    EXPECT_TRUE(categorias.ultima.isNull());
}

// A module hidden by the employee's right takes its menu, its buttons and its keys out of use.
TEST_F(MenuPrincipal, ModuloOcultoRecusaBotaoETecla)
{
    JanelaFalsa pessoas, categorias;
    ganchosMenu().registrarJanela("TformPessoasPesquisa", pessoas.fabrica());
    ganchosMenu().registrarJanela("TformCategoriasPesquisa", categorias.fabrica());
    gravarBotoesIni({"MenuCadastroPessoas", "MenuCategoriasPessoas", "MenuSair"});
    SessaoGlobal.usuarioId = kJoao;
    TformInicial& janela = criar();

    EXPECT_TRUE(janela.botao(1)->isVisible());
    // Ctrl+P reaches the people window before the right is stored, which proves that the later
    // silence of the same key comes from the right.
    QTest::keyClick(&janela, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(pessoas.aberturas, 1);
    // "new" windows are freed when they close as well.
    EXPECT_TRUE(pessoas.ultima.isNull());

    ASSERT_TRUE(gravarPermissao(kJoao, "Ocultar Menu Pessoas", true));
    // The stored right is applied to the open window by this call, which works out menus and
    // buttons again for the current user.
    janela.ocultarMenus();
    EXPECT_FALSE(janela.menu("MenuPessoas")->menuAction()->isVisible());
    EXPECT_FALSE(janela.botao(1)->isVisible());
    EXPECT_FALSE(janela.botao(2)->isVisible());
    EXPECT_TRUE(janela.botao(3)->isVisible());
    QTest::keyClick(&janela, Qt::Key_P, Qt::ControlModifier);
    // Calling the command directly skips menu, button and key, so the refusal has to come from
    // executarComando itself.
    EXPECT_FALSE(janela.executarComando("MenuCategoriasPessoas"));
    EXPECT_EQ(pessoas.aberturas, 1);
    EXPECT_EQ(categorias.aberturas, 0);

    // The administrator is never hidden from by rights.
    SessaoGlobal.usuarioId = kAdmin;
    // The right stays stored for kJoao; only the current user changed, and that alone brings the
    // buttons back.
    janela.ocultarMenus();
    EXPECT_TRUE(janela.botao(1)->isVisible());
    EXPECT_TRUE(janela.executarComando("MenuCategoriasPessoas"));
    EXPECT_EQ(categorias.aberturas, 1);
}

// Re-pointing the database is the owner's: an employee is asked for the account first.
TEST_F(MenuPrincipal, ConfiguracoesDeConexaoPedemOAdministrador)
{
    JanelaFalsa config;
    TformInicial& janela = criar();
    ganchosMenu().registrarJanela("TformConfigBanco", config.fabrica());
    int pedidos = 0;
    bool donoEntra = false;
    ganchosConexao().mostrarLoginNuvem = [&](const QString&) {
        ++pedidos;
        if (donoEntra) SessaoGlobal.usuarioId = kAdmin;
    };
    SessaoGlobal.usuarioId = kJoao;
    msgs->esperar(Tipo::Avisar, "Essa configuração é exclusiva para o Administrador!");
    // The login was offered once and changed nobody, so the user is checked again after it, the
    // warning appears and the window is not created.
    EXPECT_FALSE(janela.executarComando("ConfiguraesdeConexo1"));
    msgs->verificarConsumidas();
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(config.aberturas, 0);

    donoEntra = true;
    // The session is still the employee's when this starts; the login turns it into the
    // administrator's and the same call goes on to open the window.
    EXPECT_TRUE(janela.executarComando("ConfiguraesdeConexo1"));
    EXPECT_EQ(pedidos, 2);
    EXPECT_EQ(config.aberturas, 1);
}

// The support commands are the administrator's when they run, not only when their menu is
// drawn: after the owner switched support mode on, an employee who finds the menu shown, or a
// button botoes.ini makes for them, opens and runs nothing.
TEST_F(MenuPrincipal, ComandosDeSuporteSoParaOAdministrador)
{
    JanelaFalsa navegar, campos, status;
    int reenvios = 0;
    gravarBotoesIni({"NavegarBancodeDadosSQLite1", "VerificarTodososCamposdasTabelas1", "ReiniciarSincronizaonaNuvem1",
                     "StatusdaSincronizaoemNuvem1"});
    TformInicial& janela = criar();
    ganchosMenu().registrarJanela("TformSQLiteNavegacao", navegar.fabrica());
    ganchosMenu().registrarJanela("TformVerificarCamposSQLite", campos.fabrica());
    ganchosMenu().registrarJanela("TformSincronicaoStatus", status.fabrica());
    // This command runs a registered action instead of opening a window, so it is counted by
    // reenvios.
    ganchosMenu().registrarAcao("ReiniciarSincronizaonaNuvem1Click", [&] { ++reenvios; });
    janela.ocultarMenus();
    SessaoGlobal.usuarioId = kAdmin;
    for (int i = 0; i < 6; ++i) QTest::keyClick(&janela, Qt::Key_F11);
    ASSERT_TRUE(janela.MenuDev()->menuAction()->isVisible());

    // Only the user id changes, with no login in between, so support mode and its menu stay on
    // while an employee is in the session.
    SessaoGlobal.usuarioId = kJoao;
    // Same order as the list given to gravarBotoesIni, so comandos[i] sits on button i + 1.
    const char* comandos[] = {"NavegarBancodeDadosSQLite1", "VerificarTodososCamposdasTabelas1",
                              "ReiniciarSincronizaonaNuvem1", "StatusdaSincronizaoemNuvem1"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(comandos[i]);
        msgs->esperar(Tipo::Avisar, "exclusiva para o Administrador");
        EXPECT_FALSE(janela.executarComando(comandos[i]));
        // A second warning is expected for the click: a disabled button would swallow it, and
        // verificarConsumidas would then report the warning as never shown.
        msgs->esperar(Tipo::Avisar, "exclusiva para o Administrador");
        ASSERT_TRUE(janela.botao(i + 1)->isVisible());
        QTest::mouseClick(janela.botao(i + 1), Qt::LeftButton);
        msgs->verificarConsumidas();
    }
    // The counters only go up, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(navegar.aberturas + campos.aberturas + status.aberturas + reenvios, 0);

    SessaoGlobal.usuarioId = kAdmin;
    // Shows that the registered action does run for the administrator, so the zeros above come
    // from the refusal and not from a missing registration.
    EXPECT_TRUE(janela.executarComando("ReiniciarSincronizaonaNuvem1"));
    EXPECT_EQ(reenvios, 1);
}

TEST_F(MenuPrincipal, OcultarModulosDoAdministradorAlternaOMenusIni)
{
    TformInicial& janela = criar();
    QMenu* ocultar = janela.menu("MenuOcularModulos");
    SessaoGlobal.usuarioId = kJoao;
    // The login does nothing, so each click below only makes the window adapt its menus to the
    // user id set just before.
    ganchosInicial().loginFuncionario = [] {};
    janela.MenuLoginFuncionarioClick();
    EXPECT_FALSE(ocultar->menuAction()->isVisible());
    EXPECT_FALSE(janela.acaoMenu("MenuAssistente")->isVisible());

    SessaoGlobal.usuarioId = kAdmin;
    janela.MenuLoginFuncionarioClick();
    EXPECT_TRUE(ocultar->menuAction()->isVisible());
    EXPECT_TRUE(janela.acaoMenu("MenuAssistente")->isVisible());
    QAction* vendas = ocultar->findChild<QAction*>("OcultarMenuVendas");
    ASSERT_NE(vendas, nullptr);
    EXPECT_FALSE(ocultar->findChild<QAction*>("OcultarMenuFerramentas")->isVisible());

    vendas->trigger();
    // The file stores whether the menu is shown while the check mark means hidden, so a checked
    // entry goes with "false". The default "x" tells a missing key from a written one.
    EXPECT_EQ(lerINIString("Menus", "MenuVendas", "menus.ini", "x"), "false");
    EXPECT_TRUE(vendas->isChecked());
    EXPECT_FALSE(janela.menu("MenuVendas")->menuAction()->isVisible());
    vendas->trigger();
    EXPECT_EQ(lerINIString("Menus", "MenuVendas", "menus.ini", "x"), "true");
    EXPECT_FALSE(vendas->isChecked());
    EXPECT_TRUE(janela.menu("MenuVendas")->menuAction()->isVisible());
}

TEST_F(MenuPrincipal, AssistenteMostraAEmpresaNoTituloNaHora)
{
    TformInicial& janela = criar();
    SessaoGlobal.usuarioNome = "Administrador";
    SessaoGlobal.empresaId.clear();
    ganchosInicial().abrirAssistente = [] {
        SessaoGlobal.empresaId = "e1";
        SessaoGlobal.empresaNome = "PADARIA NOVA";
    };
    janela.MenuAssistenteClick();
    EXPECT_EQ(janela.windowTitle(), ".:: Quorvel :: PADARIA NOVA @ Administrador ::.");
}

TEST_F(MenuPrincipal, EditorDeBotoesPartDosBotoesDaJanelaEGrava)
{
    gravarBotoesIni({"MenuSair", "MenuNovaVenda", "MenuSair"});
    TformInicial& janela = criar();
    {
        TformBotoesInicial editor(&janela);
        editor.carregarListas();
        // The keys run parallel to the entries of each chooser, so a command's index in this list
        // is also its index in the combo box. Index 0 is the empty choice, as button 4 shows.
        const QStringList& chaves = editor.chaves();
        EXPECT_EQ(editor.chooser(1)->currentIndex(), chaves.indexOf("MenuSair"));
        EXPECT_EQ(editor.chooser(3)->currentIndex(), chaves.indexOf("MenuSair"));
        EXPECT_EQ(editor.chooser(2)->currentIndex(), chaves.indexOf("MenuNovaVenda"));
        EXPECT_EQ(editor.chooser(4)->currentIndex(), 0);
        const int cabecalhoVendas = editor.chooser(2)->findText("==>Vendas<===");
        ASSERT_GT(cabecalhoVendas, 0);
        EXPECT_EQ(editor.chooser(2)->itemText(cabecalhoVendas + 1), QStringLiteral("Histórico de Itens Orçados..."));
        // A module heading is a selectable entry but no command: choosing it must save b2 as
        // empty, which hides button 2 after the reload.
        editor.chooser(2)->setCurrentIndex(cabecalhoVendas);
        editor.chooser(4)->setCurrentIndex(chaves.indexOf("MenuLoginFuncionario"));
        editor.btnSalvarClick();
    }
    janela.btnCarregarBotoesClick();
    // The default "x" would come back if the key were missing, so this proves that an empty value
    // was written over MenuNovaVenda.
    EXPECT_EQ(lerINIString("botoes", "b2", "botoes.ini", "x"), "");
    EXPECT_FALSE(janela.botao(2)->isVisible());
    EXPECT_EQ(janela.botao(4)->text(), QStringLiteral("Login do Funcionário"));

    TformBotoesInicial editor(&janela);
    editor.carregarListas();
    // Clearing is followed by a save, and the window is checked only after it has read the file
    // again.
    editor.btnLimparClick();
    editor.btnSalvarClick();
    janela.btnCarregarBotoesClick();
    for (int i = 1; i <= 20; ++i) EXPECT_FALSE(janela.botao(i)->isVisible()) << i;
}

namespace {
// The account change through "Login do Administrador..." against the identity stand-in, on
// the databases of the test server.
class TrocaConta : public PeerIdentidadeFixture
{
protected:
    void SetUp() override
    {
        PeerIdentidadeFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested here before going on. TearDown still runs then, with j null.
        if (HasFatalFailure()) return;
        limparGanchos();
        QString erro;
        ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
        const ParametrosBanco p = parametrosServidorTeste(QString());
        // Host, port and password of the test server go into the settings, so that ConectarBanco
        // reaches it the way the program would.
        gravarINIInteger("Banco_Dados", "Porta", p.porta, "config-local.ini");
        gravarINIString("Banco_Dados", "HostName", p.host, "config-local.ini");
        gravarSenhaAdministradorBanco(p.senha);
        ASSERT_TRUE(QFile::copy(caminhoBinario("modelo.fdb"), caminho("modelo.fdb")));
        TformInicial::definirAcaoSaida([] {});
        TformInicial::definirEncerramento([](int) {});
        ganchosLoginNuvem().conectarBanco = [] { return ConectarBanco(); };
        // Reads email and senha when the login is asked for, so a test fills both members before
        // clicking the menu.
        ganchosConexao().mostrarLoginNuvem = [this](const QString&) { LoginFirebaseLogica().entrar(email, senha); };
        peer.criarConta("dono@loja.com", "segredo1", true);
        // The peer's id is kept because the session's uid for this account is derived from it.
        localIdOutra = peer.criarConta("outra@loja.com", "segredo2", true);
        // The running program: the owner's account saved and its database open.
        ASSERT_TRUE(LoginFirebaseLogica().entrar("dono@loja.com", "segredo1").fechar);
        uidDono = SessaoGlobal.firebaseLocalUID;
        ASSERT_TRUE(formBanco().conectado());
        j = std::make_unique<TformInicial>();
        j->TimerComecarTudo()->stop();
    }
    void TearDown() override
    {
        // The synchronisation cycle is stopped before the window and the connection are taken
        // away, so it cannot run on without them.
        pararCicloSincronizacao();
        j.reset();
        formBanco().desconectar();
        TformInicial::definirAcaoSaida({});
        TformInicial::definirEncerramento({});
        limparGanchos();
        PeerIdentidadeFixture::TearDown();
    }
    std::unique_ptr<TformInicial> j;
    QString email, senha, uidDono, localIdOutra;
};
}

TEST_F(TrocaConta, LoginRecusadoDeixaASessaoComoEstava)
{
    // Copied before the attempt, so that a token replaced by the refused login would show.
    const QString token = SessaoGlobal.firebaseIdToken;
    email = "outra@loja.com";
    senha = "errada";
    msgs->esperar(Tipo::Avisar, "não está correta");
    j->MenuLoginAdministradorClick();
    msgs->verificarConsumidas();
    EXPECT_EQ(SessaoGlobal.firebaseLocalUID, uidDono);
    EXPECT_EQ(SessaoGlobal.firebaseIdToken, token);
    EXPECT_EQ(SessaoGlobal.usuarioId, uidDono);
    EXPECT_EQ(lerINIString("Quorvel", "FirebaseLocalUID", "config-local.ini", ""), uidDono);
    // An idle timer means that the refused login did not put the start-up in line again.
    EXPECT_FALSE(j->TimerComecarTudo()->isActive());
    EXPECT_TRUE(formBanco().conectado());
    EXPECT_EQ(formBanco().parametros().arquivo, arquivoBancoConta(uidDono));
}

TEST_F(TrocaConta, OutraContaRodaOInicioNoBancoDela)
{
    email = "outra@loja.com";
    senha = "segredo2";
    j->MenuLoginAdministradorClick();
    // Session and ini file hold the MD5 form of the peer's id, not the id itself.
    const QString uidOutra = gerarMD5(localIdOutra, 1);
    EXPECT_EQ(SessaoGlobal.firebaseLocalUID, uidOutra);
    EXPECT_EQ(lerINIString("Quorvel", "FirebaseLocalUID", "config-local.ini", ""), uidOutra);
    // The previous account's database is closed and the start-up is due again.
    EXPECT_FALSE(formBanco().conectado());
    EXPECT_TRUE(j->TimerComecarTudo()->isActive());
    EXPECT_FALSE(j->centralWidget()->isEnabled());

    QString bancoNoLogin;
    // Notes which database is open at the moment the employee login is asked for. With no
    // connection the string stays empty and the comparison below fails.
    ganchosInicial().loginFuncionario = [&] {
        if (formBanco().conectado()) bancoNoLogin = formBanco().parametros().arquivo;
    };
    msgs->tolerarTudo(); // the rest of the start-up: no company on the new database
    // Runs the pending start-up directly instead of waiting for the timer.
    j->TimerComecarTudoTimer();
    EXPECT_EQ(bancoNoLogin, arquivoBancoConta(uidOutra));
    EXPECT_TRUE(QFile::exists(arquivoBancoConta(uidOutra)));
}

// Every command a button may carry has a picture of its own meaning in the program's resources,
// shipped with the icon theme's licence; none falls back to the neutral picture.
TEST(FigurasBotoes, CadaComandoOferecidoTemSuaFiguraNosRecursos)
{
    EXPECT_TRUE(QFile::exists(":/icones/LICENSE"));
    for (const ComandoMenu& c : comandosMenu()) {
        // Commands without a positive picture number have no figure to check.
        if (c.figura <= 0) continue;
        EXPECT_NE(nomeFiguraBotao(c.figura), "applications-other") << c.item.toStdString() << " " << c.figura;
        // The file is loaded straight from the resources, so a name without its image fails here
        // even if the icon code would replace it with another picture.
        EXPECT_FALSE(QPixmap(":/icones/" + nomeFiguraBotao(c.figura) + ".png").isNull()) << c.item.toStdString();
    }
    for (int figura : {9, 11}) EXPECT_FALSE(figuraBotao(figura).pixmap(48).isNull()) << figura;
}
