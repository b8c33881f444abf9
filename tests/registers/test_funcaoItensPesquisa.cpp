/*
 * Exercises the item list of the register window and the batch tools that run over it, against a
 * test database. The fixture seeds items of two companies, shared ones and removed ones;
 * abrirLista reads them into a model and indexes those same rows, so a filter can then be judged
 * row by row without a new query. The batch tests call the tools with item ids or with a code,
 * then read columns back to see what was written and what was left alone. A write shows as
 * sincronizado falling from 1 to 0, so tests that watch for it first set the column to 1. The last
 * part covers the fiscal report as text and as a spreadsheet, whose file is reopened as a zip.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/records/modeloConsulta.h"
#include "registers/estoqueDeTeste.h"
#include "registers/itens/funcaoItens.h"
#include "registers/itens/funcaoItensFerramentas.h"
#include "registers/itens/funcaoItensPesquisa.h"
#include "registers/itens/planilhaXlsx.h"

#include <functional>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {
// A few items of two companies and shared ones, with prices of both statuses.
class ItensPesquisa : public EstoqueFixture
{
protected:
    // The base SetUp has to run first, since the statements after it already work through banco().
    // The rows below are chosen so that a filter that looks at the wrong column or company gives a
    // visibly different list.
    void SetUp() override
    {
        EstoqueFixture::SetUp();
        // These two tables come on top of what the base fixture prepares: locais receives a row
        // below, and the rights test writes to permissoes.
        criarTabelasTeste(banco(), {"locais", "permissoes"});
        // The account's administrator runs the tools (an employee's rights are tried on their own).
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        // The category is then renamed so that its name differs from its id. A search for
        // "geladas" can therefore succeed only through the joined name, not through the id BEB.
        categoria("BEB");
        executar("UPDATE \"categorias\" SET \"nome\" = 'BEBIDAS GELADAS' WHERE \"id\" = 'BEB'");
        executar("INSERT INTO \"locais\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('L1', 'E1', 'COZINHA', 1)");
        // Each text sits in one column only: "SAO JOSE" can be found through obs alone, "massa
        // leve" through descricao, "7891000" through barras.
        item("ipao", "E1", "PÃO FRANCÊS", 0, 1, "CAT", "7891000", "", "massa leve", "PADARIA SÃO JOSÉ");
        // This name has a hyphen, while the manufacturer has a space and the next item has
        // neither. The three spellings of the same words tell literal, partial and joined searches
        // apart.
        item("icoca", "E1", "COCA-COLA LATA 350", 0, 1, "BEB", "789222", "COCA COLA", "", "");
        item("icocacola", "E1", "COCACOLA ZERO", 0, 1, "BEB", "", "", "", "");
        item("iborda", "E1", "BORDA DE CATUPIRY", 1, 1, "CAT", "", "", "", "");
        item("ientrega", "E1", "TAXA D'ENTREGA", 4, 1, "", "", "", "", "");
        item("ifarinha", "E1", "FARINHA", 3, 0, "CAT", "", "", "", "");
        // A shared item is stored with either a NULL or an empty company id. This row has the
        // first form and the next one the second, and both must be listed for E1.
        item("imesa", QVariant(), "MESA", 5, 1, "", "", "", "", "", 1);
        item("icadeira", "", "CADEIRA", 5, 1, "", "", "", "", "", 1);
        item("ioutra", "E2", "PÃO DA OUTRA", 0, 1, "CAT", "", "", "", "");
        item("iremovido", "E1", "PÃO REMOVIDO", 0, -2, "CAT", "", "", "", "");
        item("ifora", "E1", "PÃO FORA", 0, -1, "CAT", "", "", "", "");
        // ipao is the one item with a delivery place and with controlarentrega set, so the filter
        // on that column must list it alone.
        executar("UPDATE \"itens\" SET \"controlarestoque\" = 1, \"controlarentrega\" = 1, \"localid\" = 'L1' "
                 "WHERE \"id\" = 'ipao'");
        // The highest cost and the highest sale price lie on different rows: cost 2 and sale 5
        // here, cost 3 and sale 4 on the next. The list must show 3 and 5, so each maximum is
        // taken by itself and not from one chosen price.
        preco("pcoca1", "icoca", 2, 5);
        preco("pcoca2", "icoca", 3, 4);
        preco("pcoca3", "icoca", 9, 9);
        // Made inactive after its insert. If its status were ignored, both maxima would become 9.
        executar("UPDATE \"itensprecos\" SET \"status\" = 0 WHERE \"id\" = 'pcoca3'");
    }
    // The company is a QVariant so that a real NULL can be stored, which a QString could not tell
    // from an empty text at the call.
    void item(const QString& id, const QVariant& empresa, const QString& nome, int tipo, int status, const QString& cat,
              const QString& barras, const QString& fabricante, const QString& descricao, const QString& obs,
              int controlar = 0)
    {
        executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", \"categoriaid\", \"barras\", "
                 "\"fabricante\", \"descricao\", \"obs\", \"controlarestoque\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, empresa, nome, tipo, status, cat, barras, fabricante, descricao, obs, controlar});
    }
    // Reads the list as the window does and leaves lista and condicao ready. It returns void
    // because ASSERT_TRUE needs that, and a failed assertion leaves this helper only, not the
    // calling test.
    void abrirLista()
    {
        QString erro;
        ListaItens lidos;
        ASSERT_TRUE(lerListaItens(&lidos, &erro)) << erro.toStdString();
        lista.definirLinhas(lidos.campos, std::move(lidos.linhas), "nome");
        // Indexing comes after the rows are set, because the index is built from the model and
        // aceita is later asked by the model's row numbers.
        condicao.indexar(lista);
    }
    // Gives the ids that pass the filter, sorted so that comparisons do not depend on the list's
    // order. The filter stays defined in condicao afterwards, which the narrowing test relies on.
    QStringList aceitos(const FiltroItens& f)
    {
        condicao.definir(f);
        QStringList r;
        for (int l = 0; l < lista.linhas(); ++l)
            if (condicao.aceita(l)) r << lista.valor(l, "id").toString();
        r.sort();
        return r;
    }
    // Table and column names are joined into the text because SQL parameters can stand only for
    // values; the id is bound.
    QVariant coluna(const QString& tabela, const QString& id, const QString& c)
    {
        return valor("SELECT \"" + c + "\" FROM \"" + tabela + "\" WHERE \"id\" = ?", {id});
    }
    // Makes every change of that item fail, as a database failure half-way through a run.
    void falharAoGravar(const QString& tabela, const QString& id)
    {
        // The exception has to exist before the trigger, whose body refers to it by name.
        executar("CREATE EXCEPTION \"falha_teste\" 'falha de teste'");
        // The trigger fires for each updated row but raises for the given id alone. Other rows of
        // the same run can be written, which leaves something that a rollback must undo. Inserts
        // are not affected.
        executar("CREATE TRIGGER \"falha_" + tabela + "\" FOR \"" + tabela + "\" BEFORE UPDATE AS BEGIN "
                 "IF (NEW.\"id\" = '" + id + "') THEN EXCEPTION \"falha_teste\"; END");
    }
    // condicao answers by row number of lista, so the two belong together: new rows in the model
    // call for a new indexing.
    ModeloConsulta lista;
    CondicaoItens condicao;
};

// Starts from the defaults of FiltroItens with company E1 and lets the caller change what the case
// is about. With no change it lists the active items of E1 and the shared ones, of any type.
FiltroItens filtro(std::function<void(FiltroItens&)> f = {})
{
    FiltroItens r;
    r.empresaId = "E1";
    if (f) f(r);
    return r;
}
}

// The list holds every item not removed, of every company, with the category's and place's
// names and the highest active prices; removed ones (-1, -2) are never read.
TEST_F(ItensPesquisa, ListaLeItensNaoRemovidosComPrecos)
{
    abrirLista();
    QStringList ids;
    for (int l = 0; l < lista.linhas(); ++l) ids << lista.valor(l, "id").toString();
    // Eleven items are inserted and two have a negative status, which leaves nine. The inactive
    // ifarinha (status 0) is still among them, as is the other company's item.
    EXPECT_EQ(ids.size(), 9);
    EXPECT_FALSE(ids.contains("iremovido"));
    EXPECT_FALSE(ids.contains("ifora"));
    EXPECT_TRUE(ids.contains("ioutra"));
    // ids was filled in row order, so a position in it is also a row number of lista.
    const int coca = ids.indexOf("icoca");
    EXPECT_EQ(lista.valor(coca, "compra").toDouble(), 3); // the inactive price (9) does not count
    EXPECT_EQ(lista.valor(coca, "venda").toDouble(), 5);
    EXPECT_EQ(lista.valor(coca, "categorianome").toString(), "BEBIDAS GELADAS");
    // An item without prices still has its row, and its price reads as zero.
    EXPECT_EQ(lista.valor(ids.indexOf("imesa"), "venda").toDouble(), 0);
    EXPECT_EQ(lista.valor(ids.indexOf("ipao"), "localnome").toString(), "COZINHA");
    // Every column of the item, the long texts (read apart) on their own rows.
    for (const QString& c : colunasTabelaSchema("itens")) EXPECT_GE(lista.indiceCampo(c), 0) << c.toStdString();
    // A filled row and an empty one are both checked, since texts fetched apart could otherwise
    // end up on a neighbouring item.
    EXPECT_EQ(lista.valor(ids.indexOf("ipao"), "descricao").toString(), "massa leve");
    EXPECT_EQ(lista.valor(ids.indexOf("ipao"), "obs").toString(), "PADARIA SÃO JOSÉ");
    EXPECT_EQ(lista.valor(coca, "descricao").toString(), "");
    EXPECT_EQ(lista.valor(coca, "fabricante").toString(), "COCA COLA");
}

// The first screen is the head of the whole list: the same fields and joined values in the same
// order; fewer rows than asked is the whole list. Its rows indexed apart (on a pool thread, as
// the window does) pass the same conditions as the rows indexed in a model.
TEST_F(ItensPesquisa, PrimeiraTelaEhOInicioDaLista)
{
    // Fills the fixture's model too, which aceitos uses as the reference further down.
    abrirLista();
    ListaItens inteira, inicio;
    QString erro;
    ASSERT_TRUE(lerListaItens(&inteira, &erro)) << erro.toStdString();
    bool completa = false;
    // Asking for 50 when there are nine rows must set completa, which tells the caller that no
    // second read is needed.
    ASSERT_TRUE(lerInicioListaItens(&inicio, 50, &completa, &erro)) << erro.toStdString();
    EXPECT_TRUE(completa);
    // Fields and row counts are asserted, not just expected, because the loops below index both
    // lists with the same positions.
    ASSERT_EQ(inicio.campos, inteira.campos);
    ASSERT_EQ(inicio.linhas.size(), inteira.linhas.size());
    for (int l = 0; l < inteira.linhas.size(); ++l)
        for (int c = 0; c < inteira.campos.size(); ++c)
            // Of the same type too: a NULL of a column is the same NULL in both reads.
            EXPECT_TRUE(inicio.linhas[l][c] == inteira.linhas[l][c] && inicio.linhas[l][c].isNull() == inteira.linhas[l][c].isNull())
                << inteira.campos[c].toStdString() << " " << inteira.linhas[l][0].toString().toStdString() << ": "
                << inicio.linhas[l][c].toString().toStdString() << " / " << inteira.linhas[l][c].toString().toStdString();

    // With a limit of 2 there are rows left over, so completa must turn false although it was true
    // from the call before.
    ASSERT_TRUE(lerInicioListaItens(&inicio, 2, &completa, &erro)) << erro.toStdString();
    EXPECT_FALSE(completa);
    ASSERT_EQ(inicio.linhas.size(), 2);
    const int id = static_cast<int>(inicio.campos.indexOf("id"));
    // Name order puts "BORDA DE CATUPIRY" and then "CADEIRA" first. The insert order would have
    // given ipao and icoca.
    EXPECT_EQ(inicio.linhas[0][id].toString(), "iborda");
    EXPECT_EQ(inicio.linhas[1][id].toString(), "icadeira");

    // This index is built straight from the read rows, without a model, and then moved into
    // another condition. After the move only adotada is used.
    CondicaoItens apartada;
    apartada.indexar(inteira);
    CondicaoItens adotada;
    adotada.adotarIndice(std::move(apartada));
    for (const FiltroItens& f : {filtro(), filtro([](auto& f) { f.texto = "pao"; }),
                                 filtro([](auto& f) { f.categoria = "geladas"; }),
                                 filtro([](auto& f) { f.texto = "ipao"; }), filtro([](auto& f) { f.status = 0; })}) {
        // The same filter runs through two indexes, one adopted and one built from the model. The
        // results are compared by id, sorted on both sides.
        adotada.definir(f);
        QStringList r;
        for (int l = 0; l < inteira.linhas.size(); ++l)
            if (adotada.aceita(l)) r << inteira.linhas[l][id].toString();
        r.sort();
        EXPECT_EQ(r, aceitos(f)) << f.texto.toStdString();
    }
    // The row number found through the adopted index must also hold in the model, which works
    // because both reads return the rows in the same order.
    EXPECT_EQ(adotada.linhaDoId("icoca"), lista.localizar("id", "icoca"));
}

// Each narrowing of the window as a condition over the loaded rows.
TEST_F(ItensPesquisa, FiltrosSobreAsLinhasCarregadas)
{
    abrirLista();
    // Left out are ifarinha, which is inactive, and ioutra, which belongs to E2. The shared
    // icadeira and imesa count as items of E1 here.
    const QStringList ativosE1 = {"iborda", "icadeira", "icoca", "icocacola", "ientrega", "imesa", "ipao"};
    struct Caso
    {
        // Printed when a case fails, as the cases share one loop and the line number alone would
        // not tell which it was.
        const char* nome;
        FiltroItens f;
        QStringList esperado;
    };
    // An id counts only when it equals the whole text, apart from case and outer spaces: "
    // ICOCACOLA " finds icocacola, but "IBORD" does not find iborda. The other texts match as a
    // part, so "789222" is found in a barcode. A typed asterisk stands for any run of characters
    // even without partial search: "BORDA*CATU" passes over " DE ".
    const QList<Caso> casos = {
        {"sem tipo: todos os tipos da empresa e os compartilhados", filtro(), ativosE1},
        {"produtos e serviços", filtro([](auto& f) { f.tipos = {kTipoItemProduto, kTipoItemServico}; }),
         {"icoca", "icocacola", "ientrega", "ipao"}},
        {"complementos", filtro([](auto& f) { f.tipos = {kTipoItemComplemento}; }), {"iborda"}},
        {"texto sem acento acha o nome acentuado", filtro([](auto& f) { f.texto = "pao frances"; }), {"ipao"}},
        {"texto no código de barras", filtro([](auto& f) { f.texto = "789222"; }), {"icoca"}},
        {"texto na descrição e nas observações", filtro([](auto& f) { f.texto = "SAO JOSE"; }), {"ipao"}},
        {"texto igual ao id em maiúsculas", filtro([](auto& f) { f.texto = "  ICOCACOLA "; }), {"icocacola"}},
        {"parte de um id não acha", filtro([](auto& f) { f.texto = "IBORD"; }), {}},
        {"apóstrofo", filtro([](auto& f) { f.texto = "D'ENTREGA"; }), {"ientrega"}},
        {"sem busca parcial o espaço é literal", filtro([](auto& f) { f.texto = "COCA LATA"; }), {}},
        {"busca parcial: palavras em ordem", filtro([](auto& f) {
             // In partial search a single space separates pieces that must appear in order.
             // "COCA-COLA LATA 350" holds COCA and later LATA, so it matches here, while the
             // literal "COCA LATA" of the case before occurs nowhere.
             f.texto = "COCA LATA";
             f.buscaParcial = true;
         }),
         {"icoca"}},
        {"busca parcial: fora de ordem não acha", filtro([](auto& f) {
             // After LATA the name has only " 350" left, so COCA is not found again. The
             // manufacturer "COCA COLA" does not complete the match either.
             f.texto = "LATA COCA";
             f.buscaParcial = true;
         }),
         {}},
        {"busca parcial: dois espaços juntam as palavras", filtro([](auto& f) {
             // Two spaces join their neighbours into one piece, COCACOLA. That finds "COCACOLA
             // ZERO" and leaves out "COCA-COLA LATA 350", where the hyphen stands between the
             // words.
             f.texto = "COCA  COLA";
             f.buscaParcial = true;
         }),
         {"icocacola"}},
        {"asterisco digitado", filtro([](auto& f) { f.texto = "BORDA*CATU"; }), {"iborda"}},
        {"categoria por parte do nome", filtro([](auto& f) { f.categoria = "geladas"; }), {"icoca", "icocacola"}},
        {"fabricante", filtro([](auto& f) { f.fabricante = "coca"; }), {"icoca"}},
        {"inativos", filtro([](auto& f) { f.status = 0; }), {"ifarinha"}},
        {"controle de estoque habilitado", filtro([](auto& f) { f.controlarestoque = "1"; }),
         {"icadeira", "imesa", "ipao"}},
        {"controle de estoque desabilitado", filtro([](auto& f) { f.controlarestoque = "0"; }),
         {"iborda", "icoca", "icocacola", "ientrega"}},
        {"controle de produção habilitado", filtro([](auto& f) { f.controlarentrega = "1"; }), {"ipao"}},
        {"outra empresa: os dela e os compartilhados",
         filtro([](auto& f) {
             // "PÃO FRANCÊS" would match the text but belongs to E1. The shared items stay in
             // scope for E2 and drop out by the text.
             f.empresaId = "E2";
             f.texto = "pão";
         }),
         {"ioutra"}},
        {"sem empresa: todas", filtro([](auto& f) {
             // An empty company id lifts the company condition altogether. "PÃO REMOVIDO" and "PÃO
             // FORA" still do not show, since they were not loaded in the first place.
             f.empresaId.clear();
             f.texto = "pão";
         }),
         {"ioutra", "ipao"}},
        {"vários filtros juntos", filtro([](auto& f) {
             // The conditions are combined with "and": both drinks pass the type and the category,
             // and "zero" then leaves only icocacola.
             f.tipos = {kTipoItemProduto};
             f.categoria = "BEB";
             f.texto = "zero";
         }),
         {"icocacola"}},
    };
    for (const Caso& c : casos) {
        QStringList esperado = c.esperado;
        // aceitos returns sorted ids, so the expected ones are sorted too and a case may list them
        // in any order.
        esperado.sort();
        EXPECT_EQ(aceitos(c.f), esperado) << c.nome;
    }
}

// A keystroke that only lengthens the text narrows: every row it lists was listed before, save
// the one whose id equals the text, so a pass may look at those rows alone.
TEST_F(ItensPesquisa, TextoMaisLongoSoEstreita)
{
    abrirLista();
    // Builds filters that differ in nothing but the text and the search mode, so a change in the
    // answer comes from these two.
    auto texto = [](const char* t, bool parcial = false) {
        return filtro([=](FiltroItens& f) {
            f.texto = QString::fromUtf8(t);
            f.buscaParcial = parcial;
        });
    };
    struct Caso
    {
        const char* nome;
        FiltroItens antes, depois;
        // Tells whether going from antes to depois may reuse the rows already listed instead of
        // passing over the whole list.
        bool estreita;
    };
    // Deleting a letter cannot narrow: rows with COC but without COCA were dropped before and
    // would be missed. The last case lengthens the text as well, yet the changed type alone is
    // enough to refuse.
    const QList<Caso> casos = {
        {"do vazio a um texto", texto(""), texto("pão"), true},
        {"uma letra a mais", texto("CO"), texto("COC"), true},
        {"texto apagado", texto("COCA"), texto("COC"), false},
        {"outro texto", texto("COCA"), texto("PÃO"), false},
        {"o id completado", texto("ICOCACOL"), texto("ICOCACOLA"), true},
        {"busca parcial: último pedaço mais longo", texto("COCA LA", true), texto("COCA LAT", true), true},
        {"busca parcial: um pedaço a mais", texto("COCA", true), texto("COCA LATA", true), false},
        {"tipo mudou", texto("CO"), filtro([](FiltroItens& f) {
             f.texto = "COC";
             f.tipos = {kTipoItemProduto};
         }),
         false},
    };
    for (const Caso& c : casos) {
        const QStringList antes = aceitos(c.antes);
        const QStringList depois = aceitos(c.depois); // leaves the later filter defined
        // Compares the filter now defined with the earlier one, so depois has to be the last one
        // evaluated before this line.
        EXPECT_EQ(condicao.estreitaDe(c.antes), c.estreita) << c.nome;
        // Only a claimed narrowing has to be proved on the rows; after a false the caller passes
        // over the whole list, which is right in any case.
        if (!c.estreita) continue;
        // Negative when no id equals the text. For ICOCACOL the list is empty, as no name holds it
        // and it is not a whole id. With one more letter icocacola appears through its id, so this
        // row must be looked at besides those already listed.
        const int doId = condicao.linhaDoIdTexto();
        for (const QString& id : depois)
            EXPECT_TRUE(antes.contains(id) || (doId >= 0 && lista.valor(doId, "id").toString() == id)) << c.nome << " " << id.toStdString();
    }
    condicao.definir(texto("ICOCACOLA"));
    ASSERT_GE(condicao.linhaDoIdTexto(), 0);
    EXPECT_EQ(lista.valor(condicao.linhaDoIdTexto(), "id").toString(), "icocacola");
}

// Batch updates touch the listed items of the company and the shared ones, in one transaction.
TEST_F(ItensPesquisa, AcoesEmLote)
{
    // Two items of E1, a shared one and one of E2, which the tools have to skip although it is in
    // the list.
    const QStringList listados = {"ipao", "icoca", "imesa", "ioutra"};
    executar("UPDATE \"itens\" SET \"sincronizado\" = 1");

    ResultadoLote r = loteNaoControlarEstoque(banco(), listados, "E1");
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    // The three are ipao, icoca and imesa. icoca counts although its stock control was already
    // off, so the number is of rows written, not of values that differ.
    EXPECT_EQ(r.alterados, 3);
    EXPECT_EQ(coluna("itens", "ipao", "controlarestoque").toInt(), 0);
    EXPECT_EQ(coluna("itens", "imesa", "controlarestoque").toInt(), 0);
    EXPECT_EQ(coluna("itens", "ipao", "sincronizado").toInt(), 0);
    // Another company's item is never touched, even when listed.
    EXPECT_EQ(coluna("itens", "ioutra", "sincronizado").toInt(), 1);

    r = loteControlarEstoque(banco(), {"icoca"}, "E1", "M1");
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    // The three counts checked next include the one of pcoca3, although that price is inactive.
    // The second run must find them there and add none.
    EXPECT_EQ(coluna("itens", "icoca", "controlarestoque").toInt(), 1);
    // A count 0 for each price of the item at the property, once.
    EXPECT_EQ(linhas("\"precoid\" IN ('pcoca1', 'pcoca2', 'pcoca3') AND \"operacao\" = 0"), 3);
    ASSERT_TRUE(loteControlarEstoque(banco(), {"icoca"}, "E1", "M1").ok);
    EXPECT_EQ(linhas("\"precoid\" IN ('pcoca1', 'pcoca2', 'pcoca3') AND \"operacao\" = 0"), 3);

    // One call sets two columns: the place, and the flag that turns delivery control on. The empty
    // place below undoes both, which shows on ipao, since SetUp gave it L1.
    ASSERT_TRUE(loteLocalEntrega(banco(), {"icoca"}, "E1", "L1").ok);
    EXPECT_EQ(coluna("itens", "icoca", "controlarentrega").toInt(), 1);
    EXPECT_EQ(coluna("itens", "icoca", "localid").toString(), "L1");
    ASSERT_TRUE(loteLocalEntrega(banco(), {"icoca", "ipao"}, "E1", "").ok);
    EXPECT_EQ(coluna("itens", "ipao", "controlarentrega").toInt(), 0);
    EXPECT_EQ(coluna("itens", "ipao", "localid").toString(), "");

    // Covers three changes at once: the quotes of both kinds go away, É and Ç lose their marks,
    // and the spaces left at the ends are trimmed. The result is "CAFE C".
    executar("UPDATE \"itens\" SET \"nome\" = ? WHERE \"id\" = 'icoca'", {QString("\" CAFÉ 'Ç' \"")});
    // The batches above have already set some rows to 0, so the column is raised again before the
    // next one is judged by it.
    executar("UPDATE \"itens\" SET \"sincronizado\" = 1");
    r = loteRemoverAcentos(banco(), {"ipao", "icoca", "imesa"}, "E1");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(coluna("itens", "ipao", "nome").toString(), "PAO FRANCES");
    EXPECT_EQ(coluna("itens", "icoca", "nome").toString(), "CAFE C");
    // An unchanged name is written again too, so it is uploaded again.
    EXPECT_EQ(coluna("itens", "imesa", "sincronizado").toInt(), 0);

    // An empty list writes nothing.
    r = loteNaoControlarEstoque(banco(), {}, "E1");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.alterados, 0);
}

// A run that fails on one row must leave the others as they were, whichever order they are written
// in.
TEST_F(ItensPesquisa, AcaoEmLoteQueFalhaNaoDeixaNadaPelaMetade)
{
    // imesa stands between two other items in the list. All three start with stock control on, so
    // a 1 on its neighbours afterwards means that nothing of the run was kept.
    falharAoGravar("itens", "imesa");
    const ResultadoLote r = loteNaoControlarEstoque(banco(), {"ipao", "imesa", "icadeira"}, "E1");
    EXPECT_FALSE(r.ok);
    // The database's own message has to reach erro, so the caller can show the cause and not just
    // that it failed.
    EXPECT_TRUE(r.erro.contains("falha de teste")) << r.erro.toStdString();
    EXPECT_EQ(coluna("itens", "ipao", "controlarestoque").toInt(), 1);
    EXPECT_EQ(coluna("itens", "icadeira", "controlarestoque").toInt(), 1);
}

// Each table has a mark of its own, stored under a section named after the user id, and the reset
// must reach all five.
TEST_F(ItensPesquisa, MarcasDaAtualizacaoOnline)
{
    ASSERT_TRUE(reiniciarMarcasSincronizacaoItens("UID9"));
    for (const QString& t : {"itens", "itensprecos", "itensinsumos", "categorias", "complementos"})
        EXPECT_EQ(lerINIString("syncUID9", "ultimosync_" + t, "sync.ini", ""), "2000-01-01T01:00:00.123Z") << t.toStdString();
}

// The box rules of the batch tool window.
TEST(ItensFerramentasCaixas, RegrasDosCodigos)
{
    // The validators return an empty text for an accepted value and the message to show otherwise.
    // An empty box is accepted, as it means that the tool leaves that column alone.
    EXPECT_TRUE(validarNCM("").isEmpty());
    EXPECT_TRUE(validarNCM("22021000").isEmpty());
    // The length decides here: seven digits are refused where eight pass. Likewise the CEST takes
    // seven digits and the CSOSN three.
    EXPECT_TRUE(validarNCM("2202100").startsWith("NCM Inválido!"));
    EXPECT_TRUE(validarCEST("0300700").isEmpty());
    EXPECT_TRUE(validarCEST("03007").startsWith("CEST Inválido!"));
    EXPECT_TRUE(validarCSOSNLote("102").isEmpty());
    EXPECT_TRUE(validarCSOSNLote("1020").startsWith("CSOSN Inválido!"));
    for (int n = 0; n <= 8; ++n) EXPECT_TRUE(validarOrigem(QString::number(n)).isEmpty()) << n;
    EXPECT_TRUE(validarOrigem("").isEmpty());
    EXPECT_TRUE(validarOrigem("9").startsWith("A origem precisa ser um número de 0 até 8..."));
    // The message lists the valid options; the text of the last one, 8, is checked so that a list
    // cut short would be noticed.
    EXPECT_TRUE(validarOrigem("-1").contains("8. Nacional, mercadoria"));
}

// Fiscal codes on the active prices of the listed items of the company only.
TEST_F(ItensPesquisa, FerramentaCodigosFiscais)
{
    // Adds one price that must be skipped and one of a shared item that must be reached. Prices of
    // the fixture start with CSOSN 102, so a 102 afterwards means that the row was not touched.
    preco("poutra", "ioutra");
    preco("pmesa", "imesa");
    // A filled NCM everywhere lets the test tell an empty box that is ignored from one that erases
    // the column.
    executar("UPDATE \"itensprecos\" SET \"ncm\" = '11111111', \"sincronizado\" = 1");
    // Counts pcoca1, pcoca2 and pmesa. pcoca3 is inactive and poutra belongs to E2. The tool that
    // runs next must change these same three.
    EXPECT_EQ(contarPrecosAtivos(banco(), {"icoca", "imesa", "ioutra"}, "E1"), 3);
    CodigosFiscais c;
    // The spaces around the code are trimmed before it is stored, as the "500" read back shows.
    c.icmscsosn = " 500 ";
    const ResultadoFerramenta r = alterarCodigosFiscais(banco(), {"icoca", "imesa", "ioutra"}, "E1", c);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    // r is const, so the ids are copied to be sorted; the order in which the tool reports them is
    // not part of the check.
    QStringList alterados = r.alterados;
    alterados.sort();
    EXPECT_EQ(alterados, QStringList({"pcoca1", "pcoca2", "pmesa"}));
    EXPECT_EQ(coluna("itensprecos", "pcoca1", "icmscsosn").toString(), "500");
    EXPECT_EQ(coluna("itensprecos", "pcoca1", "ncm").toString(), "11111111"); // empty boxes leave columns alone
    EXPECT_EQ(coluna("itensprecos", "pcoca1", "sincronizado").toInt(), 0);
    EXPECT_EQ(coluna("itensprecos", "pcoca3", "icmscsosn").toString(), "102"); // inactive price skipped
    EXPECT_EQ(coluna("itensprecos", "poutra", "icmscsosn").toString(), "102"); // another company's
}

// These three tools report in alterados only the items that really changed, unlike
// loteNaoControlarEstoque, which also counts rows that already had the value.
TEST_F(ItensPesquisa, FerramentasDeCategoriaBarrasEFabricante)
{
    executar("UPDATE \"itens\" SET \"sincronizado\" = 1");
    executar("UPDATE \"itensprecos\" SET \"barras\" = '123'");
    // Of the three, icoca is already in BEB and ioutra is another company's, which leaves ipao as
    // the only change.
    ResultadoFerramenta r = alterarCategoria(banco(), {"icoca", "ipao", "ioutra"}, "E1", "BEB");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.alterados, QStringList({"ipao"}));
    EXPECT_EQ(coluna("itens", "ipao", "categoriaid").toString(), "BEB");
    // Already in the category: untouched.
    EXPECT_EQ(coluna("itens", "icoca", "sincronizado").toInt(), 1);
    EXPECT_EQ(coluna("itens", "ioutra", "categoriaid").toString(), "CAT");

    // The barcode is kept both on the item and on its prices, so one call has to empty both. A
    // code left on a price would still be there after the item's was removed.
    r = removerCodigoBarras(banco(), {"icoca", "ioutra"}, "E1");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(coluna("itens", "icoca", "barras").toString(), "");
    for (const QString& p : {"pcoca1", "pcoca2", "pcoca3"}) // prices of every status
        EXPECT_EQ(coluna("itensprecos", p, "barras").toString(), "") << p.toStdString();

    r = removerFabricante(banco(), {"icoca", "ipao"}, "E1");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.alterados, QStringList({"icoca"})); // ipao had none
    EXPECT_EQ(coluna("itens", "icoca", "fabricante").toString(), "");
}

// Prices chosen by one code get the other, within the company; an empty new code empties it.
TEST_F(ItensPesquisa, FerramentasPorCodigo)
{
    preco("poutra", "ioutra");
    executar("UPDATE \"itensprecos\" SET \"ncm\" = '22021000'");
    // The same digits written with points. The stored code is compared as text, so this price is
    // not taken for 22021000.
    executar("UPDATE \"itensprecos\" SET \"ncm\" = '2202.10.00' WHERE \"id\" = 'pcoca2'");
    // pcoca3 is inactive, pcoca2's code has points, poutra is another company's.
    EXPECT_EQ(contarPrecosComCodigo(banco(), CodigoPreco::NCM, " 22021000 ", "E1"), 1);
    // Unlike alterarCodigosFiscais, where an empty box leaves the column alone, an empty new code
    // here is written and erases the CSOSN.
    ResultadoFerramenta r = aplicarCodigoPorCodigo(banco(), CodigoPreco::NCM, "22021000", "", "E1");
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.alterados, QStringList({"pcoca1"}));
    EXPECT_EQ(coluna("itensprecos", "pcoca1", "icmscsosn").toString(), "");
    EXPECT_EQ(coluna("itensprecos", "pcoca2", "icmscsosn").toString(), "102"); // other characters: not matched
    EXPECT_EQ(coluna("itensprecos", "poutra", "icmscsosn").toString(), "102"); // another company's

    // The other direction: the CSOSN chooses the prices and the NCM is written. pcoca1 no longer
    // has 102 after the step above, so pcoca2 is the one this call reaches.
    r = aplicarCodigoPorCodigo(banco(), CodigoPreco::CSOSN, "102", "33033033", "E1");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(coluna("itensprecos", "pcoca2", "ncm").toString(), "33033033");
    EXPECT_EQ(coluna("itensprecos", "poutra", "ncm").toString(), "22021000");
}

// The same promise for the tools that write prices, tried once with the prices chosen by item and
// once with them chosen by code.
TEST_F(ItensPesquisa, FerramentaQueFalhaNaoDeixaNadaPelaMetade)
{
    preco("pmesa", "imesa");
    falharAoGravar("itensprecos", "pmesa");
    CodigosFiscais c;
    c.ncm = "22021000";
    const ResultadoFerramenta r = alterarCodigosFiscais(banco(), {"icoca", "imesa"}, "E1", c);
    EXPECT_FALSE(r.ok);
    // A failed run must report no changed ids, or the caller would treat prices that were rolled
    // back as written.
    EXPECT_TRUE(r.alterados.isEmpty());
    EXPECT_TRUE(coluna("itensprecos", "pcoca1", "ncm").toString().isEmpty());
    // pcoca1, pcoca2 and pmesa all have CSOSN 102, so this run also reaches the price whose update
    // fails, and the NCM of pcoca1 must stay empty again.
    EXPECT_FALSE(aplicarCodigoPorCodigo(banco(), CodigoPreco::CSOSN, "102", "1", "E1").ok);
    EXPECT_TRUE(coluna("itensprecos", "pcoca1", "ncm").toString().isEmpty());
}

// Every batch tool over the listed items rewrites stored items or prices: an employee who
// registers items but may not edit them is refused with the right's name and nothing is
// written (no row stamped); granted "Editar Itens", the same run writes.
TEST_F(ItensPesquisa, FerramentasEmLotePedemODireitoDeEditar)
{
    preco("pmesa", "imesa");
    // Gives every listed item a barcode and a manufacturer to lose, so each tool has something to
    // write once it is allowed. sincronizado is 1 on all rows, which makes the count of written
    // rows start at zero.
    executar("UPDATE \"itens\" SET \"sincronizado\" = 1, \"barras\" = '55', \"fabricante\" = 'X'");
    executar("UPDATE \"itensprecos\" SET \"sincronizado\" = 1, \"ncm\" = '22021000', \"barras\" = '123'");
    const QStringList listados{"icoca", "ipao", "imesa"};
    CodigosFiscais codigos;
    codigos.icmscsosn = "500";
    struct Caso
    {
        const char* ferramenta;
        // Runs the tool anew at each call, because every case is run twice: first refused, then
        // allowed.
        std::function<std::pair<bool, QString>()> rodar; // ok, recusa
    };
    // The tools return two different result types; these two helpers bring them to one pair so
    // that a single loop can check them.
    const auto f = [](const ResultadoFerramenta& r) { return std::pair{r.ok, r.recusa}; };
    const auto l = [](const ResultadoLote& r) { return std::pair{r.ok, r.recusa}; };
    // The functions refer to the test's local variables, which is fine because they are called
    // before the test ends. The new codes differ from the stored ones: CSOSN 500, then 900, and
    // category BEB for items not yet in it.
    const Caso casos[] = {
        {"fiscal codes", [&] { return f(alterarCodigosFiscais(banco(), listados, "E1", codigos)); }},
        {"category", [&] { return f(alterarCategoria(banco(), listados, "E1", "BEB")); }},
        {"barcode removed", [&] { return f(removerCodigoBarras(banco(), listados, "E1")); }},
        {"manufacturer removed", [&] { return f(removerFabricante(banco(), listados, "E1")); }},
        {"CSOSN by NCM", [&] { return f(aplicarCodigoPorCodigo(banco(), CodigoPreco::NCM, "22021000", "900", "E1")); }},
        {"stock control on", [&] { return l(loteControlarEstoque(banco(), listados, "E1", "M1")); }},
        {"stock control off", [&] { return l(loteNaoControlarEstoque(banco(), listados, "E1")); }},
        {"delivery place", [&] { return l(loteLocalEntrega(banco(), listados, "E1", "L1")); }},
        {"accents removed", [&] { return l(loteRemoverAcentos(banco(), listados, "E1")); }},
    };
    // Counts the rows of both tables that a tool has marked for upload. RDB$DATABASE is Firebird's
    // table with exactly one row, used to select a computed value.
    const auto escritos = [this] {
        return valor("SELECT (SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" = 0) + "
                     "(SELECT COUNT(*) FROM \"itensprecos\" WHERE \"sincronizado\" = 0) FROM RDB$DATABASE")
            .toInt();
    };
    // Only usuarioId changes; firebaseLocalUID stays "dono", so the session is now that of an
    // employee and the stored rights apply. SetUp puts both back for the next test.
    SessaoGlobal.usuarioId = "func";
    // The right to register items is granted on purpose: it must not be enough to change stored
    // ones.
    ASSERT_TRUE(gravarPermissao("func", "Cadastrar Itens", true));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ferramenta);
        // Set again in each round, as the round before ended with the right granted.
        ASSERT_TRUE(gravarPermissao("func", "Editar Itens", false));
        const auto [ok, recusa] = c.rodar();
        EXPECT_FALSE(ok);
        EXPECT_TRUE(recusa.contains("\"Editar Itens\"")) << recusa.toStdString();
        // Zero is meaningful only because the stamps were all 1 when the round began.
        EXPECT_EQ(escritos(), 0);

        ASSERT_TRUE(gravarPermissao("func", "Editar Itens", true));
        const auto [permitido, semRecusa] = c.rodar();
        EXPECT_TRUE(permitido);
        EXPECT_TRUE(semRecusa.isEmpty());
        EXPECT_GT(escritos(), 0);
        // Raises the stamps again after the allowed run; without this the next tool's refusal
        // would be blamed for rows written by this one.
        executar("UPDATE \"itens\" SET \"sincronizado\" = 1");
        executar("UPDATE \"itensprecos\" SET \"sincronizado\" = 1");
    }
}

// One row per active price of an active item, of every company, item columns then price columns.
TEST_F(ItensPesquisa, RelatorioFiscal)
{
    // Each added price tries one condition: poutra is another company's and must appear, pfarinha
    // is an active price of an inactive item, and pborda is an inactive price of an active item.
    preco("poutra", "ioutra");
    preco("pfarinha", "ifarinha"); // inactive item
    preco("pborda", "iborda");
    executar("UPDATE \"itensprecos\" SET \"status\" = 0 WHERE \"id\" = 'pborda'"); // only inactive prices
    // Mixes both kinds of line break in one value, which the text and the spreadsheet have to
    // treat differently.
    executar("UPDATE \"itens\" SET \"descricao\" = ? WHERE \"id\" = 'icoca'", {QString("linha 1\r\nlinha 2\nlinha 3")});
    const QStringList colunas = colunasRelatorioFiscal();
    EXPECT_EQ(colunas.first(), "id");
    EXPECT_TRUE(colunas.contains("id_1"));
    EXPECT_TRUE(colunas.contains("nome_1"));
    EXPECT_TRUE(colunas.contains("icmscsosn"));
    // Both tables have an id column, so the price's gets the suffix _1. As the item's columns come
    // first, its position equals their number.
    EXPECT_EQ(colunas.indexOf("id_1"), colunasTabelaSchema("itens").size());

    ModeloConsulta m;
    QString erro;
    ASSERT_TRUE(m.abrir(banco(), consultaRelatorioFiscal(), &erro)) << erro.toStdString();
    // Loads the remaining rows, so that linhas() covers the whole result in the loop and in the
    // exports below.
    m.buscarTodas();
    QStringList precos;
    for (int l = 0; l < m.linhas(); ++l) precos << m.valor(l, "id_1").toString();
    precos.sort();
    EXPECT_EQ(precos, QStringList({"pcoca1", "pcoca2", "poutra"}));

    const QString texto = textoTabelaFiscal(m);
    const QStringList linhasTexto = texto.split("\r\n");
    EXPECT_EQ(linhasTexto.size(), 5); // header, three rows, and the empty piece after the last break
    EXPECT_TRUE(linhasTexto.last().isEmpty());
    EXPECT_TRUE(linhasTexto.first().startsWith("id\t"));
    // Each break, \r\n or \n, becomes one space. Left as they were, they would split one price
    // over several lines of the table.
    EXPECT_TRUE(texto.contains("linha 1 linha 2 linha 3"));

    // The spreadsheet keeps the breaks inside its cell; its sheet is read back from the zip.
    const QString arquivo = caminho("fiscal.xlsx");
    ASSERT_TRUE(gravarPlanilhaXlsx(arquivo, "Dados Fiscais", linhasTabelaFiscal(m), &erro)) << erro.toStdString();
    QuaZip zip(arquivo);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    QStringList partes = zip.getFileNameList();
    for (const char* p : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                          "xl/styles.xml", "xl/worksheets/sheet1.xml"})
        EXPECT_TRUE(partes.contains(p)) << p;
    // Reads one entry as text. setCurrentFile selects the entry and QuaZipFile opens the one
    // selected, so the two steps go in this order; the file object closes when the function
    // returns, before the next entry is chosen.
    auto ler = [&](const QString& nome) {
        zip.setCurrentFile(nome);
        QuaZipFile f(&zip);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    };
    EXPECT_TRUE(ler("xl/workbook.xml").contains("name=\"Dados Fiscais\""));
    const QString folha = ler("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(folha.contains("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">id</t></is></c>"));
    EXPECT_TRUE(folha.contains(">id_1<"));
    EXPECT_TRUE(folha.contains(">pcoca1<"));
    // An XML writer may put the carriage return as it is or as a character reference; both forms
    // are accepted, since either keeps the break in the cell.
    EXPECT_TRUE(folha.contains("linha 1\r\nlinha 2\nlinha 3") || folha.contains("linha 1&#xd;\nlinha 2\nlinha 3"))
        << folha.toStdString();
    // Header plus three prices make four rows, so a row 5 would be one too many.
    EXPECT_TRUE(folha.contains("<row r=\"4\""));
    EXPECT_FALSE(folha.contains("<row r=\"5\""));
    EXPECT_TRUE(ler("xl/styles.xml").contains("FFE0E0E0"));
}

// Covers column naming at its turning points and values that could break the sheet's XML.
TEST(PlanilhaXlsx, LetrasDasColunasETextoSeguro)
{
    EXPECT_EQ(letrasColunaPlanilha(0), "A");
    EXPECT_EQ(letrasColunaPlanilha(25), "Z");
    // Positions count from zero. The 26 single letters take 0 to 25 and the 26 × 26 = 676 pairs
    // take 26 to 701, so 702 is the first with three letters.
    EXPECT_EQ(letrasColunaPlanilha(26), "AA");
    EXPECT_EQ(letrasColunaPlanilha(701), "ZZ");
    EXPECT_EQ(letrasColunaPlanilha(702), "AAA");
    // The directory and the file in it are deleted when d goes out of scope.
    QTemporaryDir d;
    const QString arquivo = d.filePath("x.xlsx");
    // Markup and control characters in a value stay data.
    ASSERT_TRUE(gravarPlanilhaXlsx(arquivo, "A/B", {{"<b>&"}, {QString("x") + QChar(1) + "y"}}));
    // Opening the file again also shows that a sheet name with a slash, which Excel does not
    // accept in a name, did not stop the write.
    QuaZip zip(arquivo);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    zip.setCurrentFile("xl/worksheets/sheet1.xml");
    QuaZipFile f(&zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString folha = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(folha.contains("&lt;b&gt;&amp;"));
    // XML 1.0 does not allow the character with code 1, not even as a reference, so it is dropped
    // and its neighbours x and y close up.
    EXPECT_TRUE(folha.contains(">xy<"));
}
