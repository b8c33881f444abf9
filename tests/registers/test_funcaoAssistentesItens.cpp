/*
 * Exercises two menu wizards, one for pizzas and one for products with complements, together with
 * the price and line parsers that read the shop's typed lists. The parser tests need no database;
 * the others fill an entry structure, run the generator and compare the rows it left, read back
 * through SQL as text. Several tests run a generator again over its own result, so stable ids and
 * unchanged row counts matter as much as the values. Refused or failed runs are checked by
 * counting rows against the single category the fixture writes.
 */
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoMD5.h"
#include "registers/assistentes/funcaoAssistentesItens.h"
#include "registers/assistentes/funcaoComplementosAssistente.h"
#include "registers/assistentes/funcaoPizzasAssistente.h"
#include "support/fixtures.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Every wizard test starts from one category, C1 of company E1, and no items, prices or
// complements. The helpers write through bound parameters and read rows back as text, so an
// expected result is a plain list of strings.
class Assistentes : public BancoModeloFixture
{
protected:
    // The base set-up comes first because the category insert at the end already goes through
    // banco().
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        SessaoGlobal.empresaId = "E1";
        // The account's administrator runs the wizards (an employee's rights are tried at the counter).
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        // This row is the 1 in the expected counts {0, 0, 1, 0}; another category added here would
        // change those tests.
        categoria("C1", "PIZZAS", "E1");
    }
    // The ASSERT leaves only this helper: a failed statement marks the test as failed, but the
    // test body carries on after the call.
    void executar(const QString& sql, const QVariantList& valores = {})
    {
        QSqlQuery q(banco());
        q.prepare(sql);
        for (const QVariant& v : valores) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    void categoria(const QString& id, const QString& nome, const QString& empresa, const QString& tipo = "produtos")
    {
        executar("INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES (?, ?, ?, ?, 1)",
                 {id, empresa, tipo, nome});
    }
    // Each row becomes one string, its columns joined by " | ". A NULL is spelled NULL, so it can
    // be told from an empty text, which leaves nothing between the bars. The comparison is by
    // position, so a query that returns several rows needs an ORDER BY.
    QStringList linhas(const QString& sql, const QVariantList& valores = {})
    {
        QSqlQuery q(banco());
        q.prepare(sql);
        for (const QVariant& v : valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        QStringList r;
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < q.record().count(); ++i) l << (q.value(i).isNull() ? "NULL" : q.value(i).toString());
            r << l.join(" | ");
        }
        return r;
    }
    // A count that could not be read gives -1, which no expected count equals, so a failed query
    // is not taken for an empty table.
    int contar(const QString& tabela)
    {
        const QStringList l = linhas("SELECT COUNT(*) FROM \"" + tabela + "\"");
        return l.isEmpty() ? -1 : l.first().toInt();
    }
    // The order is items, prices, categories, complements; the expected lists in the tests rely on
    // it.
    QList<int> contagens() { return {contar("itens"), contar("itensprecos"), contar("categorias"), contar("complementos")}; }

    // Names and prices are paired by position, so both lists need the same length.
    static ListaPizza lista(const QStringList& nomes, const QStringList& precos) { return {nomes, precos}; }
    // The menu mixes the cases the generator must tell apart: prices with and without the currency
    // sign, a flavour already carrying the "PIZZA DE" prefix, a flavour without a price, a size
    // without crusts and a size without flavours. Within a size the lists are flavours, crusts,
    // edges. Tests change entries by index, with 0 for GRANDE and 1 for BROTO, so the order must
    // stay.
    static EntradaPizzas cardapio()
    {
        EntradaPizzas e;
        e.categoriaId = "C1";
        e.empresaId = "E1";
        e.tamanhos = {
            {"GRANDE", lista({"CALABRESA", "MUSSARELA", "PIZZA DE PORTUGUESA"}, {"40,00", "R$ 35,00", "45"}),
             lista({"FINA", "GROSSA"}, {"0", "5,00"}), lista({"CATUPIRY"}, {"8,00"})},
            {"BROTO", lista({"CALABRESA", "MARGUERITA"}, {"20,00", ""}), {}, lista({"CHEDDAR"}, {"4"})},
            {"MEDIA", {}, lista({"FINA"}, {"1"}), {}}, // no flavour: skipped
        };
        return e;
    }
    // Type 0 keeps the sold products and leaves out the crusts and edges, which are stored in the
    // same table as type 1.
    QStringList produtosEPrecos()
    {
        return linhas("SELECT i.\"nome\", p.\"nome\", p.\"venda\", p.\"ncm\", i.\"unidade\", i.\"controlarentrega\" "
                      "FROM \"itens\" i JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
                      "WHERE i.\"tipo\" = 0 ORDER BY i.\"nome\", p.\"nome\"");
    }
    // The table of complements holds two kinds of link. Joining on precoid keeps the rows that put
    // an option into a group, and the inner join drops those that only offer a group to a product.
    QStringList complementosEGrupos()
    {
        return linhas("SELECT g.\"nome\", g.\"tipo\", g.\"descricao\", g.\"minimo\", g.\"maximo\", c.\"nomenovo\", "
                      "i.\"nome\", p.\"venda\" FROM \"complementos\" c "
                      "JOIN \"categorias\" g ON g.\"id\" = c.\"categoriaid\" "
                      "JOIN \"itensprecos\" p ON p.\"id\" = c.\"precoid\" JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                      "ORDER BY g.\"nome\", c.\"nomenovo\"");
    }
    // The other kind of link: joining on produtoprecoid keeps the rows that tell which product
    // price offers which group.
    QStringList ofertas()
    {
        return linhas("SELECT g.\"nome\", i.\"nome\", p.\"nome\" FROM \"complementos\" c "
                      "JOIN \"categorias\" g ON g.\"id\" = c.\"categoriaid\" "
                      "JOIN \"itensprecos\" p ON p.\"id\" = c.\"produtoprecoid\" JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                      "ORDER BY g.\"nome\", i.\"nome\"");
    }
};
}

