/*
 * Checks the logic behind the item window: CadastroItem buffers an item with its prices,
 * ingredients and complement groups, and gravar() writes them together. Tests of it change the
 * buffer, compare it with what the database still holds, save, and look at the tables again.
 * Others cover the lists of stock movements, finance entries and prices, the cleanup of links
 * whose category was never saved, and pure rules such as number parsing, visible tabs and tax
 * codes.
 */
#include "core/text/codigos/funcaoMD5.h"
#include "core/records/modeloConsulta.h"
#include "registers/estoqueDeTeste.h"
#include "registers/itens/funcaoCSOSN.h"
#include "registers/categorias/funcaoComplementos.h"
#include "registers/itens/funcaoItens.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"

namespace {
class Itens : public EstoqueFixture
{
protected:
    void SetUp() override
    {
        EstoqueFixture::SetUp();
        // Tables these tests need besides what EstoqueFixture sets up.
        criarTabelasTeste(banco(), {"complementos", "itensinsumos", "lancamentos", "pessoas", "locais", "permissoes"});
        // The owner of the account, who may count stock.
        SessaoGlobal.firebaseLocalUID = "U1";
        // The property the saves below pass for their initial counts; its name reappears in the
        // movement list.
        executar("INSERT INTO \"imoveis\" (\"id\", \"nome\", \"status\") VALUES ('M1', 'LOJA', 1)");
    }
    // Complement groups are rows of "categorias" told apart by their type. The order number
    // decides their place in an item's list, and a status of 0 hides the group.
    void grupo(const QString& id, int ordem, int status = 1)
    {
        executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"descricao\", \"tipo\", \"status\", \"ordem\") "
                 "VALUES (?, ?, ?, 'gruposdecomplementos', ?, ?)",
                 {id, "GRUPO " + id.toUpper(), "Escolha " + id, status, ordem});
    }
    // A new item of that kind, named, with the boxes' texts, saved.
    void novoItem(CadastroItem& c, const QString& id, const QString& nome, const QString& compra = "0",
                  const QString& venda = "0", const QString& qtd = "0")
    {
        ASSERT_TRUE(c.abrir(banco(), id, kTipoItemProduto, "CAT", "E1"));
        c.item().definir("nome", nome);
        const CadastroItem::Resultado r = c.gravar(banco(), compra, venda, qtd, "M1", false);
        ASSERT_TRUE(r.ok) << r.mensagem.toStdString() << r.erro.toStdString();
    }
    // The table and the condition are pasted into the SQL, so only fixed text belongs there;
    // variable data goes through the bound values.
    int contar(const QString& tabela, const QString& where = "1 = 1", const QVariantList& v = {})
    {
        return valor("SELECT COUNT(*) FROM \"" + tabela + "\" WHERE " + where, v).toInt();
    }
    // Fetches the whole result before counting its rows, and keeps the query's order so that
    // callers can check sorting as well.
    QStringList listar(const ConsultaSQL& c, const QString& campo)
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

// A new product saved with the default boxes gets one price (name one blank, 0 and 0, the
// item's barcode), an initial count of the typed quantity; saving again counts once. Then a
// second price, an ingredient and two complement groups are added and saved with the item,
// and a fresh reading finds all of it.
TEST_F(Itens, SalvarEReabrirComPrecosInsumosEGrupos)
{
    produto("ing", "E1", 1, 1, "CAT", 0, kTipoItemInsumo); // ingredient item "iing", price "ping" (compra 2)
    grupo("g1", 2);
    grupo("g2", 1);
    {
        // The block ends the life of this object before the item is read again, so what the second
        // one finds can only come from the database.
        CadastroItem c;
        ASSERT_TRUE(c.abrir(banco(), "novo", kTipoItemProduto, "CAT", "E1"));
        // An opened item that is not in the database yet is still usable; gravado() turns true
        // with the first successful save.
        EXPECT_FALSE(c.gravado());
        EXPECT_EQ(c.textoQuantidade(false), "0");
        c.item().definir("nome", "PIZZA");
        c.item().definir("barras", "  789  ");
        auto r = c.gravar(banco(), "", "-5", "4", "M1", false); // a sale price below 0 is stored as 0
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        EXPECT_TRUE(c.gravado());
        ASSERT_EQ(c.precos(false).size(), 1);
        // Later steps look the price up by its id, which stays the same across saves.
        const QString p1 = c.precos(false).first()->id();
        EXPECT_EQ(valor("SELECT \"nome\" FROM \"itensprecos\" WHERE \"id\" = ?", {p1}).toString(), " ");
        EXPECT_EQ(valor("SELECT \"barras\" FROM \"itensprecos\" WHERE \"id\" = ?", {p1}).toString(), "789");
        EXPECT_EQ(valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = ?", {p1}).toDouble(), 0);
        // The table's defaults apply to what the save leaves out.
        EXPECT_EQ(valor("SELECT \"icmscsosn\" FROM \"itensprecos\" WHERE \"id\" = ?", {p1}).toString(), "102");
        EXPECT_EQ(valor("SELECT \"barras\" FROM \"itens\" WHERE \"id\" = 'novo'").toString(), "789");
        EXPECT_EQ(linhas("\"precoid\" = ? AND \"operacao\" = 0", {p1}), 1);
        // The -1 keeps a missing balance apart from a real balance of 0.
        EXPECT_EQ(obterSaldoEstoque(p1).value_or(-1), 4);
        // With a single price the boxes write to it: the sale price goes from 0 to 10. The
        // quantity box adds nothing, since this price already has its count.
        ASSERT_TRUE(c.gravar(banco(), "1", "10", c.textoQuantidade(false), "M1", false).ok);
        EXPECT_EQ(linhas("\"precoid\" = ?", {p1}), 1);
        EXPECT_EQ(valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = ?", {p1}).toDouble(), 10);

        // A separate buffer that the item does not know until guardarPreco() hands it over, so a
        // refused price leaves the item as it was.
        RegistroBuffer p2 = c.novoPreco(banco());
        p2.definir("nome", "");
        EXPECT_EQ(CadastroItem::validarPreco(p2, false), "Informe a descrição da variação de Preço.");
        p2.definir("nome", "GRANDE");
        p2.definir("venda", 30);
        p2.definir("barras", " 555 ");
        EXPECT_EQ(CadastroItem::validarPreco(p2, false), "");
        EXPECT_EQ(p2.valor("compra").toDouble(), 0);
        c.guardarPreco(p2);
        // An empty text means the ingredient was accepted; otherwise the text is the message for
        // the user.
        EXPECT_EQ(c.guardarInsumo(banco(), {}, p1, "ping", 0), "Informe um valor maior que zero.");
        EXPECT_EQ(c.guardarInsumo(banco(), {}, p1, "", 1), "Você deve escolher 1 preço/variação.");
        EXPECT_EQ(c.guardarInsumo(banco(), {}, p1, "ping", 1.5), "");
        EXPECT_EQ(c.vincularGrupo(banco(), p1, "g1"), VinculoGrupo::Vinculado);
        EXPECT_EQ(c.vincularGrupo(banco(), p1, "g2"), VinculoGrupo::Vinculado);
        // Only the same group on the same price counts as already linked: g1 may hang on both
        // prices, but not twice on p1.
        EXPECT_EQ(c.vincularGrupo(banco(), p2.id(), "g1"), VinculoGrupo::Vinculado);
        EXPECT_EQ(c.vincularGrupo(banco(), p1, "g1"), VinculoGrupo::JaAssociado);
        // 1.5 units of "ping" at a purchase price of 2 make 3.
        EXPECT_EQ(c.aplicarCustoInsumos(p1), 3);
        // Nothing of it is stored before the save.
        EXPECT_EQ(contar("itensinsumos") + contar("complementos"), 0);
        EXPECT_EQ(contar("itensprecos", "\"itemid\" = 'novo'"), 1);
        // With more than one price there is no single quantity to show, so the box gets a
        // placeholder text that the next save must accept.
        EXPECT_EQ(c.textoQuantidade(false), CadastroItem::textoVariados());
        // With two prices the boxes and the barcode touch neither.
        c.item().definir("barras", "111");
        // The 9 and 99 typed here must not reach either price, or one box would overwrite variants
        // that differ.
        ASSERT_TRUE(c.gravar(banco(), "9", "99", CadastroItem::textoVariados(), "M1", false).ok);
        EXPECT_EQ(valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = ?", {p1}).toDouble(), 10);
        EXPECT_EQ(valor("SELECT \"barras\" FROM \"itensprecos\" WHERE \"id\" = ?", {p2.id()}).toString(), "555");
        // The new price gets its initial count (0: "VARIADOS" is no number).
        EXPECT_EQ(linhas("\"precoid\" = ? AND \"operacao\" = 0", {p2.id()}), 1);
    }
    CadastroItem lido;
    ASSERT_TRUE(lido.abrir(banco(), "novo", kTipoItemProduto, {}, "E1"));
    ASSERT_TRUE(lido.gravado());
    const QList<RegistroBuffer*> precos = lido.precos(false);
    // Asserted before the indexing below, where a shorter list would crash the test run instead of
    // failing it.
    ASSERT_EQ(precos.size(), 2);
    EXPECT_EQ(precos[0]->valor("nome").toString(), " ");
    EXPECT_EQ(precos[1]->valor("nome").toString(), "GRANDE");
    EXPECT_EQ(precos[0]->valor("compra").toDouble(), 3); // the ingredients' cost
    const QList<LinhaInsumo> ins = lido.insumos(precos[0]->id());
    ASSERT_EQ(ins.size(), 1);
    EXPECT_EQ(ins[0].insumoId, "ping");
    EXPECT_EQ(ins[0].quantidade, 1.5);
    EXPECT_EQ(ins[0].nomeItem, "ITEM ING");
    // The line cost is computed on reading, again 1.5 times 2.
    EXPECT_EQ(ins[0].custo, 3);
    QStringList nomes;
    for (const LinhaGrupo& g : lido.grupos(precos[0]->id())) nomes << g.nome;
    EXPECT_EQ(nomes, (QStringList{"GRUPO G2", "GRUPO G1"})); // by the group's order
    ASSERT_EQ(lido.grupos(precos[1]->id()).size(), 1);       // each price its own groups
    // Zero marks the link as still to be uploaded.
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"complementos\" WHERE \"produtoprecoid\" = ? AND \"categoriaid\" = 'g1'",
                    {precos[0]->id()}),
              0);
    EXPECT_FALSE(valor("SELECT \"dataupdate\" FROM \"itensinsumos\"").isNull());
}

// Opening writes nothing: the ingredients' cost becomes the variant's purchase price in the
// window's buffer and reaches the database with the next save.
TEST_F(Itens, CustoDosInsumosSoGravaAoSalvar)
{
    produto("x");
    produto("a", "E1", 1, 1, "CAT", 0, kTipoItemInsumo);
    produto("b", "E1", 1, 1, "CAT", 0, kTipoItemInsumo);
    executar("UPDATE \"itensprecos\" SET \"compra\" = 1 WHERE \"id\" = 'pa'");
    executar("UPDATE \"itensprecos\" SET \"compra\" = 3.5 WHERE \"id\" = 'pb'");
    executar("INSERT INTO \"itensinsumos\" (\"id\", \"precoid\", \"insumoid\", \"quantidade\", \"status\") VALUES "
             "('n1', 'px', 'pa', 2, 1)");
    executar("INSERT INTO \"itensinsumos\" (\"id\", \"precoid\", \"insumoid\", \"quantidade\", \"status\") VALUES "
             "('n2', 'px', 'pb', 1, 1)");
    // Marked removed, so its 9 units must not enter the cost.
    executar("INSERT INTO \"itensinsumos\" (\"id\", \"precoid\", \"insumoid\", \"quantidade\", \"status\") VALUES "
             "('n3', 'px', 'pb', 9, -1)");
    CadastroItem c;
    ASSERT_TRUE(c.abrir(banco(), "ix", kTipoItemProduto, {}, "E1"));
    // 2 x 1 + 1 x 3.5 = 5.5.
    EXPECT_EQ(c.aplicarCustoInsumos("px"), 5.5);
    const QList<LinhaInsumo> l = c.insumos("px");
    ASSERT_EQ(l.size(), 2);
    // Each line's share of the total cost: 2 / 5.5 is 36.36 % and 3.5 / 5.5 is 63.64 %.
    EXPECT_NEAR(l[0].porcentagem, 36.36, 0.01);
    EXPECT_NEAR(l[1].porcentagem, 63.64, 0.01);
    EXPECT_EQ(c.preco("px")->valor("compra").toDouble(), 5.5);
    // The buffer already holds 5.5 while the table keeps the old 2 and no update stamp, which
    // shows that nothing was written.
    EXPECT_EQ(valor("SELECT \"compra\" FROM \"itensprecos\" WHERE \"id\" = 'px'").toDouble(), 2);
    EXPECT_TRUE(valor("SELECT \"dataupdate\" FROM \"itensprecos\" WHERE \"id\" = 'px'").isNull());
    // Only the buffer changes here: the cost drops to 2 x 1 = 2 at once, while the row is marked
    // -1 by the save that follows and is not deleted.
    c.removerInsumo("n2");
    EXPECT_EQ(c.aplicarCustoInsumos("px"), 2);
    ASSERT_TRUE(c.gravar(banco(), "2", "5", "0", "M1", false).ok);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"itensinsumos\" WHERE \"id\" = 'n2'").toInt(), -1);
    // A variant without ingredients keeps the price typed.
    produto("y");
    CadastroItem y;
    ASSERT_TRUE(y.abrir(banco(), "iy", kTipoItemProduto, {}, "E1"));
    // A total of 0 must not be copied into the purchase price; the 2 already there stays.
    EXPECT_EQ(y.aplicarCustoInsumos("py"), 0);
    EXPECT_EQ(y.preco("py")->valor("compra").toDouble(), 2);
}

