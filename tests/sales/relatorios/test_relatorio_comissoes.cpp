/*
 * Checks the three commission queries against a small database filled by hand: commission on
 * ledger entries, commission on sale lines, and the service charge shared out over the lines. The
 * fixture adds two employees, its helpers insert documents, lines and entries, and somas runs a
 * query and folds the rows into a map from employee to amount. The single test mixes rows that
 * count with rows that must not, so a filter that lets one through shows up as a wrong sum.
 */
#include "sales/comercioDeTeste.h"
#include "sales/relatorios/funcaoRelatorioComissoes.h"

namespace {
class RelatorioComissoes : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('A', 'ANA', 1)");
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('B', 'BRUNO', 1)");
    }
    // The update only fills in a row that documento has already created, so the two calls cannot
    // be swapped. The document belongs to employee A whatever its lines say, which lets the test
    // tell a share given by line from one given by document.
    void venda(const QString& id, double subtotal, double servico, int tipo = 0, int status = 1,
               const QString& empresa = "E1")
    {
        documento(id, tipo, status);
        executar("UPDATE \"comercios\" SET \"subtotal\" = ?, \"servico\" = ?, \"funcionarioid\" = 'A', "
                 "\"empresaid\" = ? WHERE \"id\" = ?",
                 {subtotal, servico, empresa, id});
    }
    void linha(const QString& id, const QString& doc, const QString& funcionario, double total, double comissao,
               const QDateTime& quando, int status = 1)
    {
        executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"funcionarioid\", \"vendatotal\", \"comissao\", "
                 "\"status\", \"tipo\", \"datainclusao\") VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
                 {id, doc, funcionario, total, comissao, status, quando});
    }
    void entrada(const QString& id, const QString& funcionario, int operacao, double comissao, const QDateTime& quando,
                 const QString& empresa = "E1")
    {
        executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"valor\", \"comissao\", \"status\", "
                 "\"funcionarioid\", \"emissao\") VALUES (?, ?, ?, 100, ?, 1, ?, ?)",
                 {id, empresa, operacao, comissao, funcionario, quando});
    }
    // Employee -> sum of the query's money column.
    QMap<QString, double> somas(const ConsultaSQL& c, const QString& coluna)
    {
        QSqlQuery q(banco());
        // EXPECT is needed here because gtest's ASSERT macros return without a value and do not
        // compile in a function that has a result.
        EXPECT_TRUE(q.prepare(c.texto)) << q.lastError().text().toStdString() << c.texto.toStdString();
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // insert replaces the value of an existing key, so the map is right only when the query
        // gives one row per employee; a second row would overwrite the first instead of adding to
        // it.
        QMap<QString, double> r;
        while (q.next()) r.insert(q.value("funcionarioid").toString(), q.value(coluna).toDouble());
        return r;
    }
    const QDate ini{2025, 3, 1}, fim{2025, 3, 31};
    const QDateTime dentro{QDate(2025, 3, 15), QTime(12, 0)};
};
}

TEST_F(RelatorioComissoes, TresSomasPorFuncionario)
{
    venda("V1", 100, 10);
    linha("L1", "V1", "A", 30, 1.5, dentro);
    linha("L2", "V1", "B", 70, 3.5, QDateTime(fim, QTime(23, 59, 59)));
    linha("L3", "V1", "B", 50, 9, QDateTime(fim.addDays(1), QTime(0, 0, 0))); // the next day
    linha("L4", "V1", "B", 50, 9, dentro, -1);                                 // cancelled line
    venda("V2", 0, 5);                                                          // no subtotal: no share
    linha("L5", "V2", "A", 0, 0, dentro);
    venda("ORC", 100, 10, 2);                                                   // a quote
    linha("L6", "ORC", "A", 100, 50, dentro);
    venda("ABERTA", 100, 10, 0, 0);                                             // open sale
    linha("L7", "ABERTA", "A", 100, 50, dentro);
    venda("OUTRA", 100, 10, 0, 1, "E2");                                        // another company
    linha("L8", "OUTRA", "A", 100, 50, dentro);

    // Only the credit of 4 may count for E1. The other operations carry 40 each, so one that slips
    // in turns the sum into 44 or more.
    entrada("E1C", "A", kOperacaoCredito, 4, dentro);
    entrada("E1D", "A", kOperacaoDebito, 40, dentro);
    entrada("E1R", "A", kOperacaoReceber, 40, dentro);
    entrada("E1P", "A", kOperacaoPagar, 40, dentro);
    entrada("E2C", "A", kOperacaoCredito, 40, dentro, "E2");

    const QMap<QString, double> lanc = somas(consultaComissoesLancamentos(ini, fim, "E1"), "comissao");
    EXPECT_EQ(lanc.keys(), QStringList{"A"});
    EXPECT_DOUBLE_EQ(lanc.value("A"), 4);

    // B has commission only on lines: listed here and not on the first page.
    const QMap<QString, double> itens = somas(consultaComissoesItens(ini, fim, "E1"), "comissao");
    EXPECT_EQ(itens.keys(), QStringList({"A", "B"}));
    EXPECT_DOUBLE_EQ(itens.value("A"), 1.5);
    EXPECT_DOUBLE_EQ(itens.value("B"), 3.5);

    // Each line takes the part of the service charge that its total has in the subtotal: for V1,
    // 10 * 30 / 100 = 3 for A and 10 * 70 / 100 = 7 for B.
    const QMap<QString, double> taxas = somas(consultaComissoesTaxaServico(ini, fim, "E1"), "servicosporitens");
    EXPECT_NEAR(taxas.value("A"), 3, 0.0001);
    EXPECT_NEAR(taxas.value("B"), 7, 0.0001);

    // Without a company selected, every company counts.
    EXPECT_DOUBLE_EQ(somas(consultaComissoesLancamentos(ini, fim, {}), "comissao").value("A"), 44);
    EXPECT_EQ(tituloRelatorioComissoes(PaginaComissoes::Itens, "Loja", ini, fim),
              "LOJA - COMISSÕES POR ITENS DE 01/03/2025 ATÉ 31/03/2025");
}