// An empty text reads as 0, while a text that is no price gives nullopt, so callers can tell the
// two apart. With a comma present the dots separate thousands and must stand before groups of
// three digits: "1.234,50" is 1234.5, but "1.23,4" is refused. Without a comma, "20.00" takes the
// dot as the decimal point and gives 20.
TEST(PrecoAssistente, FormasDePreco)
{
    const struct { const char* texto; std::optional<double> esperado; } casos[] = {
        {"1.234,50", 1234.5}, {"R$ 1.234.567,00", 1234567}, {"R$20,00", 20}, {"20.00", 20}, {"  7,5 ", 7.5},
        {"$3", 3}, {"", 0}, {"-2,00", -2}, {"abc", std::nullopt}, {"12,5,0", std::nullopt}, {"1.23,4", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(lerPrecoAssistente(c.texto), c.esperado) << c.texto;
}

// A semicolon, a bar or a tab parts the name from the price. The name is upper-cased and loses its
// bullet and quotes; the price loses its currency sign but stays text, to be read later. Either
// side may be missing and then comes back empty.
TEST(PrecoAssistente, LinhasDeNomeEPreco)
{
    const struct { const char* linha; const char* nome; const char* preco; } casos[] = {
        {"HAMBÚRGUER X-ESPECIAL; R$20,00", "HAMBÚRGUER X-ESPECIAL", "20,00"},
        {"HAMBÚRGUER X-ESPECIAL | R$20,00", "HAMBÚRGUER X-ESPECIAL", "20,00"},
        {"HAMBÚRGUER X-ESPECIAL\t20,00", "HAMBÚRGUER X-ESPECIAL", "20,00"},
        {"Vinagre; R$3,50", "VINAGRE", "3,50"},
        {"*Suco 'da casa'\"; 1.234,50", "SUCO DA CASA", "1.234,50"},
        {"SEM PREÇO", "SEM PREÇO", ""},
        {"; 5,00", "", "5,00"},
    };
    for (const auto& c : casos) {
        const LinhaAssistente l = separarLinhaAssistente(QString::fromUtf8(c.linha));
        EXPECT_EQ(l.nome, QString::fromUtf8(c.nome)) << c.linha;
        EXPECT_EQ(l.preco, QString::fromUtf8(c.preco)) << c.linha;
    }
}

// One run over the sample menu, checked table by table: products with their prices, options within
// their groups, and the groups each product offers.
TEST_F(Assistentes, PizzasGeradasPorTamanhoSaborMassaEBorda)
{
    const ResultadoPizzas r = gerarPizzas(banco(), cardapio());
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    // The crusts and edges it makes carry no barcode: NULL, not the empty text a scan could find.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"barras\" = ''"), QStringList({"0"}));
    // The crust FINA keeps its price of 0, yet MARGUERITA, whose price is empty, gets NULL.
    // PORTUGUESA was typed with its prefix and does not get it twice. MEDIA appears nowhere, since
    // a size without flavours is skipped along with its crust.
    EXPECT_EQ(produtosEPrecos(), QStringList({
                                     "PIZZA DE CALABRESA | BROTO | 20 | 21069090 | UND | 1",
                                     "PIZZA DE CALABRESA | GRANDE | 40 | 21069090 | UND | 1",
                                     "PIZZA DE MARGUERITA | BROTO | NULL | 21069090 | UND | 1",
                                     "PIZZA DE MUSSARELA | GRANDE | 35 | 21069090 | UND | 1",
                                     "PIZZA DE PORTUGUESA | GRANDE | 45 | 21069090 | UND | 1",
                                 }));
    // The size is part of both the group name and the item name. BROTO has no crusts, so it gets
    // no crust group at all rather than an empty one.
    EXPECT_EQ(complementosEGrupos(), QStringList({
                                         "BORDAS DA PIZZA BROTO | gruposdecomplementos | Escolha Sua Borda... | 1 | 1 | CHEDDAR | BORDA CHEDDAR DA PIZZA BROTO | 4",
                                         "BORDAS DA PIZZA GRANDE | gruposdecomplementos | Escolha Sua Borda... | 1 | 1 | CATUPIRY | BORDA CATUPIRY DA PIZZA GRANDE | 8",
                                         "MASSAS DA PIZZA GRANDE | gruposdecomplementos | Escolha Sua Massa... | 1 | 1 | FINA | MASSA FINA DA PIZZA GRANDE | 0",
                                         "MASSAS DA PIZZA GRANDE | gruposdecomplementos | Escolha Sua Massa... | 1 | 1 | GROSSA | MASSA GROSSA DA PIZZA GRANDE | 5",
                                     }));
    // Each group is offered by the flavour prices of its own size only.
    EXPECT_EQ(ofertas(), QStringList({
                             "BORDAS DA PIZZA BROTO | PIZZA DE CALABRESA | BROTO",
                             "BORDAS DA PIZZA BROTO | PIZZA DE MARGUERITA | BROTO",
                             "BORDAS DA PIZZA GRANDE | PIZZA DE CALABRESA | GRANDE",
                             "BORDAS DA PIZZA GRANDE | PIZZA DE MUSSARELA | GRANDE",
                             "BORDAS DA PIZZA GRANDE | PIZZA DE PORTUGUESA | GRANDE",
                             "MASSAS DA PIZZA GRANDE | PIZZA DE CALABRESA | GRANDE",
                             "MASSAS DA PIZZA GRANDE | PIZZA DE MUSSARELA | GRANDE",
                             "MASSAS DA PIZZA GRANDE | PIZZA DE PORTUGUESA | GRANDE",
                         }));
    // The complement items sit in their size's complement category.
    EXPECT_EQ(linhas("SELECT c.\"nome\", COUNT(*) FROM \"itens\" i JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" "
                     "WHERE i.\"tipo\" = 1 AND c.\"tipo\" = 'complementos' GROUP BY c.\"nome\" ORDER BY c.\"nome\""),
              QStringList({"BORDAS DA PIZZA BROTO | 1", "BORDAS DA PIZZA GRANDE | 1", "MASSAS DA PIZZA GRANDE | 2"}));
    // No item may hold a non-zero sincronizado or lack its dataupdate.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" <> 0 OR \"dataupdate\" IS NULL"),
              QStringList({"0"}));
}

// Runs the generator three times: on the sample, with one price changed, and on the lists read
// back from the database. The rows must keep their number throughout.
TEST_F(Assistentes, PizzasDeNovoAtualizamSemDuplicar)
{
    ASSERT_TRUE(gerarPizzas(banco(), cardapio()).ok);
    const QList<int> antes = contagens();
    // Taken while MUSSARELA still costs 35; the last comparison therefore turns 36 back into 35
    // before matching against this list.
    const QStringList produtos = produtosEPrecos();

    // The same lists again, and a price changed: the same rows take the new value.
    EntradaPizzas e = cardapio();
    // Index 1 of the first size is MUSSARELA in GRANDE.
    e.tamanhos[0].sabores.precos[1] = "36,00";
    ResultadoPizzas r = gerarPizzas(banco(), e);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(contagens(), antes);
    // The id comes from the category, the kind, the size and the crust name, so a second run
    // arrives at the same id and finds the row. Changing how that key is put together would make
    // later runs add new rows beside the old ones.
    EXPECT_TRUE(r.log.contains("Complemento Item #" + gerarMD5("grupoC1MASSAGRANDEFINA", 1) + " já existe!"));
    EXPECT_EQ(linhas("SELECT p.\"venda\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                     "WHERE i.\"nome\" = 'PIZZA DE MUSSARELA'"),
              QStringList({"36"}));

    // The lists as the wizard reads them back from the database give the same rows again.
    QList<TamanhoPizza> lidos;
    QString erro;
    ASSERT_TRUE(carregarPizzasDoBanco(banco(), "C1", &lidos, nullptr, &erro)) << erro.toStdString();
    // MEDIA wrote nothing, so only two of the three sizes come back.
    ASSERT_EQ(lidos.size(), 2);
    // The sizes are not returned in the order they were entered: BROTO now comes before GRANDE.
    EXPECT_EQ(lidos[0].nome, "BROTO");
    EXPECT_EQ(lidos[1].nome, "GRANDE");
    // Only the words "PIZZA DE" are cut from the stored name, so the space after them stays. The
    // generator has to accept such names, which the third run proves by adding no rows.
    EXPECT_EQ(lidos[1].sabores.nomes, QStringList({" CALABRESA", " MUSSARELA", " PORTUGUESA"}));
    EXPECT_EQ(lidos[1].sabores.precos, QStringList({"R$ 40,00", "R$ 36,00", "R$ 45,00"}));
    EXPECT_EQ(lidos[1].massas.nomes, QStringList({"FINA", "GROSSA"}));
    EXPECT_EQ(lidos[1].massas.precos, QStringList({"R$ 0,00", "R$ 5,00"}));
    EXPECT_EQ(lidos[0].bordas.nomes, QStringList({"CHEDDAR"}));
    e.tamanhos = lidos;
    r = gerarPizzas(banco(), e);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(contagens(), antes);
    // MARGUERITA had no price, so it reads back as R$ 0,00 and still has none.
    EXPECT_EQ(produtosEPrecos().replaceInStrings("| 36 |", "| 35 |"), produtos);
}

// Both names are nothing but the prefix, so no flavour is left once it is removed. An empty
// flavour must not match the stored PIZZA DE ATUM, whose name begins the same way. With no flavour
// the size is skipped too, so the crust FINA leaves no item either, and the run still succeeds.
TEST_F(Assistentes, SaborVazioNaoTomaOutroProduto)
{
    executar("INSERT INTO \"itens\" (\"id\", \"tipo\", \"nome\", \"categoriaid\", \"status\") "
             "VALUES ('atum', 0, 'PIZZA DE ATUM', 'C1', 1)");
    EntradaPizzas e = cardapio();
    e.tamanhos = {{"GRANDE", lista({"PIZZA", "'PIZZA DE'"}, {"10", "11"}), lista({"FINA"}, {"0"}), {}}};
    const ResultadoPizzas r = gerarPizzas(banco(), e);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(linhas("SELECT \"id\", \"nome\" FROM \"itens\""), QStringList({"atum | PIZZA DE ATUM"}));
    // Zero here also shows that the existing product was not given the price 10 or 11.
    EXPECT_EQ(contar("itensprecos"), 0);
    EXPECT_EQ(contar("complementos"), 0);
}

TEST_F(Assistentes, PizzaComPrecoIlegivelOuErroNaoGravaNada)
{
    // A crust price that does not read refuses the run before anything is written.
    EntradaPizzas e = cardapio();
    // Two commas make the price unreadable. The entry is the CHEDDAR edge of BROTO, the second
    // size.
    e.tamanhos[1].bordas.precos[0] = "4,0,0";
    const ConferenciaPizzas c = conferirPrecosPizzas(e);
    EXPECT_FALSE(c.erro.isEmpty());
    // The generator refuses by itself, without relying on the caller having run the check first.
    ResultadoPizzas r = gerarPizzas(banco(), e);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(contagens(), QList<int>({0, 0, 1, 0}));

    // A flavour price that does not read is a warning; the flavour is written without a price.
    e = cardapio();
    e.tamanhos[0].sabores.precos[0] = "quarenta";
    // The warning names both the size and the flavour. Only the check is called here, so nothing
    // is written by this step.
    EXPECT_EQ(conferirPrecosPizzas(e).avisos, QStringList({"O preço da PIZZA GRANDE DE CALABRESA não é válido!"}));

    // A database error half-way (a name longer than its column) rolls back what came before.
    e = cardapio();
    // The long name sits in the second size, with the valid lists of GRANDE ahead of it in the
    // entry.
    e.tamanhos[1].bordas.nomes[0] = QString(95, u'X');
    r = gerarPizzas(banco(), e);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.erro.isEmpty());
    EXPECT_EQ(contagens(), QList<int>({0, 0, 1, 0}));
}

