#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QSet>
#include <gtest/gtest.h>

// The list is data typed by hand: these checks catch a typo before any database sees it.
TEST(TabelasSchema, ListaConsistente)
{
    const auto& ts = tabelasSchema();
    ASSERT_EQ(ts.size(), 43);
    int checagens = 0;
    QStringList nomes;
    for (const TabelaSchema& t : ts) {
        SCOPED_TRACE(t.nome.toStdString());
        nomes << t.nome;
        EXPECT_TRUE(identificadorValido(t.nome));
        checagens += t.colunas.size();
        ASSERT_FALSE(t.colunas.isEmpty());
        EXPECT_EQ(t.colunas.first().nome, "id");
        EXPECT_TRUE(t.colunas.first().tipo.contains("PRIMARY KEY"));
        QSet<QString> vistas;
        for (const ColunaSchema& c : t.colunas) {
            EXPECT_TRUE(identificadorValido(c.nome)) << c.nome.toStdString();
            EXPECT_FALSE(c.tipo.isEmpty()) << c.nome.toStdString();
            EXPECT_FALSE(vistas.contains(c.nome)) << "repetida: " << c.nome.toStdString();
            vistas.insert(c.nome);
        }
        EXPECT_TRUE(vistas.contains("dataupdate") && vistas.contains("sincronizado"));
        // The create order is a permutation of the checked columns.
        QList<int> ordem = t.ordemCriacao;
        std::sort(ordem.begin(), ordem.end());
        ASSERT_EQ(ordem.size(), t.colunas.size());
        for (int i = 0; i < ordem.size(); ++i) EXPECT_EQ(ordem[i], i);
    }
    EXPECT_EQ(checagens, 665); // with the ingredient line's product line, the bill split's mark, the task history and the tariff's invoice item
    QStringList ordenados = nomes;
    ordenados.sort();
    EXPECT_EQ(nomes, ordenados);
}

TEST(TabelasSchema, IndicesSobreColunasDoSchema)
{
    // With the items' name index of the item picker's first screen, the purchase import's
    // lookups by description digest and purchase barcode, and the line dialog's complement
    // lookups by price and category, and the invoice's CFOP rules by operation and side.
    ASSERT_EQ(indicesSchema().size(), 63);
    QSet<QString> nomes;
    for (const IndiceSchema& i : indicesSchema()) {
        SCOPED_TRACE(i.nome.toStdString());
        EXPECT_FALSE(nomes.contains(i.nome));
        nomes.insert(i.nome);
        EXPECT_LE(i.nome.size(), 31); // Firebird 3's longest name
        EXPECT_TRUE(identificadorValido(i.nome));
        for (const QString& c : i.colunas) EXPECT_TRUE(ehColunaSchema(i.tabela, c)) << c.toStdString();
        if (i.colunas.size() == 1) EXPECT_EQ(i.nome, "idx_" + i.tabela + "_" + i.colunas.first());
    }
}

TEST(TabelasSchema, NomesConhecidos)
{
    EXPECT_TRUE(ehTabelaSchema("pessoas"));
    EXPECT_TRUE(ehColunaSchema("pessoas", "indiedest"));
    for (const char* t : {"PESSOAS", "pessoas\"", "pessoas; DROP TABLE x", "", "rdb$relations"})
        EXPECT_FALSE(ehTabelaSchema(t)) << t;
    EXPECT_FALSE(ehColunaSchema("pessoas", "INDIEDEST"));
    EXPECT_FALSE(ehColunaSchema("empresas", "indiedest"));
    EXPECT_FALSE(ehColunaSchema("naoexiste", "id"));
    EXPECT_EQ(colunasTabelaSchema("permissoes"),
              QStringList({"id", "funcionarioid", "permissao", "dataupdate", "sincronizado"}));
    EXPECT_TRUE(colunasTabelaSchema("naoexiste").isEmpty());
}

TEST(TabelasSchema, ComandoCriarTabela)
{
    const TabelaSchema* t = tabelaSchema("pessoasvinculos");
    ASSERT_NE(t, nullptr);
    const QString corpo = "\"id\" varchar(32) NOT NULL PRIMARY KEY,\n"
                          "\"empresaid\" varchar(32),\n"
                          "\"tabela\" varchar(25),\n"
                          "\"pessoaid\" varchar(32),\n"
                          "\"tabelaid\" varchar(32),\n"
                          "\"status\" integer,\n"
                          "\"dataupdate\" timestamp,\n"
                          "\"sincronizado\" integer DEFAULT 0\n"
                          ");";
    EXPECT_EQ(comandoCriarTabela(*t, DialetoSchema::Firebird), "CREATE TABLE \"pessoasvinculos\" (\n" + corpo);
    EXPECT_EQ(comandoCriarTabela(*t, DialetoSchema::SQLite),
              "CREATE TABLE IF NOT EXISTS \"pessoasvinculos\" (\n" + corpo);
    // A NOT NULL glued to the type elsewhere in the text gets its blank too.
    const QString tv = comandoCriarTabela(*tabelaSchema("tarefasvinculos"), DialetoSchema::Firebird);
    EXPECT_TRUE(tv.contains("\"tarefaid\" varchar(32) NOT NULL,\n"));
    EXPECT_TRUE(tv.contains("\"tipo\" varchar(25) NOT NULL,\n"));
    EXPECT_TRUE(comandoCriarTabela(*tabelaSchema("portarias"), DialetoSchema::Firebird)
                    .contains("\"id\" varchar(32) PRIMARY KEY,\n"));
}

TEST(TabelasSchema, ComandoAdicionarColuna)
{
    const TabelaSchema* p = tabelaSchema("pessoas");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(comandoAdicionarColuna("pessoas", *p->coluna("indiedest")),
              "ALTER TABLE \"pessoas\" ADD \"indiedest\" integer DEFAULT 9");
    EXPECT_EQ(comandoAdicionarColuna("pessoas", *p->coluna("id")),
              "ALTER TABLE \"pessoas\" ADD \"id\" varchar(32)NOT NULL PRIMARY KEY");
    EXPECT_EQ(comandoCriarIndice(indicesSchema().at(7)),
              "CREATE INDEX idx_lanc_pessoa_status_operacao ON \"lancamentos\" (\"pessoaid\", \"status\", \"operacao\")");
}

// Text sizes come from the column types; other types and unknown names have none; once
// loaded, core's lookup answers the same.
TEST(TabelasSchema, TamanhoDasColunasDeTexto)
{
    EXPECT_EQ(tamanhoColunaSchema("categorias", "nome"), 100);
    EXPECT_EQ(tamanhoColunaSchema("categorias", "descricao"), 2500);
    EXPECT_EQ(tamanhoColunaSchema("empresas", "docfin"), 19);
    EXPECT_EQ(tamanhoColunaSchema("categorias", "id"), 32); // "varchar(32)NOT NULL PRIMARY KEY"
    EXPECT_EQ(tamanhoColunaSchema("categorias", "status"), 0);
    EXPECT_EQ(tamanhoColunaSchema("categorias", "semcoluna"), 0);
    EXPECT_EQ(tamanhoColunaSchema("semtabela", "nome"), 0);
    EXPECT_EQ(tamanhoColuna("enderecos", "cep"), 11);
}
