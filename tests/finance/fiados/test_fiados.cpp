/*
 * Exercises the customer's tab and the prepaid balance at the level of the database, without
 * windows. Purchases are open receivables, and a payment is spread over them by due date as
 * settling rows whose quitacaoid names the entry they settle. What is left over becomes a credit
 * row that later purchases consume. The tests follow the same amounts through three views that
 * must agree: what was settled per entry, what the customer owes or has as credit, and the cash
 * expected in the register. Refused or failed writes must leave no rows behind. Most calls take
 * the register from the session, so it has to be chosen first.
 */
#include "core/text/codigos/funcaoUUID.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "finance/fiados/funcaoFiados.h"
#include "finance/lancamentos/funcaoQuitarVarios.h"
#include "finance/fiados/funcaoSaldoPessoa.h"
#include "finance/lancamentosDeTeste.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "support/outraEstacao.h"
#include "core/data/conexao/transacaoBanco.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include <QSqlQuery>

#include <functional>

namespace {
// Customer P1 and register C1 are shared by the tests, and the helpers below assume both. The base
// SetUp runs first because the table, the session and the customer are added on top of what it
// prepares.
class Fiados : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        criarTabelasTeste(banco(), {"comerciositens"});
        SessaoGlobal.caixaId = "C1";
        pessoa("P1", "MARIA SILVA");
    }
    // A purchase on the tab of another day: due and issued then.
    void compra(const QString& id, double v, int dia, const QString& empresa = "E1")
    {
        // One day serves as issue and due date, so a higher dia is settled later, whatever the
        // order of the calls.
        const QDateTime quando(QDate(2026, 5, dia), QTime(9, 0));
        entrada(id, {{"operacao", kOperacaoReceber}, {"valor", v}, {"pessoaid", "P1"}, {"emissao", quando},
                     {"vencimento", quando.date()}, {"empresaid", empresa}, {"categoria", kCategoriaCompraFiado}});
    }
    // Dereferences the result unchecked, so id must name an entry that valorQuitado can answer
    // for.
    double quitado(const QString& id) { return *valorQuitado(id); }
    // The register's expected cash (no opening: from zero).
    double creditoCaixa()
    {
        // The time given lies one second past now, so rows the test has just written are not later
        // than it. Only the cash part of the expected values is returned, which means a PIX
        // payment would not be seen here.
        BalancoCaixa b;
        QString erro;
        EXPECT_TRUE(carregarBalancoCaixa(banco(), "C1", AgrupamentoBalanco::FormaPagamento,
                                         QDateTime::currentDateTime().addSecs(1), &b, &erro))
            << erro.toStdString();
        return calcularValoresEsperados(0, b.linhas).dinheiro;
    }
    void pagar(double v)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on to its next line.
        // The register comes from SessaoGlobal.caixaId.
        QString erro;
        ASSERT_TRUE(quitarFiadosPessoa("P1", 2, {}, v, {}, &erro)) << erro.toStdString();
    }
    // Counts active surplus rows. They carry a fixed marker in quitacaoid in place of the id of a
    // settled entry.
    int sobras() { return contar("\"quitacaoid\" = ? AND \"status\" = 1", {kQuitacaoCreditoFiados}); }
};
}

