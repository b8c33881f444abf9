/*
 * Runs the conversion of a legacy SQLite file, named after the account's uid, into the fixture's
 * Firebird database. A test fills the legacy file through a connection of its own, closes it, and
 * starts the conversion by its callback entry while a local event loop waits for the result. It
 * then compares the returned counts with the Firebird rows, the marks left in the legacy file, the
 * logs, and where the file ended up. A mark of 99 in sincronizado means a legacy row is handled,
 * which is what lets a second run take up just the leftovers.
 */
#include "core/access/funcaoSenha.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"
#include "sync/funcaoSQLiteToFirebird.h"
#include "support/bancoTeste.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace {
// SetUp puts this value in the session and legado() names the file after it, so both have to come
// from the same constant.
const QString kUid = QStringLiteral("0123456789abcdef0123456789abcdef");

// First column of the first row. A failed query or a missing row gives a marker text instead of an
// empty variant, so an isNull() check cannot pass merely because the row is absent.
QVariant valor(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec() || !q.next()) return QStringLiteral("<sem linha>");
    return q.value(0);
}

// Joins the files of the folder and its subfolders into one text, so a test can search the logs
// without knowing which file took the line.
QString lerTudo(const QString& pasta)
{
    QString texto;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) texto += QString::fromUtf8(f.readAll());
    }
    return texto;
}
}

class ConversaoLegadoTeste : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        gravarSessao(&TSessaoGlobal::firebaseLocalUID, kUid);
        // The conversion hashes legacy passwords; the minimum cost keeps that quick. TearDown has
        // to switch it back, as the setting outlives the fixture object.
        usarCustoMinimoSenhaEmTestes(true);
    }
    void TearDown() override
    {
        usarCustoMinimoSenhaEmTestes(false);
        // A test that writes the file by hand never creates this connection, hence the check. The
        // connection goes before the base TearDown.
        if (QSqlDatabase::contains("legado_teste")) {
            QSqlDatabase::database("legado_teste").close();
            QSqlDatabase::removeDatabase("legado_teste");
        }
        BancoModeloFixture::TearDown();
    }

    // Creates the named connection on the first call and reuses it later. The false argument
    // fetches it without opening, because the file name must be set before open(). SQLite creates
    // a missing file on opening, so the first call in a test is also what makes the legacy file.
    QSqlDatabase legado()
    {
        QSqlDatabase db = QSqlDatabase::contains("legado_teste") ? QSqlDatabase::database("legado_teste", false)
                                                                  : QSqlDatabase::addDatabase("QSQLITE", "legado_teste");
        db.setDatabaseName(caminho(kUid + ".db"));
        db.open();
        return db;
    }
    // Closes but keeps the connection registered, so legado() can reopen it. QSqlDatabase copies
    // share one connection, so a test's own sq is closed by this too.
    void fecharLegado() { QSqlDatabase::database("legado_teste", false).close(); }

    // The task through its start-up entry, waited for on this (the GUI) thread.
    ResultadoConversaoLegado converter()
    {
        ResultadoConversaoLegado r;
        QEventLoop laco;
        bool terminou = false;
        const bool iniciou = SQLiteToFirebird([&](const ResultadoConversaoLegado& x) {
            r = x;
            terminou = true;
            laco.quit();
        });
        EXPECT_TRUE(iniciou);
        // When nothing was started no callback will come to end the loop, so waiting would be
        // pointless.
        if (!iniciou) return r;
        // Limits the wait to 60 seconds. Both the callback and the timer quit the loop, and
        // terminou tells which one did.
        QTimer::singleShot(60000, &laco, &QEventLoop::quit);
        laco.exec();
        EXPECT_TRUE(terminou) << "a conversão não terminou";
        return r;
    }
};

