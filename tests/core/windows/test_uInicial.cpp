#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/ganchos.h"
#include "core/startup/ganchosInicio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/inicio/uAssistenteInicial.h"
#include "core/windows/inicio/uInicial.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
class JanelaInicial : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        limparGanchos();
        TformInicial::definirAcaoSaida([this] { ++saidas; });
        TformInicial::definirEncerramento([this](int c) { encerramentos << c; });
    }
    void TearDown() override
    {
        TformInicial::definirAcaoSaida({});
        TformInicial::definirEncerramento({});
        PastaTesteFixture::TearDown();
    }
    // A main window whose start-up timer does not run (the tests drive it).
    std::unique_ptr<TformInicial> criar()
    {
        auto j = std::make_unique<TformInicial>();
        j->TimerComecarTudo()->stop();
        return j;
    }
    int saidas = 0;
    QList<int> encerramentos;
};
}

TEST_F(JanelaInicial, BotoesDistribuidosPelaLarguraDaJanela)
{
    auto j = criar();
    j->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
    j->resize(1090 - (j->frameGeometry().width() - j->width()), 700);
    QApplication::processEvents();
    const int w = j->frameGeometry().width() / 5;
    const int esperadas[5] = {11, w + 5, 2 * w - 1, 3 * w - 7, 4 * w - 13};
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(j->botao(i)->x(), esperadas[(i - 1) % 5]) << i;
        EXPECT_EQ(j->botao(i)->width(), w - 12) << i;
        // Each caption whole at this width (no "Extratos d...ançamentos").
        if (j->botao(i)->isVisible())
            EXPECT_GE(j->botao(i)->width(), j->botao(i)->sizeHint().width()) << j->botao(i)->text().toStdString();
    }
    EXPECT_EQ(j->botao(6)->y(), 115);
    // Without botoes.ini the default commands stand on the buttons; one whose window nobody
    // registered is there but disabled, never a fake window.
    EXPECT_TRUE(j->botao(1)->isVisible());
    EXPECT_FALSE(j->botao(1)->isEnabledTo(j->centralWidget()));
    EXPECT_TRUE(j->botao(20)->isEnabledTo(j->centralWidget()));
}

TEST_F(JanelaInicial, EscFechaPelaJanelaMasNaoDentroDeUmCampo)
{
    auto j = criar();
    auto* campo = new QLineEdit(j->centralWidget());
    j->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
    j->centralWidget()->setEnabled(true);
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_Escape);
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(saidas, 0);

    j->botao(20)->show();
    j->botao(20)->setFocus();
    QTest::keyClick(j->botao(20), Qt::Key_Escape);
    EXPECT_FALSE(j->isVisible());
    EXPECT_EQ(saidas, 1); // the exit backup ran once
}

TEST_F(JanelaInicial, F11SeisVezesLigaModoSuporteSoParaOAdministrador)
{
    auto j = criar();
    j->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
    SessaoGlobal.firebaseLocalUID = "dono";
    SessaoGlobal.usuarioId = "funcionario";
    for (int i = 0; i < 6; ++i) QTest::keyClick(j.get(), Qt::Key_F11);
    EXPECT_EQ(SessaoGlobal.modoProducao.load(), 1);
    EXPECT_NE(j->windowTitle(), "Modo Suporte Ativado");

    SessaoGlobal.usuarioId = "dono";
    QTest::keyClick(j.get(), Qt::Key_F11);
    EXPECT_EQ(j->pressionamentosF11(), 7);
    EXPECT_EQ(SessaoGlobal.modoProducao.load(), 0);
    EXPECT_EQ(logAtivo.load(), 1);
    EXPECT_EQ(j->windowTitle(), "Modo Suporte Ativado");
    EXPECT_TRUE(j->MenuDev()->menuAction()->isVisible());
}

// Support mode ends with the administrator: an employee's login hides the support menu and
// turns the diagnostic log and the technical detail off again.
class ModoSuporte : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        usarCustoMinimoSenhaEmTestes(true);
        criarTabelasTeste(banco(), {QStringLiteral("pessoas")});
        limparGanchos();
        TformInicial::definirAcaoSaida([] {});
        TformInicial::definirEncerramento([](int) {});
    }
    void TearDown() override
    {
        TformInicial::definirAcaoSaida({});
        TformInicial::definirEncerramento({});
        usarCustoMinimoSenhaEmTestes(false);
        BancoEmbutidoFixture::TearDown();
    }
};