// A failed save writes nothing of the item, its prices or links and keeps every change for a
// retry; the item never stays without a price.
TEST_F(Itens, GravacaoQueFalhaDesfazTudo)
{
    grupo("g1", 0);
    CadastroItem c;
    ASSERT_TRUE(c.abrir(banco(), "novo", kTipoItemProduto, {}, "E1"));
    c.item().definir("nome", "BOLO");
    // The checks before the write let this through, so the failure comes from the database in the
    // middle of the save.
    c.item().definir("barras", QString(150, '9')); // longer than the column keeps
    auto r = c.gravar(banco(), "1", "2", "3", "M1", false);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.erro.isEmpty());
    // Counts cannot be negative, so a sum of 0 proves that all three tables are empty.
    EXPECT_EQ(contar("itens") + contar("itensprecos") + contar("estoques"), 0);
    // The default price that the failed save would have created must not linger in the buffer
    // either, or a retry could add a second one; the count of 1 below confirms it does not.
    EXPECT_TRUE(c.precos(true).isEmpty());
    EXPECT_FALSE(c.gravado());
    c.item().definir("barras", "123");
    ASSERT_TRUE(c.gravar(banco(), "1", "2", "3", "M1", false).ok);
    EXPECT_EQ(contar("itensprecos", "\"itemid\" = 'novo'"), 1);

    // Now a price change that fails together with a group link: neither is stored.
    const QString p = c.precos(false).first()->id();
    ASSERT_EQ(c.vincularGrupo(banco(), p, "g1"), VinculoGrupo::Vinculado);
    // Points at the item's own buffer, unlike the copy novoPreco() gives, so changes made through
    // it take part in the next save without guardarPreco().
    RegistroBuffer* preco = c.preco(p);
    preco->definir("nome", QString(150, 'N'));
    EXPECT_FALSE(c.gravar(banco(), "1", "7", "3", "M1", false).ok);
    EXPECT_EQ(contar("complementos"), 0);
    // Still the 2 of the last good save, although 7 was in the box.
    EXPECT_EQ(valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = ?", {p}).toDouble(), 2);
    EXPECT_EQ(c.grupos(p).size(), 1); // kept for the retry
    preco->definir("nome", "P");
    ASSERT_TRUE(c.gravar(banco(), "1", "7", "3", "M1", false).ok);
    EXPECT_EQ(contar("complementos", "\"produtoprecoid\" = ?", {p}), 1);
    EXPECT_EQ(valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = ?", {p}).toDouble(), 7);

    // The checks come before any write.
    c.item().definir("nome", "  ");
    EXPECT_EQ(c.gravar(banco(), "1", "7", "3", "M1", false).mensagem, "Informe a descrição do item");
    c.item().definir("nome", "BOLO");
    // The message quotes the text as typed, so the user can see which box is meant.
    EXPECT_EQ(c.gravar(banco(), "1,2,3", "7", "3", "M1", false).mensagem, "\"1,2,3\" não é um valor válido.");
}

// An item whose prices are all inactive shows 0 as its quantity and its save counts what the
// box holds, not a placeholder of 99999.
TEST_F(Itens, PrecosTodosInativos)
{
    produto("z");
    executar("UPDATE \"itensprecos\" SET \"status\" = 0 WHERE \"id\" = 'pz'");
    CadastroItem c;
    ASSERT_TRUE(c.abrir(banco(), "iz", kTipoItemProduto, {}, "E1"));
    // false leaves inactive prices out, true includes them.
    EXPECT_TRUE(c.precos(false).isEmpty());
    EXPECT_EQ(c.precos(true).size(), 1);
    const QString qtd = c.textoQuantidade(false);
    EXPECT_EQ(qtd, "0");
    ASSERT_TRUE(c.gravar(banco(), "1", "2", qtd, "M1", false).ok);
    ASSERT_EQ(c.precos(false).size(), 1);
    const QString novo = c.precos(false).first()->id();
    // The save adds a price because no active one is left; the inactive "pz" is not brought back.
    EXPECT_NE(novo, "pz");
    EXPECT_EQ(valor("SELECT \"quantidade\" FROM \"estoques\" WHERE \"precoid\" = ?", {novo}).toDouble(), 0);
}

// Linking a group unlinked before reactivates its row; a group whose category was deactivated
// leaves the list although its link stays active.
TEST_F(Itens, GruposDeComplementos)
{
    produto("x");
    grupo("g1", 0);
    grupo("g2", 1, 0);
    executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"produtoprecoid\", \"status\") VALUES "
             "('L1', 'g1', 'px', -1)");
    executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"produtoprecoid\", \"status\") VALUES "
             "('L2', 'g2', 'px', 1)");
    CadastroItem c;
    ASSERT_TRUE(c.abrir(banco(), "ix", kTipoItemProduto, {}, "E1"));
    // Both links are hidden for different reasons: L1 is itself removed, while L2 is active but
    // its group g2 is not.
    EXPECT_TRUE(c.grupos("px").isEmpty());
    ASSERT_EQ(c.vincularGrupo(banco(), "px", "g1"), VinculoGrupo::Vinculado);
    ASSERT_EQ(c.grupos("px").size(), 1);
    // The old row's id shows that it was reused. A new row would leave two links for one pair of
    // price and group, and the count of 2 below would fail.
    EXPECT_EQ(c.grupos("px").first().vinculoId, "L1");
    ASSERT_TRUE(c.gravar(banco(), "2", "5", "0", "M1", false).ok);
    EXPECT_EQ(contar("complementos"), 2);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"complementos\" WHERE \"id\" = 'L1'").toInt(), 1);
    c.desvincularGrupo("L1");
    ASSERT_TRUE(c.gravar(banco(), "2", "5", "0", "M1", false).ok);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"complementos\" WHERE \"id\" = 'L1'").toInt(), -1);
    // Neither of the two saves touched L2, although the item's list does not show it.
    EXPECT_EQ(valor("SELECT \"status\" FROM \"complementos\" WHERE \"id\" = 'L2'").toInt(), 1);
}

