/*
 * Checks what happens when tab-separated spreadsheet lines of people or items are pasted into the
 * importers. The tests build lines by column number, run an import and compare the notices, the
 * successes and the stored rows. Ids are recomputed with gerarMD5 to find rows directly, so a
 * change in how an import derives an id breaks these lookups. The permission tests depend on the
 * session user, which SetUp makes U1 and some tests switch to U2. Two tests stand apart: one calls
 * the column readers without a database, the other reads the template workbook back through
 * Python.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/reports/funcaoExportarRelatorio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoMD5.h"
#include "registers/itens/planilhaXlsx.h"
#include "sync/importacoes/funcaoImportarColadas.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"

#include <QProcess>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Fixture for the tests that need the database and a session. U1 imports and overwrites here
// without a right being granted first, while U2 has to receive its rights through gravarPermissao.
// Tests that start from another situation change SessaoGlobal themselves after SetUp.
class ImportacoesColadas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first and the session ids are set after it, so they replace
        // whatever it left there. M1 comes back later as the imovelid of an imported item.
        BancoModeloFixture::SetUp();
        SessaoGlobal.firebaseLocalUID = "U1";
        SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.imovelId = "M1";
    }
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSQL(banco(), sql, v); }
    // A table name cannot be a bound parameter, so it is put into the SQL between quotes; pass
    // fixed names only. The count has no status filter, so inactive rows are included.
    int contar(const QString& tabela) { return valor("SELECT COUNT(*) FROM \"" + tabela + "\"").toInt(); }
    // A people line: the 26 columns, those given by number (1-based) filled in.
    static QString pessoa(const QMap<int, QString>& colunas, int total = 26)
    {
        // A column missing from the map becomes an empty string, and a key above the total is
        // dropped. With total 27 the line has 26 tabs, one more than the importer accepts. After a
        // split the list index is the column number less one.
        QStringList c;
        for (int i = 1; i <= total; ++i) c << colunas.value(i);
        return c.join('\t');
    }
    static QString item(const QMap<int, QString>& colunas, int total = 20)
    {
        // The same construction as pessoa, with the 20 columns of the item sheet. A total of 19
        // gives a line that must be refused.
        QStringList c;
        for (int i = 1; i <= total; ++i) c << colunas.value(i);
        return c.join('\t');
    }
};
}

// Lines refused one by one with their numbers; the others go in.
TEST_F(ImportacoesColadas, PessoasLinhasRecusadas)
{
    const QString texto = QStringList{pessoa({{2, "Ana Maria"}}, 25), pessoa({{2, "Bia"}}, 27), "",
                                      pessoa({{2, "Nome"}}), pessoa({{2, "Jo"}}), pessoa({}), pessoa({{2, "Edu"}})}
                              .join("\r\n");
    const ResultadoColagem r = importarPessoasEnderecos(texto, false);
    ASSERT_TRUE(r.concluido) << r.erro.toStdString();
    // The blank line keeps its place in the numbering, so the header is reported as #4 and a user
    // can find the line in the sheet. Names are shown in upper case, as they would be stored.
    const QStringList esperados{"Linha #1 inválida colunas insuficientes...", "Linha #2 inválida colunas insuficientes...",
                                "Linha #3 inválida colunas insuficientes...", "Linha #4 nome (NOME) inválido ou vazio...",
                                "Linha #5 nome (JO) inválido ou vazio...", "Linha #6 nome () inválido ou vazio..."};
    EXPECT_EQ(r.avisos, esperados);
    EXPECT_EQ(r.sucessos, QStringList{"Pessoa: EDU () importado com sucesso!"});
    EXPECT_EQ(contar("pessoas"), 1);
    // Text made of blanks only stops the whole import with an error, instead of producing a notice
    // per line.
    EXPECT_EQ(importarPessoasEnderecos("  \n ", false).erro, "Antes de começar cole os dados no espaço acima!");
}

// The columns converted and cut; the id from the document's digits; the password never stored;
// the main address under the person's id.
TEST_F(ImportacoesColadas, PessoaComEndereco)
{
    // Each value is given in a form that must change on its way in: punctuation in document, phone
    // and postal code, blanks around the document, mixed case in names and e-mail. Column 17 holds
    // the password.
    const QString linha = pessoa({{1, " 123.456.789-09 "}, {2, "joão da silva"}, {5, "15/03/1990"}, {6, "(11) 9999-8888"},
                                  {9, "JOAO@Exemplo.COM"}, {17, "segredo"}, {19, "rua das flores"}, {23, "01310-100"},
                                  {25, "São Paulo"}, {26, "são paulo"}});
    const ResultadoColagem r = importarPessoasEnderecos(linha, false);
    ASSERT_TRUE(r.concluido) << r.erro.toStdString();
    EXPECT_TRUE(r.avisos.isEmpty()) << r.avisos.join('\n').toStdString();
    // The id is derived from the document after its punctuation and blanks are gone, so "
    // 123.456.789-09 " and "12345678909" lead to the same person.
    const QString id = gerarMD5("12345678909", 1);
    const QVariantMap p = linhaSQL(banco(), "pessoas", id);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.value("docfin").toString(), "12345678909");
    EXPECT_EQ(p.value("nome").toString(), "JOÃO DA SILVA");
    EXPECT_EQ(p.value("email").toString(), "joao@exemplo.com");
    EXPECT_EQ(p.value("fone1").toString(), "1199998888");
    // The date is read day first: 15/03/1990 is 15 March.
    EXPECT_EQ(p.value("nascimento").toDate(), QDate(1990, 3, 15));
    EXPECT_EQ(p.value("indiedest").toInt(), 9);
    EXPECT_TRUE(p.value("senha").toString().isEmpty());
    // The address row has the person's id both as its own id and in origemid, so it can be read
    // without a search.
    const QVariantMap e = linhaSQL(banco(), "enderecos", id);
    EXPECT_EQ(e.value("origemid").toString(), id);
    EXPECT_EQ(e.value("nome").toString(), "PRINCIPAL");
    EXPECT_EQ(e.value("cep").toString(), "01310100");
    // The state is cut to its first two characters and not looked up by name: "São Paulo" gives
    // "SÃ". The cut counts characters, since "SÃ" takes three bytes in UTF-8.
    EXPECT_EQ(e.value("uf").toString(), "SÃ");
    EXPECT_EQ(e.value("municipio").toString(), "SÃO PAULO");
}

// Same name without a document: reported, or overwritten with "Substituir" in the sheet's
// columns only (its id, its password, its note and credit limit stay, the birth date kept when
// empty).
// An inactive person with the line's id is reported on its line and the next lines go on.
TEST_F(ImportacoesColadas, PessoaExistente)
{
    ASSERT_TRUE(importarPessoasEnderecos(pessoa({{2, "Carla"}, {5, "01/02/1980"}}), false).concluido);
    // With no document the id comes from the name in upper case, so "Carla" and "carla" meet in
    // the same row.
    const QString id = gerarMD5("CARLA", 1);
    // These values are set behind the importer's back, so that the checks after the overwrite can
    // tell a kept field from one written anew.
    executarSQL(banco(), "UPDATE \"pessoas\" SET \"obs\" = 'VIP', \"limite\" = 50, \"senha\" = 'hash' WHERE \"id\" = ?", {id});

    ResultadoColagem r = importarPessoasEnderecos(pessoa({{2, "carla"}, {3, "Cacá"}}), false);
    EXPECT_EQ(r.avisos, QStringList{"Pessoa #CARLA / CARLA ( / ) já existe!"});
    // This line carries a new password in column 17 and leaves column 5 empty. Neither may reach
    // the row: 'hash' stays, and so does the birth date 01/02/1980, which is 1 February.
    r = importarPessoasEnderecos(pessoa({{2, "carla"}, {3, "Cacá"}, {17, "nova"}}), true);
    EXPECT_TRUE(r.avisos.isEmpty());
    const QVariantMap p = linhaSQL(banco(), "pessoas", id);
    EXPECT_EQ(p.value("apelido").toString(), "CACÁ");
    EXPECT_EQ(p.value("obs").toString(), "VIP");
    EXPECT_DOUBLE_EQ(p.value("limite").toDouble(), 50);
    EXPECT_EQ(p.value("senha").toString(), "hash");
    EXPECT_EQ(p.value("nascimento").toDate(), QDate(1980, 2, 1));
    EXPECT_EQ(contar("pessoas"), 1);

    // The row is inactive (status 0) and has the very id the import derives from document 111, so
    // the next paste runs into it.
    executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"docfin\", \"status\") VALUES (?, 'ANTIGO', '111', 0)",
                {gerarMD5("111", 1)});
    r = importarPessoasEnderecos(QStringList{pessoa({{1, "111"}, {2, "Novo Nome"}}), pessoa({{2, "Depois"}, {5, "31/02/2000"}})}
                                     .join('\n'),
                                 false);
    ASSERT_TRUE(r.concluido) << r.erro.toStdString();
    // An ASSERT, because the checks below index the list and would read past its end if a notice
    // were absent.
    ASSERT_EQ(r.avisos.size(), 2);
    EXPECT_TRUE(r.avisos[0].startsWith("Linha #1 pessoa ANTIGO (111) já está cadastrada como inativa")) << r.avisos[0].toStdString();
    EXPECT_EQ(r.avisos[1], "Linha #2 Data de Nascimento Inválida!");
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"pessoas\" WHERE \"docfin\" = '111'").toString(), "ANTIGO");
    EXPECT_EQ(r.sucessos, QStringList{"Pessoa: DEPOIS () importado com sucesso!"});
}

// Without the register's right nothing is written.
TEST_F(ImportacoesColadas, SemPermissao)
{
    // U2 has been granted nothing at this point. The expected warning is registered before the
    // call that raises it, and its text names the right that is lacking.
    SessaoGlobal.usuarioId = "U2";
    msgs->esperar(Tipo::Avisar, "Cadastrar Pessoas");
    EXPECT_FALSE(importarPessoasEnderecos(pessoa({{2, "Edu"}}), false).concluido);
    msgs->esperar(Tipo::Avisar, "Cadastrar Itens");
    EXPECT_FALSE(importarItensCompleto(item({{5, "Arroz"}}), false).concluido);
    // Both tables are still empty, so the refusal came before the first write.
    EXPECT_EQ(contar("pessoas"), 0);
    EXPECT_EQ(contar("itens"), 0);
}

// "Substituir" rewrites a stored register only with the right the desktop asks for it: an
// employee who registers people and items changes a stored person only with "Editar Pessoas"
// (and what the sheet does not carry stays), a stored item only with "Editar Itens", and its
// count only with "Alterar Estoque" (without it the item goes in uncounted, said on its line).
TEST_F(ImportacoesColadas, SubstituirPedeODireitoDeEditar)
{
    // U1 stores the person and the item, so that U2 later meets existing rows and the right to
    // edit is what decides.
    ASSERT_TRUE(importarPessoasEnderecos(pessoa({{1, "12345678909"}, {2, "Carla Souza"}}), false).concluido);
    const QString carla = gerarMD5("12345678909", 1);
    executarSQL(banco(), "UPDATE \"pessoas\" SET \"obs\" = 'VIP', \"limite\" = 800, \"salario\" = 1500, "
                         "\"categoriaid\" = 'CLIENTES' WHERE \"id\" = ?", {carla});
    const QString linhaItem = item({{2, "bebidas"}, {3, "Produto"}, {5, "Suco"}, {10, "3"}, {11, "10"}, {20, "10"}});
    ASSERT_EQ(importarItensCompleto(linhaItem, false).sucessos.size(), 1);
    const QString suco = valor("SELECT \"id\" FROM \"itens\" WHERE \"nome\" = 'SUCO'").toString();
    // The initial count has an id derived from the item's id, which gives one such row per item
    // and lets the test read it directly.
    const QString contagem = gerarMD5("contagem" + suco, 1);

    SessaoGlobal.usuarioId = "U2";
    ASSERT_TRUE(gravarPermissao("U2", "Cadastrar Pessoas", true));
    ASSERT_TRUE(gravarPermissao("U2", "Cadastrar Itens", true));
    // Indexes are one below the sheet's column numbers: c[10] is column 11, the sale price, and
    // c[19] is column 20, the stock. itemPreco is joined while the stock is empty, so it asks for
    // no count; itemContado is joined after 999 is set and carries both changes.
    QStringList c = linhaItem.split('\t');
    c[10] = "0,50";
    c[19] = "";
    const QString itemPreco = c.join('\t');
    c[19] = "999";
    const QString itemContado = c.join('\t');
    // One case pairs a right with the import that needs it and a query telling whether the change
    // reached the database. The lambdas capture locals by reference and must not outlive this
    // test.
    struct Caso
    {
        const char* nome;
        const char* direito;
        std::function<ResultadoColagem()> importar;
        std::function<bool()> gravou;
    };
    // The order matters because rights add up. The count case expects a single notice, about
    // "Alterar Estoque", and that holds only because "Editar Itens" was granted in the case before
    // it.
    const Caso casos[] = {
        {"a stored person", "Editar Pessoas",
         [] { return importarPessoasEnderecos(pessoa({{1, "123.456.789-09"}, {2, "Carla Trocada"}}), true); },
         [&] { return valor("SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = ?", {carla}).toString() == "CARLA TROCADA"; }},
        {"a stored item", "Editar Itens", [&] { return importarItensCompleto(itemPreco, true); },
         [&] { return valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = ?", {suco}).toDouble() == 0.5; }},
        {"its count", "Alterar Estoque", [&] { return importarItensCompleto(itemContado, true); },
         [&] { return valor("SELECT \"quantidade\" FROM \"estoques\" WHERE \"id\" = ?", {contagem}).toDouble() == 999; }},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // The same import runs twice. Without the right it still completes, with one notice
        // quoting the right and the stored value unchanged; once the right is granted it gives no
        // notice and the value changes.
        ResultadoColagem r = k.importar();
        ASSERT_TRUE(r.concluido) << r.erro.toStdString();
        ASSERT_EQ(r.avisos.size(), 1);
        EXPECT_TRUE(r.avisos[0].contains(QString("\"") + k.direito + "\"")) << r.avisos[0].toStdString();
        EXPECT_FALSE(k.gravou());
        ASSERT_TRUE(gravarPermissao("U2", k.direito, true));
        r = k.importar();
        EXPECT_TRUE(r.avisos.isEmpty()) << r.avisos.join('\n').toStdString();
        EXPECT_TRUE(k.gravou());
    }
    // The person has been overwritten by now, so these four values prove that fields outside the
    // sheet survive "Substituir".
    const QVariantMap p = linhaSQL(banco(), "pessoas", carla);
    EXPECT_EQ(p.value("obs").toString(), "VIP");
    EXPECT_DOUBLE_EQ(p.value("limite").toDouble(), 800);
    EXPECT_DOUBLE_EQ(p.value("salario").toDouble(), 1500);
    EXPECT_EQ(p.value("categoriaid").toString(), "CLIENTES");
}

TEST(ItensColados, RegrasDasColunas)
{
    // The type is accepted as a word in any of these cases, with its accents, or as its number:
    // "2" gives 2. Unknown text falls back to 0, the same as "Produto".
    const QList<QPair<QString, int>> tipos{{"Produto", 0},     {"produto complemento", 1}, {"2", 2},
                                           {"Serviços", 4},    {"INSUMO", 3},              {"patrimônio", 5},
                                           {"qualquer", 0}};
    for (const auto& [texto, tipo] : tipos) EXPECT_EQ(tipoItemColado(texto), tipo) << texto.toStdString();
    // The currency sign is dropped, and either a point or a comma may mark the decimals, so "R$
    // 12.50" and "12,50" both give 12.5.
    const QList<QPair<QString, double>> precos{{"R$ 12.50", 12.5}, {"12,50", 12.5}, {"$3", 3}};
    for (const auto& [texto, v] : precos) {
        double lido = 0;
        EXPECT_TRUE(lerDinheiroColado(texto, &lido)) << texto.toStdString();
        EXPECT_DOUBLE_EQ(lido, v) << texto.toStdString();
    }
    double lido = 0;
    // A thousands point together with a decimal comma is refused, not read as 1234.56.
    // ItemCompleto relies on this for its sale price.
    EXPECT_FALSE(lerDinheiroColado("1.234,56", &lido));
    EXPECT_FALSE(lerDinheiroColado("doze", &lido));
}

// A line makes its category, item, price row and one initial count; the same line again
// finds them all (replacing them with "Substituir", reported without it).
TEST_F(ImportacoesColadas, ItemCompleto)
{
    // Two columns cannot be read as numbers: "abc" as commission brings a notice, and "1.234,00"
    // as sale price leaves venda null. The item is stored all the same.
    const QString linha = item({{1, "0"}, {2, "bebidas"}, {3, "Produto"}, {4, "789"}, {5, "Suco de uva"}, {8, "un"},
                                {9, "abc"}, {10, "R$ 3.50"}, {11, "1.234,00"}, {12, "2009"}, {15, "12.5"},
                                {17, "0"}, {18, "102"}, {19, "00"}});
    ResultadoColagem r = importarItensCompleto(QStringList{linha, item({}, 19)}.join('\n'), false);
    ASSERT_TRUE(r.concluido) << r.erro.toStdString();
    EXPECT_EQ(r.avisos, (QStringList{"Comissão: abc não é válido!!!",
                                     "Linha 2 inválida. A linha deveria ser exatamente 20 colunas e tem 19"}));
    EXPECT_EQ(r.sucessos, QStringList{"Item #SUCO DE UVA cadastro com sucesso!"});
    const QString itemId = valor("SELECT \"id\" FROM \"itens\" WHERE \"nome\" = 'SUCO DE UVA'").toString();
    ASSERT_EQ(itemId.size(), 32);
    const QVariantMap i = linhaSQL(banco(), "itens", itemId);
    EXPECT_EQ(i.value("unidade").toString(), "UN");
    EXPECT_EQ(i.value("imovelid").toString(), "M1");
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"categorias\" WHERE \"id\" = ?", {i.value("categoriaid")}).toString(), "BEBIDAS");
    // The price row shares the item's id, so one id leads to both.
    const QVariantMap p = linhaSQL(banco(), "itensprecos", itemId);
    EXPECT_DOUBLE_EQ(p.value("compra").toDouble(), 3.5);
    EXPECT_TRUE(p.value("venda").isNull());
    EXPECT_DOUBLE_EQ(p.value("compraconversao").toDouble(), 12.5);
    // Column 20 is empty, which still creates a count, of 0. Its value is the purchase price, 3.5.
    const QVariantMap e = linhaSQL(banco(), "estoques", gerarMD5("contagem" + itemId, 1));
    EXPECT_EQ(e.value("descricao").toString(), "Contagem Inicial de 0 em estoque.");
    EXPECT_DOUBLE_EQ(e.value("valor").toDouble(), 3.5);
    EXPECT_EQ(e.value("operacao").toInt(), 0);

    // The commission notice comes up again on this paste, so the one about the existing item is
    // looked for at the end of the list.
    r = importarItensCompleto(linha, false);
    EXPECT_EQ(r.avisos.last(), "Item #SUCO DE UVA já existe...");
    // The second paste changes the purchase price to 4 and, through index 19, the stock to 7.
    // Single rows holding the new values show that the import replaced them and added none.
    QString outra = linha;
    outra.replace("R$ 3.50", "4").replace("\t\t\t\t\t\t\t\t", "\t\t\t\t\t\t\t\t");
    QStringList c = outra.split('\t');
    c[19] = "7";
    r = importarItensCompleto(c.join('\t'), true);
    EXPECT_EQ(r.sucessos.size(), 1);
    EXPECT_EQ(contar("itens"), 1);
    EXPECT_EQ(contar("itensprecos"), 1);
    EXPECT_EQ(contar("estoques"), 1);
    EXPECT_EQ(contar("categorias"), 1);
    EXPECT_DOUBLE_EQ(valor("SELECT \"quantidade\" FROM \"estoques\"").toDouble(), 7);
    EXPECT_DOUBLE_EQ(valor("SELECT \"compra\" FROM \"itensprecos\"").toDouble(), 4);
}

// The template workbook, written by the program's spreadsheet writer, read back by another
// program's reader.
TEST_F(ImportacoesColadas, PlanilhaModelo)
{
    // The writer is a hook, filled here with the program's own xlsx writer and emptied at the end
    // of the test, so that later tests do not inherit it.
    gravadorPlanilhaRelatorio() = [](const QString& caminho, const QString& planilha, const QList<QStringList>& linhas,
                                     QString* erro) { return gravarPlanilhaXlsx(caminho, planilha, linhas, erro); };
    for (const QStringList* cabecalho : {&cabecalhoPessoasEnderecos(), &cabecalhoItensCompleto()}) {
        const QString arquivo = caminho("modelo.xlsx");
        QString erro;
        ASSERT_TRUE(gravarPlanilhaModelo(arquivo, *cabecalho, &erro)) << erro.toStdString();
        QProcess py;
        // Debian's interpreter, where scripts/setup installs the reader.
        py.start("/usr/bin/python3", {"-c",
                             "import sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                             "sys.stdout.buffer.write('\\t'.join(str(c.value) for c in ws[1]).encode('utf-8'))\n"
                             "sys.stdout.buffer.write(('\\n%d' % ws.max_row).encode())\n",
                             arquivo});
        ASSERT_TRUE(py.waitForFinished(60000));
        ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        // The first piece is the header row and the second the row count. A count of 1 means the
        // template holds headings and no data.
        const QStringList saida = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
        EXPECT_EQ(saida.value(0), textoCabecalho(*cabecalho));
        EXPECT_EQ(saida.value(1), "1");
    }
    // The templates must have as many columns as the importers demand, 26 and 20, or a sheet
    // filled from them would be refused line by line.
    EXPECT_EQ(cabecalhoPessoasEnderecos().size(), 26);
    EXPECT_EQ(cabecalhoItensCompleto().size(), 20);
    EXPECT_FALSE(textoCabecalho(cabecalhoItensCompleto()).endsWith('\n'));
    gravadorPlanilhaRelatorio().limpar();
}

// A number its column cannot keep is refused on its line with a message naming the sheet's
// column, and nothing of that line is stored: not wrapped around into a negative price, not a
// category of its own.
TEST_F(ImportacoesColadas, PrecoForaDaColunaRecusado)
{
    // coluna is the 1-based sheet column that receives the bad value, and nome is the heading the
    // notice has to quote.
    struct Caso
    {
        int coluna;
        const char* valor;
        const char* nome;
    };
    const Caso casos[] = {
        {11, "1e17", "Preço de Venda"},      {11, "NaN", "Preço de Venda"},    {11, "inf", "Preço de Venda"},
        {11, "-inf", "Preço de Venda"},      {11, "12345678901234567890123456", "Preço de Venda"},
        {10, "1e17", "Preço de Compra"},     {9, "1e17", "Comissão"},          {15, "1e17", "Fator de Conversão"},
        {20, "1e17", "Estoque Atual"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " " + c.valor);
        // Without the replaced column this line would be imported, so a refusal can only come from
        // the value under test. Columns 10 and 11 are overwritten; 9, 15 and 20 are added.
        QMap<int, QString> campos{{1, "0"}, {2, "bebidas"}, {3, "Produto"}, {5, "Suco de uva"}, {10, "3,50"}, {11, "5,00"}};
        campos[c.coluna] = c.valor;
        const ResultadoColagem r = importarItensCompleto(item(campos), false);
        // The import as a whole still completes, since the refusal concerns one line. This is
        // stricter than for unreadable text such as "abc", where the item goes in without the
        // value.
        ASSERT_TRUE(r.concluido) << r.erro.toStdString();
        EXPECT_TRUE(r.sucessos.isEmpty());
        ASSERT_EQ(r.avisos.size(), 1);
        EXPECT_TRUE(r.avisos.first().startsWith(QStringLiteral("Linha 1 Erro: O valor de \"%1\"").arg(QString::fromUtf8(c.nome))))
            << r.avisos.first().toStdString();
        // "bebidas" is a new category, so its table would hold a row if the line had been written
        // in part.
        for (const char* t : {"itens", "itensprecos", "categorias", "estoques"}) EXPECT_EQ(contar(t), 0) << t;
    }
}
