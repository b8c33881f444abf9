/*
 * Drives the administrator login window with typed text, key events and button clicks, then checks
 * the dialog result, the focus, the local INI and how often a database connection was asked for.
 * The fixture creates one account on the peer before each test and puts a counter in place of the
 * connection hook. Expected messages are scripted before the click that raises them.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/cloud/ganchosNuvem.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/acesso/uLoginFirebase.h"
#include "support/peers/peerIdentidade.h"
#include "support/janelasTeste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using Tipo = MensagensRoteirizadas::Tipo;

class JanelaLoginNuvem : public PeerIdentidadeFixture
{
protected:
    void SetUp() override
    {
        PeerIdentidadeFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the account would be requested from a peer that may not be ready.
        if (HasFatalFailure()) return;
        ganchosLoginNuvem().conectarBanco = [this] { ++conexoes; return true; };
        localId = peer.criarConta("dono@loja.com", "segredo1", true);
        ASSERT_FALSE(localId.isEmpty());
    }
    void TearDown() override
    {
        // The lambda holds this, which dangles once the test's fixture is destroyed.
        ganchosLoginNuvem().conectarBanco.limpar();
        PeerIdentidadeFixture::TearDown();
    }
    QString localId;
    int conexoes = 0;
};

TEST_F(JanelaLoginNuvem, EnterNaSenhaEntraComOEmailEmMinusculasESalva)
{
    TformLoginFirebase janela;
    EXPECT_TRUE(janela.windowTitle().contains(" :: Login do Administrador - v" + obterVersaoExe() + " ::."));
    janela.show();
    digitarTexto(janela.edEmail(), "Dono@Loja.COM");
    EXPECT_EQ(janela.edEmail()->text(), "dono@loja.com");
    digitarTexto(janela.edSenha(), "segredo1");

    teclaEvento(janela.edSenha(), Qt::Key_Return);

    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(conexoes, 1);
    // The INI keeps an MD5 of the account id, not the id itself.
    EXPECT_EQ(lerINIString("Quorvel", "FirebaseLocalUID", "config-local.ini", ""), gerarMD5(localId, 1));
    EXPECT_EQ(lerINIString("Quorvel", "Firebaseemail", "config-local.ini", ""), "dono@loja.com");
}

TEST_F(JanelaLoginNuvem, EnterSemSenhaNadaFazEEscFechaSemSalvar)
{
    gravarINIString("Quorvel", "Firebaseemail", "dono@loja.com", "config-local.ini");
    TformLoginFirebase janela;
    janela.show();
    // The stored e-mail fills the empty edit; Enter there moves on to the password.
    EXPECT_EQ(janela.edEmail()->text(), "dono@loja.com");
    janela.edEmail()->setFocus();
    teclaEvento(janela.edEmail(), Qt::Key_Return);
    EXPECT_EQ(janela.focusWidget(), janela.edSenha());

    teclaEvento(janela.edSenha(), Qt::Key_Return);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(peer.contagem("signInWithPassword"), 0);

    // With both fields filled, Escape must still leave without a sign-in request, so the peer's
    // count stays at zero.
    digitarTexto(janela.edSenha(), "segredo1");
    teclaEvento(janela.edSenha(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Rejected);
    EXPECT_EQ(peer.contagem("signInWithPassword"), 0);
    // The default comes back only when the key is missing, which tells "never written" from
    // "written empty".
    EXPECT_EQ(lerINIString("Quorvel", "FirebaseLocalUID", "config-local.ini", "<ausente>"), "<ausente>");
    EXPECT_EQ(conexoes, 0);
}

TEST_F(JanelaLoginNuvem, BotoesMovemOFocoEDesabilitamORecuperarSenha)
{
    TformLoginFirebase janela;
    janela.show();
    janela.edEmail()->setText("dono@loja.com");
    // Five characters, one short of the minimum of six, and also different from the account's
    // "segredo1". The same text therefore serves both refusals below: too short when creating,
    // wrong when entering.
    janela.edSenha()->setText("12345");

    msgs->esperar(Tipo::Avisar, "Informe uma senha com pelo menos 6 caracteres...");
    janela.btnCriarConta()->click();
    EXPECT_EQ(janela.focusWidget(), janela.edSenha());

    msgs->esperar(Tipo::Avisar, "O e-mail dono@loja.com está cadastrado, porém a senha digitada não está correta.");
    janela.bntEntrar()->click();
    EXPECT_EQ(janela.focusWidget(), janela.edEmail());
    EXPECT_TRUE(janela.isVisible());

    msgs->esperar(Tipo::Informar, "foi enviado para o email \"dono@loja.com\"");
    janela.btnRecuperarSenha()->click();
    EXPECT_FALSE(janela.btnRecuperarSenha()->isEnabled());
    EXPECT_TRUE(janela.bntEntrar()->isEnabled());
}