// The stock tab: the balance of Q11's routine, the movements of the variant newest first, and
// the removal that refuses counts.
TEST_F(Itens, AbaDeEstoque)
{
    produto("x");
    movimento("c1", "px", kOperacaoContagem, 10, as(8));
    movimento("e1", "px", kOperacaoEntrada, 5, as(9));
    movimento("s1", "px", kOperacaoSaida, 2, as(10));
    // A movement at a property other than the one the rest use.
    movimento("fora", "px", kOperacaoEntrada, 1, as(11), "E1", "SEM-IMOVEL");
    CadastroItem c;
    ASSERT_TRUE(c.abrir(banco(), "ix", kTipoItemProduto, {}, "E1"));
    EXPECT_EQ(c.textoQuantidade(false), textoQuantidadeEstoque(obterSaldoEstoque("px").value()));
    // 10 counted, plus 5, minus 2, plus 1: the entry at SEM-IMOVEL is part of this balance,
    // although the movement list below does not return it.
    EXPECT_EQ(c.textoQuantidade(false), "14");
    EXPECT_EQ(listar(consultaMovimentosDoPreco("px"), "id"), (QStringList{"s1", "e1", "c1"}));
    EXPECT_EQ(listar(consultaMovimentosDoPreco("px"), "imovelnome").first(), "LOJA");
    // A count is the base the balance starts from, so it is refused with its own result, distinct
    // from an unknown id.
    EXPECT_EQ(removerMovimentoEstoque(banco(), "c1"), RemocaoMovimento::Contagem);
    EXPECT_EQ(removerMovimentoEstoque(banco(), "nada"), RemocaoMovimento::NaoEncontrado);
    EXPECT_EQ(removerMovimentoEstoque(banco(), "e1"), RemocaoMovimento::Removido);
    // 14 less the removed 5. The item was not reopened, so the text is read from the movements
    // each time and not kept in the buffer.
    EXPECT_EQ(c.textoQuantidade(false), "9");
    // The removal is marked for upload like any other change.
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"estoques\" WHERE \"id\" = 'e1'").toInt(), 0);
    // An inactive price shows no movements, though its rows are still in the table.
    executar("UPDATE \"itensprecos\" SET \"status\" = 0 WHERE \"id\" = 'px'");
    EXPECT_TRUE(listar(consultaMovimentosDoPreco("px"), "id").isEmpty());
}