TEST_F(ModoSuporte, LoginDeFuncionarioEncerraOModoSuporte)
{
    QString erro;
    ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"nome", "ANA"}, {"email", "ana@loja.com"}, {"senha", gerarHashSenha("Abc123")},
                                                  {"status", 1}}, &erro).isEmpty()) << erro.toStdString();
    TformInicial j;
    j.TimerComecarTudo()->stop();
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    SessaoGlobal.firebaseLocalUID = "dono";
    SessaoGlobal.usuarioId = "dono";
    for (int i = 0; i < 6; ++i) QTest::keyClick(&j, Qt::Key_F11);
    ASSERT_TRUE(j.MenuDev()->menuAction()->isVisible());
    ASSERT_EQ(SessaoGlobal.modoProducao.load(), 0);

    ASSERT_EQ(efetuarLoginFuncionario("ana@loja.com", "Abc123", false), ResultadoLoginFuncionario::Funcionario);
    EXPECT_FALSE(j.MenuDev()->menuAction()->isVisible());
    EXPECT_EQ(SessaoGlobal.modoProducao.load(), 1);
    EXPECT_EQ(logAtivo.load(), 0);
    EXPECT_NE(j.windowTitle(), "Modo Suporte Ativado");
    // The employee's own F11 presses do not bring it back.
    for (int i = 0; i < 6; ++i) QTest::keyClick(&j, Qt::Key_F11);
    EXPECT_FALSE(j.MenuDev()->menuAction()->isVisible());
    EXPECT_EQ(SessaoGlobal.modoProducao.load(), 1);
}

namespace {
class SessaoNaJanela : public ModoSuporte
{
protected:
    void SetUp() override
    {
        ModoSuporte::SetUp();
        criarTabelasTeste(banco(), {QStringLiteral("permissoes")});
    }
};
}

// An employee deactivated while she works: the check that finds it tells her, and once its
// handler is over the main window asks for a login; a check before that asks nothing more.
TEST_F(SessaoNaJanela, FuncionariaDesativadaVoltaAoLogin)
{
    QString erro;
    const QString ana = inserirLinha(banco(), "pessoas", {{"nome", "ANA"}, {"email", "ana@loja.com"},
                                                         {"senha", gerarHashSenha("Abc123")}, {"status", 1}}, &erro);
    ASSERT_FALSE(ana.isEmpty()) << erro.toStdString();
    int logins = 0;
    ganchosInicial().loginFuncionario = [&] { ++logins; };
    TformInicial j;
    j.TimerComecarTudo()->stop();
    ASSERT_EQ(efetuarLoginFuncionario("ana@loja.com", "Abc123", false), ResultadoLoginFuncionario::Funcionario);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("UPDATE \"pessoas\" SET \"status\" = 0"));

    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "desativado");
    EXPECT_FALSE(verificarPermissao(Permissao::CadastrarItens, true));
    EXPECT_FALSE(verificarPermissao(Permissao::CadastrarItens, false));
    EXPECT_EQ(logins, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(logins, 1);
    msgs->verificarConsumidas();
}

TEST_F(JanelaInicial, TimerDaBarraDeStatusMostraEmpresaEUsuario)
{
    auto j = criar();
    j->show();
    SessaoGlobal.empresaNome = QStringLiteral("PADARIA SÃO JOÃO");
    SessaoGlobal.usuarioNome = "Maria";
    // The status bar's timer writes it on its next tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return j->painelStatus(1)->text() == QStringLiteral("PADARIA SÃO JOÃO @ Maria"); }, 30000))
        << j->painelStatus(1)->text().toStdString();
    EXPECT_EQ(SessaoGlobal.usuarioNome, "Maria"); // the first show set it before
}

// The start-up never leaves the window usable when nobody logged in: a failed connection ends
// it before the login, and the controls stay disabled.
TEST_F(JanelaInicial, InicioSemContaNaoLiberaAJanela)
{
    auto j = criar();
    j->show();
    msgs->tolerarTudo();
    bool loginChamado = false;
    GanchosInicial& g = ganchosInicial();
    g.loginFuncionario = [&] { loginChamado = true; };
    j->TimerComecarTudoTimer();
    EXPECT_FALSE(loginChamado);
    EXPECT_EQ(encerramentos, QList<int>{0});
    EXPECT_FALSE(j->inicioConcluido());
    EXPECT_FALSE(j->centralWidget()->isEnabled());
}

// The wizard's window: answers gathered from its controls, the operational boxes following
// their master box, a missing answer stopping the save.
TEST_F(JanelaInicial, AssistenteColheRespostasEExigeTodas)
{
    TformAssistenteInicial a;
    a.show();
    a.edNomeEmpresa()->setText("Padaria");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Informe se você vende ou não produtos");
    a.btnSalvarClick();
    EXPECT_TRUE(a.isVisible());

    EXPECT_FALSE(a.caixa("MenuTarefas")->isEnabled());
    a.caixa("MenuOperacional")->setChecked(true);
    EXPECT_TRUE(a.caixa("MenuTarefas")->isChecked());
    a.caixa("MenuTarefas")->setChecked(false);
    a.grupo("VendeProdutos")->button(0)->setChecked(true);
    a.grupo("Hospedagem")->button(2)->setChecked(true);
    const RespostasAssistente r = a.respostas();
    EXPECT_EQ(r.vendeProdutos, 0);
    EXPECT_EQ(r.vendeServicos, -1);
    EXPECT_EQ(r.hospedagem, 2);
    EXPECT_TRUE(r.operacional);
    EXPECT_TRUE(r.agendamento);
    EXPECT_FALSE(r.tarefas);
}
