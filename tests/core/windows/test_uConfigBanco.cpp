#include "core/windows/acesso/uConfigBanco.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "platform/firebird/servidorFirebird.h"
#include "support/fixtures.h"
#include "support/portaLivre.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
}

// The host window's password button: the server role asks for the new password twice and
// changes server and setting together; the client role stores a password only once the
// server at the typed address accepts it.
TEST_F(PastaTesteFixture, JanelaDeHostTrocaASenhaDoBanco)
{
    ConfigServidorFirebird c;
    c.pasta = caminho("firebird30");
    c.porta = portaLivre();
    c.senhaSysdba = QString::fromLatin1(kSenhaAdministradorPadrao);
    c.pastasBancos = {pasta()};
    QString erro;
    const auto pararNoFim = qScopeGuard([&c] { ServidorFirebird::parar(c); });
    ASSERT_TRUE(ServidorFirebird::iniciar(c, &erro)) << erro.toStdString();
    ParametrosBanco p;
    p.host = "127.0.0.1";
    p.porta = c.porta;
    p.arquivo = caminho("conta.fdb");
    p.senha = c.senhaSysdba;
    ASSERT_TRUE(criarBancoFirebirdVazio(p, &erro)) << erro.toStdString();
    formBanco().configurar(p);
    ASSERT_TRUE(gravarINIInteger("Banco_Dados", "Porta", c.porta, "config-local.ini"));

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
