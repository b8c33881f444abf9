/*
 * Checks the import of plain text lists: items in five layouts, people by name, categories, and
 * links between items and categories. The tests follow a list from its bytes to the database:
 * decoding the file, validating its lines by layout, then storing the rows. Validation judges the
 * list as a whole, while the import itself reports names already taken and goes on with the rest.
 * Results are compared message by message, so both the wording and the order of the notices are
 * part of what is checked. Rows that a test needs beforehand are inserted with SQL.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"
#include "sync/importacoes/funcaoImportarListas.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"

#include <QFile>
#include <QStringEncoder>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Fixture with U1 as the session user, who edits stored items here without a right being granted.
// The category test switches to U2 and back to compare the two.
class ImportacoesListas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        SessaoGlobal.firebaseLocalUID = "U1";
        SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.empresaId = "E1";
    }
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSQL(banco(), sql, v); }
    int contar(const QString& tabela) { return valor("SELECT COUNT(*) FROM \"" + tabela + "\"").toInt(); }
};
}

// The six encodings a list file comes in, each told by its bytes and read back whole.
TEST_F(ImportacoesListas, Codificacoes)
{
    // The first text has an en dash, which ISO-8859-1 cannot express, so the Latin-1 case uses the
    // second text. The accents separate both from UTF-8: in Latin-1 "Café " ends in E9 20, which
    // is not a valid UTF-8 sequence.
    const QString texto = QStringLiteral("Café com Pão\r\nAÇÚCAR – 1kg");
    const QString semTraco = QStringLiteral("Café com Pão\r\nAÇÚCAR 1kg");
    // The byte order mark is written on purpose, as it is what tells the two UTF-16 orders apart.
    auto utf16 = [](const QString& t, QStringConverter::Encoding e) {
        QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
        return QByteArray(enc.encode(t));
    };
    // Windows-1252 and Latin-1 share the codes of these accented letters, so the Latin-1 bytes
    // serve as a base and only the dash, 0x96, is added. That one byte decides between the two
    // encodings. The blank after \x96 also ends the escape, which would otherwise take in the
    // digit that follows.
    QByteArray cp1252 = semTraco.toLatin1();
    cp1252.replace(" 1kg", " \x96 1kg"); // the en dash, a letter of 0x80-0x9F
    struct Caso
    {
        const char* nome;
        QByteArray bytes;
        CodificacaoTexto codificacao;
        QString esperado;
    } casos[] = {
        {"UTF-8 com BOM", "\xEF\xBB\xBF" + texto.toUtf8(), CodificacaoTexto::Utf8ComBom, texto},
        {"UTF-8", texto.toUtf8(), CodificacaoTexto::Utf8, texto},
        {"UTF-16 LE", utf16(texto, QStringConverter::Utf16LE), CodificacaoTexto::Utf16LE, texto},
        {"UTF-16 BE", utf16(texto, QStringConverter::Utf16BE), CodificacaoTexto::Utf16BE, texto},
        {"Windows-1252", cp1252, CodificacaoTexto::Windows1252, texto},
        {"ISO-8859-1", semTraco.toLatin1(), CodificacaoTexto::Latin1, semTraco},
    };
    for (const Caso& c : casos) {
        // The same file is truncated and written again for each case. It is opened without text
        // mode, so the bytes and the \r\n reach the disk unchanged.
        const QString arquivo = caminho("lista.txt");
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QString lido, erro;
        CodificacaoTexto cod{};
        ASSERT_TRUE(lerArquivoLista(arquivo, &lido, &erro, &cod)) << c.nome;
        EXPECT_EQ(cod, c.codificacao) << c.nome;
        EXPECT_EQ(lido, c.esperado) << c.nome;
    }
    QString lido, erro;
    // The encoding argument can be left out. A file that does not exist gives false and an error
    // with the full path.
    EXPECT_FALSE(lerArquivoLista(caminho("nao-existe.txt"), &lido, &erro));
    EXPECT_EQ(erro, "Erro: O caminho: " + caminho("nao-existe.txt") + " não existe no seu computador!");
}

// Every layout checks its lines one by one, each message with the line's number; one bad line
// anywhere makes the list invalid.
TEST_F(ImportacoesListas, ValidacaoDosLeiautes)
{
    // leiaute selects the columns expected. Layout 0 takes a name alone, 1 adds a sale price, and
    // 4 needs six tabs but accepts an empty column between them. A final line break does not count
    // as a further, too short line. As erros is empty exactly for a valid list, it also supplies
    // the expected verdict.
    struct Caso
    {
        int leiaute;
        QString texto;
        QStringList erros; // the lines between "Iniciando..." and the verdict
    } casos[] = {
        {0, "Arroz\nFeijão preto\n", {}},
        {0, "Arroz\nAb", {"Erro no nome do item da linha #2 - Menos de 3 caracteres."}},
        {1, "Arroz\tR$ 12.50\nFeijão\t1.234,56", {"Erro no preço de venda do item da linha #2"}},
        {1, "Arroz", {"Erro na linha #1 | 0 tabulações encontradas!"}},
        {2, "Arroz\tx1\t5\nSal\t2\t3", {"Erro no preço de compra do item da linha #1"}},
        {3, "789\tArroz\t1\t2\n790\tFeijão\t1\t2\t3", {"Erro na linha #2 | 4 tabulações encontradas!"}},
        {4, "789\tArroz\t1\trs 2\t1006.30.11\t\t102", {}},
        {4, "789\tArroz\t1\t2", {"Erro na linha #1 | 3 tabulações encontradas!"}},
    };
    for (const Caso& c : casos) {
        const ValidacaoLista v = validarListaItens(c.texto, c.leiaute);
        EXPECT_EQ(v.valida, c.erros.isEmpty()) << c.texto.toStdString();
        // The opening line and the verdict are there even for a valid list. The check guards
        // first(), last() and the slice below.
        ASSERT_GE(v.avisos.size(), 2);
        EXPECT_EQ(v.avisos.first(), "Iniciando a validação...");
        // Cuts off the first and last notices: of three, the one at index 1 remains.
        EXPECT_EQ(v.avisos.mid(1, v.avisos.size() - 2), c.erros) << c.texto.toStdString();
        EXPECT_EQ(v.avisos.last(), c.erros.isEmpty() ? "Validação dos Dados... OK"
                                                     : "Resultado Final: Foram encontrados erros na validação!");
    }
    double p = 0;
    // The letters of the currency sign are dropped wherever they stand, so "12s5" is read as 125
    // and the "rs 2" of layout 4 as 2.
    EXPECT_TRUE(lerPrecoLista("R$ 12.50", &p));
    EXPECT_DOUBLE_EQ(p, 12.5);
    EXPECT_TRUE(lerPrecoLista("12s5", &p));
    EXPECT_DOUBLE_EQ(p, 125);
    // An empty text is marked as not examined, which is different from a list examined and found
    // invalid.
    EXPECT_FALSE(validarListaItens("", 0).examinada);
}

// Items of a valid list go in once each, with their price; names taken (by the register or an
// earlier line) are reported; layout 4 keeps only the digits of the fiscal codes.
TEST_F(ImportacoesListas, ImportacaoDeItens)
{
    // The stored item is inactive (status 0) and still blocks its name: "arroz" in the list is
    // refused, whatever the case of its letters.
    executarSQL(banco(), "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\") VALUES ('x', 'ARROZ', 0)");
    // The category exists beforehand with id 'c', so the new item must be linked to this row.
    executarSQL(banco(), "INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES ('c', 'GRAOS', 'produtos', 1)");
    const ResultadoLista r =
        importarListaItens("789\tarroz\t1\t2\t1.1\t\t102\n790\tFeijão\t1\tR$ 7.90\t1006.30.11\t17.001.00\t102\n"
                           "791\tfeijão\t1\t2\t1\t1\t1",
                           4, "PRODUTOS", "GRAOS");
    ASSERT_TRUE(r.executado) << r.erro.toStdString();
    EXPECT_EQ(r.avisos.last(), QStringLiteral(">>> PROCESSO DE IMPORTAÇÃO FINALIZADO <<<"));
    EXPECT_TRUE(r.avisos.contains(QStringLiteral("AVISO: O \"arroz\" NÃO foi inserido, pois já existe outro item cadastrado com o mesmo nome!")));
    EXPECT_TRUE(r.avisos.contains(QStringLiteral("AVISO: O \"feijão\" NÃO foi inserido, pois já existe outro item cadastrado com o mesmo nome!")));
    // One row inserted above and one imported.
    EXPECT_EQ(contar("itens"), 2);
    const QString id = valor("SELECT \"id\" FROM \"itens\" WHERE \"nome\" = 'FEIJÃO'").toString();
    EXPECT_EQ(valor("SELECT \"categoriaid\" FROM \"itens\" WHERE \"id\" = ?", {id}).toString(), "c");
    EXPECT_EQ(valor("SELECT \"barras\" FROM \"itens\" WHERE \"id\" = ?", {id}).toString(), "790");
    // The fiscal code loses its points: 1006.30.11 becomes 10063011. The price row is found
    // through itemid.
    EXPECT_EQ(valor("SELECT \"ncm\" FROM \"itensprecos\" WHERE \"itemid\" = ?", {id}).toString(), "10063011");
    EXPECT_DOUBLE_EQ(valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"itemid\" = ?", {id}).toDouble(), 7.9);
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"itensprecos\" WHERE \"itemid\" = ?", {id}).toString(), "PADRÃO");

    // No type, or an invalid list: nothing is imported.
    EXPECT_EQ(importarListaItens("Sal", 0, "", {}).erro, "Informe o tipo de item que você está importando...");
    // "Sa" has two letters, below the minimum of three, so validation fails and the import does
    // not start.
    EXPECT_FALSE(importarListaItens("Sa", 0, "PRODUTOS", {}).executado);
    EXPECT_EQ(contar("itens"), 2);
}

// People by name only and categories: a name already there, in any case, or twice in the list
// goes in once.
TEST_F(ImportacoesListas, PessoasECategorias)
{
    executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"apelido\", \"status\") VALUES ('p', 'MARIA', 'MARI', 1)");
    // The question counts the 4 lines of the list, before repeated names are sifted out; only one
    // person is added in the end.
    msgs->esperar(Tipo::Confirmar, "inserir 4 cadastros na tabela pessoas");
    // "  mari  " is trimmed and then matched against the nickname, not only the name. The second
    // "josé" meets the row stored by the line before it.
    ResultadoLista r = importarListaPessoas("maria\nJosé\njosé\n  mari  ", "pessoas");
    ASSERT_TRUE(r.executado) << r.erro.toStdString();
    // In this import names already there are reported among the successes, in the order of the
    // list.
    EXPECT_EQ(r.sucessos, (QStringList{"Já existe um nome = MARIA", "JOSÉ foi inserido com sucesso!",
                                       "Já existe um nome = JOSÉ", "Já existe um apelido = MARI"}));
    EXPECT_EQ(contar("pessoas"), 2);
    // The question is answered with no, which leaves the import unexecuted and the table as it
    // was.
    msgs->esperar(Tipo::Confirmar, "inserir 1 cadastros", false);
    EXPECT_FALSE(importarListaPessoas("Ana", "pessoas").executado);
    // A table other than the ones offered for names is refused with an error, and no question is
    // set up for this call.
    EXPECT_EQ(importarListaPessoas("Ana", "itens").erro, "Escolha uma tabela para salvar a lista de nomes.");
    EXPECT_EQ(contar("pessoas"), 2);

    // The blank line is passed over without a notice. "Bebidas" is the same category as the first
    // line once in upper case, so it is reported and not added.
    r = cadastrarListaCategorias("bebidas\n\nBebidas", "produtos");
    EXPECT_EQ(r.sucessos, QStringList{"Categoria #BEBIDAS inserida com sucesso!"});
    EXPECT_EQ(r.avisos, QStringList{"Categoria #BEBIDAS já está cadastrada."});

    executarSQL(banco(), "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\") VALUES ('i', 'SUCO', 1)");
    // Moving stored items to a category is editing them: an employee who only registers items
    // is told the right and no item moves.
    SessaoGlobal.usuarioId = "U2";
    ASSERT_TRUE(gravarPermissao("U2", "Cadastrar Itens", true));
    r = associarListaCategorias("BEBIDAS\tSUCO");
    EXPECT_FALSE(r.executado);
    EXPECT_TRUE(r.erro.contains("\"Editar Itens\"")) << r.erro.toStdString();
    // The item's category is still empty, so the missing right stopped the link before it was
    // written.
    EXPECT_TRUE(valor("SELECT \"categoriaid\" FROM \"itens\" WHERE \"id\" = 'i'").toString().isEmpty());
    SessaoGlobal.usuarioId = "U1";
    // The three lines cover a link that works, an item that is unknown and a category that is
    // unknown. The last names the same SUCO, whose link from the first line must stay.
    r = associarListaCategorias("BEBIDAS\tSUCO\nBEBIDAS\tÁGUA\nDOCES\tSUCO");
    EXPECT_EQ(r.sucessos, QStringList{"Item #SUCO atualizado com a categoria #BEBIDAS."});
    EXPECT_EQ(r.avisos, (QStringList{"Item #ÁGUA não está cadastrado!", "Categoria #DOCES não está cadastrado! Item #SUCO."}));
    // Only one item has a category, so the join yields a single name.
    EXPECT_EQ(valor("SELECT c.\"nome\" FROM \"itens\" i JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\"").toString(),
              "BEBIDAS");
}