TEST_F(Fiados, CincoComprasPagasEmDuasVezes)
{
    // The days are out of step with the ids on purpose. By due date the order is F2, F4, F1, F5,
    // F3, so settling in order of id or of insertion would fail the checks below.
    compra("F1", 10, 3);
    compra("F2", 25.50, 1);
    compra("F3", 12, 5);
    compra("F4", 7.25, 2);
    compra("F5", 30, 4);
    EXPECT_DOUBLE_EQ(totaisFiadosPessoa("P1").saldoDevedor(), 84.75);

    // 40: the oldest due first, F3 untouched; the fifth gets what is left.
    pagar(40);
    // 40 - 25.50 leaves 14.50, F4 takes 7.25 of it, and the remaining 7.25 goes to F1, which stays
    // 2.75 short of its 10.
    EXPECT_DOUBLE_EQ(quitado("F2"), 25.50);
    EXPECT_DOUBLE_EQ(quitado("F4"), 7.25);
    EXPECT_DOUBLE_EQ(quitado("F1"), 7.25);
    EXPECT_DOUBLE_EQ(quitado("F5"), 0);
    const TotaisFiados t = totaisFiadosPessoa("P1");
    // debito is the gross sum of the purchases and does not shrink with payments. What is still
    // owed is the difference, 44.75, which the next payment brings.
    EXPECT_DOUBLE_EQ(t.debito, 84.75);
    EXPECT_DOUBLE_EQ(t.pago, 40);
    // The ledger hides what is settled in full unless asked.
    EXPECT_EQ(ids(consultaFiados("P1", false, false)), (QStringList{"F3", "F5", "F1"}));
    EXPECT_EQ(ids(consultaFiados("P1", false, true)).size(), 5);
    // The second flag adds the settling rows to the list: three open purchases plus the three rows
    // that the 40 was split into.
    EXPECT_EQ(ids(consultaFiados("P1", true, false)).size(), 3 + 3);

    pagar(44.75);
    // The 44.75 divides into 2.75 for F1, 30 for F5 and 12 for F3. F1 is thus settled by two rows,
    // 7.25 and 2.75, whose sum has to count as paid in full.
    for (const char* id : {"F1", "F2", "F3", "F4", "F5"}) EXPECT_TRUE(lancamentoQuitado(carregarLancamento(id)->value("valor").toDouble(), quitado(id))) << id;
    EXPECT_EQ(sobras(), 0);
    EXPECT_DOUBLE_EQ(totaisFiadosPessoa("P1").saldoDevedor(), 0);
    // F3 suits this lookup because the first payment did not reach it. It has a single settling
    // row, so value(0) is unambiguous, whereas F1 has two.
    const QVariantMap r = linhas({"SELECT * FROM \"lancamentos\" WHERE \"quitacaoid\" = 'F3'", {}}).value(0);
    EXPECT_EQ(r.value("categoria").toString(), "RECEBIMENTO A PRAZO");
    EXPECT_EQ(r.value("descricao").toString().toStdString(), "QUITAÇÃO DA CONTA Lançamento F3");
    EXPECT_EQ(r.value("formadepagamento").toString(), "DINHEIRO");
    EXPECT_EQ(r.value("caixaid").toString(), "C1");
    EXPECT_EQ(r.value("operacao").toInt(), kOperacaoCredito);
    // Money received: every payment is cash in the register.
    EXPECT_DOUBLE_EQ(creditoCaixa(), 84.75);
}

// One scope for the list and the payment: a receivable of another company is settled too, and
// paying exactly the debt leaves no surplus, however small the last receivable is.
TEST_F(Fiados, PagamentoExatoQuitaTudoSemSobra)
{
    compra("F1", 20, 1);
    compra("F2", 0.30, 2, "E2");
    compra("F3", 0.45, 3);
    // The amount is read from the totals, so the list and the payment are held to the same sum: 20
    // + 0.30 + 0.45 = 20.75, with the entry of E2 included.
    pagar(totaisFiadosPessoa("P1").saldoDevedor());
    for (const char* id : {"F1", "F2", "F3"}) EXPECT_DOUBLE_EQ(quitado(id), carregarLancamento(id)->value("valor").toDouble()) << id;
    EXPECT_EQ(sobras(), 0);
    EXPECT_DOUBLE_EQ(totaisFiadosPessoa("P1").saldoDevedor(), 0);
}