// Two sets of groups could be mistaken for those of GRANDE in C1: GRANDE FAMILIA, whose name
// begins with the same word, and a size of the same name in another company's category. Each has a
// crust and a price of its own, so a wrong match shows in the lists.
TEST_F(Assistentes, CarregarLeSoOsGruposDaCategoria)
{
    categoria("C2", "PIZZAS DA OUTRA", "E2");
    EntradaPizzas e = cardapio();
    e.tamanhos = {{"GRANDE", lista({"CALABRESA"}, {"40"}), lista({"FINA"}, {"0"}), {}},
                  {"GRANDE FAMILIA", lista({"CALABRESA"}, {"60"}), lista({"RECHEADA"}, {"9"}), {}}};
    ASSERT_TRUE(gerarPizzas(banco(), e).ok);
    EntradaPizzas outra = e;
    outra.categoriaId = "C2";
    outra.empresaId = "E2";
    outra.tamanhos = {{"GRANDE", lista({"CALABRESA"}, {"50"}), lista({"INTEGRAL"}, {"3"}), {}}};
    ASSERT_TRUE(gerarPizzas(banco(), outra).ok);

    QList<TamanhoPizza> lidos;
    ASSERT_TRUE(carregarPizzasDoBanco(banco(), "C1", &lidos));
    ASSERT_EQ(lidos.size(), 2);
    EXPECT_EQ(lidos[0].nome, "GRANDE");
    // RECHEADA here would mean the size was matched by the start of its name, and INTEGRAL that
    // the category was ignored.
    EXPECT_EQ(lidos[0].massas.nomes, QStringList({"FINA"}));
    EXPECT_EQ(lidos[1].massas.nomes, QStringList({"RECHEADA"}));
    // The same flavour costs 60 in GRANDE FAMILIA and 50 in C2, so 40 alone proves the right row
    // was read.
    EXPECT_EQ(lidos[0].sabores.precos, QStringList({"R$ 40,00"}));
}

