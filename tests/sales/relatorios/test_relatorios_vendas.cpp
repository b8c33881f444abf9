/*
 * Runs the sales report queries on a database filled by hand and compares their rows with sums
 * that can be worked out from the inserted lines. The fixture's venda and linha insert documents
 * and their lines, linhasDe turns a query into a list of maps, and ranking turns the best-seller
 * query into sortable text, read either from the lines or from the stored summary. That text form
 * is what lets the summary tests demand that both sources agree after each change. The remaining
 * tests cover the line listing, the totals by group and the sums by hour, along with their titles,
 * footer and chart data.
 */
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "sales/comercioDeTeste.h"
#include "sales/relatorios/funcaoComerciosRelatorios.h"
#include "sales/relatorios/funcaoItensMaisNegociados.h"
#include "sales/relatorios/funcaoItensNegociados.h"
#include "schema/derivados/funcaoResumoVendas.h"

#include <functional>

#include <QJsonArray>

namespace {
class RelatoriosVendas : public ComercioFixture
{
protected:
    // The closing time is set ten minutes after the opening, so the two fall in the same hour for
    // the times used here. With fechada false it is bound as a typed null, which is how a
    // finalised document without a closing time is made.
    void venda(const QString& id, int tipo, int status, const QDateTime& abertura, double total,
               const QString& empresa = "E1", const QVariant& pessoa = QString(), const QVariant& funcionario = QString(),
               bool fechada = true)
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"subtipo\", \"status\", "
                 "\"abertura\", \"fechamento\", \"total\", \"pessoaid\", \"funcionarioid\") "
                 "VALUES (?, ?, 'M1', ?, 0, ?, ?, ?, ?, ?, ?)",
                 {id, empresa, tipo, status, abertura, fechada ? QVariant(abertura.addSecs(600)) : QVariant(QMetaType(QMetaType::QDateTime)),
                  total, pessoa, funcionario});
    }
    // The sale total comes before the purchase total in the arguments. The description is always
    // "LINHA " plus the id, and the listing test cuts off those six characters to get the id back,
    // so a change to the prefix must be made there too.
    void linha(const QString& id, const QString& doc, const QString& preco, double qtd, double venda, double compra,
               const QDateTime& quando, int status = 1, int tipo = 0, double comissao = 0)
    {
        executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"precoid\", \"quantidade\", \"status\", "
                 "\"tipo\", \"descricao\", \"vendatotal\", \"compratotal\", \"comissao\", \"datainclusao\", \"dataupdate\") "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, doc, preco, qtd, status, tipo, "LINHA " + id, venda, compra, comissao, quando, quando});
    }
    QList<QVariantMap> linhasDe(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.prepare(c.texto)) << q.lastError().text().toStdString() << "\n" << c.texto.toStdString();
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << c.texto.toStdString();
        QList<QVariantMap> r;
        // The driver reads the catalogue for every record() call: once is enough.
        const QSqlRecord campos = q.record();
        while (q.next()) {
            QVariantMap m;
            // Names are lowered so that lookups do not depend on the case the driver reports. When
            // two columns share a name the later one wins, since insert replaces the earlier
            // value; a query that joins lines and documents can therefore hide a column of the
            // line.
            for (int i = 0; i < campos.count(); ++i) m.insert(campos.fieldName(i).toLower(), q.value(i));
            r << m;
        }
        return r;
    }
    // The ranking as text rows, from the lines or from the summary; the largest line quantity
    // is left out on request.
    QStringList ranking(FiltroItensMaisNegociados f, bool resumo, bool comMaior = true)
    {
        // The filter is taken by value, so choosing the source here leaves the caller's filter as
        // it was.
        f.usarResumo = resumo;
        QStringList r;
        for (const QVariantMap& m : linhasDe(consultaItensMaisNegociados(f)))
            r << QString("%1 q=%2 c=%3 v=%4 l=%5 %6")
                     .arg(m.value("precoid").toString())
                     .arg(m.value("quantidadevendida").toDouble())
                     .arg(m.value("compratotal").toDouble())
                     .arg(m.value("vendatotal").toDouble())
                     .arg(m.value("lucro").toDouble())
                     .arg(comMaior ? m.value("quantidade").toString() : QString());
        // Sorting removes the order of the rows from the comparison, so items with equal
        // quantities cannot make two equal rankings look different. Tests that care about the
        // order read linhasDe directly.
        r.sort();
        return r;
    }
    static QDateTime em(int dia, int hora = 10, int minuto = 0, int segundo = 0)
    {
        return QDateTime(QDate(2025, 3, dia), QTime(hora, minuto, segundo));
    }
    const QDate ini{2025, 3, 1}, fim{2025, 3, 31};
};
}

