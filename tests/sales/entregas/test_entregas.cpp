/*
 * Checks the delivery list, the delivery note and the deliverer's printed reports, mostly against
 * rows written to the test database. The fixture's helpers insert sales and addresses, and lista()
 * runs the list query and hands back its rows as maps. The two text functions get plain lists and
 * a fixed time instead, so their output can be compared whole. The last test joins both sides:
 * stored sales decide which report is printed, and a global hook catches the text in place of a
 * printer.
 */
#include "core/ganchos.h"
#include "finance/ganchosFinanceiro.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "sales/comercioDeTeste.h"
#include "sales/entregas/funcaoEntregas.h"

namespace {
class Entregas : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        // NotaDeEntrega reads the company's name and tax number from empresas, so this table is
        // added to those of the base set-up.
        criarTabelasTeste(banco(), {"empresas"});
    }
    void TearDown() override
    {
        // RelatorioEntregador installs a hook that holds references to local variables of the test
        // body. It must be gone before another test runs, or a later print would write through
        // dead references.
        limparGanchos();
        ComercioFixture::TearDown();
    }
    // Inserts an open sale (status 0) of company E1. The subtotal is derived as total less
    // freight, so total 50 with freight 5 stores 45. The default opening time is noon of 10 May
    // 2024, inside the period the report test asks for.
    void venda(const QString& id, int comanda, double total, double frete, int entregastatus = 0,
               const QString& entregador = {}, const QString& pessoa = {}, const QString& ident = {},
               const QDateTime& abertura = QDateTime(QDate(2024, 5, 10), QTime(12, 0)))
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\", \"total\", \"subtotal\", "
                 "\"frete\", \"entregastatus\", \"entregatipo\", \"entregadorid\", \"pessoaid\", \"identificacao\", "
                 "\"abertura\") VALUES (?, 'E1', 0, 0, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)",
                 {id, comanda, total, total - frete, frete, entregastatus, entregador, pessoa, ident, abertura});
    }
    void endereco(const QString& id, const QString& origem, const QString& rua, const QString& link = {})
    {
        // The house number is fixed at '10', which is where the "10" and "RUA DA VENDA, 10"
        // expected further down come from.
        executar("INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"logradouro\", \"numero\", \"link\") VALUES (?, ?, ?, '10', ?)",
                 {id, origem, rua, link});
    }
    // Runs the list query for company E1, binding its values by position in the order the query
    // builder returned them. The order of the rows is kept, since the tests check it.
    QList<QVariantMap> lista(bool comComandas)
    {
        const ConsultaSQL c = consultaEntregas("E1", comComandas);
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        // ASSERT_TRUE cannot be used here because it returns without a value. A failed query is
        // therefore reported with its SQL error and the method goes on to return an empty list.
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QList<QVariantMap> r;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i) m.insert(q.record().fieldName(i), q.value(i));
            r << m;
        }
        return r;
    }
};
}

// Each sale is listed once, however many address rows carry its id, with the row the sale
// window writes (id = the sale) first; tab sales only when asked; undelivered first.
TEST_F(Entregas, ListaUmaLinhaPorVenda)
{
    venda("abcdef01", 0, 50, 5, 1);
    endereco("abcdef01", "abcdef01", "RUA DA VENDA", "https://maps.example/x");
    // This id sorts before "abcdef01", so choosing the address by lowest id alone would show RUA
    // ANTIGA and fail the test.
    endereco("0000old", "abcdef01", "RUA ANTIGA");
    venda("semend", 0, 30, 0, 0);
    venda("mesa", 4, 20, 0, 0);
    venda("duas", 0, 10, 2, 2);
    // Neither row has the id of the sale, so the preferred address is absent and one of the two
    // must still be chosen. The list is expected to show z1, although RUA Y would come first by
    // street.
    endereco("z1", "duas", "RUA Z");
    endereco("z2", "duas", "RUA Y");
    QList<QVariantMap> l = lista(false);
    QStringList ids;
    double totais = 0;
    for (const QVariantMap& r : l) {
        ids << r.value("id").toString();
        totais += r.value("total").toDouble();
    }
    EXPECT_EQ(ids, QStringList({"semend", "abcdef01", "duas"}));
    // 30 + 50 + 10. If the second address rows repeated their sales, the sum would be 150.
    EXPECT_DOUBLE_EQ(totais, 90);
    EXPECT_EQ(l[1].value("logradouro").toString(), "RUA DA VENDA");
    EXPECT_EQ(l[1].value("endereconumero").toString(), "10");
    EXPECT_EQ(l[1].value("pedidoCodigo").toString(), "ABCDE");
    EXPECT_TRUE(l[0].value("logradouro").isNull());
    EXPECT_EQ(l[2].value("logradouro").toString(), "RUA Z");
    EXPECT_EQ(lista(true).size(), 4);

    // Changing the delivery status must leave the sale's own status alone, hence "3/0": delivery
    // 3, sale still open. An id that matches no sale gives false.
    ASSERT_TRUE(entregaDefinirStatus(banco(), "semend", 3));
    EXPECT_EQ(valor("SELECT \"entregastatus\" || '/' || \"status\" FROM \"comercios\" WHERE \"id\" = 'semend'").toString(),
              "3/0");
    EXPECT_FALSE(entregaDefinirStatus(banco(), "sumiu", 2));
}