TEST_F(Fiados, SobraViraCreditoUsadoDepois)
{
    compra("F1", 100, 1);
    compra("F2", 30, 2);
    pagar(150);
    ASSERT_EQ(sobras(), 1);
    QVariantMap s = linhas({"SELECT * FROM \"lancamentos\" WHERE \"quitacaoid\" = ?", {kQuitacaoCreditoFiados}}).value(0);
    EXPECT_DOUBLE_EQ(s.value("valor").toDouble(), 20);
    // 150 - 100 - 30 leaves 20, and the surplus row points to F2, the receivable that was settled
    // last.
    EXPECT_EQ(s.value("origemid").toString(), "F2");
    EXPECT_EQ(s.value("descricao").toString(), "Crédito adicional pago pelo Cliente. Pagou a mais do que o saldo devedor.");
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 20);
    EXPECT_DOUBLE_EQ(creditoCaixa(), 150);

    // The next purchase on the tab takes 12 of the credit; the other 8 stay.
    QString erro;
    // The four texts are description, quantity, unit price and credit, as typed. The result is the
    // id of the new entry, or an empty string with the reason in erro. Here 2 x 6 = 12 is covered
    // by the credit of 20.
    const QString c1 = gravarCompraFiado("P1", {"PÃO", "2", "6", ""}, &erro);
    ASSERT_FALSE(c1.isEmpty()) << erro.toStdString();
    EXPECT_EQ(carregarLancamento(c1)->value("descricao").toString(), "2x PÃO");
    EXPECT_DOUBLE_EQ(quitado(c1), 12);
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 8);
    EXPECT_DOUBLE_EQ(totaisFiadosPessoa("P1").saldoDevedor(), 0);
    // The next one takes the rest, and the customer owes only what the credit did not cover.
    const QString c2 = gravarCompraFiado("P1", {"LEITE", "1", "10,50", ""}, &erro);
    ASSERT_FALSE(c2.isEmpty()) << erro.toStdString();
    // The 8 left of the credit go into a purchase of 10.50, so 2.50 stays open.
    EXPECT_DOUBLE_EQ(quitado(c2), 8);
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 0);
    EXPECT_DOUBLE_EQ(totaisFiadosPessoa("P1").saldoDevedor(), 2.50);
    // Using the credit moves no money: the register still holds what was paid.
    EXPECT_DOUBLE_EQ(creditoCaixa(), 150);
    // Consuming credit may split or reassign rows but must not add value. The active credit rows
    // still total the 150 paid: 100 + 30 for the first purchases and 12 + 8 for the later ones.
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"operacao\" = 1 AND \"status\" = 1").toDouble(), 150);

    // With nothing open a payment is all credit, without links.
    pagar(2.50);
    // The 2.50 before this closes c2, so the 5 find no receivable. The old credit of 20 is used up
    // by now and must no longer match the query below, which reads its first row only.
    pagar(5);
    s = linhas({"SELECT * FROM \"lancamentos\" WHERE \"quitacaoid\" = ?", {kQuitacaoCreditoFiados}}).value(0);
    EXPECT_DOUBLE_EQ(s.value("valor").toDouble(), 5);
    EXPECT_TRUE(s.value("origemid").toString().isEmpty());
}

// The quantity reads as a quantity ("1.500" kg is 1,5) and the unit price as money typed.
// The writes of a customer's settlements take her row, so each waits for another station
// settling her entries (on another register) instead of settling the same entries beside it,
// and is refused in words, writing nothing, when that station holds on: a purchase on the tab
// that uses her credit, and a receivable removed, which gives back what settled it as credit.
TEST_F(Fiados, EscritasDasQuitacoesTomamAsContasDaPessoa)
{
    compra("F1", 20, 1);
    pagar(50);
    ASSERT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 30);
    // Runs tentar while a second connection holds P1's row: the UPDATE stays uncommitted, so its
    // lock lasts until the rollback, which also undoes the changed name. The query is released
    // first so that no statement is still active on that connection when its transaction ends.
    const auto comAPessoaPresa = [&](const std::function<void()>& tentar) {
        OutraEstacao outra;
        ASSERT_TRUE(outra.db.transaction());
        QSqlQuery q(outra.db);
        ASSERT_TRUE(q.exec("UPDATE \"pessoas\" SET \"nome\" = 'MARIA' WHERE \"id\" = 'P1'"));
        tentar();
        q = QSqlQuery();
        outra.db.rollback();
    };
    QString erro;
    comAPessoaPresa([&] {
        EXPECT_TRUE(gravarCompraFiado("P1", {"PÃO", "2", "6", ""}, &erro).isEmpty());
        EXPECT_EQ(erro, mensagemRegistroOcupado());
    });
    // The refused purchase must leave both sides alone: the credit is still 50 - 20 = 30, and no
    // entry was written for the bread. The same call succeeds once the row is free.
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 30);
    EXPECT_EQ(contar("\"descricao\" = '2x PÃO'"), 0);
    const QString c = gravarCompraFiado("P1", {"PÃO", "2", "6", ""}, &erro);
    ASSERT_FALSE(c.isEmpty()) << erro.toStdString();
    EXPECT_DOUBLE_EQ(quitado(c), 12);
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 18);

    const auto remover = [&] {
        // Emptied on each attempt, so the message compared afterwards cannot be left over from an
        // earlier refusal.
        erro.clear();
        return Transacao{}.executar(banco(), [&](QSqlDatabase& db, QString* e) {
            return alterarStatusLancamento(db, "F1", kStatusLancamentoRemovido, e);
        }, &erro);
    };
    comAPessoaPresa([&] {
        EXPECT_FALSE(remover());
        EXPECT_EQ(erro, mensagemRegistroOcupado());
    });
    EXPECT_EQ(carregarLancamento("F1")->value("status").toInt(), kStatusLancamentoAtivo);
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 18);
    ASSERT_TRUE(remover()) << erro.toStdString();
    // Removing F1 frees the 20 that had settled it, and they join the 18 still unused: 38.
    EXPECT_DOUBLE_EQ(creditoFiadosDisponivel("P1"), 38);
}