// The finance tab lists the item's entries above status 0, with the sum of their active
// settlements.
TEST_F(Itens, AbaFinanceira)
{
    executar("INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('P1', 'ANA')");
    // An entry with a settlement id pays off another one and is stored here under the item
    // "outro". The sum therefore has to follow quitacaoid and not the item.
    const auto lanc = [this](const QString& id, int operacao, double v, int status, const QVariant& quitacao) {
        executar("INSERT INTO \"lancamentos\" (\"id\", \"itemid\", \"operacao\", \"valor\", \"status\", \"quitacaoid\", "
                 "\"pessoaid\") VALUES (?, ?, ?, ?, ?, ?, 'P1')",
                 {id, quitacao.isNull() ? QVariant("ix") : QVariant("outro"), operacao, v, status, quitacao});
    };
    lanc("a", 2, 100, 1, {});
    lanc("b", 7, 10, 0, {});
    lanc("q1", 1, 30, 1, "a");
    lanc("q2", 1, 20, 1, "a");
    lanc("q3", 1, 50, 0, "a");
    EXPECT_EQ(listar(consultaLancamentosDoItem("ix"), "id"), QStringList{"a"});
    // 30 + 20; q3 has status 0 and does not count as paid.
    EXPECT_EQ(listar(consultaLancamentosDoItem("ix"), "valorquitado").first().toDouble(), 50);
    EXPECT_EQ(listar(consultaLancamentosDoItem("ix"), "operacaonome").first(), "Contas a Receber");
    EXPECT_EQ(listar(consultaLancamentosDoItem("ix"), "pessoanome").first(), "ANA");
}