// The lines of the period: the end day to its last second, finalised documents (open ones on
// request), removed lines on request, the company's documents and those of none, ingredient
// lines never, and "every type" only over the types the user may search.
TEST_F(RelatoriosVendas, ItensNegociados)
{
    produto("1");
    venda("V1", 0, 1, em(2), 30);
    venda("V2", 0, 0, em(2), 30);           // open
    venda("V3", 0, 1, em(2), 30, "");       // no company
    venda("V4", 0, 1, em(2), 30, "E2");     // another company
    venda("C1", 1, 1, em(2), 30);           // purchase
    venda("O1", 2, 1, em(2), 30);           // quote
    // Sold thirty seconds before the end day is over, so it is lost if the end date is compared as
    // midnight. Line b, at 00:00 on the following day, guards the other side of the limit.
    linha("a", "V1", "p1", 2, 10, 4, em(31, 23, 59, 30), 1, 0, 1);
    linha("b", "V1", "p1", 1, 5, 2, QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
    linha("c", "V1", "p1", 1, 5, 2, em(3), -1);
    linha("d", "V1", "p1", 1, 5, 2, em(3), 1, 3); // ingredient
    linha("e", "V2", "p1", 1, 5, 2, em(3, 11));
    linha("f", "V3", "p1", 3, 7, 1, em(3));
    linha("g", "V4", "p1", 1, 5, 2, em(3));
    linha("h", "C1", "p1", 1, 5, 2, em(4));
    linha("o", "O1", "p1", 1, 5, 2, em(5));

    // The results are compared as ordered lists, so the checks below pin down the sort order of
    // the query as well as which lines it returns.
    const auto ids = [&](const FiltroItensNegociados& f) {
        QStringList r;
        // The line by its description: the document's columns come after the line's.
        for (const QVariantMap& m : linhasDe(consultaItensNegociados(f))) r << m.value("descricao").toString().mid(6);
        return r;
    };
    FiltroItensNegociados f;
    f.inicio = ini;
    f.fim = fim;
    f.empresaId = "E1";
    EXPECT_EQ(ids(f), QStringList({"a", "f"}));
    f.incluirPendentes = true;
    EXPECT_EQ(ids(f), QStringList({"a", "e", "f"}));
    f.incluirPendentes = false;
    f.somenteExcluidos = true;
    EXPECT_EQ(ids(f), QStringList({"c"}));
    f.somenteExcluidos = false;
    // The stored text is "LINHA a", so this match also shows that the search ignores case.
    f.descricao = "linha a";
    EXPECT_EQ(ids(f), QStringList({"a"}));
    // The percent sign must be searched for as a plain character. No description contains one, so
    // the result is empty; taken as a wildcard it would match the lines a and f again.
    f.descricao = "%";
    EXPECT_TRUE(ids(f).isEmpty());
    f.descricao.clear();
    f.tipo = -1;
    // The quote line o is left out because type 2 is not in the list. An empty list, tried next,
    // gives no lines at all and does not mean "no restriction".
    f.tiposPermitidos = {0, 1};
    EXPECT_EQ(ids(f), QStringList({"a", "h", "f"}));
    f.tiposPermitidos.clear();
    EXPECT_TRUE(ids(f).isEmpty());

    // The document's own type and subtype, next to the line's.
    f.tipo = 1;
    const QList<QVariantMap> r = linhasDe(consultaItensNegociados(f));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value("comerciotipo").toInt(), 1);
    EXPECT_EQ(r[0].value("comercioid").toString(), "C1");

    EXPECT_EQ(permissaoPesquisarTipo(5), "Pesquisar Produções de Itens");
    // The arguments are quantity, purchase, sale and commission, in that order. Quantities show
    // three decimals and money two, with a dot for thousands and a comma for decimals.
    EXPECT_EQ(rodapeItensNegociados(1234.5, 1, 2234.5, 3),
              "<p align=\"right\" style=\"font-family: Arial\">Quantidade Total: 1.234,500<br>Compra Total: R$ 1,00<br>"
              "Venda Total: R$ 2.234,50<br>Comissão Total: R$ 3,00</p>");
}

