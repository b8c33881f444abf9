/*
 * Exercises the employee login window, the permission check that can close a window, and the
 * filling of category combos, over an embedded database holding one employee. Logins come from the
 * INI or from the edits, and the results are read from SessaoGlobal, the window's visibility and
 * counters fed by hooks. Windows defer part of their work to the event loop, so processar() has to
 * run between an action and the checks that depend on it. Messages are scripted with msgs->esperar
 * before the step that raises them.
 */
#include "core/windows/acesso/uLoginFuncionario.h"
#include "core/windows/categoriasCombo.h"

#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/access/ganchosAcesso.h"
#include "core/settings/uCriptografia.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
const QString kSecao = QStringLiteral("Quorvel");
const QString kIni = QStringLiteral("config-local.ini");

// Makes several passes because a handler may queue further work, such as a deferred close, that
// has to be done before the checks.
void processar()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
}

class JanelaLoginFuncionario : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        // Has to come before gerarHashSenha below, so that the stored hash is made at the low cost
        // too. The setting lives outside the fixture, which is why TearDown switches it back.
        usarCustoMinimoSenhaEmTestes(true);
        criarTabelasTeste(banco(), {QStringLiteral("pessoas"), QStringLiteral("permissoes"), QStringLiteral("categorias")});
        QString erro;
        // Keeps the new row's id, which the tests compare with SessaoGlobal.usuarioId; an empty id
        // means the insert failed and erro has the reason.
        joao = inserirLinha(banco(), "pessoas",
                            {{"nome", "JOÃO"}, {"email", "joao@loja.com"}, {"senha", gerarHashSenha("abc123")}, {"status", 1}},
                            &erro);
        ASSERT_FALSE(joao.isEmpty()) << erro.toStdString();
        // Counting instead of quitting keeps the test process alive when a window asks to end the
        // program.
        ganchosLoginFuncionario().encerrarPrograma = [this] { ++encerrou; };
        ganchosLoginFuncionario().ocultarMenus = [this] { ++menus; };
        ganchosLoginFuncionario().loginAdministrador = [this] { ++loginAdministrador; };
    }
    void TearDown() override
    {
        // These hooks capture the fixture, so they must not outlive it.
        ganchosLoginFuncionario().encerrarPrograma.limpar();
        ganchosLoginFuncionario().ocultarMenus.limpar();
        ganchosLoginFuncionario().loginAdministrador.limpar();
        usarCustoMinimoSenhaEmTestes(false);
        BancoEmbutidoFixture::TearDown();
    }
    QString joao;
    int encerrou = 0, menus = 0, loginAdministrador = 0;
};

// A remembered login whose password no longer matches is tried when the window opens, told,
// and forgotten; the window stays for a new attempt.
TEST_F(JanelaLoginFuncionario, LembradoComSenhaErradaAoAbrir)
{
    gravarINIString(kSecao, "checkLembrarLogin", "true", kIni);
    gravarINIString(kSecao, "edLogin", "joao@loja.com", kIni);
    // The INI copy goes through criptografar, while the pessoas row holds a hash. "antiga" is not
    // the "abc123" of that row, so the automatic attempt fails.
    gravarINIString(kSecao, "edSenha", criptografar("antiga"), kIni);
    TformLoginFuncionario f;
    msgs->esperar(Tipo::Avisar, "Sua senha está incorreta!");
    f.show();
    processar();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(SessaoGlobal.usuarioId.isEmpty());
    // Getting an empty string instead of the default "x" shows that the values were blanked, not
    // that the keys are absent.
    EXPECT_EQ(lerINIString(kSecao, "edLogin", kIni, "x"), "");
    EXPECT_EQ(lerINIString(kSecao, "edSenha", kIni, "x"), "");
    EXPECT_EQ(encerrou, 0);
}

