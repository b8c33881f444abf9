#include "core/windows/acesso/uPermissoes.h"

#include "core/windows/comandos/comandosProprios.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/ganchos.h"
#include "core/access/ganchosAcesso.h"
#include "core/records/ganchosCadastros.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/tabelasDeTeste.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using Tipo = MensagensRoteirizadas::Tipo;

namespace {
const QString kAdmin = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kJoao = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");

void esperar(int ms = 30)
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

class JanelaPermissoes : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"permissoes", "pessoasvinculos", "caixas", "pessoas"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = kAdmin;
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "PADARIA";
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("INSERT INTO \"caixas\" (\"id\", \"nome\") VALUES ('c1', 'Caixa Balcão')"));
        q.prepare("INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES (?, 'DONO')");
        q.addBindValue(kAdmin);
        ASSERT_TRUE(q.exec());
        ganchosCadastros().escolherPessoa = [this](QWidget*) {
            ++pessoasPedidas;
            return pessoa;
        };
        ganchosPermissoes().escolherCaixa = [this](QWidget*) {
            ++caixasPedidos;
            return caixaEscolhido;
        };
    }
    void TearDown() override
    {
        limparGanchos();
        BancoEmbutidoFixture::TearDown();
    }
    QString pessoa;
    QString caixaEscolhido;
    int pessoasPedidas = 0;
    int caixasPedidos = 0;
};
}

// Without "Alterar Permissões" the refusal comes first and the window closes: no picker opens.
TEST_F(JanelaPermissoes, SemDireitoNemAbreOSeletor)
{
    SessaoGlobal.usuarioId = kJoao;
    TformPermissoes w;
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Alterar Permissões\"");
    ativarJanela(&w);
    esperar();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(pessoasPedidas, 0);

    // With the right, opened with no person: the picker; cancelled, the window closes.
    ASSERT_TRUE(gravarPermissao(kJoao, Permissao::AlterarPermissoes, true));
    TformPermissoes w2;
    ativarJanela(&w2);
    esperar();
    EXPECT_EQ(pessoasPedidas, 1);
    EXPECT_FALSE(w2.isVisible());
}

