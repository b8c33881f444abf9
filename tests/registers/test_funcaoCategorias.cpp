/*
 * Checks the category list query, the query for a category's complements, the tabs offered per
 * category type and the starting values of a new category. The fixture creates the four tables
 * these queries read, and rows go in through raw SQL. Each query under test comes back as a
 * ConsultaSQL and is run through ModeloConsulta, so the expected lists check the order of the rows
 * as well as which ones appear. The tab and default value checks need no database.
 */
#include "core/records/modeloConsulta.h"
#include "support/tabelasDeTeste.h"
#include "registers/categorias/funcaoCategorias.h"
#include "support/fixtures.h"
#include "support/bancoTeste.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
class Categorias : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        // The base class has to run first, since the table creation below already uses banco().
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"categorias", "complementos", "itensprecos", "itens"});
    }
    void executar(const QString& sql, const QVariantList& valores) { executarSQL(banco(), sql, valores); }
    // The name is built from the id, so "a" is stored as "CAT A" and can be searched by that text.
    // The company is a QVariant so that a row can hold NULL as well as an empty string.
    void categoria(const QString& id, const QVariant& empresa, const QString& tipo, int status, int ordem = 0,
                   const QString& descricao = {})
    {
        executar("INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\", \"ordem\", \"descricao\") "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {id, empresa, tipo, "CAT " + id.toUpper(), status, ordem, descricao});
    }
    // Returns one column of the result in listed order. It uses EXPECT_TRUE because the ASSERT
    // macros need a function that returns void.
    QStringList listar(const ConsultaSQL& c, const QString& campo = "id")
    {
        ModeloConsulta m;
        QString erro;
        EXPECT_TRUE(m.abrir(banco(), c, &erro)) << erro.toStdString();
        m.buscarTodas();
        QStringList r;
        for (int i = 0; i < m.linhas(); ++i) r << m.valor(i, campo).toString();
        return r;
    }
};
}

// The selected company sees its own rows and the shared ones (empty or NULL company); with no
// company selected every row is listed. Removed rows (-2) are never listed.
TEST_F(Categorias, FiltrosDaPesquisa)
{
    categoria("a", "E1", "produtos", 1, 2);
    categoria("b", "", "produtos", 1, 1);
    categoria("c", QVariant(), "produtos", 1, 1, "massa fina");
    categoria("d", "E2", "produtos", 1);
    categoria("e", "E1", "produtos", 0);
    categoria("f", "E1", "produtos", -2);
    categoria("g", "E1", "complementos", 1);
    struct Caso
    {
        FiltroCategorias f;
        QStringList ids;
    };
    // Row d keeps the default ordem 0 and so leads once no company is chosen, ahead of b and c (1)
    // and a (2). The blanks around " produtos " do not stop the match, an empty type lets g in,
    // and the search text is found in the description ("fina") as well as in the name ("CAT A").
    // Asking for status -2 outright still returns nothing, although f has it.
    const Caso casos[] = {
        {{"E1", "produtos", 1, ""}, {"b", "c", "a"}}, // ordem, then nome
        {{"", "produtos", 1, ""}, {"d", "b", "c", "a"}},
        {{"E1", " produtos ", 0, ""}, {"e"}},
        {{"E1", "", 1, ""}, {"g", "b", "c", "a"}},
        {{"E1", "produtos", 1, "fina"}, {"c"}},
        {{"E1", "produtos", 1, "CAT A"}, {"a"}},
        {{"E1", "produtos", -2, ""}, {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(listar(consultaCategorias(c.f)), c.ids) << c.f.empresaId.toStdString() << "/" << c.f.status;
    EXPECT_EQ(listar(consultaCategorias({"E1", "produtos", 0, ""}), "statusnome"), QStringList{"Inativo"});
    EXPECT_EQ(listar(consultaCategorias({"E2", "produtos", 1, "CAT D"}), "statusnome"), QStringList{"Ativo"});
}

// Only the category's own complements whose link, price and item are all active; a link that
// offers a group to a product price (no precoid) is not one of them.
TEST_F(Categorias, ComplementosVinculados)
{
    categoria("k", "", "produtos", 1);
    // Only the first row spells out QVariantList: the element type of the loop is deduced from it,
    // and the plain braces after it convert to that type.
    for (const QVariantList& i : {QVariantList{"i1", "BORDA", 1}, {"i2", "ALHO", 1}, {"i3", "VELHO", 0}})
        executar("INSERT INTO \"itens\" (\"id\", \"nome\", \"status\") VALUES (?, ?, ?)", i);
    for (const QVariantList& p : {QVariantList{"p1", "i1", "CATUPIRY", 5, 1}, {"p2", "i2", "UNICO", 2.5, 1},
                                  {"p3", "i1", "CHEDDAR", 6, 0}, {"p4", "i3", "X", 1, 1}, {"p5", "i1", "AAA", 4, 1}})
        executar("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"venda\", \"status\") VALUES (?, ?, ?, ?, ?)", p);
    // Each link left out fails on one point alone: l3 has no precoid, l4 an inactive price, l5 an
    // inactive item, l6 is itself removed and l7 belongs to another category. Keep it that way
    // when adding rows, or a dropped condition could go unnoticed.
    for (const QVariantList& l : {QVariantList{"l1", "k", "p1", QVariant(), 1}, {"l2", "k", "p2", QVariant(), 1},
                                  {"l3", "k", QVariant(), "p1", 1}, {"l4", "k", "p3", QVariant(), 1},
                                  {"l5", "k", "p4", QVariant(), 1}, {"l6", "k", "p5", QVariant(), -2},
                                  {"l7", "outra", "p1", QVariant(), 1}})
        executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"produtoprecoid\", \"status\") "
                 "VALUES (?, ?, ?, ?, ?)", l);
    const ConsultaSQL c = consultaComplementosCategoria("k");
    // ALHO (l2) comes before BORDA (l1), which fits the item name and not the price name, where
    // CATUPIRY would come first.
    EXPECT_EQ(listar(c), (QStringList{"l2", "l1"}));
    EXPECT_EQ(listar(c, "preconome"), (QStringList{"UNICO", "CATUPIRY"}));
    EXPECT_EQ(listar(c, "venda"), (QStringList{"2.5", "5"}));
}

TEST(AbasCategoria, PorTipo)
{
    const struct
    {
        const char* tipo;
        bool complementos, meio, online;
    } casos[] = {
        {"produtos", true, true, true},
        {"gruposdecomplementos", true, false, true},
        {"complementos", false, false, false},
        {"formasdepagamentos", false, false, false},
    };
    for (const auto& c : casos) {
        const AbasCategoria a = abasCategoria(c.tipo);
        EXPECT_EQ(a.complementos, c.complementos) << c.tipo;
        EXPECT_EQ(a.meioAMeio, c.meio) << c.tipo;
        EXPECT_EQ(a.online, c.online) << c.tipo;
    }
    // These are the values a new category starts with before the user edits anything; the company
    // passed in is carried into the row.
    const QVariantMap novo = valoresNovaCategoria("produtos", "E1");
    EXPECT_EQ(novo.value("ordem").toInt(), 0);
    EXPECT_EQ(novo.value("online").toInt(), 1);
    EXPECT_EQ(novo.value("status").toInt(), 1);
    EXPECT_EQ(novo.value("empresaid").toString(), "E1");
}