// Switching half-and-half on, setting the limits by hand, then switching it on again and off, with
// the stored limits read after each switch.
TEST_F(Assistentes, MeioAMeioDaCategoria)
{
    QString erro;
    ASSERT_TRUE(marcarMeioAMeioPizza(banco(), "C1", true, &erro)) << erro.toStdString();
    EXPECT_EQ(linhas("SELECT \"meiominimo\", \"meiomaximo\", \"sincronizado\" FROM \"categorias\" WHERE \"id\" = 'C1'"),
              QStringList({"2 | 2 | 0"}));
    int minimo = 3, maximo = 2;
    // The limits are passed by pointer because the call may correct them: a minimum of 3 over a
    // maximum of 2 raises the maximum to 3, and the caller sees it.
    ASSERT_TRUE(gravarLimitesMeioAMeio(banco(), "C1", &minimo, &maximo));
    EXPECT_EQ(maximo, 3);
    ASSERT_TRUE(marcarMeioAMeioPizza(banco(), "C1", true));
    // Switching on again brings the minimum from 3 back to 2 but leaves the wider maximum of 3
    // alone.
    EXPECT_EQ(linhas("SELECT \"meiominimo\", \"meiomaximo\" FROM \"categorias\" WHERE \"id\" = 'C1'"), QStringList({"2 | 3"}));
    ASSERT_TRUE(marcarMeioAMeioPizza(banco(), "C1", false));
    EXPECT_EQ(linhas("SELECT \"meiominimo\", \"meiomaximo\" FROM \"categorias\" WHERE \"id\" = 'C1'"), QStringList({"1 | 1"}));
}