TEST_F(Fiados, QuantidadeEPrecoCadaUmPelaSuaRegra)
{
    // The point is a decimal sign in the quantity but groups thousands in the price, so "2.500"
    // costs 2500 each. The price is rounded to cents before multiplying: 2,675 becomes 2.68, and
    // 1.5 x 2.68 = 4.02, while the unrounded product 4.0125 would give 4.01. The total is rounded
    // too: 0.333 x 3 = 0.999 becomes 1. Text that is not a number gives no total.
    const struct { const char* quantidade; const char* preco; std::optional<double> total; } casos[] = {
        {"1.500", "10", 15},     {"1,5", "10", 15},      {"2", "2.500", 5000}, {"1.500", "2,675", 4.02},
        {"0,333", "3", 1},       {"abc", "1", std::nullopt}, {"1", "1,2,3", std::nullopt},
    };
    for (const auto& c : casos) {
        const std::optional<double> t = totalFiado(c.quantidade, c.preco);
        ASSERT_EQ(t.has_value(), c.total.has_value()) << c.quantidade << " x " << c.preco;
        // Reading *c.total is sound here because the ASSERT above has already shown that both
        // sides hold a value or neither does.
        if (t) EXPECT_TRUE(dinheiroIgual(*t, *c.total)) << c.quantidade << " x " << c.preco << " = " << *t;
    }
    QString erro;
    const QString id = gravarCompraFiado("P1", {"QUEIJO", "1.500", "10", ""}, &erro);
    ASSERT_FALSE(id.isEmpty()) << erro.toStdString();
    EXPECT_DOUBLE_EQ(carregarLancamento(id)->value("valor").toDouble(), 15);
    // The description keeps the quantity as it was typed, while the amount uses its numeric value,
    // 1.5.
    EXPECT_EQ(carregarLancamento(id)->value("descricao").toString(), "1.500x QUEIJO");
}