TEST(ItensRegras, NomeValoresEAbas)
{
    // With the flag set, accents are stripped as well; quotes, apostrophes and outer blanks go in
    // this call too.
    EXPECT_EQ(limparNomeItem("  \"PÃO FRANCÊS\" d'água ", true), "PAO FRANCES dagua");
    EXPECT_EQ(limparNomeItem("PÃO", false), "PÃO");
    const struct
    {
        const char* texto;
        std::optional<double> valor;
    } valores[] = {{"", 0.0}, {" ", 0.0}, {"12,5", 12.5}, {"-3", 0.0}, {"+4", 4.0}, {",", std::nullopt}, {"1,2,3", std::nullopt},
                   // typed junk never becomes a price
                   {"abc", std::nullopt}, {"1e20", std::nullopt}, {"-0", std::nullopt}, {"2.500", 2500.0}};
    // An empty optional is a refusal and 0.0 an accepted zero, so "abc" and "-3" must not be
    // confused: the first is refused, the second becomes 0.
    for (const auto& v : valores) EXPECT_EQ(lerValorCaixa(v.texto), v.valor) << v.texto;
    // The flag makes the point a decimal one, as quantities use it: "2.500" is 2.5 here but 2500
    // as a price.
    EXPECT_EQ(lerValorCaixa("2.500", true), 2.5);
    const struct
    {
        int tipo;
        bool gravado;
        AbasItem abas; // precos, complementos, insumos, estoque, financeiro, fiscal
    } abas[] = {
        {kTipoItemProduto, false, {}},
        {kTipoItemProduto, true, {true, true, true, true, false, true}},
        {kTipoItemComplemento, true, {true, false, true, true, false, true}},
        {kTipoItemServico, true, {true, false, false, false, false, true}},
        {kTipoItemPatrimonial, true, {true, false, true, true, true, true}},
    };
    for (const auto& a : abas) {
        // An item that was never saved shows none of these tabs, whatever its kind.
        const AbasItem r = abasDoItem(a.tipo, a.gravado);
        EXPECT_EQ(std::tie(r.precos, r.complementos, r.insumos, r.estoque, r.financeiro, r.fiscal),
                  std::tie(a.abas.precos, a.abas.complementos, a.abas.insumos, a.abas.estoque, a.abas.financeiro,
                           a.abas.fiscal))
            << a.tipo;
    }
    EXPECT_EQ(tipoCategoriaDoItem(kTipoItemPatrimonial), "itenspatrimoniais");
    EXPECT_EQ(tipoCategoriaDoItem(2), "produtos");
}

