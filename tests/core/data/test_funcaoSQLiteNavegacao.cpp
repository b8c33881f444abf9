/*
 * Exercises browsing of a database file picked by the user, SQLite or Firebird, through a
 * connection separate from the main one. The fixture builds a SQLite file for each test, with one
 * table whose name would break unquoted SQL and one witness table that shows whether a statement
 * strayed. Tests open the file under one shared connection name, build or list through the
 * navigation functions, then check results by running the SQL. Execution also depends on two ids
 * in the global session, so tests that run typed or generated statements set both first.
 */
#include "core/data/sqlite/funcaoSQLiteNavegacao.h"
#include "core/data/sqlite/funcaoVerificarCampoExisteSQLite.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kConexao = QStringLiteral("navegacao_teste");
// A name read from a file: a quote, a blank and a statement tail.
const QString kTabelaAspas = QStringLiteral("ta\"b x; DROP TABLE vitima; --");

class Navegacao : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        arquivo = caminho("antigo.db");
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "preparo");
        db.setDatabaseName(arquivo);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The two rows differ in "empresaid", so a filter on E1 finds 1 row and no filter finds 2.
        // "vitima" has one row and no company column.
        for (const QString& sql :
             {"CREATE TABLE " + aspasIdentificador(kTabelaAspas) + " (\"id\" varchar(32), \"empresaid\" varchar(32), "
                                                                   "\"qtd\" integer, \"valor\" double, \"nome\" varchar(10))",
              "INSERT INTO " + aspasIdentificador(kTabelaAspas) + " VALUES ('1', 'E1', 1, 1.5, 'a')",
              "INSERT INTO " + aspasIdentificador(kTabelaAspas) + " VALUES ('2', 'E2', 2, 2.5, 'b')",
              QString("CREATE TABLE \"vitima\" (\"id\" varchar(32))"), QString("INSERT INTO \"vitima\" VALUES ('v')")})
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
        db.close();
        // Qt expects no handle to refer to a connection being removed, so this one is emptied
        // first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("preparo");
    }
    void TearDown() override
    {
        // Handles local to a test body are already destroyed here, so the connection can be closed
        // by name.
        fecharBancoNavegacao(kConexao);
        BancoEmbutidoFixture::TearDown();
    }
    // The false argument stops Qt from opening the connection itself, which would hide a failed
    // open. EXPECT is used because ASSERT cannot return from a function with a result.
    QSqlDatabase aberto()
    {
        QString erro;
        EXPECT_TRUE(abrirBancoNavegacao(arquivo, kConexao, &erro)) << erro.toStdString();
        return QSqlDatabase::database(kConexao, false);
    }
    // Values are bound by position, so their order must follow the placeholders. Rows are counted
    // by stepping because Qt's SQLite driver does not report a result size; a failed query counts
    // 0 and fails the test.
    int linhas(const QSqlDatabase& db, const ConsultaSQL& c)
    {
        QSqlQuery q(db);
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString() << q.lastError().text().toStdString();
        int n = 0;
        while (q.next()) ++n;
        return n;
    }
    QString arquivo;
};
}

TEST_F(Navegacao, ComandosGeradosComNomeQueTrazAspas)
{
    // The inner quote is doubled, so ta"b stays inside the identifier and the DROP tail is just
    // part of the name.
    EXPECT_EQ(aspasIdentificador(kTabelaAspas), "\"ta\"\"b x; DROP TABLE vitima; --\"");
    EXPECT_EQ(gerarSelectTabela("pessoas"), "SELECT * FROM \"pessoas\"");
    EXPECT_EQ(gerarDeleteTabela("pessoas"), "DELETE FROM \"pessoas\"");
    EXPECT_EQ(gerarDropTabela("pessoas"), "DROP TABLE \"pessoas\"");

    QSqlDatabase db = aberto();
    EXPECT_EQ(protocoloNavegacao(db), "sqlite-3");
    QStringList tabelas;
    ASSERT_TRUE(listarTabelasNavegacao(db, &tabelas, nullptr));
    EXPECT_EQ(tabelas, QStringList({kTabelaAspas, "vitima"}));

    // Each generated statement reaches only the named table.
    SessaoGlobal.firebaseLocalUID = "admin";
    // Equal ids make this session the administrator; with different ids execution is refused.
    SessaoGlobal.usuarioId = "admin";
    // The order matters: the drop comes last because the other two need the table.
    for (const QString& sql : {gerarSelectTabela(kTabelaAspas), gerarDeleteTabela(kTabelaAspas), gerarDropTabela(kTabelaAspas)}) {
        // A new query per pass releases the SELECT's cursor before the DROP, which SQLite refuses
        // while a statement is still reading.
        QSqlQuery q(db);
        QString erro;
        EXPECT_TRUE(executarSQLNavegacao(q, sql, false, nullptr, &erro)) << sql.toStdString() << erro.toStdString();
    }
    ASSERT_TRUE(listarTabelasNavegacao(db, &tabelas, nullptr));
    EXPECT_EQ(tabelas, QStringList({"vitima"}));
    EXPECT_EQ(linhas(db, {gerarSelectTabela("vitima"), {}}), 1);
}