TEST_F(Fiados, RecusasSemGravarNada)
{
    // One input with the field that should be named and the message expected for it.
    // CampoFiado::Nenhum with an empty message stands for accepted input.
    struct Caso
    {
        EntradaFiado e;
        CampoFiado campo;
        const char* mensagem;
    };
    // The amounts 0,0004 and 0,004 are above zero as typed, yet too small to count as a quantity
    // or as a cent, so they are refused like zero. With PAGAMENTO as description, in either case
    // of letters, the credit is checked instead: a unit price of 0 does not matter, and an
    // unreadable credit gets the same message as a blank one.
    const Caso casos[] = {
        {{"", "1", "2", ""}, CampoFiado::Descricao, "Informe a descrição!"},
        {{"PÃO", "", "2", ""}, CampoFiado::Quantidade, "Informe a quantidade!"},
        {{"PÃO", "1", "", ""}, CampoFiado::ValorUnitario, "Informe o valor unitário!"},
        {{"PÃO", "0,0004", "2", ""}, CampoFiado::Quantidade, "Informe a quantidade acima de zero."},
        {{"PÃO", "1", "0,004", ""}, CampoFiado::ValorUnitario, "Informe o valor unitário acima de zero."},
        {{"PAGAMENTO", "1", "0", ""}, CampoFiado::Credito,
         "Informe um valor de crédito (PAGAMENTO) acima de zero ou altere a descrição."},
        {{"pagamento", "1", "0", "abc"}, CampoFiado::Credito,
         "Informe um valor de crédito (PAGAMENTO) acima de zero ou altere a descrição."},
        {{"PAGAMENTO", "1", "0", "10"}, CampoFiado::Nenhum, ""},
    };
    for (const Caso& c : casos) {
        const FalhaFiado f = validarFiado(c.e);
        EXPECT_EQ(f.campo, c.campo) << c.e.descricao.toStdString() << c.e.quantidade.toStdString();
        EXPECT_EQ(f.mensagem.toStdString(), c.mensagem);
    }
    QString erro;
    SessaoGlobal.caixaId = "";
    EXPECT_FALSE(quitarFiadosPessoa("P1", 2, {}, 10, {}, &erro));
    EXPECT_EQ(erro.toStdString(), "Para registrar lançamentos é necessário escolher 1 caixa");
    // A register that exists but is closed is tried as well as none at all, for the payment and
    // for the purchase.
    caixa("FECHADO", kStatusCaixaFechado);
    SessaoGlobal.caixaId = "FECHADO";
    EXPECT_FALSE(quitarFiadosPessoa("P1", 2, {}, 10, {}, &erro));
    EXPECT_TRUE(gravarCompraFiado("P1", {"PÃO", "1", "2", ""}, &erro).isEmpty());
    // The condition holds for any row, so this demands an empty table after all the refused calls.
    EXPECT_EQ(contar("1 = 1"), 0);
}

