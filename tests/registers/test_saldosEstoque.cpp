#include "core/data/conexao/uBanco.h"
#include "registers/estoqueDeTeste.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "schema/derivados/funcaoSaldosEstoque.h"
#include "support/bancoTeste.h"

#include <QRandomGenerator>
#include <QSqlDatabase>

namespace {
class SaldosMantidos : public EstoqueFixture
{
protected:
    void SetUp() override
    {
        EstoqueFixture::SetUp();
        verificarSaldosEstoque(banco());
        ASSERT_TRUE(saldosEstoqueDisponiveis(banco()));
        produto("a");
        produto("b");
        produto("c", "");
    }
    void TearDown() override
    {
        SessaoGlobal.empresaId = "E1";
        EstoqueFixture::TearDown();
    }
    double saldo(const QString& preco)
    {
        QString erro;
        const auto s = obterSaldoEstoque(preco, &erro);
        EXPECT_TRUE(s.has_value()) << erro.toStdString();
        return s.value_or(-999);
    }
    double recontado(const QString& preco)
    {
        QString erro;
        const auto s = recontarSaldoEstoque(preco, &erro);
        EXPECT_TRUE(s.has_value()) << erro.toStdString();
        return s.value_or(-999);
    }
    // Every price seen from every company the session can select: the kept balance and the
    // balance summed from the movements must agree to the thousandth.
    void conferir(const char* quando)
    {
        for (const char* empresa : {"E1", "E2", ""}) {
            SessaoGlobal.empresaId = empresa;
            for (const char* p : {"pa", "pb", "pc"})
                EXPECT_NEAR(saldo(p), recontado(p), 0.0005) << quando << ", empresa '" << empresa << "', " << p;
        }
        SessaoGlobal.empresaId = "E1";
    }
};
}

// The rule of the balance through the kept rows: the same small cases the summed balance
// answers, including counts that share an instant and rows of no company.
TEST_F(SaldosMantidos, SeguemARegraDaContagem)
{
    movimento("1", "pa", 0, 5, as(10));
    movimento("2", "pa", -1, 2, as(10));
    movimento("3", "pa", 1, 3, as(9));
    EXPECT_DOUBLE_EQ(saldo("pa"), 3);
    // A later count resets; a cancelled one gives the balance back to the one before.
    movimento("4", "pa", 0, 20, as(11));
    EXPECT_DOUBLE_EQ(saldo("pa"), 20);
    executar("UPDATE \"estoques\" SET \"status\" = -1 WHERE \"id\" = '4'");
    EXPECT_DOUBLE_EQ(saldo("pa"), 3);
    // A movement of no company counts for every company; one of another company does not.
    movimento("5", "pa", 1, 1, as(12), "");
    movimento("6", "pa", 1, 100, as(12), "E2");
    EXPECT_DOUBLE_EQ(saldo("pa"), 4);
    // A count of no company later than the company's own: the company's older movements stop.
    movimento("7", "pa", 0, 50, as(13), "");
    movimento("8", "pa", -1, 1, as(14));
    EXPECT_DOUBLE_EQ(saldo("pa"), 49);
    // Two counts at one instant: the greater id is the count.
    movimento("x1", "pb", 0, 7, as(10));
    movimento("x2", "pb", 0, 9, as(10), "");
    EXPECT_DOUBLE_EQ(saldo("pb"), 9);
    // Turning a count into an entry (at the count's instant, so it counts), changing its price
    // and deleting rows.
    executar("UPDATE \"estoques\" SET \"operacao\" = 1 WHERE \"id\" = 'x2'");
    EXPECT_DOUBLE_EQ(saldo("pb"), 16);
    executar("UPDATE \"estoques\" SET \"precoid\" = 'pc' WHERE \"id\" = 'x2'");
    EXPECT_DOUBLE_EQ(saldo("pb"), 7);
    EXPECT_DOUBLE_EQ(saldo("pc"), 9);
    executar("DELETE FROM \"estoques\" WHERE \"id\" = 'x1'");
    EXPECT_DOUBLE_EQ(saldo("pb"), 0);
    conferir("casos");
}

// Random movements, counts, cancellations and rewrites, then a transaction that ends without
// committing its movements: the kept balance stays the summed one throughout, and the repair routine
// leaves it where it was.
TEST_F(SaldosMantidos, IgualARecontagemDepoisDeMovimentosAleatorios)
{
    QRandomGenerator g(20240117);
    const QStringList precos{"pa", "pb", "pc"};
    const QVariantList empresas{"E1", "E2", "", QVariant()};
    QStringList ids;
    QSqlDatabase db = banco();
    ASSERT_TRUE(db.transaction());
    for (int i = 0; i < 10000; ++i) {
        const int sorte = g.bounded(100);
        if (sorte < 8 && !ids.isEmpty()) {
            // Cancelling or reviving a movement, or rewriting its quantity, as a reopened sale does.
            const QString id = ids[g.bounded(ids.size())];
            if (sorte < 5)
                executar("UPDATE \"estoques\" SET \"status\" = -\"status\" WHERE \"id\" = ?", {id});
            else
                executar("UPDATE \"estoques\" SET \"quantidade\" = ? WHERE \"id\" = ?", {g.bounded(50) / 4.0, id});
            continue;
        }
        const int operacao = sorte < 12 ? 0 : (sorte % 2 ? 1 : -1);
        const QString id = QStringLiteral("m%1").arg(i);
        // Out of order on purpose: the cloud brings older movements after newer ones.
        movimento(id, precos[g.bounded(3)], operacao, g.bounded(1000) / 8.0,
                  QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(g.bounded(86400 * 30)), empresas[g.bounded(4)]);
        ids << id;
    }
    ASSERT_TRUE(db.commit());
    conferir("depois dos movimentos");

    // Another station's transaction with movements and a count that never commits.
    {
        QSqlDatabase outra = QSqlDatabase::cloneDatabase(db, QStringLiteral("estacao-que-morre"));
        ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
        ASSERT_TRUE(outra.transaction());
        for (const char* p : {"pa", "pb"}) {
            executarSQL(outra,
                        "INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"precoid\", \"operacao\", \"datahora\", "
                        "\"quantidade\", \"status\") VALUES (?, 'E1', ?, 0, ?, 999, 1)",
                        {QStringLiteral("morta-%1").arg(p), p, QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
            executarSQL(outra, "UPDATE \"estoques\" SET \"status\" = -1 WHERE \"precoid\" = ?", {p});
        }
        ASSERT_TRUE(outra.rollback());
        outra.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("estacao-que-morre"));
    conferir("depois da transação perdida");

    const double antes = saldo("pa");
    QString erro;
    ASSERT_TRUE(repararSaldosEstoque(banco(), &erro)) << erro.toStdString();
    EXPECT_DOUBLE_EQ(saldo("pa"), antes);
    conferir("depois do reparo");
}

// A database whose kept rows went wrong (a tool that wrote them by hand) is mended by the repair.
TEST_F(SaldosMantidos, ReparoRefazDosMovimentos)
{
    movimento("1", "pa", 0, 5, as(10));
    movimento("2", "pa", 1, 2, as(11));
    // The count's row spoiled; the entry came after the count and sits in its station's part.
    executar("UPDATE \"estoquessaldos\" SET \"movimentos\" = 1000 WHERE \"parte\" = 0");
    EXPECT_DOUBLE_EQ(saldo("pa"), 1007);
    QString erro;
    ASSERT_TRUE(repararSaldosEstoque(banco(), &erro)) << erro.toStdString();
    EXPECT_DOUBLE_EQ(saldo("pa"), 7);
}