// F5 anywhere logs in; the window closes and the program goes on.
TEST_F(JanelaLoginFuncionario, TeclasEntramEFecham)
{
    for (int k : {int(Qt::Key_F5), int(Qt::Key_F4), int(Qt::Key_Return)}) {
        // Cleared in each round, or the id left by the previous key would satisfy the check
        // without a login.
        SessaoGlobal.usuarioId.clear();
        // A leftover register id, planted to show that logging in empties it.
        SessaoGlobal.caixaId = "caixa1";
        TformLoginFuncionario f;
        f.show();
        processar();
        auto* login = f.findChild<QLineEdit*>("edLogin");
        auto* senha = f.findChild<QLineEdit*>("edSenha");
        // Unticked so that no round leaves a remembered login that the next window would try by
        // itself on opening.
        f.findChild<QCheckBox*>("checkLembrarLogin")->setChecked(false);
        login->setText("joao@loja.com");
        senha->setText("abc123");
        teclaEvento(k == Qt::Key_Return ? senha : login, k);
        processar();
        EXPECT_EQ(SessaoGlobal.usuarioId, joao) << k;
        EXPECT_FALSE(f.isVisible()) << k;
        EXPECT_TRUE(SessaoGlobal.caixaId.isEmpty());
    }
    EXPECT_EQ(encerrou, 0);
    // A lower bound of one call per key; the window may hide the menus more than once in a round.
    EXPECT_GE(menus, 3);
}

// Leaving the window (Esc or closing it) without a logged user, or after a failed attempt that
// leaves nobody vouched for, ends the program only when the user says so; otherwise the window
// stays. Someone working who opened it from the menu and leaves at once just returns.
TEST_F(JanelaLoginFuncionario, SairSemNinguemPerguntaAntesDeEncerrar)
{
    const QString pergunta = QStringLiteral("Nenhum funcionário está logado.\r\rDeseja fechar o programa?");
    // Each row is one way of leaving. In the fourth, joao is in the session, a wrong password is
    // tried with F5, Esc brings the question, "no" is answered, and the window stays with encerrou
    // unchanged. The third differs in having no failed attempt, so nothing is asked and the window
    // closes.
    const struct Caso
    {
        const char* nome;
        bool alguemLogado;
        bool tentativaErrada;
        bool porEsc;
        int pergunta; // -1 not asked, 0 "no", 1 "yes"
        bool fecha;
    } casos[] = {
        {"ninguem, Esc, sim", false, false, true, 1, true},
        {"ninguem, fechar, nao", false, false, false, 0, false},
        {"alguem, Esc", true, false, true, -1, true},
        {"alguem e senha errada, Esc, nao", true, true, true, 0, false},
        {"alguem e senha errada, fechar, sim", true, true, false, 1, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SessaoGlobal.usuarioId = c.alguemLogado ? joao : QString();
        SessaoGlobal.caixaId = "caixa1";
        // The counter runs on across the cases, so each one checks only its own increase.
        const int encerrouAntes = encerrou;
        TformLoginFuncionario f;
        f.show();
        processar();
        auto* login = f.findChild<QLineEdit*>("edLogin");
        if (c.tentativaErrada) {
            login->setText("joao@loja.com");
            f.findChild<QLineEdit*>("edSenha")->setText("errada");
            msgs->esperar(Tipo::Avisar, "Sua senha está incorreta!");
            teclaEvento(login, Qt::Key_F5);
            processar();
        }
        // The last argument is the scripted answer: 1 gives true for "yes", 0 gives false for
        // "no". With -1 no question is scripted.
        if (c.pergunta >= 0) msgs->esperar(Tipo::Confirmar, pergunta, c.pergunta == 1);
        if (c.porEsc)
            teclaEvento(login, Qt::Key_Escape);
        else
            f.close();
        processar();
        // Checked inside the loop so that an unasked question is reported under its own case and
        // does not carry over to the next.
        msgs->verificarConsumidas();
        EXPECT_EQ(f.isVisible(), !c.fecha);
        // Only a confirmed end ends the program.
        EXPECT_EQ(encerrou - encerrouAntes, c.pergunta == 1 ? 1 : 0);
        // The register id is dropped on every exit, including the third case, where the user stays
        // logged in and the program goes on.
        if (c.fecha) EXPECT_TRUE(SessaoGlobal.caixaId.isEmpty());
        if (!c.fecha) {
            // The window is still there for a right login, which closes it.
            login->setText("joao@loja.com");
            f.findChild<QLineEdit*>("edSenha")->setText("abc123");
            teclaEvento(login, Qt::Key_F5);
            processar();
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(SessaoGlobal.usuarioId, joao);
        }
    }
}

TEST_F(JanelaLoginFuncionario, RecuperarSenhaLevaAoLoginDoAdministrador)
{
    // With joao already in the session, the window closes after the notice and no question about
    // ending the program is scripted.
    SessaoGlobal.usuarioId = joao;
    TformLoginFuncionario f;
    f.show();
    processar();
    msgs->esperar(Tipo::Informar,
                  "É necessário Efetuar o Login como ADMINISTRADOR para alterar a senha.\r\r"
                  "Em Pessoas -> Cadastro de Pessoas -> Senha de Acesso.");
    f.Button2Click();
    processar();
    EXPECT_EQ(loginAdministrador, 1);
    EXPECT_FALSE(f.isVisible());
}

// A window whose right is denied tells so first and closes once its show handler is done.
TEST_F(JanelaLoginFuncionario, ExigirPermissaoFechaAJanelaDepois)
{
    SessaoGlobal.usuarioId = joao;
    // Differs from joao's id, so he does not count as the administrator and his stored permissions
    // decide.
    SessaoGlobal.firebaseLocalUID = QStringLiteral("0123456789abcdef0123456789abcdef");
    QWidget w;
    w.show();
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Consultar Estoque\"");
    EXPECT_FALSE(exigirPermissao("Consultar Estoque", true, &w));
    EXPECT_TRUE(w.isVisible());
    processar();
    EXPECT_FALSE(w.isVisible());

    // Once the right is stored, the same call returns true and leaves the window open. The earlier
    // close only hid w, so it can be shown again.
    ASSERT_TRUE(gravarPermissao(joao, "Consultar Estoque", true));
    w.show();
    EXPECT_TRUE(exigirPermissao("Consultar Estoque", true, &w));
    processar();
    EXPECT_TRUE(w.isVisible());
}