TEST_F(Fiados, QuitarVariosDistribuiCadaCentavo)
{
    // Due 10 May 30; due 1 May 50; due 1 May, issued later, 20: 60 settles the 50 and 10 of the 20.
    entrada("A30", {{"operacao", kOperacaoReceber}, {"valor", 30.0}, {"pessoaid", "P1"},
                    {"vencimento", QDate(2026, 5, 10)}, {"emissao", QDateTime(QDate(2026, 4, 1), QTime(8, 0))}});
    entrada("A50", {{"operacao", kOperacaoReceber}, {"valor", 50.0}, {"pessoaid", "P1"},
                    {"vencimento", QDate(2026, 5, 1)}, {"emissao", QDateTime(QDate(2026, 4, 1), QTime(8, 0))}});
    entrada("A20", {{"operacao", kOperacaoReceber}, {"valor", 20.0}, {"pessoaid", "P1"}, {"empresaid", "E2"},
                    {"vencimento", QDate(2026, 5, 1)}, {"emissao", QDateTime(QDate(2026, 4, 2), QTime(8, 0))}});
    // A50 and A20 fall due on the same day, so the issue date decides between them. A20 belongs to
    // company E2 and is listed all the same.
    EXPECT_EQ(ids(consultaQuitarVarios("P1", kQuitarReceber)), (QStringList{"A50", "A20", "A30"}));
    // Amounts are whole cents, which avoids rounding drift. The result keeps one position per open
    // entry, with 0 for those the money does not reach: 6000 - 5000 leaves 1000 of the 2000, then
    // nothing.
    EXPECT_EQ(distribuirPagamento({5000, 2000, 3000}, 6000), (QList<qint64>{5000, 1000, 0}));
    // The last entry gets its 0.30 too: nothing is dropped below any threshold.
    EXPECT_EQ(distribuirPagamento({10020, 30}, 10050), (QList<qint64>{10020, 30}));

    PedidoQuitarVarios p{"P1", kQuitarReceber, 60, "PIX", "RECEBIMENTO A PRAZO", "OBS", "C1"};
    QString erro;
    // Two ids come back, not three, because the zero share of A30 writes no row.
    ASSERT_EQ(quitarVarios(p, &erro).size(), 2) << erro.toStdString();
    EXPECT_DOUBLE_EQ(quitado("A50"), 50);
    EXPECT_DOUBLE_EQ(quitado("A20"), 10);
    EXPECT_DOUBLE_EQ(quitado("A30"), 0);
    const QVariantMap r = linhas({"SELECT * FROM \"lancamentos\" WHERE \"quitacaoid\" = 'A20'", {}}).value(0);
    // The note is appended to the description after a carriage return.
    EXPECT_EQ(r.value("descricao").toString().toStdString(), "QUITAÇÃO DA CONTA Lançamento A20\rOBS");
    EXPECT_EQ(r.value("formadepagamento").toString(), "PIX");
    // The settling row is filed under E1 although the entry it settles belongs to E2.
    EXPECT_EQ(r.value("empresaid").toString(), "E1");

    // Above the open 40 is refused whole: a surplus would have nowhere to go.
    p.valor = 40.01;
    EXPECT_TRUE(quitarVarios(p, &erro).isEmpty());
    EXPECT_EQ(erro.toStdString(), "Informe um valor menor ou igual a \"R$ 40,00\"");
    // The check on typed text must refuse with the same words as the call that writes, so both
    // places need changing together.
    EXPECT_EQ(validarQuitarVarios(40, "40,01", "PIX", "X").mensagem.toStdString(),
              "Informe um valor menor ou igual a \"R$ 40,00\"");
    p.valor = 40;
    // Exactly the open amount is accepted: 10 for the rest of A20 and 30 for A30. Repeating the
    // call then finds no balance and is refused with another message.
    ASSERT_EQ(quitarVarios(p, &erro).size(), 2) << erro.toStdString();
    EXPECT_DOUBLE_EQ(quitado("A20"), 20);
    EXPECT_DOUBLE_EQ(quitado("A30"), 30);
    EXPECT_TRUE(quitarVarios(p, &erro).isEmpty());
    EXPECT_EQ(erro.toStdString(), "Pessoa sem saldo devedor!");

    struct Caso
    {
        double saldo;
        const char *valor, *forma, *categoria;
        CampoQuitarVarios campo;
    };
    // Each row but the last has one thing wrong, so the field returned shows which check refused
    // it. Blanks count as empty for the amount and for the payment method, and a zero balance is
    // refused even when the rest is valid.
    const Caso casos[] = {{0, "1", "PIX", "X", CampoQuitarVarios::Saldo}, {10, " ", "PIX", "X", CampoQuitarVarios::Valor},
                          {10, "0", "PIX", "X", CampoQuitarVarios::Valor}, {10, "10", " ", "X", CampoQuitarVarios::Forma},
                          {10, "10", "PIX", "", CampoQuitarVarios::Categoria}, {10, "10", "PIX", "X", CampoQuitarVarios::Nenhum}};
    for (const Caso& c : casos) EXPECT_EQ(validarQuitarVarios(c.saldo, c.valor, c.forma, c.categoria).campo, c.campo) << c.valor;
    // A percentage typed as text is taken of the balance: 50% of 80 is 40.
    EXPECT_DOUBLE_EQ(*valorPercentualSaldo("50", 80), 40);
}

// A payable series is settled by debits, and a register that cannot take entries writes none.
TEST_F(Fiados, QuitarVariosPagarEmUmaTransacao)
{
    entrada("P1A", {{"operacao", kOperacaoPagar}, {"valor", 10.0}, {"pessoaid", "P1"}, {"vencimento", QDate(2026, 5, 1)}});
    entrada("P1B", {{"operacao", kOperacaoPagar}, {"valor", 15.0}, {"pessoaid", "P1"}, {"vencimento", QDate(2026, 5, 2)}});
    caixa("FECHADO", kStatusCaixaFechado);
    PedidoQuitarVarios p{"P1", kQuitarPagar, 25, "DINHEIRO", "PAGAMENTO A PRAZO", "", "FECHADO"};
    QString erro;
    EXPECT_TRUE(quitarVarios(p, &erro).isEmpty());
    EXPECT_EQ(contar("\"quitacaoid\" IS NOT NULL"), 0);
    // Nothing else in the request changes, which shows that the closed register alone caused the
    // refusal. The 25 then cover 10 + 15 exactly, one debit for each.
    p.caixaId = "C1";
    ASSERT_EQ(quitarVarios(p, &erro).size(), 2) << erro.toStdString();
    EXPECT_EQ(contar("\"quitacaoid\" IS NOT NULL AND \"operacao\" = -1"), 2);
}

