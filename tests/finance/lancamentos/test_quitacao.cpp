/*
 * Checks how an entry on credit terms is paid off. Each payment is a new entry whose quitacaoid
 * points to the original, and what is still owed is the original value less the payments that are
 * not cancelled. carregarTermoQuitacao offers the rest, gravarQuitacao writes a payment or refuses
 * it with a message, and verificarQuitacao tells beforehand whether settling is permitted. The
 * first test is one running story on r1, so its steps depend on their order; the second covers
 * refusals, rights and percentages.
 */
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "finance/lancamentosDeTeste.h"

namespace {
class Quitacao : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        SessaoGlobal.caixaId = "C1";
        // Only the right for receivables is granted here. The second test needs payables to be
        // refused until it grants theirs.
        conceder(kPermissaoQuitarReceber);
        // The commission is a tenth of the value, which makes each payment's share easy to follow.
        // The due date lies five days ahead so that a payment wrongly copying it can be told from
        // one due today.
        entrada("r1", {{"operacao", kOperacaoReceber}, {"valor", 100.0}, {"comissao", 10.0}, {"parcela", "2/3"},
                       {"documento", "NF9"}, {"pessoaid", "P1"}, {"comercioid", "V1"}, {"contratoid", "K1"},
                       {"categoria", "VENDAS A PRAZO"}, {"vencimento", QDate::currentDate().addDays(5)}});
    }
    // Only for an entry whose settled sum can be read, as the optional is dereferenced directly.
    double quitado(const QString& id) { return *valorQuitado(id); }
};
}

// Pays 100 in three parts, 60, 13.33 and 26.67, then cancels the last and checks that its value is
// owed again.
TEST_F(Quitacao, EmPartesAteQuitarComAComissaoRepartida)
{
    QString erro;
    std::optional<TermoQuitacao> t = carregarTermoQuitacao("r1");
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->quitadoAntes, 0);
    EXPECT_DOUBLE_EQ(t->restante, 100);

    // Returns the id of the new entry; an empty id means refusal, with the reason in erro.
    const QString q1 = gravarQuitacao("r1", 60, "PIX", "C1", &erro);
    ASSERT_FALSE(q1.isEmpty()) << erro.toStdString();
    const std::optional<QVariantMap> l = carregarLancamento(q1);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->value("operacao").toInt(), kOperacaoCredito);
    EXPECT_EQ(l->value("quitacaoid").toString(), "r1");
    EXPECT_DOUBLE_EQ(l->value("valor").toDouble(), 60);
    // Only the share of the commission that this payment pays.
    EXPECT_DOUBLE_EQ(l->value("comissao").toDouble(), 6);
    EXPECT_EQ(l->value("formadepagamento").toString(), "PIX");
    EXPECT_EQ(l->value("caixaid").toString(), "C1");
    EXPECT_EQ(l->value("funcionarioid").toString(), "U1");
    EXPECT_EQ(l->value("empresaid").toString(), "E1");
    // These fields must be copied from the entry being paid, so that the payment stays tied to the
    // same person, sale and contract.
    for (const char* c : {"categoria", "parcela", "documento", "descricao", "pessoaid", "comercioid", "contratoid"})
        EXPECT_EQ(l->value(c).toString(), carregarLancamento("r1")->value(c).toString()) << c;
    // A payment is due on the day it is made, whatever the due date of the original.
    EXPECT_EQ(l->value("vencimento").toDate(), QDate::currentDate());
    EXPECT_EQ(l->value("sincronizado").toInt(), 0);

    // The next payment is offered the rest, and more than the rest is refused.
    t = carregarTermoQuitacao("r1");
    EXPECT_DOUBLE_EQ(t->restante, 40);
    // One cent above the rest is already too much; the settled sum below stays at 60 because a
    // refusal writes nothing.
    EXPECT_TRUE(gravarQuitacao("r1", 40.01, "PIX", "C1", &erro).isEmpty());
    EXPECT_EQ(erro.toStdString(), "O valor informado (R$ 40,01) é maior que o valor em aberto deste lançamento (R$ 40,00).");
    EXPECT_DOUBLE_EQ(quitado("r1"), 60);

    // A third of the rest, then the rest: the last payment carries what is left of the commission.
    const QString q2 = gravarQuitacao("r1", 13.33, "DINHEIRO", "C1", &erro);
    ASSERT_FALSE(q2.isEmpty()) << erro.toStdString();
    // 13.33 of 100 carries 1.333 of the commission, rounded to 1.33.
    EXPECT_DOUBLE_EQ(carregarLancamento(q2)->value("comissao").toDouble(), 1.33);
    const QString q3 = gravarQuitacao("r1", 26.67, "DINHEIRO", "C1", &erro);
    ASSERT_FALSE(q3.isEmpty()) << erro.toStdString();
    // 10 - 6 - 1.33 = 2.67, so the rounded shares add up to exactly the original commission.
    EXPECT_DOUBLE_EQ(carregarLancamento(q3)->value("comissao").toDouble(), 2.67);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(\"comissao\") FROM \"lancamentos\" WHERE \"quitacaoid\" = 'r1'").toDouble(), 10);
    // The sum is made of decimal fractions held as doubles, and 60 + 13.33 + 26.67 must still
    // count as the full 100.
    EXPECT_TRUE(lancamentoQuitado(100, quitado("r1")));

    const ResultadoVerificacaoQuitacao v = verificarQuitacao("r1", kOperacaoReceber, 100, false);
    EXPECT_EQ(v.resultado, VerificacaoQuitacao::JaQuitada);
    EXPECT_EQ(v.mensagem.toStdString(), "Este lançamento foi dado baixa em seu valor total.");
    EXPECT_TRUE(gravarQuitacao("r1", 1, "DINHEIRO", "C1", &erro).isEmpty());

    // Cancelling a payment opens the entry again.
    executar("UPDATE \"lancamentos\" SET \"status\" = -1 WHERE \"id\" = ?", {q3});
    EXPECT_EQ(verificarQuitacao("r1", kOperacaoReceber, 100, false).resultado, VerificacaoQuitacao::Permitida);
    // 60 + 13.33 remain valid, so 100 - 73.33 is open again.
    EXPECT_DOUBLE_EQ(carregarTermoQuitacao("r1")->restante, 26.67);
}