TEST_F(JanelaLoginFuncionario, CombosDeCategorias)
{
    QComboBox formas;
    formas.addItems({"DINHEIRO", "CARTÃO DE CRÉDITO"});
    carregarCategoriasComboBox("formasdepagamentos", &formas);
    EXPECT_EQ(formas.count(), 2); // nothing registered: the built-in list stays

    QString erro;
    ASSERT_FALSE(inserirLinha(banco(), "categorias", {{"tipo", "formasdepagamentos"}, {"nome", "PIX"}, {"status", 1}}, &erro).isEmpty());
    // The registered row replaces the built-in items instead of joining them: the count goes from
    // 2 to 1, not 3.
    carregarCategoriasComboBox("formasdepagamentos", &formas);
    ASSERT_EQ(formas.count(), 1);
    EXPECT_EQ(formas.itemText(0), "PIX");

    // Bound to a record: the record's value stays in the box.
    QComboBox campo;
    // Needed because setEditText has no effect on a combo box that is not editable.
    campo.setEditable(true);
    campo.setEditText("VALOR DO REGISTRO");
    carregarCategoriasDBComboBox("formasdepagamentos", &campo);
    EXPECT_EQ(campo.count(), 1);
    EXPECT_EQ(campo.currentText(), "VALOR DO REGISTRO");

    QSqlQuery q(banco());
    // Dropping the table makes both loaders fail: the record-bound one says nothing, the plain one
    // warns. The count of 1 afterwards shows that a failed load keeps the items already there.
    ASSERT_TRUE(q.exec("DROP TABLE \"categorias\""));
    carregarCategoriasDBComboBox("formasdepagamentos", &campo); // silent
    msgs->esperar(Tipo::Avisar, "Aviso #87:");
    carregarCategoriasComboBox("formasdepagamentos", &formas);
    EXPECT_EQ(formas.count(), 1);
}