// Every right of the table has its box on its tab; a preset person loads without the picker;
// a key in the person field opens the picker, Enter does not; Esc closes.
TEST_F(JanelaPermissoes, PessoaPresetCarregaSemSeletor)
{
    ASSERT_TRUE(gravarPermissao(kJoao, Permissao::PesquisarEspecies, true));
    TformPermissoes w;
    w.funcionarioid = kJoao;
    w.edFuncionario->setText("JOÃO");
    ativarJanela(&w);
    esperar();
    EXPECT_EQ(pessoasPedidas, 0);
    EXPECT_EQ(w.lbempresa->text(), "Empresa: PADARIA");
    EXPECT_EQ(static_cast<size_t>(w.findChildren<QCheckBox*>().size()), tabelaPermissoes().size());
    EXPECT_EQ(w.PageControl1->count(), 11);
    EXPECT_EQ(w.findChild<QTabWidget*>("pagefinanceiro")->count(), 5);
    EXPECT_EQ(w.caixa(Permissao::PesquisarEspecies)->text(), "Pesquisar  Espécies");
    EXPECT_EQ(w.marcadas(), ConjuntoPermissoes{Permissao::PesquisarEspecies});
    EXPECT_EQ(w.caixa(Permissao::IniciarVenda)->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(w.caixa(Permissao::VerSaldoUltimoFechamento)->toolTip().isEmpty());

    pessoa = kAdmin;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(w.edFuncionario, &enter);
    EXPECT_EQ(pessoasPedidas, 0);
    QKeyEvent letra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(w.edFuncionario, &letra);
    EXPECT_EQ(pessoasPedidas, 1);
    EXPECT_EQ(w.edFuncionario->text(), "DONO");
    EXPECT_EQ(static_cast<size_t>(w.marcadas().size()), tabelaPermissoes().size()); // the administrator's own row: every box

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// A seller profile for a person with no register asks for one; cancelling unticks the
// register-dependent boxes. Linked, they stay; removing the link says so.
TEST_F(JanelaPermissoes, PerfilDeVendedorPedeCaixa)
{
    TformPermissoes w;
    w.funcionarioid = kJoao;
    ativarJanela(&w);
    esperar();
    w.aplicarPerfilClick(PerfilPermissoes::VendedorComFinanceiro);
    EXPECT_EQ(caixasPedidos, 3); // each of the three boxes asked, and each was cancelled
    EXPECT_FALSE(w.caixa(Permissao::ReceberAVistaMovel)->isChecked());
    EXPECT_FALSE(w.caixa(Permissao::CadastrarLancamentosFinanceiros)->isChecked());
    EXPECT_TRUE(w.caixa(Permissao::FinalizarVenda)->isChecked());
    EXPECT_EQ(w.marcadas().size(), 12);

    caixaEscolhido = "c1";
    w.caixa(Permissao::ReceberAPrazoMovel)->click();
    EXPECT_EQ(caixasPedidos, 4);
    EXPECT_TRUE(w.caixa(Permissao::ReceberAPrazoMovel)->isChecked());
    ASSERT_EQ(w.gradeCaixas->rowCount(), 1);
    EXPECT_EQ(w.gradeCaixas->item(0, 0)->text(), "Caixa Balcão");
    w.caixa(Permissao::ReceberAVistaMovel)->click(); // a register is linked now: no question
    EXPECT_EQ(caixasPedidos, 4);
    EXPECT_TRUE(w.caixa(Permissao::ReceberAVistaMovel)->isChecked());

    msgs->esperar(Tipo::Informar, "Caixa Desvinculado");
    w.btnExcluir->click();
    EXPECT_EQ(w.gradeCaixas->rowCount(), 0);
    // Nothing of the ticks was written: only the link went to the database.
    EXPECT_FALSE(verificarPermissao(Permissao::FinalizarVenda, false, kJoao));
}

// The owner profile saved: every right but the hidden menus; the question offers another
// person ("Não" closes). A failing save says so and keeps the window and its ticks.
TEST_F(JanelaPermissoes, SalvarPerfilDoDonoEFalha)
{
    ASSERT_TRUE(gravarPermissao(kJoao, Permissao::OcultarMenuAgro, true));
    TformPermissoes w;
    w.funcionarioid = kJoao;
    w.edFuncionario->setText("JOÃO");
    ativarJanela(&w);
    esperar();
    caixaEscolhido = "c1"; // the profile ticks register-dependent boxes: link one
    w.aplicarPerfilClick(PerfilPermissoes::Proprietario);
    EXPECT_EQ(caixasPedidos, 1);

    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE EXCEPTION \"e_recusada\" 'escrita recusada'"));
    ASSERT_TRUE(q.exec("CREATE TRIGGER \"t_recusa\" FOR \"permissoes\" BEFORE INSERT AS BEGIN EXCEPTION \"e_recusada\"; END"));
    msgs->esperar(Tipo::Erro, "As permissões NÃO foram atualizadas");
    w.btnSalvar->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.btnSalvar->text(), "Atualizar Permissões [F4]");
    EXPECT_TRUE(w.btnSalvar->isEnabled());
    EXPECT_FALSE(verificarPermissao(Permissao::IniciarVenda, false, kJoao));
    EXPECT_TRUE(verificarPermissao(Permissao::OcultarMenuAgro, false, kJoao));

    ASSERT_TRUE(q.exec("DROP TRIGGER \"t_recusa\""));
    msgs->esperar(Tipo::Confirmar, "AS PERMISSÕES DE \"JOÃO\" FORAM ATUALIZADAS COM SUCESSO!", false);
    w.btnSalvar->click();
    EXPECT_FALSE(w.isVisible());
    for (const DefinicaoPermissao& d : tabelaPermissoes())
        EXPECT_EQ(verificarPermissao(d.permissao, false, kJoao), !ocultaMenu(d.permissao)) << d.texto;

    // "Remover Todas as Permissões..." unticks every box, writing nothing.
    TformPermissoes w2;
    w2.funcionarioid = kJoao;
    ativarJanela(&w2);
    esperar();
    w2.removerTodasClick();
    EXPECT_TRUE(w2.marcadas().isEmpty());
    EXPECT_TRUE(verificarPermissao(Permissao::IniciarVenda, false, kJoao));
}

// The menu's "Permissões..." creates the editor; the person record's "Incluir Permissão" opens
// it with that person preset, so no picker is asked.
TEST_F(JanelaPermissoes, PeloMenuEPeloCadastroDaPessoa)
{
    {
        QWidget inicial;
        registrarComandosProprios(&inicial);
        const auto criar = ganchosMenu().janela("TformPermissoes");
        ASSERT_TRUE(criar);
        std::unique_ptr<QWidget> w(criar(&inicial, {}, nullptr));
        EXPECT_TRUE(qobject_cast<TformPermissoes*>(w.get()));
        w.reset();

        bool aberta = false;
        quandoAbrirModal<TformPermissoes>([&](TformPermissoes* e) {
            aberta = true;
            esperar();
            EXPECT_EQ(e->funcionarioid, kJoao);
            EXPECT_EQ(e->edFuncionario->text(), "JOÃO");
        });
        ASSERT_TRUE(ganchosPermissoes().abrirPermissoes);
        ganchosPermissoes().abrirPermissoes(&inicial, kJoao, "JOÃO");
        EXPECT_TRUE(aberta);
        EXPECT_EQ(pessoasPedidas, 0);
    }
}
