/*
 * Builds people, sales and ledger entries in the test database, runs the report queries against
 * them and checks the figures or the number of rows. A query builder returns SQL text together
 * with its values, and the tests prepare the text, bind the values in list order and execute. The
 * first test covers the balance per person and its search text, the second the documents, items
 * and entries of one person.
 */
#include "sales/comercioDeTeste.h"
#include "sales/relatorios/funcaoComerciosPorPessoa.h"
#include "sales/relatorios/funcaoPessoasSaldoDevedor.h"

namespace {
class SaldoDevedor : public ComercioFixture
{
protected:
    void quem(const QString& id, const QString& nome, const QString& apelido, const QString& doc, int status = 1)
    {
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"apelido\", \"docfin\", \"limite\", \"status\") "
                 "VALUES (?, ?, ?, ?, 50, ?)",
                 {id, nome, apelido, doc, status});
    }
    // Maps a person's id to three figures in a fixed order: contasapagar, totalpago, saldodevedor.
    // QMap sorts by key, so keys() comes out as A, B, C whatever order the query returns.
    QMap<QString, QList<double>> figuras(const QString& filtro = {})
    {
        const ConsultaSQL c = consultaPessoasSaldoDevedor(filtro);
        QSqlQuery q(banco());
        EXPECT_TRUE(q.prepare(c.texto)) << q.lastError().text().toStdString();
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QMap<QString, QList<double>> r;
        while (q.next())
            r.insert(q.value("pessoaid").toString(), {q.value("contasapagar").toDouble(), q.value("totalpago").toDouble(),
                                                      q.value("saldodevedor").toDouble()});
        return r;
    }
};
}

TEST_F(SaldoDevedor, FigurasPorPessoa)
{
    quem("A", "ANA SILVA", "", "111");
    quem("B", "BRUNO", "SILVINHO", "222");
    quem("C", "CARLA", "", "333.444");
    quem("D", "DIRCEU SILVA", "", "", 0); // inactive: never listed
    // A owes 100 paid 70 + 50 (counts 100) and 40 paid 10: 30 due, in two companies.
    lancamento("a1", "", kOperacaoContasReceber, 100, 1, {}, "A");
    lancamento("a1p1", "", kOperacaoCredito, 70, 1, "a1", "A");
    lancamento("a1p2", "", kOperacaoCredito, 50, 1, "a1", "A");
    lancamento("a2", "", kOperacaoContasReceber, 40, 1, {}, "A");
    executar("UPDATE \"lancamentos\" SET \"empresaid\" = 'E2' WHERE \"id\" = 'a2'");
    lancamento("a2p", "", kOperacaoCredito, 10, 1, "a2", "A");
    lancamento("a2x", "", kOperacaoCredito, 25, -1, "a2", "A"); // a removed payment counts nothing
    // B is settled in full: listed with zeros.
    lancamento("b1", "", kOperacaoContasReceber, 20, 1, {}, "B");
    lancamento("b1p", "", kOperacaoCredito, 20, 1, "b1", "B");
    lancamento("d1", "", kOperacaoContasReceber, 99, 1, {}, "D");
    const auto f = figuras();
    for (const char* id : {"A", "B", "C"}) EXPECT_TRUE(f.contains(id)) << id;
    EXPECT_FALSE(f.contains("D"));
    // Owed is 100 + 40 = 140 and paid is 100 + 10 = 110. Without the cap on a1, paid would be 70 +
    // 50 + 10 = 130 and the debt would wrongly drop to 10.
    EXPECT_EQ(f.value("A"), (QList<double>{140, 110, 30}));
    // With nothing left due, the owed and paid columns are zero too, not 20 and 20, although A's
    // settled a1 still counts in A's totals.
    EXPECT_EQ(f.value("B"), (QList<double>{0, 0, 0}));
    EXPECT_EQ(f.value("C"), (QList<double>{0, 0, 0}));

    // Name, nickname or document, any case; the typed text is a value, never SQL.
    EXPECT_EQ(figuras("sil").keys(), (QStringList{"A", "B"}));
    EXPECT_EQ(figuras("333").keys(), (QStringList{"C"}));
    EXPECT_TRUE(figuras("' OR 1=1 --").isEmpty());
    // A typed percent sign is matched literally; as a LIKE wildcard it would list everyone.
    EXPECT_TRUE(figuras("%").isEmpty());
}

TEST_F(SaldoDevedor, ContaDaPessoaPorStatusEPeriodo)
{
    documento("V1", kTipoComercioVenda, 1);
    documento("V2", kTipoComercioVenda, 0);
    documento("V3", kTipoComercioVenda, -1);
    // No WHERE: all three documents go to A and open now, inside the period that ends today.
    executar("UPDATE \"comercios\" SET \"pessoaid\" = 'A', \"abertura\" = CURRENT_TIMESTAMP");
    executar("UPDATE \"comercios\" SET \"empresaid\" = 'E2' WHERE \"id\" = 'V2'");
    linhaDoc("L1", "V1", "P1", 1, 10);
    linhaDoc("L2", "V2", "P1", 1, 5);
    linhaDoc("L3", "V1", "P1", 1, 1, 0, 1, 3); // ingredient line: not in the A4 report
    lancamento("e1", "V1", kOperacaoContasReceber, 10, 1, {}, "A");
    lancamento("e2", "", kOperacaoContasReceber, 7, 1, {}, "A"); // no sale: not listed here
    auto contar = [&](const ConsultaSQL& c) {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.prepare(c.texto)) << q.lastError().text().toStdString();
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        int n = 0;
        while (q.next()) ++n;
        return n;
    };
    FiltroComerciosPessoa f{"A", 0, QDate::currentDate().addMonths(-12), QDate::currentDate(), {1}};
    EXPECT_EQ(contar(consultaComerciosPessoa(f)), 1);
    f.status = {0, 1, -1};
    EXPECT_EQ(contar(consultaComerciosPessoa(f)), 3);
    // An empty status list means that nothing is selected, not that the filter is off.
    f.status = {};
    EXPECT_EQ(contar(consultaComerciosPessoa(f)), 0);
    // Counts L1, L2 and the ingredient line L3, across both companies.
    EXPECT_EQ(contar(consultaItensPessoa("A", 0)), 3);
    EXPECT_EQ(contar(consultaLancamentosPessoa("A", 0)), 1);
    // The A4 report: the selected company's sales only, no ingredient lines.
    f.status = {0, 1};
    // Only L1 is left: L2 belongs to V2, which was moved to E2, and L3 is an ingredient line.
    EXPECT_EQ(contar(consultaRelatorioItensPessoa(f)), 1);
}