// The ranking counts finalised sales of the selected company only; items without category
// rank under the general category; lines without price never count; two prices of an item
// are two rows; the limit keeps the most sold.
TEST_F(RelatoriosVendas, ItensMaisVendidos)
{
    categoria("CAT");
    produto("1");
    produto("2", "E1", 1, 1, QVariant(QMetaType(QMetaType::QString))); // no category
    preco("p1b", "i1", 3, 8);
    venda("V1", 0, 1, em(2), 0);
    venda("V2", 0, 0, em(2), 0);       // open
    venda("V3", 0, 1, em(2), 0, "E2"); // another company
    venda("O1", 2, 1, em(2), 0);       // quote
    linha("a", "V1", "p1", 2, 10, 4, em(3));
    linha("b", "V1", "p1", 5, 25, 10, em(4));
    linha("c", "V1", "p1b", 1, 8, 3, em(4));
    linha("d", "V1", "p2", 4, 20, 8, em(5));
    linha("e", "V1", "p1", 9, 45, 18, em(5), -1);   // removed line
    linha("f", "V1", "p1", 9, 0, 0, em(5), 1, 3);   // ingredient
    // The quantity of 50 here and on the three lines below is far above the real ones, so any of
    // them that is wrongly counted goes straight to the top of the ranking or swells p1.
    linha("g", "V1", "sumiu", 50, 1, 1, em(5));     // price gone
    linha("h", "V2", "p1", 50, 1, 1, em(5));
    linha("i", "V3", "p1", 50, 1, 1, em(5));
    linha("j", "O1", "p1", 50, 1, 1, em(5));
    // The row for p2 is expected under the general category further down, so the test stops here
    // if this call fails.
    ASSERT_TRUE(estoqueCategoriaGeral());

    FiltroItensMaisNegociados f;
    f.inicio = ini;
    f.fim = fim;
    f.empresaId = "E1";
    const QList<QVariantMap> r = linhasDe(consultaItensMaisNegociados(f));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].value("precoid").toString(), "p1");
    // Only lines a and b count for p1: 2 + 5 = 7 sold, 4 + 10 = 14 bought, 10 + 25 = 35 sold for,
    // and 35 - 14 = 21 profit. The column quantidade is the largest single line, 5, and not the
    // sum.
    EXPECT_DOUBLE_EQ(r[0].value("quantidadevendida").toDouble(), 7);
    EXPECT_DOUBLE_EQ(r[0].value("quantidade").toDouble(), 5);
    EXPECT_DOUBLE_EQ(r[0].value("compratotal").toDouble(), 14);
    EXPECT_DOUBLE_EQ(r[0].value("vendatotal").toDouble(), 35);
    EXPECT_DOUBLE_EQ(r[0].value("lucro").toDouble(), 21);
    EXPECT_DOUBLE_EQ(r[0].value("vendaatual").toDouble(), 5);
    EXPECT_EQ(r[0].value("categorianome").toString(), "CATEGORIA CAT");
    EXPECT_EQ(r[1].value("precoid").toString(), "p2");
    EXPECT_EQ(r[1].value("categorianome").toString(), "SEM CATEGORIA");
    EXPECT_EQ(r[2].value("precoid").toString(), "p1b");
    EXPECT_EQ(r[2].value("itemnome").toString(), r[0].value("itemnome").toString());

    // The argument is the position of a choice and not the limit itself: position 1 stands for ten
    // rows.
    f.limite = limiteItensMaisNegociados(1);
    EXPECT_EQ(f.limite, 10);
    f.limite = 2;
    EXPECT_EQ(linhasDe(consultaItensMaisNegociados(f)).size(), 2);

    // An existing database gets its summary built from the lines it already has.
    EXPECT_FALSE(resumoVendasDisponivel(banco()));
    verificarResumoVendas(banco());
    ASSERT_TRUE(resumoVendasDisponivel(banco()));
    f.limite = 0;
    // The largest line quantity is compared too, which works here because the summary has just
    // been built from the same lines and has seen no later change.
    EXPECT_EQ(ranking(f, true), ranking(f, false));
    f.limite = 2;
    EXPECT_EQ(linhasDe(consultaItensMaisNegociados(f)).size(), 2);
    f.usarResumo = true;
    EXPECT_EQ(linhasDe(consultaItensMaisNegociados(f)).size(), 2);

    EXPECT_EQ(tituloGraficoMaisNegociados(0), "Top Itens Mais Vendidos");
    EXPECT_EQ(tituloGraficoMaisNegociados(4), "Top 100 Itens Mais Vendidos");
    // The last three arguments are the search texts for category, item and brand. The item text
    // may match the code as well as the name: "78" is found in "789" although "SUCO" does not
    // contain it. An entry with an empty item name fails even when nothing is searched for.
    EXPECT_TRUE(passaPesquisaMaisNegociados("BEBIDAS", "SUCO", "789", "MARCA", "beb", "78", "mar"));
    EXPECT_FALSE(passaPesquisaMaisNegociados("BEBIDAS", "SUCO", "789", "MARCA", "", "pao", ""));
    EXPECT_FALSE(passaPesquisaMaisNegociados("BEBIDAS", "", "789", "MARCA", "", "", ""));
}

