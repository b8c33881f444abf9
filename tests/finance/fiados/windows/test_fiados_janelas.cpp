/*
 * Drives the finance windows by keyboard and field values, and checks both what they show and what
 * they write to the database. Message boxes are answered by a script: a test queues the message it
 * expects and the answer to give, then triggers the action, and at the end verifies that the queue
 * was used up. Modal forms work the same way, with a handler registered before the call that opens
 * them. Both have to be in place first, since the action does not return until the dialog is
 * answered.
 */
#include "core/ganchos.h"
#include "registers/pessoas/ganchosPessoas.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/fiados/funcaoFiados.h"
#include "finance/lancamentosDeTeste.h"
#include "finance/windows/janelasFinanceiro.h"
#include "finance/fiados/windows/uFiados.h"
#include "finance/lancamentos/windows/uQuitarVarios.h"
#include "finance/fiados/windows/uSaldoPessoaFormulario.h"
#include "finance/fiados/windows/uSaldoPessoaPesquisa.h"
#include "core/windows/base/mensagensCaixa.h"
#include "support/janelasTeste.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Opens with one customer and a chosen register, which the windows need before they can write
// entries.
class FiadosJanelas : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        criarTabelasTeste(banco(), {"comerciositens"});
        pessoa("P1", "JOÃO DA SILVA");
        administrador();
        SessaoGlobal.caixaId = "C1";
    }
    void TearDown() override
    {
        // The hooks are global and one test registers windows in them, so they are cleared to keep
        // later tests independent.
        limparGanchos();
        LancamentosFixture::TearDown();
    }
};
}

TEST_F(FiadosJanelas, CompraNoCadernoEPagamentoAcimaDoSaldo)
{
    TformFiados f;
    // Must be set before the window is activated, because the name and the balance shown are
    // loaded for this customer.
    f.pessoaid = "P1";
    ativarJanela(&f);
    EXPECT_EQ(f.edNome->text(), "JOÃO DA SILVA");
    EXPECT_FALSE(f.btnEditar->isEnabled());
    EXPECT_EQ(f.lbsaldodevedor->text(), "R$ 0,00");

    f.edDescricao->setCurrentText("PÃO");
    f.edQtd->setText("2");
    f.edValorUnitario->setText("3,50");
    EXPECT_EQ(f.edVrTotal->text(), "R$ 7,00");
    teclaJanela(&f, Qt::Key_F5);
    EXPECT_EQ(f.grade->modelo()->linhas(), 1);
    // What the customer owes reads the same here and in "Contas a Receber por Cliente".
    EXPECT_EQ(f.lbsaldodevedor->text(), "R$ 7,00");
    {
        TformQuitarVarios q;
        // Selects the receivables side of the window, not the payables.
        q.operacaodestino = 1;
        q.pessoaid = "P1";
        ativarJanela(&q);
        EXPECT_EQ(q.edSaldoDevedor->text(), f.lbsaldodevedor->text());
        q.reject();
    }
    EXPECT_TRUE(f.bntCadastrar->isVisible());

    // Payment mode: the word in any case; above the debt the question comes first.
    teclaJanela(&f, Qt::Key_F2);
    f.edDescricao->setCurrentText("PAGAMENTO");
    // The description alone switches the panel: the credit field opens and the quantity is locked.
    EXPECT_TRUE(f.edCredito->isEnabled());
    EXPECT_FALSE(f.edQtd->isEnabled());
    f.edCredito->setText("10");
    // The last argument is the scripted answer. Here true means "Yes, correct it", which stops the
    // payment, and the false given further down lets it go on.
    msgs->esperar(Tipo::Confirmar, "Saldo Devedor: R$ 7,00", true);
    teclaJanela(&f, Qt::Key_F5);
    EXPECT_EQ(contar("\"operacao\" = 1"), 0); // "Yes, correct it": nothing written, panel open
    EXPECT_TRUE(f.btnSalvar->isVisible());
    msgs->esperar(Tipo::Confirmar, "Valor Digitado: R$ 10,00", false);
    teclaJanela(&f, Qt::Key_F5);
    EXPECT_EQ(f.lbsaldodevedor->text(), "R$ 0,00");
    // The 10 paid settle the 7 owed, and 3 remain as credit.
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 3);
    // The receivable settled in full shows what settled it.
    ASSERT_TRUE(f.formFiadoscheckQuitados->isChecked());
    ASSERT_EQ(f.grade->modelo()->linhas(), 1);
    EXPECT_EQ(f.grade->modelo()->texto(0, "valorquitado"), "R$ 7,00");
    msgs->verificarConsumidas();

    // A refusal names the field and writes nothing.
    teclaJanela(&f, Qt::Key_F2);
    f.edDescricao->setCurrentText("LEITE");
    f.edQtd->setText("0,0004");
    msgs->esperar(Tipo::Avisar, "Informe a quantidade acima de zero.");
    teclaJanela(&f, Qt::Key_F5);
    // Still only the purchase of bread, so the refused milk left no entry.
    EXPECT_EQ(contar("\"operacao\" = 2"), 1);
}