TEST_F(Navegacao, FiltroDeEmpresaLigadoComoValor)
{
    QSqlDatabase db = aberto();
    EXPECT_TRUE(campoExiste(db, kTabelaAspas, "empresaid"));
    // SQLite itself ignores case in column names, so this strictness comes from campoExiste.
    EXPECT_FALSE(campoExiste(db, kTabelaAspas, "EMPRESAID")) << "nomes comparados com caixa";
    EXPECT_FALSE(campoExiste(db, "vitima", "empresaid"));

    // Pasted between quotes this would read 'E1' OR '1'='1' and match both rows; bound as a value
    // it equals no company and matches 0.
    const QString empresaMaliciosa = "E1' OR '1'='1";
    const struct
    {
        QString tabela;
        bool filtrar;
        QString empresa;
        int esperadas;
    } casos[] = {
        {kTabelaAspas, true, "E1", 1},          {kTabelaAspas, true, empresaMaliciosa, 0},
        {kTabelaAspas, false, "E1", 2},         {kTabelaAspas, true, "", 2},
        {"vitima", true, "E1", 1}, // no company column: unfiltered
    };
    for (const auto& c : casos) {
        const ConsultaSQL consulta = consultaDadosNavegacao(db, c.tabela, c.filtrar, c.empresa);
        // Neither table name contains E1, so finding it in the text would mean the company was
        // written into the SQL instead of bound.
        EXPECT_FALSE(consulta.texto.contains("E1")) << consulta.texto.toStdString();
        EXPECT_EQ(linhas(db, consulta), c.esperadas) << c.tabela.toStdString() << " " << c.empresa.toStdString();
    }
}

TEST_F(Navegacao, ListasDeCamposEGeradorDeInsert)
{
    QSqlDatabase db = aberto();
    QStringList l;
    ASSERT_TRUE(listarCamposTabela(db, "vitima", FormatoListaCampos::Nome, &l, nullptr));
    ASSERT_TRUE(listarCamposTabela(db, "vitima", FormatoListaCampos::DuasTabs, &l, nullptr));
    ASSERT_TRUE(listarCamposTabela(db, "vitima", FormatoListaCampos::TresTabs, &l, nullptr));
    // The same list went through three calls without being cleared: each appends, repeating the
    // name once, twice or three times with two tabs between.
    EXPECT_EQ(l, QStringList({"id", "id\t\tid", "id\t\tid\t\tid"})) << "cada lista vem abaixo da anterior";

    EXPECT_EQ(nomeDatasetInsert("nfce_itens"), "qNfceitens");
    // The list still holds the three entries from above, yet the expected result has only the new
    // lines: this function replaces the content where listarCamposTabela appends.
    ASSERT_TRUE(gerarInsertTabela(db, kTabelaAspas, &l, nullptr));
    const QString n = nomeDatasetInsert(kTabelaAspas);
    EXPECT_EQ(l, QStringList({n + ".Insert;", n + ".FieldByName('id').AsString := xxxxx;",
                              n + ".FieldByName('empresaid').AsString := xxxxx;",
                              n + ".FieldByName('qtd').AsInteger := xxxxx;",
                              n + ".FieldByName('valor').AsFloat := xxxxx;",
                              n + ".FieldByName('nome').AsString := xxxxx;", n + ".Post;"}));
    QString erro;
    EXPECT_FALSE(gerarInsertTabela(db, "nao_existe", &l, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

TEST_F(Navegacao, SQLDigitadoSoParaOAdministrador)
{
    QSqlDatabase db = aberto();
    SessaoGlobal.firebaseLocalUID = "admin";
    SessaoGlobal.usuarioId = "funcionario";
    QSqlQuery q(db);
    QString erro;
    int afetadas = -1;
    // The statement is valid SQL, so the refusal comes from the differing ids, and the row counted
    // next proves it did not run.
    EXPECT_FALSE(executarSQLNavegacao(q, "DELETE FROM \"vitima\"", false, &afetadas, &erro));
    EXPECT_EQ(erro, kMensagemSomenteAdministrador);
    EXPECT_EQ(linhas(db, {gerarSelectTabela("vitima"), {}}), 1);

    SessaoGlobal.usuarioId = "admin";
    EXPECT_TRUE(executarSQLNavegacao(q, "DELETE FROM \"vitima\"", true, &afetadas, &erro)) << erro.toStdString();
    EXPECT_EQ(afetadas, 1);
    // The session is the administrator's by now, so this failure is the database rejecting the
    // syntax.
    EXPECT_FALSE(executarSQLNavegacao(q, "SELEC nada", false, &afetadas, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

TEST_F(Navegacao, AbreArquivoFirebirdSemTocarNaConexaoPrincipalERecusaOIlegivel)
{
    const QString principal = formBanco().parametros().arquivo;
    QString erro;
    ASSERT_TRUE(abrirBancoNavegacao(arquivoBanco, kConexao, &erro)) << erro.toStdString();
    {
        // The block ends this handle's life before the connection name is used again below.
        QSqlDatabase db = QSqlDatabase::database(kConexao, false);
        EXPECT_EQ(protocoloNavegacao(db), "firebird");
        QStringList tabelas;
        EXPECT_TRUE(listarTabelasNavegacao(db, &tabelas, &erro)) << erro.toStdString();
    }
    EXPECT_EQ(formBanco().parametros().arquivo, principal);
    EXPECT_TRUE(banco().isOpen());

    {
        // Leaving the block closes the file, which flushes the text to disk before the open is
        // tried.
        QFile f(caminho("lixo.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nem sqlite nem firebird");
    }
    EXPECT_FALSE(abrirBancoNavegacao(caminho("lixo.db"), kConexao, &erro));
    EXPECT_FALSE(erro.isEmpty());
    // The name was registered by the Firebird open above; a failed open must not leave it behind.
    EXPECT_FALSE(QSqlDatabase::contains(kConexao));
    EXPECT_FALSE(abrirBancoNavegacao(caminho("nao-existe.db"), kConexao, &erro));
    // SQLite by default creates a missing file when opening it, so a wrong path has to be refused
    // without leaving an empty database.
    EXPECT_FALSE(QFile::exists(caminho("nao-existe.db")));
}