// The summary the database keeps gives the sums the lines give, after every change a sale goes
// through, before and after a compaction, for one company and for all, over whole months,
// month ends, a span of partial months and a single day.
TEST_F(RelatoriosVendas, ResumoDeVendasAcompanhaAsLinhas)
{
    categoria("CAT");
    produto("1");
    produto("2");
    // The summary is set up while there are no sales yet, so what it holds in the steps below
    // comes from the changes themselves, until the last step damages it and checks it again.
    verificarResumoVendas(banco());
    ASSERT_TRUE(resumoVendasDisponivel(banco()));
    const auto dia = [](int mes, int d) { return QDateTime(QDate(2025, mes, d), QTime(10, 0)); };
    // The returned function keeps only the pointer to the text and runs it later, so it must be
    // given string literals, which outlive the call.
    const auto sql = [&](const char* s) { return [this, s] { executar(s); }; };
    struct Passo
    {
        const char* nome;
        std::function<void()> fazer;
    };
    // The steps build on each other: each one changes the rows the earlier ones left behind, so
    // moving or removing one alters what the later ones test. Closing, reopening, moving and
    // deleting must each add or take back exactly what the lines contributed at that moment.
    const Passo passos[] = {
        {"venda aberta",
         [&] {
             venda("A", 0, 0, dia(1, 31), 0);
             linha("a1", "A", "p1", 2, 10, 4, dia(1, 31));
             linha("a2", "A", "p2", 1, 5, 2, dia(2, 1));
             linha("a3", "A", "p1", 3, 15, 6, dia(2, 28));
         }},
        {"finalizada", sql("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'A'")},
        {"linha incluída na venda finalizada", [&] { linha("a4", "A", "p2", 7, 35, 14, dia(2, 28)); }},
        {"linha removida", sql("UPDATE \"comerciositens\" SET \"status\" = -1 WHERE \"id\" = 'a4'")},
        {"quantidade menor", sql("UPDATE \"comerciositens\" SET \"quantidade\" = 1, \"vendatotal\" = 5 "
                                 "WHERE \"id\" = 'a3'")},
        {"só a marca de impressão", sql("UPDATE \"comerciositens\" SET \"impresso\" = 1")},
        {"outra venda, com insumo, sem data e sem preço",
         [&] {
             venda("B", 0, 1, dia(2, 1), 0);
             linha("b1", "B", "p1", 4, 20, 8, dia(2, 1));
             linha("b2", "B", "p1", 9, 0, 0, dia(2, 1), 1, 3);
             // This line has no date, so it falls in no period, and b4 below has a date but no
             // price. Both must stay out of the summary's figures just as they stay out of the
             // sums over the lines.
             executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"precoid\", \"quantidade\", "
                      "\"status\", \"tipo\", \"vendatotal\", \"compratotal\") VALUES ('b3', 'B', 'p1', 5, 1, 0, 1, 1)");
             executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"quantidade\", \"status\", \"tipo\", "
                      "\"vendatotal\", \"compratotal\", \"datainclusao\") VALUES ('b4', 'B', 5, 1, 0, 1, 1, ?)",
                      {dia(2, 1)});
         }},
        {"reaberta", sql("UPDATE \"comercios\" SET \"status\" = 0 WHERE \"id\" = 'A'")},
        {"linha mudada com a venda aberta", sql("UPDATE \"comerciositens\" SET \"quantidade\" = 6, "
                                                "\"vendatotal\" = 30 WHERE \"id\" = 'a1'")},
        {"finalizada de novo", sql("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'A'")},
        {"linha movida para outra venda", sql("UPDATE \"comerciositens\" SET \"comercioid\" = 'B' WHERE \"id\" = 'a2'")},
        {"venda passada a outra empresa", sql("UPDATE \"comercios\" SET \"empresaid\" = 'E2' WHERE \"id\" = 'B'")},
        {"virou orçamento", sql("UPDATE \"comercios\" SET \"tipo\" = 2 WHERE \"id\" = 'A'")},
        {"voltou a ser venda", sql("UPDATE \"comercios\" SET \"tipo\" = 0 WHERE \"id\" = 'A'")},
        {"linha apagada", sql("DELETE FROM \"comerciositens\" WHERE \"id\" = 'b1'")},
        {"venda apagada antes das linhas", sql("DELETE FROM \"comercios\" WHERE \"id\" = 'B'")},
        {"linhas da venda apagada", sql("DELETE FROM \"comerciositens\" WHERE \"comercioid\" = 'B'")},
        {"cancelada", sql("UPDATE \"comercios\" SET \"status\" = -1 WHERE \"id\" = 'A'")},
        {"gatilho perdido e a venda de volta, até a próxima verificação",
         [&] {
             // Without its trigger the summary misses the new quantity, so it must report itself
             // unavailable until the check has rebuilt it. Afterwards a1 and a3 are the only lines
             // of A that count: over the whole year p1 has 8 + 1 = 9 sold, 4 + 6 = 10 bought and
             // 30 + 5 = 35 sold for.
             executar("DROP TRIGGER RESUMOVENDAS_LINHA");
             EXPECT_FALSE(resumoVendasDisponivel(banco()));
             executar("UPDATE \"comerciositens\" SET \"quantidade\" = 8 WHERE \"id\" = 'a1'");
             executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'A'");
             verificarResumoVendas(banco());
             EXPECT_TRUE(resumoVendasDisponivel(banco()));
         }},
    };
    // The periods differ in how they cut the months: whole months, two days across a month end, a
    // full February between two partial months, and one day that is the last of its month.
    const std::pair<QDate, QDate> periodos[] = {
        {{2025, 1, 1}, {2025, 12, 31}}, {{2025, 1, 31}, {2025, 2, 1}}, {{2025, 2, 1}, {2025, 2, 28}},
        {{2025, 1, 15}, {2025, 3, 10}}, {{2025, 2, 28}, {2025, 2, 28}}, {{2025, 1, 1}, {2025, 1, 31}},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.fazer();
        // The uncompacted state has to be compared first, because compaction empties the pending
        // table. The next step then starts from compacted totals, so its changes are also tested
        // as pending rows on top of them.
        for (const bool compactar : {false, true}) {
            if (compactar) {
                QString erro;
                ASSERT_TRUE(compactarResumoVendas(banco(), &erro)) << erro.toStdString();
                EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"resumovendaspendentes\"").toInt(), 0);
            }
            // The empty company stands for all companies. Once B has moved to E2, the two runs
            // cover different sales until B is deleted.
            for (const char* empresa : {"E1", ""})
                for (const auto& [inicio, fim] : periodos) {
                    SCOPED_TRACE(QString("%1 %2 a %3 %4")
                                     .arg(empresa, inicio.toString(Qt::ISODate), fim.toString(Qt::ISODate),
                                          compactar ? "compactado" : "pendente")
                                     .toStdString());
                    FiltroItensMaisNegociados f;
                    f.inicio = inicio;
                    f.fim = fim;
                    f.empresaId = empresa;
                    // The summary's largest quantity is the largest ever counted (not shown).
                    EXPECT_EQ(ranking(f, true, false), ranking(f, false, false));
                }
        }
    }
}

