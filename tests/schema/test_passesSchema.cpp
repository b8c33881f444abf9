/*
 * Runs the start-up schema passes against real databases and checks that they create missing
 * tables, add missing columns, build the indexes and repair null values without harming existing
 * data. The parameterised tests run on both Firebird and SQLite; the others cover failures and the
 * database server. The helpers collect a pass's progress lines, result and error in one Passe, and
 * the tests compare those with the schema lists and with the catalogue read back from the
 * database. A pass over a complete database must report nothing and send few commands.
 */
#include "core/data/conexao/uBanco.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "schema/tabelas/funcaoVerificarTodosCamposSQLite.h"
#include "schema/passesSchema.h"
#include "support/fixtures.h"
#include "support/bancoTeste.h"

#include <QSqlError>
#include <QSqlQuery>

using Tipo = MensagensRoteirizadas::Tipo;

namespace {

// The columns of a table as the database has them, in their stored order.
QStringList colunasReais(const QSqlDatabase& db, const QString& tabela)
{
    QSqlQuery q(db);
    // Firebird keeps catalogue names padded with blanks, so they are trimmed before being compared
    // with the schema list.
    q.prepare(ehFirebird(db) ? "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                               "ORDER BY RDB$FIELD_POSITION"
                             : "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    q.addBindValue(tabela);
    QStringList r;
    // A failed query and an unknown table both give an empty list, which then fails the comparison
    // in the calling test.
    if (q.exec())
        while (q.next()) r << q.value(0).toString();
    return r;
}

QStringList nomes(const QList<ColunaSchema>& colunas)
{
    QStringList r;
    for (const auto& c : colunas) r << c.nome;
    return r;
}

// What one run left behind. comandos is filled by rodarPasses only; after rodarColunas it stays 0
// and says nothing.
struct Passe
{
    QStringList linhas;
    bool ok = false;
    QString erro;
    quint64 comandos = 0;
};

// Runs all the passes. The command counter lives outside the Passe, so it is zeroed just before
// the run and read right after it; any schema command in between would be counted too.
Passe rodarPasses(const QSqlDatabase& db)
{
    Passe p;
    zerarComandosSchema();
    p.ok = executarPassesSchema(db, [&](const QString& l) { p.linhas << l; }, &p.erro);
    p.comandos = comandosSchemaEnviados();
    return p;
}

// Runs the column check alone, which also creates a table that is missing altogether. Tests use it
// after making a gap by hand, to see the progress lines for that gap.
Passe rodarColunas(const QSqlDatabase& db)
{
    Passe p;
    p.ok = VerificarTodosCamposSQLite(db, [&](const QString& l) { p.linhas << l; }, &p.erro);
    return p;
}

// The exact progress line for a missing column; the tests compare whole lines, so a change of
// wording in the pass must be repeated here.
QString linhaCampo(const QString& tabela, const QString& coluna)
{
    return "Campo #" + coluna + "@" + tabela + " não existe e será criado agora!";
}
}

// Lets GoogleTest print the parameter by name. It is found through the enum's own namespace, so it
// has to stay outside the unnamed one above.
void PrintTo(DialetoSchema d, std::ostream* os) { *os << (d == DialetoSchema::Firebird ? "Firebird" : "SQLite"); }

// Both dialects: the main Firebird database and a SQLite work file.
class PassesSchema : public BancoEmbutidoFixture, public ::testing::WithParamInterface<DialetoSchema>
{
protected:
    QSqlDatabase db() { return GetParam() == DialetoSchema::Firebird ? banco() : formBanco().ConexaNF(); }
};

TEST_P(PassesSchema, BancoVazioRecebeTudoESegundaPassadaNaoMudaNada)
{
    const Passe primeira = rodarPasses(db());
    ASSERT_TRUE(primeira.ok) << primeira.erro.toStdString();
    // Filling an empty database is silent; progress lines are for gaps found in a database that
    // already has tables.
    EXPECT_TRUE(primeira.linhas.isEmpty()) << primeira.linhas.join('\n').toStdString();
    // Compares in creation order, which can differ from the order in which the list declares the
    // columns.
    for (const TabelaSchema& t : tabelasSchema())
        EXPECT_EQ(colunasReais(db(), t.nome), nomes(t.colunasNaOrdemDeCriacao())) << t.nome.toStdString();

    // The type texts reach the database: a row with only its id carries the column defaults.
    struct Padrao
    {
        const char* tabela;
        const char* coluna;
        QVariant valor;
    };
    const Padrao padroes[] = {
        {"pessoas", "indiedest", 9},       {"pessoas", "sincronizado", 0},     {"enderecos", "nome", "PRINCIPAL"},
        {"itens", "unidade", "UNID"},      {"complementos", "quantidade", 1},  {"lancamentos", "parcela", "1/1"},
        {"itensprecos", "icmscsosn", "102"}, {"comercios", "totalpessoas", 1}, {"portarias", "status", 1},
    };
    for (const Padrao& p : padroes) {
        SCOPED_TRACE(std::string(p.tabela) + "." + p.coluna);
        QSqlQuery q(db());
        // Table names cannot be bound as values, so they are put into the text; they come from the
        // fixed list above. A second insert for pessoas repeats the id linha-pessoas and fails,
        // leaving the first row to be read.
        q.prepare(QString("INSERT INTO \"%1\" (\"id\") VALUES (?)").arg(p.tabela));
        q.addBindValue(QString("linha-") + p.tabela);
        q.exec(); // the same table may come twice
        const QVariant v = valorSQL(db(), QString("SELECT \"%1\" FROM \"%2\"").arg(p.coluna, p.tabela));
        // The databases may return a number in different types, so numeric defaults are compared
        // as doubles and the rest as text.
        if (p.valor.typeId() == QMetaType::Int)
            EXPECT_DOUBLE_EQ(v.toDouble(), p.valor.toDouble());
        else
            EXPECT_EQ(v.toString().trimmed(), p.valor.toString());
    }

    // A complete database: the catalogue is read once per pass (the triggers of the sales
    // summary, of the kept stock and register balances, of the search trigrams and of the
    // production tickets' rows, and the fiscal numbering tables, included), nothing is written
    // but the two repairs, nothing is reported.
    const Passe segunda = rodarPasses(db());
    ASSERT_TRUE(segunda.ok);
    EXPECT_TRUE(segunda.linhas.isEmpty());
    EXPECT_LE(segunda.comandos, 11u);
}

TEST_P(PassesSchema, TabelaComMenosColunasRecebeSoAsQueFaltam)
{
    // "nome" exists narrower than the list says: it stays as it is.
    executarSQL(db(), "CREATE TABLE \"pessoas\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(10))");
    // A row that must survive the added columns; its name is read back further down.
    executarSQL(db(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('p1', 'ANA')");
    verificarTabelas(db());
    // The table pass leaves an existing table as it is, even an incomplete one; adding columns is
    // the next pass's work.
    EXPECT_EQ(colunasReais(db(), "pessoas"), QStringList({"id", "nome"}));

    const Passe p = rodarColunas(db());
    ASSERT_TRUE(p.ok) << p.erro.toStdString();
    // Lines are expected in the order of the list's columns, one for each column that the table
    // lacks.
    QStringList esperadas;
    for (const ColunaSchema& c : tabelaSchema("pessoas")->colunas)
        if (c.nome != "id" && c.nome != "nome") esperadas << linhaCampo("pessoas", c.nome);
    EXPECT_EQ(p.linhas, esperadas);
    EXPECT_TRUE(p.linhas.contains("Campo #indiedest@pessoas não existe e será criado agora!"));

    QStringList reais = colunasReais(db(), "pessoas");
    QStringList lista = colunasTabelaSchema("pessoas");
    // Sorted on both sides, because added columns land at the end of the table and not at their
    // place in the list.
    reais.sort();
    lista.sort();
    EXPECT_EQ(reais, lista);
    EXPECT_EQ(valorSQL(db(), "SELECT \"nome\" FROM \"pessoas\"").toString(), "ANA");
    // Firebird reports the length as a number, while SQLite gives back the declared type text,
    // hence the two expected values.
    const QVariant largura =
        ehFirebird(db()) ? valorSQL(db(), "SELECT f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f "
                                          "ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME "
                                          "WHERE r.RDB$RELATION_NAME = 'pessoas' AND r.RDB$FIELD_NAME = 'nome'")
                         : valorSQL(db(), "SELECT type FROM pragma_table_info('pessoas') WHERE name = 'nome'");
    EXPECT_EQ(largura.toString(), ehFirebird(db()) ? "10" : "varchar(10)");

    // The narrower nome is not reported either: the pass looks for missing columns, not for
    // differing types.
    EXPECT_TRUE(rodarColunas(db()).linhas.isEmpty());
}

TEST_P(PassesSchema, IndicesSoNoFirebirdEReparosNosDois)
{
    ASSERT_TRUE(rodarPasses(db()).ok);
    // c1 has the nulls to be repaired; c2 has real values, one of them negative, which the repair
    // must not touch.
    executarSQL(db(), "INSERT INTO \"complementos\" (\"id\", \"quantidade\", \"preconovo\", \"sincronizado\") "
                   "VALUES ('c1', NULL, NULL, 1)");
    executarSQL(db(), "INSERT INTO \"complementos\" (\"id\", \"quantidade\", \"preconovo\", \"sincronizado\") "
                   "VALUES ('c2', 2.5, -1, 1)");
    // This pass carries the data repairs as well as the indexes, so it also matters on SQLite,
    // where it creates no index.
    verificarIndices(db());
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT \"id\", \"quantidade\", \"preconovo\", \"sincronizado\" FROM \"complementos\" "
                       "ORDER BY \"id\""));
    ASSERT_TRUE(q.next());
    // Null quantidade becomes 1 and null preconovo becomes 0, while sincronizado keeps its 1.
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0);
    EXPECT_EQ(q.value(3).toInt(), 1);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), -1);

    if (GetParam() == DialetoSchema::SQLite) {
        EXPECT_EQ(valorSQL(db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'").toInt(), 0);
        return;
    }
    // Every index with its columns in order.
    for (const IndiceSchema& i : indicesSchema()) {
        QSqlQuery s(db());
        s.prepare("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s "
                  "ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME WHERE i.RDB$INDEX_NAME = ? AND i.RDB$RELATION_NAME = ? "
                  "ORDER BY s.RDB$FIELD_POSITION");
        // Index names are created without quotes, so Firebird stores them in upper case. Table
        // names are quoted and keep their lower case, so the next value is bound unchanged.
        s.addBindValue(i.nome.toUpper());
        s.addBindValue(i.tabela);
        ASSERT_TRUE(s.exec());
        QStringList colunas;
        while (s.next()) colunas << s.value(0).toString();
        EXPECT_EQ(colunas, i.colunas) << i.nome.toStdString();
    }
    // An index dropped by hand comes back at the next start.
    executarSQL(db(), "DROP INDEX idx_estoques_precoid");
    verificarIndices(db());
    EXPECT_EQ(valorSQL(db(), "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ESTOQUES_PRECOID'").toInt(), 1);
}

// Runs each PassesSchema test once per dialect and puts the dialect's name, not a number, in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Dialetos, PassesSchema, ::testing::Values(DialetoSchema::Firebird, DialetoSchema::SQLite),
                         [](const auto& i) { return i.param == DialetoSchema::Firebird ? "Firebird" : "SQLite"; });