TEST(ItensRegras, CSOSN)
{
    // Tax substitution shifts the first three codes by 100: 101, 102 and 103 become 201, 202 and
    // 203. An empty or unknown situation falls back to 102.
    const struct
    {
        const char* situacao;
        bool st;
        int credito;
        int codigo;
    } casos[] = {
        {"TRIBUTADO", false, kCreditoSim, 101}, {"TRIBUTADO", false, kCreditoNao, 102},
        {"ISENTO", false, kCreditoSim, 103},    {"TRIBUTADO", true, kCreditoSim, 201},
        {"TRIBUTADO", true, kCreditoNao, 202},  {"ISENTO", true, kCreditoSim, 203},
        {"IMUNE", true, kCreditoSim, 300},      {"NÃO TRIBUTADO", false, kCreditoNao, 400},
        {"SUBSTITUIÇÃO", true, kCreditoNao, 500}, {"OUTROS", false, kCreditoSim, 900},
        {"", true, kCreditoSim, 102},           {"QUALQUER", false, kCreditoNao, 102},
    };
    for (const auto& c : casos) {
        const QString s = QString::fromUtf8(c.situacao);
        EXPECT_EQ(calcularCSOSN(s, c.st, c.credito), c.codigo) << c.situacao;
        // The code shows the choices that give it back.
        if (s.isEmpty() || s == "QUALQUER") continue;
        // Displaying a code and calculating it again must return the same code. The choices
        // themselves are not compared, only the result.
        const std::optional<ControlesCSOSN> ctl = exibirCSOSN(c.codigo);
        // Asserted because the optional is dereferenced next.
        ASSERT_TRUE(ctl) << c.codigo;
        EXPECT_EQ(calcularCSOSN(ctl->situacao, ctl->gerarST, ctl->credito), c.codigo);
        EXPECT_TRUE(descricaoCSOSN(c.codigo).startsWith(QString::number(c.codigo) + " - "));
    }
    EXPECT_FALSE(exibirCSOSN(999));
    EXPECT_EQ(descricaoCSOSN(999), "");
    const VisibilidadeCSOSN sub = ajustarControlesCSOSN(QString::fromUtf8("SUBSTITUIÇÃO"));
    // Substitution has a single code, 500, so neither further choice is offered.
    EXPECT_FALSE(sub.gerarST || sub.credito);
    EXPECT_EQ(exibirCSOSN(500)->situacao, QString::fromUtf8("SUBSTITUIÇÃO"));
    const VisibilidadeCSOSN isento = ajustarControlesCSOSN("ISENTO");
    // ISENTO still depends on substitution (103 or 203), but the credit choice is hidden.
    EXPECT_TRUE(isento.gerarST && !isento.credito);

    // Eight digits or nothing at all raise no warning; four digits do. The second argument is the
    // product name quoted in the message.
    EXPECT_EQ(avisoNCM("12345678", "X"), "");
    EXPECT_EQ(avisoNCM("", "X"), "");
    EXPECT_TRUE(avisoNCM("1234", "PAO").startsWith("NCM do produto \"PAO\" Inválido!\r\r"));
    EXPECT_EQ(avisoCEST("", "X"), "");
    // Eight digits, accepted for an NCM above, are a mistake for a CEST.
    EXPECT_FALSE(avisoCEST("12345678", "X").isEmpty());
    // The code needs six characters and must begin with the chosen CST: "000001" fits "000",
    // "010001" belongs to another one, and "00001" begins correctly but is one short. With no CST
    // chosen, that is what gets reported.
    EXPECT_EQ(validarCClassTrib("000", "000001"), FalhaClassTrib::Nenhuma);
    EXPECT_EQ(validarCClassTrib("000", "010001"), FalhaClassTrib::OutroCST);
    EXPECT_EQ(validarCClassTrib("000", "00001"), FalhaClassTrib::Tamanho);
    EXPECT_EQ(validarCClassTrib("", "000001"), FalhaClassTrib::SemCST);
    EXPECT_EQ(mensagemCClassTrib(FalhaClassTrib::OutroCST, "000"),
              "O Código de Classificação Tributária deve começar com *000* por ter classificado como: \"Tributação integral\"");
    EXPECT_EQ(descricaoCSTIBSCBS("999"), "* CST IBS/CBS Não Definido *");
    EXPECT_TRUE(cstIBSCBSValido("830"));
}

