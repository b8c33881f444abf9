/*
 * Drives the register windows as a user would, by filling their fields and pressing F4, then
 * checks the outcome in the window, the session and the database. Each test first puts registers,
 * links, entries and rights in place, sets the window's input members and only then activates it.
 * Message boxes are scripted through msgs before the key press that raises them, since the answer
 * must be ready when the box appears.
 */
#include "core/data/funcaoTamanhoColunas.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/caixasDeTeste.h"
#include "finance/funcaoCaixas.h"
#include "finance/windows/uCaixasEscolha.h"
#include "finance/windows/uCaixasFechamento.h"
#include "finance/windows/uCaixasFormulario.h"
#include "finance/windows/uLancamentosFormulario.h"
#include "schema/tabelasSchema.h"
#include "support/janelasTeste.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class CaixasJanelas : public CaixasFixture
{
protected:
    void SetUp() override
    {
        CaixasFixture::SetUp();
        registrarTamanhoColunasSchema();
    }
    void TearDown() override
    {
        // An empty source replaces the column widths' one before the base fixture is torn down, so
        // it does not carry over to the next test.
        definirFonteTamanhoColunas({});
        CaixasFixture::TearDown();
    }
};
}

TEST_F(CaixasJanelas, EscolhaDeUmSoCaixaEPesquisaQueNaoTrocaOCaixaDeTrabalho)
{
    SessaoGlobal.firebaseLocalUID = "DONO";
    caixa("C1", kStatusCaixaAberto);
    lancamento("AB", "C1", 3, 0, "DINHEIRO", QDateTime::currentDateTime().addSecs(-60), 1, QVariant(),
               kCategoriaAberturaCaixa);
    vincular("U1", "C1");
    {
        TformCaixasEscolha e;
        e.exec(); // the only register is chosen without the list
        EXPECT_EQ(e.ItemSelecionado, "C1");
    }
    EXPECT_EQ(SessaoGlobal.caixaId, "C1");

    caixa("C2", kStatusCaixaFechado);
    // With a second linked register there is a real choice, so the list shows two rows instead of
    // choosing by itself.
    vincular("U1", "C2");
    TformCaixasEscolha e;
    // In search mode the pick is only handed back in ItemSelecionado; the session stays on C1,
    // chosen by the first window.
    e.somentePesquisa = 1;
    ativarJanela(&e);
    QCoreApplication::processEvents();
    ASSERT_EQ(e.grade->modelo()->linhas(), 2);
    // Rows count from zero, so this is the second one, C2.
    e.grade->definirLinhaAtual(1);
    teclaJanela(&e, Qt::Key_F4);
    EXPECT_EQ(e.ItemSelecionado, "C2");
    EXPECT_EQ(SessaoGlobal.caixaId, "C1");
}

TEST_F(CaixasJanelas, CadastroGuardaOIdDoChamadorEComecaFechado)
{
    administrador();
    TformCaixasFormulario f;
    // The id is set before the window opens, and the queries below find the saved row by it.
    f.id = "NOVOCAIXA";
    ativarJanela(&f);
    f.controle<QLineEdit>("nome")->setText("gaveta 1");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"caixas\" WHERE \"id\" = 'NOVOCAIXA'").toInt(), kStatusCaixaFechado);
    EXPECT_EQ(valor("SELECT \"empresaid\" FROM \"caixas\" WHERE \"id\" = 'NOVOCAIXA'").toString(), "E1");
}

TEST_F(CaixasJanelas, AberturaEFechamentoPelaJanela)
{
    administrador();
    caixa("C1", kStatusCaixaFechado);
    {
        TformCaixasFechamento f;
        f.caixaid = "C1";
        f.caixanome = "CAIXA C1";
        ativarJanela(&f);
        EXPECT_TRUE(f.modoAbertura());
        EXPECT_EQ(f.btnConfirmar->text(), "Abrir o Caixa [F4]");
        // The last closing's cash is offered; an empty box is refused.
        EXPECT_EQ(f.edValor->text(), "R$ 0,00");
        f.edValor->clear();
        msgs->esperar(Tipo::Avisar, "Informe o valor do saldo verificado.");
        // The refusal leaves the window open, so the same one takes the corrected amount and a
        // second F4.
        teclaJanela(&f, Qt::Key_F4);
        f.edValor->setText("100,00");
        msgs->esperar(Tipo::Confirmar, "Deseja realizar a abertura do CAIXA C1 com o valor em DINHEIRO de \"R$ 100,00\"?");
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
    lancamento("V1", "C1", 1, 20, "DINHEIRO", agoraDepois());

    TformCaixasFechamento f;
    f.caixaid = "C1";
    f.caixanome = "CAIXA C1";
    // Expected cash is the opening balance plus the cash sale: 100 + 20 = 120.
    f.saldoinicial = 100;
    ativarJanela(&f);
    EXPECT_FALSE(f.modoAbertura());
    EXPECT_EQ(f.edEsperadoDinheiro->text(), "R$ 120,00");
    f.edValor->setText("119,50");
    // Answering no must leave the register open and the window usable for the next try.
    msgs->esperar(Tipo::Confirmar, "foi de \"R$ 119,50\"?", false);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
    msgs->esperar(Tipo::Confirmar, "foi de \"R$ 119,50\"?", true);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaFechado);
    // The closing entry holds the counted 119.50, not the expected 120.00.
    EXPECT_EQ(contar("\"operacao\" = 3 AND \"categoria\" = 'FECHAMENTO DE CAIXA' AND \"valor\" = 119.5"), 1);
}

TEST_F(CaixasJanelas, LancamentoExistenteSemDireitoDeEditarValores)
{
    // This right alone lets the entry be saved with a new description, while the fields that
    // affect its amounts stay locked.
    conceder("Cadastrar Lançamentos Financeiros");
    caixa("C1", kStatusCaixaAberto);
    lancamento("L1", "C1", 1, 20, "DINHEIRO", QDateTime::currentDateTime());
    executar("UPDATE \"lancamentos\" SET \"descricao\" = 'Venda' WHERE \"id\" = 'L1'");
    TformLancamentosFormulario f;
    f.id = "L1";
    ativarJanela(&f);
    for (const char* c : {"valor", "categoria", "caixaid", "operacao", "emissao", "comissao", "funcionarioid"})
        EXPECT_FALSE(f.controle(c)->isEnabled()) << c;
    EXPECT_TRUE(f.controle("descricao")->isEnabled());
    EXPECT_TRUE(f.btnSalvar->isEnabled());

    // A new entry without an operation is refused in the red label.
    TformLancamentosFormulario n;
    n.id = "NOVO";
    // The register is filled in so that the operation is what validation finds missing.
    n.caixaid = "C1";
    ativarJanela(&n);
    teclaJanela(&n, Qt::Key_F4);
    EXPECT_EQ(n.lbValidacao->text(), "Você deve informar o tipo Operação!");
    EXPECT_EQ(contar("\"id\" = 'NOVO'"), 0);
}
