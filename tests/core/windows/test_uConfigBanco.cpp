#include "core/windows/acesso/uConfigBanco.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/data/servidor/funcaoServidorBanco.h"
#include "platform/firebird/servidorFirebird.h"
#include "support/fixtures.h"
#include "support/portaLivre.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// This PC's own database server on a free port, with the built-in password, and a database on
// it that Banco uses.
class JanelaHostBanco : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        c.pasta = caminho("firebird30");
        c.porta = portaLivre();
        c.senhaSysdba = QString::fromLatin1(kSenhaAdministradorPadrao);
        c.pastasBancos = {pasta()};
        QString erro;
        ASSERT_TRUE(ServidorFirebird::iniciar(c, &erro)) << erro.toStdString();
        ParametrosBanco p;
        p.host = "127.0.0.1";
        p.porta = c.porta;
        p.arquivo = caminho("conta.fdb");
        p.senha = c.senhaSysdba;
        ASSERT_TRUE(criarBancoFirebirdVazio(p, &erro)) << erro.toStdString();
        formBanco().configurar(p);
        ASSERT_TRUE(gravarINIInteger("Banco_Dados", "Porta", c.porta, "config-local.ini"));
    }
    void TearDown() override
    {
        ServidorFirebird::parar(c);
        PastaTesteFixture::TearDown();
    }
    ConfigServidorFirebird c;
};
}

// The host window's password button: the server role asks for the new password twice and
// changes server and setting together; the client role stores a password only once the
// server at the typed address accepts it.
TEST_F(JanelaHostBanco, TrocaASenhaDoBanco)
{
    TformConfigBanco janela;
    janela.servidor()->setChecked(true);
    msgs->esperar(Tipo::PerguntarTexto, "Nova senha", true, "Primeira#1")
        .esperar(Tipo::PerguntarTexto, "Repita", true, "Primeira#2")
        .esperar(Tipo::Avisar, "não são iguais");
    janela.btnSenhaBanco()->click();
    msgs->esperar(Tipo::PerguntarTexto, "Nova senha", true, "")
        .esperar(Tipo::Avisar, "Informe a nova senha");
    janela.btnSenhaBanco()->click();
    EXPECT_TRUE(ServidorFirebird::verificar(c.porta, c.senhaSysdba));
    EXPECT_EQ(senhaAdministradorBanco(), c.senhaSysdba);

    msgs->esperar(Tipo::PerguntarTexto, "Nova senha", true, "Primeira#1")
        .esperar(Tipo::PerguntarTexto, "Repita", true, "Primeira#1")
        .esperar(Tipo::Informar, "Senha do banco de dados alterada");
    janela.btnSenhaBanco()->click();
    EXPECT_TRUE(ServidorFirebird::verificar(c.porta, "Primeira#1"));
    EXPECT_EQ(senhaAdministradorBanco(), "Primeira#1");

    // Another PC of the shop, whose setting still holds the old password.
    ASSERT_TRUE(gravarSenhaAdministradorBanco(c.senhaSysdba));
    janela.cliente()->setChecked(true);
    janela.ipservidor()->setText("127.0.0.1");
    msgs->esperar(Tipo::PerguntarTexto, "computador servidor", true, "errada")
        .esperar(Tipo::Erro, "não aceitou esta senha");
    janela.btnSenhaBanco()->click();
    EXPECT_EQ(senhaAdministradorBanco(), c.senhaSysdba);
    msgs->esperar(Tipo::PerguntarTexto, "computador servidor", true, "Primeira#1")
        .esperar(Tipo::Informar, "gravada neste computador");
    janela.btnSenhaBanco()->click();
    EXPECT_EQ(senhaAdministradorBanco(), "Primeira#1");
    EXPECT_EQ(formBanco().parametros().senha, "Primeira#1");
}

// Made the server of the shop's network while the built-in password is in use, the PC asks for a
// new one and sets it on its server before serving the others; giving up leaves it serving only
// itself.
TEST_F(JanelaHostBanco, ServidorDaRedeNaoFicaComASenhaDeFabrica)
{
    ASSERT_TRUE(gravarINIString("Banco_Dados", "PastaServidor", c.pasta, "config-local.ini"));
    int reinicios = 0;
    TformConfigBanco::definirReinicio([&reinicios] { ++reinicios; });
    const auto semReinicio = qScopeGuard([] { TformConfigBanco::definirReinicio([] {}); });

    TformConfigBanco janela;
    janela.servidor()->setChecked(true);
    msgs->esperar(Tipo::PerguntarTexto, "senha de fábrica", false);
    janela.btnSalvar()->click();
    msgs->verificarConsumidas();
    EXPECT_FALSE(servidorDaRedeConfigurado());
    EXPECT_TRUE(ServidorFirebird::verificar(c.porta, c.senhaSysdba));
    EXPECT_EQ(reinicios, 0);

    msgs->esperar(Tipo::PerguntarTexto, "senha de fábrica", true, "Rede#Loja1")
        .esperar(Tipo::PerguntarTexto, "Repita", true, "Rede#Loja1")
        .esperar(Tipo::Informar, "computador principal");
    janela.btnSalvar()->click();
    msgs->verificarConsumidas();
    EXPECT_TRUE(servidorDaRedeConfigurado());
    EXPECT_EQ(senhaAdministradorBanco(), "Rede#Loja1");
    EXPECT_FALSE(ServidorFirebird::verificar(c.porta, c.senhaSysdba));
    EXPECT_TRUE(ServidorFirebird::verificar(c.porta, "Rede#Loja1"));
    EXPECT_EQ(reinicios, 1);

    // Already its own password: the role is kept without asking again.
    msgs->esperar(Tipo::Informar, "computador principal");
    janela.btnSalvar()->click();
    msgs->verificarConsumidas();
    EXPECT_EQ(reinicios, 2);
}