TEST_F(Fiados, SaldoPrePagoRecargaConsumoAjusteEOCaixa)
{
    executar("UPDATE \"pessoas\" SET \"limite\" = 30 WHERE \"id\" = 'P1'");
    // A start far earlier than the entries, so the period cuts nothing off the balance.
    const QDateTime inicio(QDate(1899, 12, 31), QTime(0, 0));
    // Returns an empty string on success and the error text otherwise, so a failed comparison
    // prints the reason. The default id is made anew on each call. Passing an id already used, as
    // is done with r1 further down, changes that entry instead of adding one.
    auto gravar = [&](TfuncaoForm modo, int operacao, const QString& v, const QString& id = novoId(),
                      const QString& comercio = {}) {
        PedidoSaldo p;
        p.entrada = {modo, v, "DINHEIRO", "Recarga de saldo do cliente: MARIA SILVA"};
        p.pessoaId = "P1";
        p.lancamentoId = id;
        p.caixaId = "C1";
        p.operacao = operacao;
        p.comercioId = comercio;
        QString erro;
        const bool ok = gravarSaldoPessoa(p, &erro);
        return ok ? QString() : erro;
    };
    const QString r1 = novoId();
    EXPECT_EQ(gravar(TfuncaoForm::tpRecarregar, kOperacaoRecargaSaldo, "100", r1).toStdString(), "");
    EXPECT_DOUBLE_EQ(creditoCaixa(), 100);
    EXPECT_EQ(gravar(TfuncaoForm::tpRecarregar, kOperacaoRecargaSaldo, "50").toStdString(), "");
    EXPECT_DOUBLE_EQ(creditoCaixa(), 150);

    // Spending the balance pays the sale but brings no cash.
    EXPECT_EQ(gravar(TfuncaoForm::tpConsumir, kOperacaoCredito, "120", novoId(), "V1").toStdString(), "");
    EXPECT_DOUBLE_EQ(creditoCaixa(), 150);
    SaldoPessoa s = saldoCalcularPessoa("P1", inicio, QDate::currentDate());
    EXPECT_DOUBLE_EQ(s.saldoPessoaTotal, 150);
    EXPECT_DOUBLE_EQ(s.saldoPessoaUsado, 120);
    EXPECT_DOUBLE_EQ(s.saldoPessoaRestante(), 30);
    // The balance left, 150 - 120 = 30, plus the customer's limit of 30.
    EXPECT_DOUBLE_EQ(s.disponivel(), 60);
    // Up to the balance plus the limit.
    EXPECT_EQ(gravar(TfuncaoForm::tpConsumir, kOperacaoCredito, "60,01").toStdString(),
              "O Valor Lançado R$ 60,01 deve ser menor ou igual ao Saldo/Crédito Disponível: R$ 60,00");
    EXPECT_EQ(gravar(TfuncaoForm::tpConsumir, kOperacaoCredito, "60").toStdString(), "");
    EXPECT_DOUBLE_EQ(creditoCaixa(), 150);
    // Spending the full 60 uses the limit as well, so the balance goes below zero: 30 - 60 = -30.
    EXPECT_DOUBLE_EQ(saldoCalcularPessoa("P1", inicio, QDate::currentDate()).saldoPessoaRestante(), -30);

    // An adjustment corrects the balance without money.
    EXPECT_EQ(gravar(TfuncaoForm::tpAlterar, kOperacaoRecargaSaldo, "30").toStdString(), "");
    // The adjustment is stored under the same operation as a recharge, and it is the mode
    // tpAlterar that keeps it out of the cash. The balance becomes -30 + 30 = 0.
    EXPECT_DOUBLE_EQ(saldoCalcularPessoa("P1", inicio, QDate::currentDate()).saldoPessoaRestante(), 0);
    EXPECT_DOUBLE_EQ(creditoCaixa(), 150);
    // Correcting the amount of a recharge (with the right) corrects the cash it brought.
    conceder(kPermissaoEditarLancamentos);
    EXPECT_EQ(gravar(TfuncaoForm::tpRecarregar, kOperacaoRecargaSaldo, "90", r1).toStdString(), "");
    // The first recharge drops from 100 to 90, so the cash is 90 + 50.
    EXPECT_DOUBLE_EQ(creditoCaixa(), 140);
    // Three rows, namely the two recharges and the adjustment. The correction of r1 did not add a
    // fourth.
    EXPECT_EQ(contar("\"operacao\" = 6"), 3);

    // The report lists both kinds, or one of them.
    EXPECT_EQ(ids(consultaSaldoLancamentos("P1", inicio, QDate::currentDate(), true, true)).size(), 5);
    // With neither kind asked for, the filter is off and the list is the same as with both: three
    // recharge rows and two of consumption, as the refused 60,01 left none.
    EXPECT_EQ(ids(consultaSaldoLancamentos("P1", inicio, QDate::currentDate(), false, false)).size(), 5);
    EXPECT_EQ(ids(consultaSaldoLancamentos("P1", inicio, QDate::currentDate(), true, false)).size(), 3);
    EXPECT_EQ(saldoUltimaRecarga("P1").ultimaRecargaForma.toStdString(), "DINHEIRO");

    struct Caso
    {
        EntradaSaldo e;
        const char* mensagem;
    };
    // The fifth value of the last row is a ceiling on the amount. Where it is left out no such
    // ceiling applies, as the recharge of 100 above shows.
    const Caso casos[] = {
        {{TfuncaoForm::tpRecarregar, "", "PIX", "x"}, "Você deve informar o valor."},
        {{TfuncaoForm::tpRecarregar, "1a", "PIX", "x"}, "O valor informado não é válido!"},
        {{TfuncaoForm::tpRecarregar, "1", "", "x"}, "Você deve informar a forma de pagamento."},
        {{TfuncaoForm::tpRecarregar, "1", "PIX", " "}, "Você deve informar a descrição do consumo."},
        {{TfuncaoForm::tpRecarregar, "0", "PIX", "x"}, "Você deve informar um valor maior que zero."},
        {{TfuncaoForm::tpRecarregar, "11", "PIX", "x", 10}, "O máximo que você pode informar é : R$ 10,00"},
    };
    for (const Caso& c : casos) EXPECT_EQ(validarSaldoPessoa(c.e, {}).mensagem.toStdString(), c.mensagem);
}