// The price search: one row per active price of an active item of the kinds asked for.
TEST_F(Itens, PesquisaDePrecosEComplementos)
{
    produto("c", "E1", 1, 0, "CAT", 0, kTipoItemComplemento);
    preco("pc2", "ic");
    preco("pc3", "ic");
    executar("UPDATE \"itensprecos\" SET \"status\" = 0 WHERE \"id\" = 'pc3'");
    produto("n", "E1", 1, 0, "CAT", 0, kTipoItemInsumo);
    produto("o", "E2", 1, 0, "CAT", 0, kTipoItemComplemento);
    produto("d", "E1", 0, 0, "CAT", 0, kTipoItemComplemento);
    // "pc3" is inactive, "po" belongs to E2 and the item of "pd" is inactive, which leaves two.
    EXPECT_EQ(listar(consultaPrecos({{kTipoItemComplemento}, "", "E1"}), "precoid"), (QStringList{"pc", "pc2"}));
    EXPECT_EQ(listar(consultaPrecos({{kTipoItemInsumo}, "", "E1"}), "precoid"), QStringList{"pn"});
    // An empty kind list and an empty company restrict nothing: "pc", "pc2", "pn" and "po" remain,
    // and the inactive ones stay out.
    EXPECT_EQ(listar(consultaPrecos({{}, "", ""}), "precoid").size(), 4);
    EXPECT_EQ(listar(consultaPrecos({{kTipoItemComplemento, kTipoItemInsumo}, "preco pc2", "E1"}), "itemid"),
              QStringList{"ic"});
    // The apostrophe is plain search text: the query still opens, which listar() checks, and finds
    // nothing.
    EXPECT_EQ(listar(consultaPrecos({{}, "o'", "E1"}), "precoid"), QStringList{});

    // A complement without a price gets one whose id derives from the item's.
    EXPECT_EQ(precoDoComplemento(banco(), "nova", {}), gerarMD5("nova", 1));
    // A price already chosen is kept; without one the item's existing price is taken, so no second
    // one is created.
    EXPECT_EQ(precoDoComplemento(banco(), "ic", "pc2"), "pc2");
    EXPECT_EQ(precoDoComplemento(banco(), "ic", {}), "pc");
    // Zero means that the link has no price of its own and takes the complement's 4.5. A negative
    // one is cut to 0, and a positive one wins.
    EXPECT_EQ(precoDoVinculo(0, 4.5), 4.5);
    EXPECT_EQ(precoDoVinculo(-5, 4.5), 0);
    EXPECT_EQ(precoDoVinculo(2, 4.5), 2);
}

