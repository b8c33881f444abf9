// The migration window: its boxes, its keys, a run shown step by step and a run stopped.
#include "core/ganchos.h"
#include "core/startup/ganchosInicio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "sync/migracao/bancoLegado.h"
#include "sync/migracao/windows/janelasMigracao.h"
#include "sync/migracao/windows/uMigracaoInicial.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
const QString kConta = QStringLiteral("contajanelamigracao0000000000001");

// SetUp works in a fixed order: the base fixture, the test server, the session, the source folder,
// the server login, and last the source database with its settings file. Each of the later steps
// uses what an earlier one made.
class JanelaMigracao : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        QString erro;
        ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
        // The account's owner: every right.
        gravarSessao(&TSessaoGlobal::firebaseLocalUID, kConta);
        gravarSessao(&TSessaoGlobal::usuarioId, kConta);
        // The folder has to exist before the database and the settings file are written into it
        // below.
        QDir().mkpath(caminho("Bravacor"));
        legado = parametrosServidorTeste(caminho("Bravacor/BRAVACOR_DADOS.FDB"));
        // The shop's own login on the server, not its administrator.
        ASSERT_TRUE(garantirUsuarioLegado(parametrosServidorTeste(caminho("admin.fdb")), "MIGRADOR", "migra-loja",
                                          &erroUsuario))
            << erroUsuario.toStdString();
        // From here legado holds the plain login, so the source database is created under the same
        // user and password that credenciais types into the window.
        legado.usuario = QStringLiteral("MIGRADOR");
        legado.senha = QStringLiteral("migra-loja");
        ASSERT_TRUE(criarBancoLegado(legado, {}, &erro)) << erro.toStdString();
        // The older product's own settings say on which port its server answers.
        gravarINIInteger("Banco_Dados", "Port", legado.porta, caminho("Bravacor/config-local.ini"));
    }
    void TearDown() override
    {
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    // Gives the window a folder and a login, but neither the database file name nor the port.
    void credenciais(TformMigracaoInicial& j)
    {
        j.edPasta->setText(caminho("Bravacor"));
        j.edUsuario->setText(legado.usuario);
        j.edSenha->setText(legado.senha);
    }
    ParametrosBanco legado;
    QString erroUsuario;
};

TEST_F(JanelaMigracao, caixasTeclasEUmaMigracaoPassoAPasso)
{
    TformMigracaoInicial j;
    ativarJanela(&j);
    for (const char* t : {"PRODUTOS", "CLIENTES", "ESTOQUE", "PATRIMONIOS"}) EXPECT_FALSE(j.caixa(t)->isChecked()) << t;
    // The trailing space is part of the caption, and the comparison is exact.
    EXPECT_EQ(j.caixa("ORDENS_SERVICO")->text(), "ORDENS_SERVICO ");
    // Items and prices go together, either way.
    j.caixa("PRODUTOS")->setChecked(true);
    EXPECT_TRUE(j.caixa("PRODUTOS_PRECOS")->isChecked());
    // Leaves both boxes clear again, so the run below starts with CLIENTES as the one box this
    // test has ticked.
    j.caixa("PRODUTOS_PRECOS")->setChecked(false);
    EXPECT_FALSE(j.caixa("PRODUTOS")->isChecked());

    // The expected warning is scripted before the key is pressed, because F5 with an empty login
    // raises it at once. No run starts, so the start button stays enabled.
    msgs->esperar(Tipo::Avisar, "Informe o usuário e a senha do banco de origem.");
    teclaJanela(&j, Qt::Key_F5);
    EXPECT_TRUE(j.btnIniciarMigracao->isEnabled());

    credenciais(j);
    j.caixa("CLIENTES")->setChecked(true);
    // The spy is attached before F5, so that the end of the run cannot go unrecorded.
    QSignalSpy fim(&j, &TformMigracaoInicial::migracaoTerminada);
    teclaJanela(&j, Qt::Key_F5);
    EXPECT_FALSE(j.btnIniciarMigracao->isEnabled());
    EXPECT_FALSE(j.MenuQuitarFiados->isEnabled());
    // Neither Esc nor closing leaves the run without its window.
    j.reject();
    j.close();
    EXPECT_TRUE(j.isVisible());
    // wait runs the event loop and counts a signal emitted while it waits, so the run must still
    // be going when it is called. It gives up after two minutes.
    ASSERT_TRUE(fim.wait(120000));
    // Lets events still queued at the end of the run reach the widgets before they are read.
    QCoreApplication::processEvents();

    EXPECT_TRUE(j.btnIniciarMigracao->isEnabled());
    EXPECT_TRUE(j.log->toPlainText().contains("Processo de Migração Finalizado..."));
    EXPECT_TRUE(j.log->toPlainText().contains("Registro CLIENTES#"));
    EXPECT_EQ(j.progresso->value(), j.progresso->maximum());
    EXPECT_TRUE(j.erros->toPlainText().startsWith("Se houver alguma falha"));
    // The three customers and, with them, the school's student.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"pessoas\"").toInt(), 4);
    // The folder is kept for the next time.
    EXPECT_EQ(lerINIString("Migracao", "PastaOrigem", kArquivoConfigLocal, {}), caminho("Bravacor"));
}

TEST_F(JanelaMigracao, pararDepoisDoPassoAtual)
{
    TformMigracaoInicial j;
    ativarJanela(&j);
    credenciais(j);
    // Ticking PRODUTOS also ticks PRODUTOS_PRECOS, as the first test shows.
    for (const QString& t : {"CLIENTES", "CAIXA", "PRODUTOS"}) j.caixa(t)->setChecked(true);
    QSignalSpy fim(&j, &TformMigracaoInicial::migracaoTerminada);
    j.btnIniciarMigracaoClick();
    EXPECT_TRUE(j.btnParar->isEnabled());
    // The stop is asked for right after the start, before this test gives the event loop another
    // turn.
    j.btnPararClick();
    ASSERT_TRUE(fim.wait(120000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(j.log->toPlainText().contains("Migração interrompida pelo usuário."));
    // CLIENTES was ticked, yet no person was written: the stop took effect before that table was
    // copied.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"pessoas\"").toInt(), 0);
    EXPECT_TRUE(j.btnIniciarMigracao->isEnabled());
}

TEST_F(JanelaMigracao, oAssistenteAbreAMigracao)
{
    registrarJanelasMigracao();
    ASSERT_TRUE(ganchosAssistente().abrirMigracao.definido());
    bool abriu = false;
    // Registered before the hook is called, because a modal window holds the caller until it
    // closes. The flag is set when a window of this class opens.
    quandoAbrirModal<TformMigracaoInicial>([&](TformMigracaoInicial*) { abriu = true; });
    ganchosAssistente().abrirMigracao();
    EXPECT_TRUE(abriu);
}
} // namespace