namespace {
// Three products, one for each separator, with an empty line among them to be ignored. BARBECUE
// stands in both groups at different prices. The third group stays untouched and must cause
// neither a row nor a refusal. The category name given here differs from the stored one, PIZZAS,
// which shows where each name is used.
EntradaComplementos lanches()
{
    EntradaComplementos e;
    e.categoriaId = "C1";
    e.categoriaNome = "LANCHES";
    e.empresaId = "E1";
    e.produtos = {"X-TUDO; R$1.234,50", "SUCO | 7.50", "", "BOLO\t12,00"};
    e.grupos[0] = {"Molhos", 1, 2, true, {"BARBECUE; 1,00", "MOSTARDA"}};
    e.grupos[1] = {"ADICIONAIS", 0, 3, false, {"BACON; R$ 4,00", "BARBECUE; 2,00"}};
    e.gerais = {"GUARDANAPO EXTRA; 0,50"};
    return e;
}
}

TEST_F(Assistentes, ComplementosGeramProdutosGruposEVinculos)
{
    const ResultadoComplementos r = gerarComplementos(banco(), lanches());
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    // BARBECUE yields two rows, priced 1 and 2, one for each group. MOSTARDA has no price and gets
    // NULL. The complement category takes its name from the entry, LANCHES, while the products
    // stay in the stored category.
    EXPECT_EQ(linhas("SELECT i.\"nome\", i.\"tipo\", c.\"nome\", p.\"venda\" FROM \"itens\" i "
                     "JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
                     "ORDER BY i.\"tipo\", i.\"nome\", p.\"venda\""),
              QStringList({
                  "BOLO | 0 | PIZZAS | 12", "SUCO | 0 | PIZZAS | 7.5", "X-TUDO | 0 | PIZZAS | 1234.5",
                  "BACON | 1 | COMPLEMENTOS DE LANCHES | 4", "BARBECUE | 1 | COMPLEMENTOS DE LANCHES | 1",
                  "BARBECUE | 1 | COMPLEMENTOS DE LANCHES | 2", "GUARDANAPO EXTRA | 1 | COMPLEMENTOS DE LANCHES | 0.5",
                  "MOSTARDA | 1 | COMPLEMENTOS DE LANCHES | NULL",
              }));
    // A group's name is upper-cased but its description keeps the text as typed. The order column
    // follows the group's position, 0 and 1.
    EXPECT_EQ(linhas("SELECT \"nome\", \"tipo\", \"descricao\", \"ordem\", \"minimo\", \"maximo\", \"diversos\" "
                     "FROM \"categorias\" WHERE \"id\" <> 'C1' ORDER BY \"nome\""),
              QStringList({"ADICIONAIS | gruposdecomplementos | ADICIONAIS | 1 | 0 | 3 | 0",
                           "COMPLEMENTOS DE LANCHES | complementos |  | 2 | 0 | 0 | 0",
                           "MOLHOS | gruposdecomplementos | Molhos | 0 | 1 | 2 | 1"}));
    // Members of the groups and of the category, then every product offering both groups.
    EXPECT_EQ(linhas("SELECT g.\"nome\", i.\"nome\" FROM \"complementos\" c JOIN \"categorias\" g ON g.\"id\" = c.\"categoriaid\" "
                     "JOIN \"itensprecos\" p ON p.\"id\" = c.\"precoid\" JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                     "ORDER BY g.\"nome\", i.\"nome\""),
              QStringList({"ADICIONAIS | BACON", "ADICIONAIS | BARBECUE", "MOLHOS | BARBECUE", "MOLHOS | MOSTARDA",
                           "PIZZAS | GUARDANAPO EXTRA"}));
    // The condition drops both NULL and empty values, leaving the offers: three products for each
    // of the two groups.
    EXPECT_EQ(linhas("SELECT g.\"nome\", COUNT(*) FROM \"complementos\" c JOIN \"categorias\" g ON g.\"id\" = c.\"categoriaid\" "
                     "WHERE c.\"produtoprecoid\" <> '' GROUP BY g.\"nome\" ORDER BY g.\"nome\""),
              QStringList({"ADICIONAIS | 3", "MOLHOS | 3"}));
}