// Failures of the column pass and of the whole run, each provoked on a connection that the test
// prepares itself.
class FalhasDoPasse : public BancoEmbutidoFixture {};

// A column the database refuses to add gives its box and the pass goes on: SQLite cannot add
// a NOT NULL column without a default to a table with rows. A table missing altogether is
// created whole.
TEST_F(FalhasDoPasse, ColunaRecusadaDaAvisoEOPasseContinua)
{
    QSqlDatabase nf = formBanco().ConexaNF();
    // Completes the database first, so that the gaps made below are the only ones the pass can
    // find.
    ASSERT_TRUE(rodarPasses(nf).ok);
    executarSQL(nf, "DROP TABLE \"ocupacoespessoas\"");
    executarSQL(nf, "CREATE TABLE \"ocupacoespessoas\" (\"id\" varchar(32) NOT NULL PRIMARY KEY)");
    // This row is what makes SQLite refuse the NOT NULL columns; on an empty table they would be
    // accepted.
    executarSQL(nf, "INSERT INTO \"ocupacoespessoas\" (\"id\") VALUES ('h1')");
    executarSQL(nf, "DROP TABLE \"horarios\"");
    executarSQL(nf, "ALTER TABLE \"tarefas\" DROP COLUMN \"peso\"");

    // One box for each refused column, ocupacaoid and pessoaid. Five columns are tried on that
    // table and three are added, as the stored columns below show.
    msgs->esperar(Tipo::Avisar, "AVISO 168: ");
    msgs->esperar(Tipo::Avisar, "AVISO 168: ");
    const Passe p = rodarColunas(nf);
    ASSERT_TRUE(p.ok) << p.erro.toStdString();
    // The missing table comes first, then the columns. A line is written before its command is
    // tried, so the two refused columns have theirs too.
    EXPECT_EQ(p.linhas, QStringList({"Tabela #horarios não existe e será criada agora!",
                                     linhaCampo("ocupacoespessoas", "ocupacaoid"),
                                     linhaCampo("ocupacoespessoas", "pessoaid"),
                                     linhaCampo("ocupacoespessoas", "status"),
                                     linhaCampo("ocupacoespessoas", "dataupdate"),
                                     linhaCampo("ocupacoespessoas", "sincronizado"),
                                     linhaCampo("tarefas", "peso")}));
    EXPECT_EQ(colunasReais(nf, "ocupacoespessoas"), QStringList({"id", "status", "dataupdate", "sincronizado"}));
    EXPECT_EQ(colunasReais(nf, "horarios"), nomes(tabelaSchema("horarios")->colunasNaOrdemDeCriacao()));
    EXPECT_TRUE(colunasReais(nf, "tarefas").contains("peso"));
}

