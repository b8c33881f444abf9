/*
 * Checks the routine that resets the sync marks of the schema's tables, once on Firebird and once
 * on SQLite. SetUp builds the schema and gives caixas and estoques the same four rows: in sync,
 * pending, NULL and an odd value. A test then runs one mode and compares the marks, the dataupdate
 * stamps and the captured log lines. Mode 0 queues rows for sending again and mode 1 declares them
 * in sync; neither touches NULL marks or a table foreign to the schema.
 */
#include "core/text/formato/funcaoDatas.h"
#include "core/data/conexao/uBanco.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/passesSchema.h"
#include "support/fixtures.h"
#include "sync/funcaoReiniciarSync.h"
#include "support/bancoTeste.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// sincronizado of a row, -99 for NULL.
int sinc(const QSqlDatabase& db, const QString& tabela, const QString& id)
{
    QSqlQuery q(db);
    q.prepare("SELECT \"sincronizado\" FROM \"" + tabela + "\" WHERE \"id\" = ?");
    q.addBindValue(id);
    // -100 for a missing row or a failed query, kept apart from the -99 of a NULL mark.
    if (!q.exec() || !q.next()) return -100;
    return q.value(0).isNull() ? -99 : q.value(0).toInt();
}

// Read as text because the tests just compare stamps for equality, whatever type the driver
// returns; "?" stands for a missing row.
QString dataupdate(const QSqlDatabase& db, const QString& tabela, const QString& id)
{
    QSqlQuery q(db);
    q.prepare("SELECT \"dataupdate\" FROM \"" + tabela + "\" WHERE \"id\" = ?");
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return "?";
    return q.value(0).toString();
}
}

// googletest calls this to show the parameter by name in its messages.
void PrintTo(DialetoSchema d, std::ostream* os) { *os << (d == DialetoSchema::Firebird ? "Firebird" : "SQLite"); }

class ReiniciarSyncTeste : public BancoEmbutidoFixture, public ::testing::WithParamInterface<DialetoSchema>
{
protected:
    QSqlDatabase db() { return GetParam() == DialetoSchema::Firebird ? banco() : formBanco().ConexaNF(); }

    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        QString erro;
        // A fatal failure here makes googletest skip the test body, so no test runs on a
        // half-built schema.
        ASSERT_TRUE(executarPassesSchema(db(), {}, &erro)) << erro.toStdString();
        // A table the schema does not know, with a row in sync: never touched.
        executarSQL(db(), "CREATE TABLE \"alheia\" (\"id\" varchar(32), \"dataupdate\" timestamp, \"sincronizado\" integer)");
        executarSQL(db(), "INSERT INTO \"alheia\" VALUES ('x', NULL, 1)");
        // SQLite keeps the stamp as the text given, so its literal carries milliseconds; Firebird
        // parses its own into a timestamp.
        const QString antigo = ehFirebird(db()) ? "'2001-01-01 00:00:00'" : "'2001-01-01 00:00:00.000'";
        for (const char* linha : {"('a', 1)", "('b', 0)", "('c', NULL)", "('d', 5)"}) {
            executarSQL(db(), QString("INSERT INTO \"caixas\" (\"id\", \"sincronizado\") VALUES %1").arg(linha));
            executarSQL(db(), QString("INSERT INTO \"estoques\" (\"id\", \"sincronizado\") VALUES %1").arg(linha));
        }
        // A stamp far in the past makes any renewal by the routine visible.
        executarSQL(db(), "UPDATE \"caixas\" SET \"dataupdate\" = " + antigo);
    }

    QStringList log;
    // The writer captures this, so it must not outlive the fixture; its lines land in log in the
    // order they were written.
    EscritorLog escritor() { return [this](const QString& l) { log << l; }; }
};