TEST_F(Fiados, DescricaoDoConsumoDeUmaVenda)
{
    executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"tipo\", \"quantidade\", \"descricao\", "
             "\"vendatotal\", \"status\") VALUES ('I1', 'V1', 0, 2, 'PÃO', 3, 1)");
    // This item, with tipo 4 and a total of 0, must not appear in the description expected below.
    executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"tipo\", \"quantidade\", \"descricao\", "
             "\"vendatotal\", \"status\") VALUES ('I2', 'V1', 4, 1, 'MEIO A MEIO', 0, 1)");
    EXPECT_EQ(saldoDescricaoComercio("V1").toStdString(),
              "Referente à venda por Saldo em Conta no Pedido: #V1\r\n2x PÃO R$ 3,00;");
    // A sale without items yields the heading alone, with no line break after it.
    EXPECT_EQ(saldoDescricaoComercio("V9").toStdString(), "Referente à venda por Saldo em Conta no Pedido: #V9");
}

// A payment is written whole or not at all: the second settling row cannot be stored (its
// description outgrows the column), so the first one is not kept either.
TEST_F(Fiados, PagamentoEmUmaTransacao)
{
    compra("F1", 10, 1);
    compra("F2", 10, 2);
    // The settling row repeats the entry's description after "QUITAÇÃO DA CONTA ". The 2490
    // characters still fit in F2 itself, but 18 more make 2508, which do not. F1 is due first, so
    // its row is written before the failure.
    executar("UPDATE \"lancamentos\" SET \"descricao\" = ? WHERE \"id\" = 'F2'", {QString(2490, QChar('X'))});
    QString erro;
    EXPECT_FALSE(quitarFiadosPessoa("P1", 2, {}, 20, {}, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(contar("\"operacao\" = 1"), 0);
    // The same two entries go through the other way of settling, which must also undo the row of
    // F1.
    PedidoQuitarVarios p{"P1", kQuitarReceber, 20, "PIX", "RECEBIMENTO A PRAZO", "", "C1"};
    EXPECT_TRUE(quitarVarios(p, &erro).isEmpty());
    EXPECT_EQ(contar("\"operacao\" = 1"), 0);
}