// The delivery note: "Pedido #<code>" without the tab part for a counter sale, the lines and
// then the payments.
TEST_F(Entregas, NotaDeEntrega)
{
    executar("INSERT INTO \"empresas\" (\"id\", \"nome\", \"docfin\") VALUES ('E1', 'LOJA', '12.345.678/0001-90')");
    // The sale has an identification but comanda 0, and the expected heading stays "Pedido
    // #ABCDE": the identification does not take the place of the tab number.
    venda("abcdef01", 0, 50, 5, 1, {}, {}, "MESA FORA");
    endereco("abcdef01", "abcdef01", "RUA DA VENDA", "https://maps.example/x");
    linhaDoc("l1", "abcdef01", "p1", 2, 45);
    lancamento("f1", "abcdef01", 1, 20);
    executar("UPDATE \"lancamentos\" SET \"formadepagamento\" = 'PIX' WHERE \"id\" = 'f1'");
    NotaEntrega n;
    ASSERT_TRUE(prepararNotaEntrega(banco(), "abcdef01", &n));
    EXPECT_EQ(n.variaveis.value("pedido"), "Pedido #ABCDE");
    EXPECT_EQ(n.variaveis.value("empresa_cnpj"), "CNPJ: 12.345.678/0001-90");
    EXPECT_EQ(n.variaveis.value("endereco_linha1"), "RUA DA VENDA, 10");
    EXPECT_EQ(n.variaveis.value("frete"), floatParaMoeda(5));
    EXPECT_EQ(n.link, "https://maps.example/x");
    // One item, the title that opens the payments section, and one payment.
    ASSERT_EQ(n.linhas.size(), 3);
    EXPECT_EQ(n.linhas[0].value("descricao").toString(), "2x LINHA l1");
    EXPECT_EQ(n.linhas[1].value("secao").toString(), "titulo");
    EXPECT_EQ(n.linhas[2].value("descricao").toString(), "PIX");
    executar("UPDATE \"comercios\" SET \"comanda\" = 7 WHERE \"id\" = 'abcdef01'");
    ASSERT_TRUE(prepararNotaEntrega(banco(), "abcdef01", &n));
    EXPECT_EQ(n.variaveis.value("pedido"), "Pedido #ABCDE | Comanda 7");
}

TEST_F(Entregas, TextosDoEntregador)
{
    const QDateTime agora(QDate(2024, 5, 10), QTime(18, 30, 5));
    const QString m = simboloMoeda() + " ";
    // Each entry gives id, customer, identification, total, freight and amount paid. The three
    // cover both names, no names and identification only; zero freight and zero payment leave
    // their parts out of the line.
    const QList<VendaEntregador> pendentes{{"abcde123", "ANA", "MESA 2", 50, 5, 20}, {"fghij456", "", "", 30, 0, 0},
                                           {"klmno789", "", "BALCÃO", 10, 0, 0}};
    // The sums are 50 + 30 + 10 = 90 in total, 90 - 20 = 70 pending and 5 of freight. A sale with
    // neither customer nor identification gets no name line, just the blank line that ends its
    // block.
    EXPECT_EQ(textoEntregadorPendentes("JOÃO", pendentes, agora),
              QStringList({"VENDAS PENDENTES", "Entregador: JOÃO", "--", "#ABCDE T." + m + "50,00 PG." + m + "20,00 F." + m + "5,00",
                           "ANA (MESA 2)", "", "#FGHIJ T." + m + "30,00", "", "#KLMNO T." + m + "10,00", "BALCÃO", "", "--",
                           "Total: " + m + "90,00", "Pendente: " + m + "70,00", "Fretes: " + m + "5,00", "--",
                           "10/05/2024 18:30:05"}));
    // This report lists freights alone, 5 + 7.50 = 12.50. Its name line keeps the brackets when
    // the identification is empty, so "ANA()" is the expected text.
    const QList<VendaEntregador> entregues{{"abcde123", "ANA", "", 50, 5, 0}, {"fghij456", "", "MESA 9", 30, 7.5, 0}};
    EXPECT_EQ(textoEntregadorFretes("JOÃO", entregues, agora),
              QStringList({"RELATÓRIO DE ENTREGAS", "Entregador: JOÃO", "--", "#ABCDE Frete: " + m + "5,00", "ANA()", "",
                           "#FGHIJ Frete: " + m + "7,50", "MESA 9", "", "--", "Fretes: " + m + "12,50", "--",
                           "10/05/2024 18:30:05"}));
}