// Two registers finalising sales of the same item on the same day at the same time: neither
// waits for nor conflicts with the other, and both count.
TEST_F(RelatoriosVendas, ResumoDeVendasComDoisCaixasAoMesmoTempo)
{
    categoria("CAT");
    produto("1");
    verificarResumoVendas(banco());
    for (const char* v : {"A", "B"}) {
        // Both sales are inserted open, with their lines, so that the status change alone makes
        // them count, and it happens inside the two transactions below.
        venda(v, 0, 0, em(3), 0);
        linha(QString(v) + "1", v, "p1", 2, 10, 4, em(3));
    }
    QSqlDatabase outra = QSqlDatabase::cloneDatabase(banco(), "segundo-caixa");
    ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
    {
        // Both transactions are open before either update runs, and neither commits until both
        // updates are done. Everything is on one thread, so if the second update had to wait for
        // the first transaction, that transaction could never get to its commit.
        ASSERT_TRUE(banco().transaction());
        ASSERT_TRUE(outra.transaction());
        QSqlQuery a(banco()), b(outra);
        ASSERT_TRUE(a.exec("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'A'")) << a.lastError().text().toStdString();
        ASSERT_TRUE(b.exec("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'B'")) << b.lastError().text().toStdString();
        EXPECT_TRUE(banco().commit());
        EXPECT_TRUE(outra.commit()) << outra.lastError().text().toStdString();
    }
    // Qt wants no query or handle left on a connection when it is removed. The queries ended with
    // the block above, and assigning an empty QSqlDatabase drops the last handle held here.
    outra.close();
    outra = QSqlDatabase();
    QSqlDatabase::removeDatabase("segundo-caixa");
    FiltroItensMaisNegociados f;
    f.inicio = ini;
    f.fim = fim;
    f.empresaId = "E1";
    // Each sale adds 2 sold, 4 bought and 10 sold for, which gives 4, 8 and 20 with a profit of
    // 12. The final 2 is the largest single line; if one register's change were lost, the quantity
    // would be 2 instead of 4.
    EXPECT_EQ(ranking(f, true), QStringList({"p1 q=4 c=8 v=20 l=12 2"}));
    EXPECT_EQ(ranking(f, false), ranking(f, true));
}