// Runs the refusals first and checks that they left nothing behind, then settles a payable and
// converts typed percentages.
TEST_F(Quitacao, RecusasEPercentual)
{
    struct Caso
    {
        const char* nome;
        QString id;
        double valor;
        QString caixa;
        // Only the beginning of the message is compared, so the case above the total can leave out
        // the amount still open.
        const char* erro;
    };
    entrada("p1", {{"operacao", kOperacaoPagar}, {"valor", 50.0}});
    // A credit entry rather than one on terms, so there is nothing to settle.
    entrada("c1", {{"valor", 50.0}});
    caixa("FECHADO", kStatusCaixaFechado);
    const Caso casos[] = {
        {"sem caixa", "r1", 10, "", "Escolha o Caixa Destino deste lançamento."},
        {"valor zero", "r1", 0, "C1", "Informe o valor a ser dado baixa."},
        {"valor negativo", "r1", -5, "C1", "Informe o valor a ser dado baixa."},
        {"acima do total", "r1", 150, "C1", "O valor informado (R$ 150,00) é maior que o valor em aberto"},
        {"não é a prazo", "c1", 10, "C1", "Este registro não é um lançamento à prazo."},
        {"não existe", "xx", 10, "C1", "Erro: NÃO ENCONTRADO LANÇAMENTO COM ESTE ID"},
        {"caixa fechado", "r1", 10, "FECHADO", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString erro;
        EXPECT_TRUE(gravarQuitacao(c.id, c.valor, "DINHEIRO", c.caixa, &erro).isEmpty());
        // A refusal must give a reason; an empty id alone would leave the user without one.
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.erro))) << erro.toStdString();
    }
    // Counted over the whole table, before the first valid payment below: no refused call may have
    // written a payment.
    EXPECT_EQ(contar("\"quitacaoid\" IS NOT NULL"), 0);

    // A payable is paid by a debit, with its own right.
    EXPECT_EQ(verificarQuitacao("p1", kOperacaoPagar, 50, false).resultado, VerificacaoQuitacao::SemPermissao);
    EXPECT_EQ(verificarQuitacao("c1", kOperacaoCredito, 50, false).mensagem.toStdString(),
              "Este registro não é um lançamento à prazo.");
    conceder(kPermissaoQuitarPagar);
    // Same entry and arguments as the refused call above; only the granted right differs.
    EXPECT_EQ(verificarQuitacao("p1", kOperacaoPagar, 50, false).resultado, VerificacaoQuitacao::Permitida);
    QString erro;
    const QString d = gravarQuitacao("p1", 50, "", "C1", &erro);
    ASSERT_FALSE(d.isEmpty()) << erro.toStdString();
    EXPECT_EQ(carregarLancamento(d)->value("operacao").toInt(), kOperacaoDebito);
    EXPECT_EQ(carregarLancamento(d)->value("formadepagamento").toString(), "DINHEIRO");

    EXPECT_EQ(valorPorPercentual(80, "25"), 20.0);
    // A decimal comma is accepted: 12.5% of 80 is 10.
    EXPECT_EQ(valorPorPercentual(80, "12,5"), 10.0);
    // 33.333% of 80 is 26.6664, rounded to cents.
    EXPECT_EQ(valorPorPercentual(80, "33,333"), 26.67);
    // Text that is not a number gives no value at all, which the caller can tell from a computed
    // 0.
    EXPECT_FALSE(valorPorPercentual(80, "abc"));
    EXPECT_FALSE(valorPorPercentual(80, ""));
}