TEST_F(Assistentes, ComplementosDeNovoReusamAsLinhas)
{
    // A product of the category that already has the name keeps its id and its price row.
    executar("INSERT INTO \"itens\" (\"id\", \"tipo\", \"nome\", \"categoriaid\", \"status\") VALUES ('bolo', 0, 'BOLO', 'C1', 1)");
    // The price of 9 differs from the 12 in the list, so the test can tell an updated row from an
    // untouched one.
    executar("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"venda\", \"status\", \"barras\") "
             "VALUES ('pbolo', 'bolo', 9, 1, '7890001')");
    ASSERT_TRUE(gerarComplementos(banco(), lanches()).ok);
    const QList<int> antes = contagens();
    EXPECT_EQ(linhas("SELECT i.\"id\", p.\"id\", p.\"venda\" FROM \"itens\" i JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
                     "WHERE i.\"nome\" = 'BOLO'"),
              QStringList({"bolo | pbolo | 12"}));
    // One offer for each group, both tied to the price row that was there before the wizard ran.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM \"complementos\" WHERE \"produtoprecoid\" = 'pbolo'"), QStringList({"2"}));
    const ResultadoComplementos r = gerarComplementos(banco(), lanches());
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(contagens(), antes);
    // The shop's barcode stays; what the wizard made has none (NULL, never the empty text).
    EXPECT_EQ(linhas("SELECT \"barras\" FROM \"itensprecos\" WHERE \"id\" = 'pbolo'"), QStringList({"7890001"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"barras\" = ''"), QStringList({"0"}));
}

TEST_F(Assistentes, ComplementosRecusadosOuComPrecoInvalido)
{
    // Each case spoils a fresh copy of the valid entry in one way. The field is the zero-based
    // index of the group at fault, so "Grupo 2" gives 1, or -1 when the product list is to blame.
    // The third group needs a name only once it has lines.
    const struct { const char* caso; std::function<void(EntradaComplementos&)> mudar; const char* mensagem; int campo; } casos[] = {
        {"lista vazia", [](EntradaComplementos& e) { e.produtos = {"  ", ""}; },
         "Informe a lista de produtos que quer cadastrar, nomes e preços, separados por \";\" (ponto e vírgula).", -1},
        {"grupo 2 sem nome", [](EntradaComplementos& e) { e.grupos[1].nome = " "; }, "Você deve informar o nome do Grupo 2", 1},
        {"grupo 3 sem nome", [](EntradaComplementos& e) { e.grupos[2].linhas = {"X; 1"}; }, "Você deve informar o nome do Grupo 3", 2},
    };
    for (const auto& c : casos) {
        EntradaComplementos e = lanches();
        c.mudar(e);
        const RecusaComplementos r = validarComplementos(e);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << c.caso;
        EXPECT_EQ(r.campo, c.campo) << c.caso;
        // The generator applies the same refusal itself; the count after the loop shows that no
        // case wrote anything.
        EXPECT_FALSE(gerarComplementos(banco(), e).ok) << c.caso;
    }
    EXPECT_EQ(contagens(), QList<int>({0, 0, 1, 0}));

    EntradaComplementos e = lanches();
    e.produtos << "PASTEL; doze";
    // Unlike the refusals above, an unreadable product price only warns: the product is still
    // written, with a NULL price.
    EXPECT_EQ(avisosPrecosComplementos(e), QStringList({"Preço: doze inválido!"}));
    ASSERT_TRUE(gerarComplementos(banco(), e).ok);
    EXPECT_EQ(linhas("SELECT p.\"venda\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                     "WHERE i.\"nome\" = 'PASTEL'"),
              QStringList({"NULL"}));

    // The category's own options: a minimum above the maximum raises it, and the reverse.
    int minimo = 4, maximo = 2;
    ASSERT_TRUE(gravarMinimoCategoria(banco(), "C1", &minimo, &maximo));
    EXPECT_EQ(maximo, 4);
    maximo = 1;
    // The minimum still holds 4 from the call before, so a maximum of 1 pulls it down to 1.
    ASSERT_TRUE(gravarMaximoCategoria(banco(), "C1", &minimo, &maximo));
    EXPECT_EQ(minimo, 1);
    ASSERT_TRUE(gravarDiversosCategoria(banco(), "C1", true));
    // Read from the table, to show that the corrected limits were stored and not just handed back
    // through the pointers.
    EXPECT_EQ(linhas("SELECT \"minimo\", \"maximo\", \"diversos\" FROM \"categorias\" WHERE \"id\" = 'C1'"),
              QStringList({"1 | 1 | 1"}));
}