// The totals by group: finalised documents with a closing time of the selected company only;
// documents without a person or an employee form one group with an empty label, so that every
// grouping adds up to the same total.
TEST_F(RelatoriosVendas, RelatoriosAgrupados)
{
    pessoa("P1");
    venda("V1", 0, 1, em(2, 9), 10.5, "E1", "P1", "P1");
    venda("V2", 0, 1, em(2, 11), 20, "E1", "", "");
    venda("V3", 0, 1, em(3, 9), 5, "E1", "P1", "");
    venda("V4", 0, 1, em(3, 9), 100, "E1", "P1", "P1", false); // no closing time
    venda("V5", 0, 0, em(3, 9), 100);                          // open
    venda("V6", 0, 1, em(3, 9), 100, "E2");                    // another company
    venda("C1", 1, 1, em(3, 9), 100);                          // purchase

    const auto grupos = [&](AgrupamentoComercios a) {
        QMap<QString, double> r;
        for (const QVariantMap& m : linhasDe(consultaComerciosRelatorio(0, a, ini, fim, "E1", {})))
            r.insert(m.value("agrupamento").toString(), m.value("valortotal").toDouble());
        return r;
    };
    using A = AgrupamentoComercios;
    // Only V1, V2 and V3 count, and each grouping splits the same 10.5 + 20 + 5 = 35.5. Hour 09
    // joins V1 and V3 although they are on different days, giving 15.5.
    EXPECT_EQ(grupos(A::Hora), (QMap<QString, double>{{"09", 15.5}, {"11", 20}}));
    EXPECT_EQ(grupos(A::Dia), (QMap<QString, double>{{"2025-03-02", 30.5}, {"2025-03-03", 5}}));
    EXPECT_EQ(grupos(A::Mes), (QMap<QString, double>{{"2025-03", 35.5}}));
    EXPECT_EQ(grupos(A::Ano), (QMap<QString, double>{{"2025", 35.5}}));
    EXPECT_EQ(grupos(A::Pessoa), (QMap<QString, double>{{"", 20}, {"PESSOA P1", 15.5}}));
    // V2 and V3 both lack an employee and share the empty label, 20 + 5 = 25, while only V2 lacks
    // a person.
    EXPECT_EQ(grupos(A::Funcionario), (QMap<QString, double>{{"", 25}, {"PESSOA P1", 10.5}}));
    EXPECT_EQ(tituloAgrupamento(A::Pessoa, 1), "Fornecedor");
    EXPECT_EQ(inicioAgrupamento(A::Hora, QDate(2025, 3, 31)), QDate(2025, 3, 1));
    // Ten months back from 31 December would be 31 February, which does not exist, so the day
    // falls back to the 28th.
    EXPECT_EQ(inicioAgrupamento(A::Funcionario, QDate(2025, 12, 31)), QDate(2025, 2, 28));
}