// Enter saves from the unit price and from the credit; above the debt the question comes with
// its caption and "Sim" (correct the amount) as the answer Enter gives, so R$ 500 typed for a
// debt of 7 and Enter, Enter books nothing.
TEST_F(FiadosJanelas, EnterSalvaEPerguntaAcimaDoSaldoComSimPorPadrao)
{
    TformFiados f;
    f.pessoaid = "P1";
    ativarJanela(&f);
    f.edDescricao->setCurrentText("PÃO");
    f.edQtd->setText("2");
    f.edValorUnitario->setText("3,50");
    teclaEnter(f.edQtd); // moves on
    EXPECT_EQ(contar("\"operacao\" = 2"), 0);
    // Enter in the last field of a purchase saves it, while the quantity field above only passes
    // the focus on.
    teclaEnter(f.edValorUnitario);
    EXPECT_EQ(contar("\"operacao\" = 2"), 1);
    EXPECT_EQ(f.lbsaldodevedor->text(), "R$ 7,00");

    teclaJanela(&f, Qt::Key_F2);
    f.edDescricao->setCurrentText("PAGAMENTO");
    f.edCredito->setText("500");
    // The program's own message box, answered from the keyboard.
    MensagensCaixa::instalar();
    QString titulo, padrao, respondido;
    // Registered before Enter is pressed, because the box runs its own event loop until it is
    // closed. The key goes to the widget that has the focus, so the answer depends on the real
    // default button, not on a click chosen by the test.
    quandoAbrirModal<QMessageBox>([&](QMessageBox* caixa) {
        titulo = caixa->windowTitle();
        padrao = caixa->defaultButton() ? caixa->defaultButton()->text() : QString();
        teclaEnter(caixa->focusWidget() ? caixa->focusWidget() : caixa);
        respondido = caixa->clickedButton() ? caixa->clickedButton()->text() : QString();
    });
    teclaEnter(f.edCredito);
    // Puts the scripted messages back. The esperar call further down needs them, as the real box
    // would otherwise open with nobody to answer it.
    instalarMensagens(msgs.get());
    EXPECT_EQ(titulo, "AVISO: Pagamento Superior ao Saldo Devedor?");
    EXPECT_EQ(padrao, "Sim");
    EXPECT_EQ(respondido, "Sim");
    EXPECT_EQ(contar("\"operacao\" = 1"), 0);
    EXPECT_TRUE(f.btnSalvar->isVisible());
    EXPECT_EQ(f.edCredito->text(), "500");

    // "Não" goes on: the debt is settled and the rest kept as credit.
    msgs->esperar(Tipo::Confirmar, "Valor Digitado: R$ 500,00", false);
    teclaEnter(f.edCredito);
    msgs->verificarConsumidas();
    EXPECT_EQ(f.lbsaldodevedor->text(), "R$ 0,00");
    // 500 - 7 = 493 stays as credit.
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 493);
}

