/*
 * Checks that the balances kept in "caixassaldos" give the same figures as adding up the rows of
 * "lancamentos". The fixture prepares the kept balances and opens three registers; conferir() then
 * loads each register's balance through two connections and compares the results line by line. The
 * first test writes random entries and calls it after a commit, a rollback and a repair, each
 * stage going on from the data the one before left. The second test compares a past instant with
 * the present one.
 */
#include "finance/caixasDeTeste.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "schema/derivados/funcaoSaldosCaixa.h"

#include <QRandomGenerator>

namespace {
class SaldosCaixaMantidos : public CaixasFixture
{
protected:
    void SetUp() override
    {
        CaixasFixture::SetUp();
        // The base SetUp() has created the tables by now, and the registers and entries are
        // written only after this call, so the kept balances are in place before the first entry.
        verificarSaldosCaixa(banco());
        // Without kept balances both sides of conferir() could be summed from the entries and
        // agree while proving nothing, so the test stops here.
        ASSERT_TRUE(saldosCaixaDisponiveis(banco()));
        for (const char* c : {"C1", "C2", "GERAL"}) caixa(c, kStatusCaixaAberto);
    }
    void TearDown() override
    {
        // conferir() opens this connection once and reuses it until here. It goes before the base
        // TearDown(); in a test that never called conferir() the name is unknown and the removal
        // does nothing.
        QSqlDatabase::removeDatabase(QStringLiteral("soma-dos-lancamentos"));
        CaixasFixture::TearDown();
    }
    // The kept balance (this thread's main connection) and the balance summed from the entries
    // (any other connection sums) must agree group by group, in both groupings.
    void conferir(const char* quando)
    {
        // The false keeps database() from opening the connection. An unknown name gives an invalid
        // object, and only then is the main connection cloned; a clone copies the settings but is
        // not open, hence the open() below.
        QSqlDatabase outra = QSqlDatabase::database(QStringLiteral("soma-dos-lancamentos"), false);
        if (!outra.isValid()) outra = QSqlDatabase::cloneDatabase(banco(), QStringLiteral("soma-dos-lancamentos"));
        ASSERT_TRUE(outra.isOpen() || outra.open()) << outra.lastError().text().toStdString();
        // One instant serves both loads, because two readings of the clock could fall on either
        // side of an entry.
        const QDateTime agora = QDateTime::currentDateTime();
        for (const char* c : {"C1", "C2", "GERAL"})
            for (AgrupamentoBalanco a : {AgrupamentoBalanco::FormaPagamento, AgrupamentoBalanco::Categoria}) {
                BalancoCaixa mantido, somado;
                QString erro;
                ASSERT_TRUE(carregarBalancoCaixa(banco(), c, a, agora, &mantido, &erro)) << erro.toStdString();
                ASSERT_TRUE(carregarBalancoCaixa(outra, c, a, agora, &somado, &erro)) << erro.toStdString();
                EXPECT_EQ(mantido.inicio, somado.inicio) << quando << ", " << c;
                // Lines are matched by position, so both loads must give the same groups in the
                // same order. The sizes have to be equal before the loop indexes mantido.linhas.
                ASSERT_EQ(mantido.linhas.size(), somado.linhas.size()) << quando << ", " << c;
                for (int i = 0; i < somado.linhas.size(); ++i) {
                    const LinhaBalancoCaixa &m = mantido.linhas[i], &s = somado.linhas[i];
                    EXPECT_EQ(m.grupo, s.grupo) << quando << ", " << c;
                    EXPECT_DOUBLE_EQ(m.credito, s.credito) << quando << ", " << c << ", " << s.grupo.toStdString();
                    EXPECT_DOUBLE_EQ(m.debito, s.debito) << quando << ", " << c << ", " << s.grupo.toStdString();
                    EXPECT_DOUBLE_EQ(m.receber, s.receber) << quando << ", " << c << ", " << s.grupo.toStdString();
                    EXPECT_DOUBLE_EQ(m.pagar, s.pagar) << quando << ", " << c << ", " << s.grupo.toStdString();
                    EXPECT_DOUBLE_EQ(m.transferencia, s.transferencia) << quando << ", " << c << ", " << s.grupo.toStdString();
                }
            }
    }
};
}