// Items by hour: an item sold at 09 and 11 with the range 08 to 12 gives 0, its 09 sum, 0,
// its 11 sum, 0; a start after the end gives no labels.
TEST_F(RelatoriosVendas, ItensPorHorario)
{
    produto("1");
    venda("V1", 0, 1, em(2), 0);
    venda("V9", 0, 1, em(2), 0, "E2");
    // The hour is taken from the line and not from its sale: V1 opens at 10:00, yet its lines must
    // land at 09 and 11. Line z of the other company sits at 10, where a leak would fill a slot
    // that has to stay 0.
    linha("a", "V1", "p1", 1, 5, 0, em(2, 9, 10));
    linha("b", "V1", "p1", 1, 2.5, 0, em(2, 9, 50));
    linha("c", "V1", "p1", 1, 4, 0, em(2, 11));
    linha("z", "V9", "p1", 1, 99, 0, em(2, 10));

    QStringList itens;
    for (const QVariantMap& m : linhasDe(consultaItensPorHorario(0, ini, fim, "E1"))) itens << m.value("descricao").toString();
    ASSERT_EQ(itens, QStringList{"ITEM 1 - PRECO P1"});
    QList<SomaHoraria> somas;
    for (const QVariantMap& m : linhasDe(consultaSomasPorHorario(0, ini, fim, "E1")))
        somas << SomaHoraria{m.value("descricao").toString(), m.value("hora").toString(), m.value("total").toDouble()};
    // Both ends of the range are included, so 8 to 12 gives five slots. The two lines in hour 09
    // add up to 5 + 2.5 = 7.5, and hours without a sale are filled with 0 to keep the data in step
    // with the labels.
    const QJsonObject d = dadosItensPorHorario(itens, somas, 8, 12);
    EXPECT_EQ(d.value("labels").toArray(), (QJsonArray{"08h", "09h", "10h", "11h", "12h"}));
    const QJsonObject conjunto = d.value("datasets").toArray().at(0).toObject();
    EXPECT_EQ(conjunto.value("label").toString(), "ITEM 1 - PRECO P1");
    EXPECT_EQ(conjunto.value("data").toArray(), (QJsonArray{0.0, 7.5, 0.0, 4.0, 0.0}));

    const QJsonObject vazio = dadosItensPorHorario(itens, somas, 12, 8);
    EXPECT_TRUE(vazio.value("labels").toArray().isEmpty());
    EXPECT_TRUE(vazio.value("datasets").toArray().at(0).toObject().value("data").toArray().isEmpty());
}
