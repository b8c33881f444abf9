/*
 * Checks the product file made for a shop scale, first as a whole and then one record at a time.
 * The file test stores items and prices, runs gerarTxItens with and without the KG restriction,
 * and compares the lines with a reference file and the logs with expected messages. The record
 * test uses literal values and no database.
 */
#include "sales/comercioDeTeste.h"
#include "sales/balcao/funcaoBalancaTxItens.h"

#include <QFile>

namespace {
class TxItens : public ComercioFixture
{
protected:
    // Number 1 gives item i1 with price p1, so a test can later change either row by id.
    void item(const QString& x, const QString& empresa, const QString& nome, const QString& unidade, const QString& barras,
              double venda, int status = 1, int tipo = 0)
    {
        executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\", \"unidade\", \"barras\") "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {"i" + x, empresa, nome, status, tipo, unidade, barras});
        preco("p" + x, "i" + x, 1, venda);
    }
};
}

// The file of the running company's products, against the scale's fixed layout: every field
// in its columns, whatever the price or the code; what cannot be told to the scale is only
// logged.
TEST_F(TxItens, ArquivoDaBalanca)
{
    item("1", "E1", "Pão Francês", "KG", "123", 12.50);
    item("2", "E1", "Mortadela Defumada Especial Fatiada", "KG", "999999", 9999.99);
    // 0.29 times 100 falls just under 29 in binary floating point, so cutting instead of rounding
    // would give 28 cents.
    item("3", "E1", "Salame", "KG", "45", 0.29);
    item("4", "E1", "Queijo", "KG", "7891234567890", 40);
    // 9999.99 fills the six price digits as 999999; 10000.00 would need a seventh.
    item("5", "E1", "Refrigerante", "UN", "7", 10000.00);
    item("6", "E1", "Sem Codigo", "KG", "", 3);
    item("7", "E1", "Suco", "UN", "88", 6.50);
    // These three are dropped without a log entry, for their company, status and tipo.
    item("8", "E2", "De Outra Loja", "KG", "55", 1);
    item("9", "E1", "Inativo", "KG", "56", 1, 0);
    item("10", "E1", "Servico", "KG", "57", 1, 1, 1);
    executar("UPDATE \"itensprecos\" SET \"status\" = 0 WHERE \"id\" = 'p1'");
    preco("p1b", "i1", 1, 12.50); // the active price of the bread

    const ResultadoTxItens r = gerarTxItens("E1", false);
    ASSERT_TRUE(r.ok);
    QFile ouro(QStringLiteral(QV_DADOS_TESTES_VENDAS "/txitens.txt"));
    // Opened without the Text flag, so line endings count in the comparison.
    ASSERT_TRUE(ouro.open(QIODevice::ReadOnly));
    EXPECT_EQ(conteudoTxItens(r.linhas), ouro.readAll());
    for (const QString& l : r.linhas) EXPECT_EQ(l.size(), kTamanhoRegistroTxItens);
    ASSERT_EQ(r.logs.size(), 3) << r.logs.join("\n").toStdString();
    EXPECT_TRUE(r.logs.at(0).startsWith("Erro no Item: \"Queijo\"")) << r.logs.at(0).toStdString();
    EXPECT_TRUE(r.logs.at(1).startsWith("Erro no Item: \"Refrigerante\"")) << r.logs.at(1).toStdString();
    EXPECT_EQ(r.logs.at(2), "Item: \"Sem Codigo\" não foi incluido porque não tem nenhum código de barras cadastrado.");

    const ResultadoTxItens kg = gerarTxItens("E1", true);
    EXPECT_EQ(kg.linhas.size(), 3);
    EXPECT_EQ(kg.logs.size(), 2); // the unit products are left out without a word
}

TEST(TxItensRegistro, CamposFixos)
{
    QString erro;
    const QString r = registroTxItens({"Pão Francês", "KG", "000123", 12.5}, &erro);
    // Reads as 01010, code 000123, price 001250 in cents, 000, then the name without accents and
    // the unit.
    EXPECT_EQ(r.left(34), "01010000123001250000Pao Frances KG");
    EXPECT_EQ(r.size(), 310);
    EXPECT_EQ(r.mid(34).trimmed(), "");
    for (const ItemTxItens& ruim : {ItemTxItens{"A", "KG", "1234567", 1}, ItemTxItens{"A", "KG", "12a", 1},
                                    ItemTxItens{"A", "KG", "-5", 1}, ItemTxItens{"A", "KG", "5", 10000},
                                    ItemTxItens{"A", "KG", "5", -1}}) {
        SCOPED_TRACE(ruim.barras.toStdString());
        EXPECT_TRUE(registroTxItens(ruim, &erro).isEmpty());
    }
}