// An open sale of the deliverer in the period gives only the pending warning and list, even
// with concluded deliveries; without one the deliveries list prints, or the warning that there
// is none. Each goes to its own printer settings, wrapped to their width (20 by default).
TEST_F(Entregas, RelatorioEntregadorEscolheOTexto)
{
    pessoa("ENT");
    QStringList impressos, origens;
    // Collects the text and its origin instead of printing, so the size of impressos tells how
    // many reports went out.
    ganchosFinanceiro().imprimirTexto = [&](QWidget*, const QString& texto, const QString& origem) {
        impressos << texto;
        origens << origem;
    };
    const QList<VendaEntregador> concluidas{{"zzzzz999", "ANA", "X", 40, 6, 40}};
    // The two sales lie on either side of midnight at the end of the period. The one at 23:59:30
    // on the last day counts, and the one a second into the next day does not.
    venda("aberta1", 0, 50, 5, 2, "ENT", {}, {}, QDateTime(QDate(2024, 5, 10), QTime(23, 59, 30)));
    venda("fora", 0, 50, 5, 2, "ENT", {}, {}, QDateTime(QDate(2024, 5, 11), QTime(0, 0, 1)));
    lancamento("pg", "aberta1", 1, 20);
    // The expected warning is queued before the call that raises it.
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "ENTREGADOR COM VENDAS PENDENTES");
    EXPECT_EQ(relatorioEntregador("ENT", concluidas, QDate(2024, 5, 1), QDate(2024, 5, 10)), kOrigemEntregadorPendentes);
    ASSERT_EQ(impressos.size(), 1);
    // 50 less the 20 paid. Counting the sale outside the period as well would give 80.
    EXPECT_TRUE(impressos[0].contains("Pendente: " + simboloMoeda() + " 30,00"));
    EXPECT_FALSE(impressos[0].contains("ZZZZZ"));
    for (const QString& l : impressos[0].split("\r\n")) EXPECT_LE(l.size(), 20) << l.toStdString();

    // Closing the sale leaves the deliverer without open sales in the period, so the same call now
    // goes on to the concluded deliveries.
    executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'aberta1'");
    // The expected line "#ZZZZZ Frete: R$ 6,00" has 21 characters. It would break at the default
    // width of 20 and stays whole at 40.
    gravarINIString("ImpressoraTermicaPadraoentregadorfretes", "TamanhoColuna", "40", "config.ini");
    EXPECT_EQ(relatorioEntregador("ENT", concluidas, QDate(2024, 5, 1), QDate(2024, 5, 10)), kOrigemEntregadorFretes);
    ASSERT_EQ(impressos.size(), 2);
    EXPECT_TRUE(impressos[1].contains("#ZZZZZ Frete: " + simboloMoeda() + " 6,00\r\n"));
    EXPECT_EQ(origens.last(), kOrigemEntregadorFretes);

    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "NÃO EXISTE VENDAS CONCLUÍDAS");
    // With nothing pending and nothing concluded the result is an empty origin, and the count of
    // printed texts stays at 2.
    EXPECT_EQ(relatorioEntregador("ENT", {}, QDate(2024, 5, 1), QDate(2024, 5, 10)), "");
    EXPECT_EQ(impressos.size(), 2);

    // A width that is not a number falls back to the default of 20.
    gravarINIString("ImpressoraTermicaPadraoentregadorpendentes", "TamanhoColuna", "largo", "config.ini");
    EXPECT_EQ(larguraRelatorioEntregador(kOrigemEntregadorPendentes), 20);
}