TEST_F(ConversaoLegadoTeste, CopiaTabelasGuardaLinhaRecusadaParaProximaExecucaoEArquivaNoFim)
{
    SessaoGlobal.modoProducao = 0;
    // Logging must be on before the run, since the checks on the logs folder read what the
    // conversion wrote.
    logAtivo = 1;
    QSqlDatabase fb = banco();
    // Same id as a legacy row below, with another name, to show which copy survives.
    executarSQL(fb, "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('p2', 'Nome no Firebird')");

    QSqlDatabase sq = legado();
    executarSQL(sq, "CREATE TABLE \"empresas\" (\"id\" varchar(32), \"nome\" varchar(100), \"status\" integer, "
                 "\"dataupdate\" timestamp, \"sincronizado\" integer)");
    executarSQL(sq, "INSERT INTO \"empresas\" VALUES ('e1', 'Loja Um', 1, '2021-03-04 05:06:07.000', 1)");
    executarSQL(sq, "INSERT INTO \"empresas\" VALUES ('e2', 'Sem marcador', 1, NULL, NULL)");
    // SQLite does not enforce the declared length of varchar(100), so 300 characters fit here,
    // while Firebird refuses them.
    executarSQL(sq, "INSERT INTO \"empresas\" VALUES ('e3', ?, 1, NULL, 0)", {QString(300, 'x')});
    executarSQL(sq, "INSERT INTO \"empresas\" VALUES ('e4', 'Já tratada', 1, NULL, 99)");
    executarSQL(sq, "CREATE TABLE \"pessoas\" (\"id\" varchar(32), \"NOME\" varchar(100), \"senha\" varchar(50), "
                 "\"nascimento\" date, \"limite\" decimal(15,2), \"status\" integer, \"sincronizado\" integer)");
    executarSQL(sq, "INSERT INTO \"pessoas\" VALUES ('p1', 'Ana', 'Segredo1', '1990-05-17', '150.5', 1, 0)");
    executarSQL(sq, "INSERT INTO \"pessoas\" VALUES ('p2', 'Nome no SQLite', NULL, NULL, NULL, NULL, 0)");
    executarSQL(sq, "CREATE TABLE \"tabela_antiga\" (\"id\" varchar(32), \"sincronizado\" integer)");
    executarSQL(sq, "INSERT INTO \"tabela_antiga\" VALUES ('t1', 0)");
    fecharLegado();

    ResultadoConversaoLegado r = converter();
    EXPECT_TRUE(r.executou);
    EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
    // Of the legacy rows, e1, e2 and p1 go in (3), p2 is already there (1) and e3 is refused (1).
    // Neither e4, marked 99 beforehand, nor the row of tabela_antiga enters a count.
    EXPECT_EQ(r.inseridas, 3);
    EXPECT_EQ(r.existentes, 1);
    EXPECT_EQ(r.recusadas, 1);
    // The refused e3 still waits in the file, so it has to stay in place.
    EXPECT_FALSE(r.arquivado);
    EXPECT_TRUE(QFile::exists(caminho(kUid + ".db")));

    EXPECT_EQ(valor(fb, "SELECT \"nome\" FROM \"empresas\" WHERE \"id\" = 'e1'").toString(), "Loja Um");
    EXPECT_EQ(valor(fb, "SELECT \"dataupdate\" FROM \"empresas\" WHERE \"id\" = 'e1'").toDateTime(),
              QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(valor(fb, "SELECT \"sincronizado\" FROM \"empresas\" WHERE \"id\" = 'e1'").toInt(), 1);
    // NULL marker: copied, and counted as waiting for upload.
    EXPECT_EQ(valor(fb, "SELECT \"sincronizado\" FROM \"empresas\" WHERE \"id\" = 'e2'").toInt(), 0);
    EXPECT_TRUE(valor(fb, "SELECT \"dataupdate\" FROM \"empresas\" WHERE \"id\" = 'e2'").isNull());
    EXPECT_EQ(valor(fb, "SELECT COUNT(*) FROM \"empresas\" WHERE \"id\" IN ('e3', 'e4')").toInt(), 0);
    // Legacy column names are matched without case; the main row of an existing id wins.
    EXPECT_EQ(valor(fb, "SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = 'p1'").toString(), "Ana");
    EXPECT_EQ(valor(fb, "SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = 'p2'").toString(), "Nome no Firebird");
    EXPECT_EQ(valor(fb, "SELECT \"nascimento\" FROM \"pessoas\" WHERE \"id\" = 'p1'").toDate(), QDate(1990, 5, 17));
    EXPECT_DOUBLE_EQ(valor(fb, "SELECT \"limite\" FROM \"pessoas\" WHERE \"id\" = 'p1'").toDouble(), 150.5);
    const QString senha = valor(fb, "SELECT \"senha\" FROM \"pessoas\" WHERE \"id\" = 'p1'").toString();
    EXPECT_TRUE(ehHashSenha(senha)) << senha.toStdString();
    // The legacy password was plain text; the stored hash is checked by verifying that text
    // against it.
    EXPECT_TRUE(conferirSenha("Segredo1", senha));

    sq = legado();
    const QString marca = "SELECT \"sincronizado\" FROM \"%1\" WHERE \"id\" = '%2'";
    EXPECT_EQ(valor(sq, marca.arg("empresas", "e1")).toInt(), 99);
    EXPECT_EQ(valor(sq, marca.arg("empresas", "e2")).toInt(), 99);
    EXPECT_EQ(valor(sq, marca.arg("empresas", "e3")).toInt(), 0) << "a linha recusada não pode ficar marcada";
    // p2 was not copied, yet it is marked: finding the id in Firebird counts as handled.
    EXPECT_EQ(valor(sq, marca.arg("pessoas", "p2")).toInt(), 99);
    // Left unmarked, and still the second run below archives the file, so this table does not hold
    // it back.
    EXPECT_EQ(valor(sq, marca.arg("tabela_antiga", "t1")).toInt(), 0);

    const QString logs = lerTudo(caminho("logs"));
    EXPECT_TRUE(QFile::exists(caminho("logs/log_migracao_pessoas.txt")));
    EXPECT_TRUE(logs.contains("e3@empresas")) << "o registro da recusa deve estar no log";
    EXPECT_FALSE(logs.contains("Segredo1")) << "senha no log";

    // The refused row, mended in the legacy file, goes in on the next run; nothing handled is
    // copied again; then the file moves to backups.
    executarSQL(sq, "UPDATE \"empresas\" SET \"nome\" = 'Loja Três' WHERE \"id\" = 'e3'");
    fecharLegado();
    r = converter();
    // Just e3 is unmarked among the known tables now; the rows marked 99 are not even counted as
    // existing.
    EXPECT_EQ(r.inseridas, 1);
    EXPECT_EQ(r.existentes, 0);
    EXPECT_EQ(r.recusadas, 0);
    EXPECT_TRUE(r.arquivado);
    EXPECT_EQ(valor(fb, "SELECT \"nome\" FROM \"empresas\" WHERE \"id\" = 'e3'").toString(), "Loja Três");
    EXPECT_FALSE(QFile::exists(caminho(kUid + ".db")));
    // The archive name carries the day of the run: on 4 March 2024 it would end in _2024-03-04.db.
    const QString arquivado = "backups/" + kUid + "_" + QDate::currentDate().toString("yyyy-MM-dd") + ".db";
    EXPECT_TRUE(QFile::exists(caminho(arquivado))) << arquivado.toStdString();
    EXPECT_FALSE(SQLiteToFirebird()) << "sem arquivo, nada a fazer";
}

TEST_F(ConversaoLegadoTeste, ArquivoIlegivelNaoTravaAsProximasExecucoesNemESubstituido)
{
    {
        // The inner block closes the file, so its bytes are on disk before the conversion opens
        // it. 4096 times 'z' has no SQLite header.
        QFile f(caminho(kUid + ".db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'z'));
    }
    // The second pass shows that a failed run releases whatever marks a conversion as running;
    // otherwise executou would be false.
    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoConversaoLegado r = converter();
        EXPECT_TRUE(r.executou) << "execução " << vez << " bloqueada pela anterior";
        EXPECT_FALSE(r.erro.isEmpty());
        EXPECT_FALSE(r.arquivado);
    }
    QFile f(caminho(kUid + ".db"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'z'));
}

// Without a sincronizado column a row could not be marked as handled. The table is therefore not
// copied, and the file stays because it still holds the data.
TEST_F(ConversaoLegadoTeste, TabelaSemMarcadorMantemOArquivo)
{
    QSqlDatabase sq = legado();
    executarSQL(sq, "CREATE TABLE \"caixas\" (\"id\" varchar(32), \"nome\" varchar(100))");
    executarSQL(sq, "INSERT INTO \"caixas\" VALUES ('c1', 'Caixa')");
    fecharLegado();
    const ResultadoConversaoLegado r = converter();
    EXPECT_TRUE(r.executou);
    EXPECT_EQ(r.inseridas, 0);
    EXPECT_FALSE(r.arquivado);
    EXPECT_EQ(valor(banco(), "SELECT COUNT(*) FROM \"caixas\"").toInt(), 0);
    EXPECT_TRUE(QFile::exists(caminho(kUid + ".db")));
}