TEST_F(FiadosJanelas, QuitarVariosRecusaAcimaDoSaldoEQuita)
{
    entrada("R1", {{"operacao", kOperacaoReceber}, {"valor", 30.0}, {"pessoaid", "P1"}, {"vencimento", QDate(2026, 5, 1)}});
    entrada("R2", {{"operacao", kOperacaoReceber}, {"valor", 0.40}, {"pessoaid", "P1"}, {"vencimento", QDate(2026, 5, 2)}});
    TformQuitarVarios q;
    q.operacaodestino = 1;
    q.pessoaid = "P1";
    q.edPessoa->setText("JOÃO DA SILVA");
    ativarJanela(&q);
    EXPECT_EQ(q.edSaldoDevedor->text(), "R$ 30,40");
    EXPECT_EQ(q.edCategoria->currentText(), "RECEBIMENTO A PRAZO");
    q.edValorRecebido->setText("50");
    // The percent key replaces the number typed by that share of the balance: 50% of 30,40 is
    // 15,20.
    teclaEvento(q.edValorRecebido, Qt::Key_Percent, "%");
    EXPECT_EQ(q.edValorRecebido->text(), "15,20");
    // One cent above the balance is refused and the window stays open, so the exact amount can be
    // typed next.
    q.edValorRecebido->setText("30,41");
    msgs->esperar(Tipo::Avisar, "Informe um valor menor ou igual a \"R$ 30,40\"");
    teclaJanela(&q, Qt::Key_F4);
    q.edValorRecebido->setText("30,40");
    msgs->esperar(Tipo::Informar, "Quitação registrada com sucesso!");
    teclaJanela(&q, Qt::Key_F4);
    EXPECT_FALSE(q.isVisible());
    // The smallest and last entry is settled too: 30,40 - 30 leaves exactly its 0,40.
    EXPECT_DOUBLE_EQ(*valorQuitado("R2"), 0.40);
    msgs->verificarConsumidas();
}

TEST_F(FiadosJanelas, SaldoPrePagoPagaUmaVenda)
{
    // Fills the hooks through which the menu and the customer windows reach the finance windows.
    // The checks below fail if one of them is left unregistered.
    registrarJanelasFinanceiro();
    for (const char* nome : {"TformQuitarVarios", "TformSaldoPessoaPesquisa"})
        EXPECT_TRUE(ganchosMenu().janela(nome)) << nome;
    EXPECT_TRUE(ganchosPessoas().consultarSaldo.definido());
    EXPECT_TRUE(ganchosPessoas().verConta.definido());

    msgs->esperar(Tipo::Avisar, "O valor restante deve ser maior que zero");
    // With nothing left to pay, the warning comes and no form is opened, which is why no modal
    // handler is set yet.
    saldoPessoaPagarComercio(nullptr, "P1", "V1", 0);

    // The recharge was made by PIX, and the form is expected to propose that same method.
    entrada("REC", {{"operacao", kOperacaoRecargaSaldo}, {"valor", 50.0}, {"pessoaid", "P1"},
                    {"categoria", "RECARGA DE SALDO"}, {"formadepagamento", "PIX"}});
    quandoAbrirModal<TformSaldoPessoaFormulario>([this](TformSaldoPessoaFormulario* f) {
        EXPECT_EQ(f->edValor->text(), "20,00");
        EXPECT_EQ(f->edFormaPagamento->currentText(), "PIX");
        EXPECT_TRUE(f->edDescricao->toPlainText().startsWith("Referente à venda por Saldo em Conta no Pedido: #V1"));
        // The balance of 50 would cover this amount, so the refusal comes from the 20 still due on
        // the sale. The form stays open, and the second F4 saves.
        f->edValor->setText("20,01");
        msgs->esperar(Tipo::Avisar, "O máximo que você pode informar é : R$ 20,00");
        teclaJanela(f, Qt::Key_F4);
        f->edValor->setText("20");
        teclaJanela(f, Qt::Key_F4);
    });
    saldoPessoaPagarComercio(nullptr, "P1", "V1", 20);
    msgs->verificarConsumidas();
    const QVariantMap c = linhas({"SELECT * FROM \"lancamentos\" WHERE \"comercioid\" = 'V1'", {}}).value(0);
    // Spending the balance is stored as a credit tied to the sale through comercioid, and its
    // category sets it apart from a payment received.
    EXPECT_EQ(c.value("operacao").toInt(), kOperacaoCredito);
    EXPECT_EQ(c.value("categoria").toString(), "CONSUMO DE SALDO");
    EXPECT_DOUBLE_EQ(c.value("valor").toDouble(), 20);
    EXPECT_EQ(c.value("formadepagamento").toString(), "PIX");
    EXPECT_EQ(c.value("caixaid").toString(), "C1");
}