// Random entries of every kind, openings and closings, transfers between the registers,
// cancellations and rewrites, some dated before the latest opening: the kept balance is the
// summed one after all of it, after a transaction that ends without committing, and after the
// repair routine.
TEST_F(SaldosCaixaMantidos, IgualAoSomadoDepoisDeLancamentosAleatorios)
{
    // The fixed seed repeats the same draws, so a failure can be reproduced.
    QRandomGenerator g(424242);
    const QStringList caixas{"C1", "C2", "GERAL"};
    const QStringList formas{"DINHEIRO", "PIX", "CARTÃO DE CRÉDITO", ""};
    const QStringList categorias{"VENDAS", "RECARGA", "CONSUMO DE SALDO", "AJUSTE DE SALDO"};
    // Repeated values weight the draw: 1 comes up three times in nine, each other operation once
    // in nine.
    const int operacoes[] = {1, 1, 1, -1, 2, -2, 6, 0, 3};
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    QStringList ids;
    ASSERT_TRUE(banco().transaction());
    for (int i = 0; i < 3000; ++i) {
        // About eight draws in a hundred touch an entry already written: 0 to 4 toggle its status,
        // 5 to 7 rewrite its amount and payment method. While ids is empty there is nothing to
        // touch, and the draw goes on to an insert.
        const int sorte = g.bounded(100);
        if (sorte < 8 && !ids.isEmpty()) {
            const QString id = ids[g.bounded(ids.size())];
            if (sorte < 5)
                executar("UPDATE \"lancamentos\" SET \"status\" = IIF(\"status\" = 1, -1, 1) WHERE \"id\" = ?", {id});
            else
                executar("UPDATE \"lancamentos\" SET \"valor\" = ?, \"formadepagamento\" = ? WHERE \"id\" = ?",
                         {g.bounded(5000) / 100.0, formas[g.bounded(formas.size())], id});
            continue;
        }
        int op = operacoes[g.bounded(9)];
        if (op == kOperacaoFechamento && g.bounded(4)) op = kOperacaoCredito; // openings are rarer
        const QString id = QStringLiteral("L%1").arg(i);
        const QString c = caixas[g.bounded(3)];
        // A transfer comes from the next register in the list: C1 takes from C2, C2 from GERAL,
        // and GERAL from C1, as (2 + 1) % 3 is 0. Source and destination therefore always differ.
        const QVariant origem = op == 0 ? QVariant(caixas[(caixas.indexOf(c) + 1) % 3]) : QVariant();
        // The dates fall within nine days of base, so even the latest is about a day old and
        // conferir()'s instant lies after them all. They do not follow i: an opening can be
        // written after entries dated later than itself. One entry in ten gets status 0.
        lancamento(id, c, op, g.bounded(10000) / 100.0, formas[g.bounded(formas.size())],
                   base.addSecs(g.bounded(86400 * 9)), g.bounded(10) ? 1 : 0, origem, categorias[g.bounded(4)]);
        ids << id;
    }
    // The summing connection sees only committed rows, so the commit has to come before
    // conferir().
    ASSERT_TRUE(banco().commit());
    conferir("depois dos lançamentos");

    {
        // The block ends the handle and its query before removeDatabase(), which needs a
        // connection no longer in use. The updates cancel C1's entries and move C2's openings to
        // the present; after the rollback neither may show in the kept balance.
        QSqlDatabase outra = QSqlDatabase::cloneDatabase(banco(), QStringLiteral("estacao-que-desiste"));
        ASSERT_TRUE(outra.open());
        ASSERT_TRUE(outra.transaction());
        QSqlQuery q(outra);
        q.exec("UPDATE \"lancamentos\" SET \"status\" = -1 WHERE \"caixaid\" = 'C1'");
        q.exec("UPDATE \"lancamentos\" SET \"emissao\" = CURRENT_TIMESTAMP WHERE \"caixaid\" = 'C2' AND \"operacao\" = 3");
        ASSERT_TRUE(outra.rollback());
        outra.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("estacao-que-desiste"));
    conferir("depois da transação desfeita");

    // The closing window reads the kept rows: spoiling them shows, and the repair mends them.
    auto creditos = [&] {
        BalancoCaixa b;
        EXPECT_TRUE(carregarBalancoCaixa(banco(), "C1", AgrupamentoBalanco::FormaPagamento, QDateTime::currentDateTime(), &b));
        double t = 0;
        for (const LinhaBalancoCaixa& l : b.linhas) t += l.credito;
        return t;
    };
    const double antes = creditos();
    executar("UPDATE \"caixassaldos\" SET \"credito\" = \"credito\" + 1000 WHERE \"caixaid\" = 'C1'");
    // Several kept rows may each have gained 1000, so only a lower bound is checked.
    EXPECT_GT(creditos(), antes + 999);
    QString erro;
    // The spoiling left the entries alone, so their sum is still right and agreement with it shows
    // that the kept rows were mended.
    ASSERT_TRUE(repararSaldosCaixa(banco(), &erro)) << erro.toStdString();
    conferir("depois do reparo");
}

// A balance asked for an instant before an entry the register already has is summed, as before.
TEST_F(SaldosCaixaMantidos, InstanteAnteriorSomaOsLancamentos)
{
    const QDateTime t = QDateTime::currentDateTime().addSecs(-3600);
    lancamento("AB", "C1", kOperacaoFechamento, 100, "DINHEIRO", t, 1, QVariant(), kCategoriaAberturaCaixa);
    lancamento("V1", "C1", kOperacaoCredito, 10, "DINHEIRO", t.addSecs(60));
    lancamento("V2", "C1", kOperacaoCredito, 5, "DINHEIRO", t.addSecs(600));
    BalancoCaixa b;
    // At t + 300 s only V1 (t + 60) has happened, so the credit is 10; V2 (t + 600) counts in the
    // later load, 10 + 5 = 15. The opening's 100 is not part of the credit in either.
    ASSERT_TRUE(carregarBalancoCaixa(banco(), "C1", AgrupamentoBalanco::FormaPagamento, t.addSecs(300), &b));
    ASSERT_EQ(b.linhas.size(), 1);
    EXPECT_DOUBLE_EQ(b.linhas[0].credito, 10);
    ASSERT_TRUE(carregarBalancoCaixa(banco(), "C1", AgrupamentoBalanco::FormaPagamento, QDateTime::currentDateTime(), &b));
    ASSERT_EQ(b.linhas.size(), 1);
    EXPECT_DOUBLE_EQ(b.linhas[0].credito, 15);
}