// A read-only database: one box for the missing table (not one per column), one for the
// missing column, each with the database's reason, and the pass still ends normally.
TEST_F(FalhasDoPasse, BancoSomenteLeituraUmAvisoPorTabelaEPorColuna)
{
    {
        // The gaps are made through the normal writable connection, since the read-only one opened
        // afterwards could not make them.
        QSqlDatabase nf = formBanco().ConexaNF();
        ASSERT_TRUE(rodarPasses(nf).ok);
        executarSQL(nf, "DROP TABLE \"horarios\"");
        executarSQL(nf, "ALTER TABLE \"tarefas\" DROP COLUMN \"peso\"");
    }
    msgs->esperar(Tipo::Avisar, "AVISO 168: Não foi possível criar a tabela \"horarios\". attempt to write a readonly");
    msgs->esperar(Tipo::Avisar, "AVISO 168: attempt to write a readonly");
    {
        QSqlDatabase so = QSqlDatabase::addDatabase(kDriverSQLite, "somenteLeitura");
        so.setDatabaseName(caminho("nfdados.db"));
        // Opens the same SQLite file again under another connection name. The option has to be set
        // before open(), as it has no effect on a connection already open.
        so.setConnectOptions("QSQLITE_OPEN_READONLY");
        ASSERT_TRUE(so.open());
        const Passe p = rodarColunas(so);
        // ok stays true although both writes were refused: a refused command gives a box and does
        // not fail the pass.
        EXPECT_TRUE(p.ok) << p.erro.toStdString();
        EXPECT_EQ(p.linhas, QStringList({"Tabela #horarios não existe e será criada agora!", linhaCampo("tarefas", "peso")}));
        so.close();
    }
    // Called after the inner block, because Qt wants no QSqlDatabase handle on a connection still
    // alive when it is removed.
    QSqlDatabase::removeDatabase("somenteLeitura");
}