// Links written for a category that was never saved are taken away: the unsent ones deleted,
// one already sent marked removed so the removal travels; a saved category keeps its links.
TEST_F(Itens, VinculosDeCategoriaNaoGravada)
{
    // The links vary in two respects: whether their category gets saved and whether they were
    // already sent.
    const auto link = [this](const QString& id, const QString& cat, int sincronizado) {
        executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"status\", \"sincronizado\") "
                 "VALUES (?, ?, 'pc', 1, ?)",
                 {id, cat, sincronizado});
    };
    link("a", "nova", 0);
    link("b", "nova", 1);
    link("c", "CAT", 0);
    categoria("CAT");
    ASSERT_TRUE(descartarVinculosSemCategoria(banco(), "nova"));
    // The category exists by now, so this call must succeed without touching link "c".
    ASSERT_TRUE(descartarVinculosSemCategoria(banco(), "CAT"));
    EXPECT_EQ(contar("complementos", "\"id\" = 'a'"), 0);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"complementos\" WHERE \"id\" = 'b'").toInt(), -2);
    // Sent once already, so it goes back to 0 to be uploaded again with its removed status.
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"complementos\" WHERE \"id\" = 'b'").toInt(), 0);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"complementos\" WHERE \"id\" = 'c'").toInt(), 1);
    EXPECT_TRUE(complementoJaVinculado(banco(), "CAT", "pc"));
    // The row of "b" is still in the table, but at status -2 it no longer counts as a link.
    EXPECT_FALSE(complementoJaVinculado(banco(), "nova", "pc"));
}