// Rows a (1) and d (5) differ from 0 and are reset with a new dataupdate. Row b is already 0, and
// NULL <> 0 is not true in SQL, so c is not selected either.
TEST_P(ReiniciarSyncTeste, Modo0MarcaTudoParaReenvioMenosEstoques)
{
    const QString antes = dataupdate(db(), "caixas", "a");
    QString erro;
    ASSERT_TRUE(ReiniciarSync(db(), escritor(), 0, &erro)) << erro.toStdString();

    EXPECT_EQ(sinc(db(), "caixas", "a"), 0);
    EXPECT_EQ(sinc(db(), "caixas", "d"), 0);
    EXPECT_NE(dataupdate(db(), "caixas", "a"), antes);
    EXPECT_EQ(dataupdate(db(), "caixas", "b"), antes); // already pending: left as it is
    EXPECT_EQ(sinc(db(), "caixas", "c"), -99);
    EXPECT_EQ(sinc(db(), "estoques", "a"), 1);
    EXPECT_EQ(sinc(db(), "alheia", "x"), 1);

    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), consultaTabelasUsuario(GetParam()));
    EXPECT_EQ(log.last(), "Rotina de ReiniciarSync Terminado!");
    const int sel = log.indexOf("SELECT \"id\" FROM \"caixas\" WHERE \"sincronizado\" <> 0");
    ASSERT_GE(sel, 0);
    // One line per changed row follows the SELECT. It has no ORDER BY, so the two lines are sorted
    // before comparing.
    QStringList linhas = log.mid(sel + 1, 2);
    linhas.sort();
    EXPECT_EQ(linhas, QStringList({"a sincronizado = 0", "d sincronizado = 0"}));
    for (const QString& l : log) {
        EXPECT_FALSE(l.contains("estoques")) << l.toStdString();
        EXPECT_FALSE(l.contains("alheia")) << l.toStdString();
    }
}

// Here estoques is included: b goes from 0 to 1 and d from 5 to 1, while dataupdate keeps its old
// value.
TEST_P(ReiniciarSyncTeste, Modo1MarcaTudoComoSincronizado)
{
    QString erro;
    ASSERT_TRUE(ReiniciarSync(db(), escritor(), 1, &erro)) << erro.toStdString();
    for (const char* t : {"caixas", "estoques"}) {
        EXPECT_EQ(sinc(db(), t, "b"), 1) << t;
        EXPECT_EQ(sinc(db(), t, "d"), 1) << t;
        EXPECT_EQ(sinc(db(), t, "c"), -99) << t;
    }
    EXPECT_EQ(dataupdate(db(), "caixas", "b"), dataupdate(db(), "caixas", "a")); // untouched
    EXPECT_TRUE(log.contains("Sucesso: caixas"));
    EXPECT_TRUE(log.contains("Sucesso: estoques"));
    EXPECT_FALSE(log.contains("Sucesso: alheia"));
    EXPECT_EQ(log.last(), "Rotina de ReiniciarSync Terminado!");
}

// A table of the schema without its sync columns: mode 1 logs the table and goes on, the other
// modes stop with the reason and without the final line.
TEST_P(ReiniciarSyncTeste, TabelaSemColunaDeSync)
{
    executarSQL(db(), "DROP TABLE \"comandas\"");
    executarSQL(db(), "CREATE TABLE \"comandas\" (\"id\" varchar(32))");

    QString erro;
    ASSERT_TRUE(ReiniciarSync(db(), escritor(), 1, &erro));
    bool registrou = false;
    for (const QString& l : log) registrou |= l.startsWith("Erro: ") && l.endsWith(" na tabela comandas");
    EXPECT_TRUE(registrou) << log.join('\n').toStdString();
    EXPECT_EQ(log.last(), "Rotina de ReiniciarSync Terminado!");

    // SQLite reads a double-quoted name it does not know as a text, so there the selection
    // does not fail; Firebird refuses it.
    if (GetParam() == DialetoSchema::SQLite) return;
    // Emptied so that the last line checked below belongs to the mode 0 run.
    log.clear();
    EXPECT_FALSE(ReiniciarSync(db(), escritor(), 0, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_NE(log.last(), "Rotina de ReiniciarSync Terminado!");
}

// Runs each TEST_P once per dialect; the lambda ends the test names in Firebird or SQLite instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Dialetos, ReiniciarSyncTeste, ::testing::Values(DialetoSchema::Firebird, DialetoSchema::SQLite),
                         [](const auto& i) { return i.param == DialetoSchema::Firebird ? "Firebird" : "SQLite"; });