TEST_F(FalhasDoPasse, CatalogoIlegivelTerminaOPasseComErro)
{
    {
        // The connection gets no database name and is not opened, so the catalogue cannot be read.
        // Unlike a refused command, that ends the run with ok false and an error text.
        QSqlDatabase semArquivo = QSqlDatabase::addDatabase(kDriverFirebird, "semArquivo");
        const Passe p = rodarPasses(semArquivo);
        EXPECT_FALSE(p.ok);
        EXPECT_FALSE(p.erro.isEmpty());
        EXPECT_TRUE(p.linhas.isEmpty());
    }
    QSqlDatabase::removeDatabase("semArquivo");
}

// Fixture for the run over a server connection instead of the embedded database.
class PassesServidor : public BancoServidorFixture {};

// The same passes through the database server, as the shop's PCs reach it.
TEST_F(PassesServidor, BancoVazioCompletoESegundaPassadaSoLe)
{
    const Passe primeira = rodarPasses(banco());
    ASSERT_TRUE(primeira.ok) << primeira.erro.toStdString();
    EXPECT_TRUE(primeira.linhas.isEmpty());
    // Table name to the set of its columns, filled by the schema code's own catalogue reader. Sets
    // ignore order, so this test checks which columns exist and not their positions.
    QHash<QString, QSet<QString>> existentes;
    ASSERT_TRUE(lerColunasExistentes(banco(), &existentes));
    for (const TabelaSchema& t : tabelasSchema()) {
        const QStringList c = colunasTabelaSchema(t.nome);
        EXPECT_EQ(existentes.value(t.nome), QSet<QString>(c.cbegin(), c.cend())) << t.nome.toStdString();
    }
    const Passe segunda = rodarPasses(banco());
    EXPECT_TRUE(segunda.ok && segunda.linhas.isEmpty());
    // The same ceiling as in the embedded test: a complete database must not cost more commands
    // over the server.
    EXPECT_LE(segunda.comandos, 11u);
}
