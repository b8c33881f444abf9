/*
 * Exercises the database layer against live databases: accented text, one connection per thread,
 * stamped writes, the program's own Firebird server and statements kept prepared between calls.
 * The fixtures supply a database through banco(), while formBanco() is the shared data module that
 * opens connections, takes new parameters and runs the kept statements. Several tests create a
 * table "movs" with different columns and never drop it, so each test has to start from a database
 * without it. The expected values come either from rows the test wrote itself or from the same
 * query run through a plain QSqlQuery.
 */
#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoDatas.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/tiposColuna.h"
#include "core/data/conexao/arquivoBanco.h"
#include "platform/firebird/servidorFirebird.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/portaLivre.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>

namespace {
// The long dash is outside Latin-1 and takes three bytes in UTF-8, while ç, ã and ½ take two, so a
// wrong character set on either the way in or the way out changes this text.
const QString kTextoAcentuado = QStringLiteral("Coração de São João — açaí, pão & maçã ½");

// Sends the text to the server twice as a bound value, once to store it and once to search for it,
// so the comparison made by the database is tested as well as the reading. It creates "textos"
// itself and therefore runs once per database. A failed ASSERT leaves this function but not the
// test that called it.
void idaEVoltaDeTexto(QSqlDatabase db)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE \"textos\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(200))"))
        << q.lastError().text().toStdString();
    // Firebird folds unquoted names to upper case, so the quotes here must match those of the
    // CREATE TABLE.
    q.prepare("INSERT INTO \"textos\" (\"id\", \"nome\") VALUES (?, ?)");
    q.addBindValue("a");
    q.addBindValue(kTextoAcentuado);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    q.prepare("SELECT \"nome\" FROM \"textos\" WHERE \"nome\" = ?");
    q.addBindValue(kTextoAcentuado);
    ASSERT_TRUE(q.exec());
    // A row comes back just when the stored text equals the bound one on the server, before this
    // side compares anything.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), kTextoAcentuado);
}
}

// The two empty classes give each fixture a suite name of its own, which lets the same test name
// be used for both kinds of database.
class BancoEmbutido : public BancoEmbutidoFixture {};
class BancoServidor : public BancoServidorFixture {};

TEST_F(BancoEmbutido, TextoAcentuadoIdaEVolta) { idaEVoltaDeTexto(banco()); }
TEST_F(BancoServidor, TextoAcentuadoIdaEVolta) { idaEVoltaDeTexto(banco()); }
TEST_F(BancoEmbutido, ConexaNFTextoAcentuadoIdaEVolta)
{
    // ConexaNF() is a second database beside the main one, so "textos" can be created here without
    // regard to banco().
    idaEVoltaDeTexto(formBanco().ConexaNF());
    // Shows that the text went to a file of the test's folder and not to the main database.
    EXPECT_TRUE(QFile::exists(caminho("nfdados.db")));
}

// A Qt SQL connection belongs to one thread: each thread gets its own connection to the same
// database and sees what the others committed.
TEST_F(BancoServidor, CadaThreadTemSuaConexao)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"contador\" (\"id\" varchar(32) NOT NULL PRIMARY KEY)"));
    // Taken before the threads start, to check at the end that their connections did not replace
    // this thread's own.
    const QString nomePrincipal = banco().connectionName();

    // Asks for the connection again on each of 20 turns and returns the distinct names it was
    // given: one name means the thread kept its connection. A failed insert also returns a single
    // element, the error text, and the count of 40 at the end is what gives that away.
    auto tarefa = [](int n) {
        QStringList nomes;
        for (int i = 0; i < 20; ++i) {
            QSqlDatabase db = formBanco().Banco();
            nomes << db.connectionName();
            QSqlQuery ins(db);
            ins.prepare("INSERT INTO \"contador\" (\"id\") VALUES (?)");
            // The ids run from t1_0 to t1_19 and from t2_0 to t2_19, so the two threads cannot
            // collide on the primary key.
            ins.addBindValue(QString("t%1_%2").arg(n).arg(i));
            if (!ins.exec()) return QStringList{"erro: " + ins.lastError().text()};
        }
        nomes.removeDuplicates();
        return nomes;
    };
    auto f1 = QtConcurrent::run(tarefa, 1);
    auto f2 = QtConcurrent::run(tarefa, 2);
    // result() blocks until the task has ended, so the count further down runs after the last
    // insert of both threads.
    const QStringList n1 = f1.result(), n2 = f2.result();
    ASSERT_EQ(n1.size(), 1) << n1.join(",").toStdString();
    ASSERT_EQ(n2.size(), 1) << n2.join(",").toStdString();
    EXPECT_NE(n1.first(), n2.first());
    EXPECT_NE(n1.first(), nomePrincipal);
    EXPECT_EQ(banco().connectionName(), nomePrincipal);

    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM \"contador\""));
    ASSERT_TRUE(q.next());
    // Two threads with 20 rows each, read through a third connection: 40 proves that the inserts
    // were committed.
    EXPECT_EQ(q.value(0).toInt(), 40);
}

TEST_F(BancoServidor, SenhaErradaNaoConecta)
{
    // A copy of the working parameters with one field changed, so the password is the sole reason
    // for the refusal.
    ParametrosBanco p = formBanco().parametros();
    p.senha = "senha-errada";
    formBanco().configurar(p);
    QString erro;
    EXPECT_FALSE(formBanco().conectar(&erro));
    EXPECT_FALSE(erro.isEmpty());
}

TEST_F(BancoEmbutido, CriarSobreArquivoExistenteFalha)
{
    // The file is the one the fixture is already using. Creation has to fail and say why, since
    // replacing the file would destroy a database.
    ParametrosBanco p;
    p.arquivo = arquivoBanco;
    p.senha = kSenhaAdministradorPadrao;
    QString erro;
    EXPECT_FALSE(criarBancoFirebirdVazio(p, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

TEST_F(BancoEmbutido, SenhaDoAdministradorGuardadaCifrada)
{
    // Nothing has been saved yet at this point, so the default password is the answer; after the
    // save below, the stored one takes its place.
    EXPECT_EQ(senhaAdministradorBanco(), kSenhaAdministradorPadrao);
    ASSERT_TRUE(gravarSenhaAdministradorBanco("NovaSenha#1"));
    EXPECT_EQ(senhaAdministradorBanco(), "NovaSenha#1");
    // Reads the raw bytes of the file, because going through senhaAdministradorBanco() would give
    // the password back in clear and prove nothing about how it is stored.
    QFile f(caminho("config-local.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("NovaSenha#1"));
}

// The stamp helper on both dialects: a new id of 32 lower-case hex digits, dataupdate in UTC,
// sincronizado 0; an update re-stamps.
class Carimbo : public BancoEmbutidoFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Carimbo, InsereEAtualizaCarimbando)
{
    // The parameter picks the dialect: true is the main Firebird database, false the SQLite one
    // behind ConexaNF().
    QSqlDatabase db = GetParam() ? banco() : formBanco().ConexaNF();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE \"categorias\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(100), "
                       "\"dataupdate\" timestamp, \"sincronizado\" integer)"))
        << q.lastError().text().toStdString();
    // The row starts with sincronizado 1 and no dataupdate, so finding 0 and a recent time in it
    // later can only be the work of atualizarLinha.
    ASSERT_TRUE(q.exec("INSERT INTO \"categorias\" (\"id\", \"nome\", \"sincronizado\") VALUES ('x', 'velha', 1)"));

    // Two seconds of slack here and at the upper bound allow for fractions of a second lost when
    // the time is stored.
    const QDateTime antes = agoraUTC().addSecs(-2);
    QString erro;
    // inserirLinha makes the id itself and returns it; an empty string means failure, with the
    // reason in erro.
    const QString id = inserirLinha(db, "categorias", {{"nome", "Bebidas"}}, &erro);
    ASSERT_EQ(id.size(), 32) << erro.toStdString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch());

    ASSERT_TRUE(atualizarLinha(db, "categorias", "x", {{"nome", "nova"}}, &erro)) << erro.toStdString();
    // An update that matches no row is reported as a failure, so a caller learns that the id is
    // gone.
    EXPECT_FALSE(atualizarLinha(db, "categorias", "nao-existe", {{"nome", "z"}}, &erro));
    // No row has the id "y", so gravarLinha has to create it; the count of rows below confirms
    // that it did.
    EXPECT_TRUE(gravarLinha(db, "categorias", "y", {{"nome", "via gravar"}}, &erro)) << erro.toStdString();

    ASSERT_TRUE(q.exec("SELECT \"id\", \"nome\", \"dataupdate\", \"sincronizado\" FROM \"categorias\" ORDER BY \"id\""));
    int linhas = 0;
    while (q.next()) {
        ++linhas;
        EXPECT_EQ(q.value(3).toInt(), 0) << q.value(0).toString().toStdString();
        const QVariant v = q.value(2);
        // SQLite has no date type of its own and may hand the stamp back as text, while Firebird
        // returns a QDateTime; both are brought to the same type here.
        const QDateTime quando = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : textoSQLParaData(v.toString());
        // Stored as UTC wall-clock fields; compare fields, not zones.
        const QDateTime comoUTC(quando.date(), quando.time(), Qt::UTC);
        EXPECT_GE(comoUTC, antes);
        EXPECT_LE(comoUTC, agoraUTC().addSecs(2));
    }
    // The generated id, "x" and "y". The failed update of "nao-existe" must not have added a
    // fourth row.
    EXPECT_EQ(linhas, 3);

    // Names cannot be bound as values, so the helper has to refuse unfit ones: a table name with a
    // quote in it, then a field name with a capital letter. SQLite ignores case in column names
    // and would accept "Nome", so on that dialect the refusal must come from the helper. An empty
    // id is the sign of it.
    EXPECT_TRUE(inserirLinha(db, "categorias\"; DROP TABLE x", {{"nome", "a"}}, &erro).isEmpty());
    EXPECT_TRUE(inserirLinha(db, "categorias", {{"Nome", "a"}}, &erro).isEmpty());
}
// Runs the test once per dialect and puts the dialect's name, instead of 0 or 1, at the end of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Dialetos, Carimbo, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? "Firebird" : "SQLite"; });

// The program's own database server: our configuration, our port, the installation's password.
TEST_F(PastaTesteFixture, ServidorProprioIniciaComASenhaDaInstalacaoEPara)
{
    const quint16 porta = portaLivre();

    ConfigServidorFirebird c;
    c.pasta = caminho("firebird30");
    c.porta = porta;
    // The apostrophe would end an SQL string early if the password were pasted into a statement
    // unescaped.
    c.senhaSysdba = "Outra'Senha";
    // The folder in which proprio.fdb is created further down.
    c.pastasBancos = {pasta()};
    QString erro;
    ASSERT_TRUE(ServidorFirebird::iniciar(c, &erro)) << erro.toStdString();

    ParametrosBanco p;
    p.host = "127.0.0.1";
    p.porta = porta;
    p.arquivo = caminho("proprio.fdb");
    // The wrong password has to be tried first: once the file exists, a refusal could come from
    // the file and no longer from the password.
    p.senha = "quillbark";
    EXPECT_FALSE(criarBancoFirebirdVazio(p, &erro));
    p.senha = c.senhaSysdba;
    EXPECT_TRUE(criarBancoFirebirdVazio(p, &erro)) << erro.toStdString();

    EXPECT_TRUE(ServidorFirebird::parar(c));
    // Asks the port itself, so a stop that reports success while the server still answers would be
    // noticed.
    EXPECT_FALSE(ServidorFirebird::respondendo(porta));
}

// A statement kept prepared between calls: values of every kind go in and come back, a row
// committed after the first call is seen by the next (a kept QSqlQuery would still read the
// snapshot it was prepared in), and the statement survives the connection being closed and
// opened again or configured anew.
TEST_F(BancoServidor, LinhaPreparadaVeOQueFoiGravadoDepois)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"movs\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"qtd\" decimal(15,3), "
                       "\"quando\" timestamp, \"nome\" varchar(100))"));
    // An aggregate without GROUP BY gives exactly one row even over an empty table: COUNT is 0 and
    // SUM is null. The three placeholders take a text, a timestamp and a number.
    const QString soma = "SELECT COUNT(*), SUM(\"qtd\"), MAX(\"quando\"), MAX(\"nome\") FROM \"movs\" "
                         "WHERE \"id\" <> ? AND (\"quando\" >= ? OR \"quando\" IS NULL) AND \"qtd\" > ?";
    // Chosen to let the row inserted below through: its id is not "nenhum", its date is after the
    // start of 2024 and 2.125 is above -1.5.
    const QVariantList valores{QStringLiteral("nenhum"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)), -1.5};
    QVariantList linha;
    QString erro;
    ASSERT_TRUE(formBanco().linhaPreparada(soma, valores, &linha, &erro)) << erro.toStdString();
    ASSERT_EQ(linha.size(), 4);
    EXPECT_EQ(linha[0].toLongLong(), 0);
    EXPECT_TRUE(linha[1].isNull());

    q.prepare("INSERT INTO \"movs\" VALUES (?, ?, ?, ?)");
    // 2.125 is exact in binary and fits the three decimals of the column, and Firebird keeps
    // tenths of a millisecond, so the 250 ms survive; both values can be compared for equality.
    for (const QVariant& v : {QVariant("a"), QVariant(2.125), QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250))),
                              QVariant(kTextoAcentuado)})
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The same SQL text as before the insert, so this run goes through the kept statement and must
    // still see the new row.
    ASSERT_TRUE(formBanco().linhaPreparada(soma, valores, &linha, &erro)) << erro.toStdString();
    EXPECT_EQ(linha[0].toLongLong(), 1);
    EXPECT_DOUBLE_EQ(linha[1].toDouble(), 2.125);
    EXPECT_EQ(linha[2].toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250)));
    EXPECT_EQ(linha[3].toString(), kTextoAcentuado);

    // Closed and opened again behind the data module's back, then configured anew.
    banco().close();
    // Reopening makes a new attachment, and a statement prepared on the old one no longer exists
    // on the server; the next call has to prepare it again by itself.
    ASSERT_TRUE(banco().open());
    ASSERT_TRUE(formBanco().linhaPreparada(soma, valores, &linha, &erro)) << erro.toStdString();
    EXPECT_EQ(linha[0].toLongLong(), 1);
    formBanco().configurar(formBanco().parametros());
    // Excludes "a", the one row there is, so the count is 0. The null date and the integer 0 also
    // put other types in the places where a QDateTime and a double were bound before.
    ASSERT_TRUE(formBanco().linhaPreparada(soma, {QStringLiteral("a"), QVariant(), 0}, &linha, &erro)) << erro.toStdString();
    EXPECT_EQ(linha[0].toLongLong(), 0);

    // No row is an empty answer, not an error.
    erro.clear();
    ASSERT_TRUE(formBanco().linhaPreparada("SELECT FIRST 1 \"id\" FROM \"movs\" WHERE \"id\" = ?", {QStringLiteral("z")}, &linha, &erro))
        << erro.toStdString();
    // linha still held the four values of the previous call, so the call must empty it when no row
    // is found.
    EXPECT_TRUE(linha.isEmpty());
    EXPECT_TRUE(erro.isEmpty());

    EXPECT_FALSE(formBanco().linhaPreparada("SELECT \"nada\" FROM \"movs\"", {}, &linha, &erro));
    EXPECT_TRUE(erro.contains("nada", Qt::CaseInsensitive)) << erro.toStdString();
    // One value for three placeholders: the call must fail with a message instead of running with
    // the rest unset.
    EXPECT_FALSE(formBanco().linhaPreparada(soma, {1}, &linha, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

// On the main thread the kept statements' reads that follow each other share one read-only
// transaction, and it ends once the reads stop: nothing is left open on the connection.
TEST_F(BancoServidor, LeiturasPreparadasSeguidasDividemUmaTransacaoQueTermina)
{
    // Counts this connection's open read-only transactions. The counting query runs on the same
    // connection, and the 0 expected before the first read shows that it does not count itself.
    const auto transacoesDeLeitura = [&] {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                           "AND MON$READ_ONLY = 1"))
            << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    };
    // Reads a system table, so the test needs no table of its own and no write transaction gets
    // mixed in.
    const QString sql = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME <> ?";
    QVariantList linha;
    QString erro;
    ASSERT_EQ(transacoesDeLeitura(), 0);
    ASSERT_TRUE(formBanco().linhaPreparada(sql, {"x"}, &linha, &erro)) << erro.toStdString();
    EXPECT_EQ(transacoesDeLeitura(), 1);
    QList<QVector<QVariant>> linhas;
    ASSERT_TRUE(formBanco().linhasPreparadas(sql, {"y"}, nullptr, &linhas, &erro)) << erro.toStdString();
    // Still 1: the second read, made through the other method, joined the open transaction instead
    // of starting another.
    EXPECT_EQ(transacoesDeLeitura(), 1);
    // The transaction is still open when the calls return and ends a little later, so the test
    // waits for it rather than checking once.
    EXPECT_TRUE(esperarAte([&] { return transacoesDeLeitura() == 0; }));
}

// The rows of a kept statement: every row in order with the columns' names as the query spells
// them, a row committed after a call seen by the next one, and the statement still reading
// whole after a call that found nothing.
TEST_F(BancoServidor, LinhasPreparadasLeTodasAsLinhasComOsNomes)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"movs\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"grupo\" varchar(10), "
                       "\"qtd\" decimal(15,3), \"quando\" timestamp, \"nome\" varchar(1500))"));
    const QString sql = "SELECT m.\"id\", m.\"qtd\", m.\"quando\", m.\"nome\" AS \"rotulo\" FROM \"movs\" m "
                        "WHERE m.\"grupo\" = ? ORDER BY m.\"id\"";
    QStringList campos;
    QList<QVector<QVariant>> linhas;
    QString erro;
    // Run over the empty table first: the names must come from the statement itself, as there is
    // no row to take them from.
    ASSERT_TRUE(formBanco().linhasPreparadas(sql, {"g1"}, &campos, &linhas, &erro)) << erro.toStdString();
    EXPECT_EQ(campos, QStringList({"id", "qtd", "quando", "rotulo"}));
    EXPECT_TRUE(linhas.isEmpty());

    q.prepare("INSERT INTO \"movs\" VALUES (?, ?, ?, ?, ?)");
    const QDateTime quando(QDate(2024, 5, 6), QTime(7, 8, 9, 250));
    // "b" goes in before "a" to make the ORDER BY matter, and "c" belongs to the other group. The
    // 1500 ç fill the column to its limit in characters and take 3000 bytes in UTF-8, which tests
    // the size of the read buffer.
    for (const QVariantList& v : {QVariantList{"b", "g1", 1.5, quando, kTextoAcentuado},
                                  QVariantList{"a", "g1", 2.125, QVariant(), QString(1500, QChar(u'ç'))},
                                  QVariantList{"c", "g2", 3, quando, "outro"}}) {
        for (const QVariant& x : v) q.addBindValue(x);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    ASSERT_TRUE(formBanco().linhasPreparadas(sql, {"g1"}, &campos, &linhas, &erro)) << erro.toStdString();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0][0].toString(), "a");
    EXPECT_DOUBLE_EQ(linhas[0][1].toDouble(), 2.125);
    EXPECT_TRUE(linhas[0][2].isNull());
    EXPECT_EQ(linhas[0][3].toString(), QString(1500, QChar(u'ç')));
    EXPECT_EQ(linhas[1][0].toString(), "b");
    EXPECT_EQ(linhas[1][2].toDateTime(), quando);
    EXPECT_EQ(linhas[1][3].toString(), kTextoAcentuado);
    // Another value for the same statement. The list must be replaced and not added to: one row,
    // not three.
    ASSERT_TRUE(formBanco().linhasPreparadas(sql, {"g2"}, &campos, &linhas, &erro)) << erro.toStdString();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString(), "c");

    EXPECT_FALSE(formBanco().linhasPreparadas("SELECT \"nada\" FROM \"movs\"", {}, &campos, &linhas, &erro));
    EXPECT_TRUE(erro.contains("nada", Qt::CaseInsensitive)) << erro.toStdString();
    // The row left from the previous call has to be gone, so a caller that overlooks the error
    // does not use old data.
    EXPECT_TRUE(linhas.isEmpty());
}

// The column names of an executed query are the ones record() gives, for a narrow query with
// aliases and decimals and for one wider than the first description asked.
TEST_F(BancoServidor, CamposDaConsultaComoORegistro)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"movs\" (\"id\" varchar(32), \"qtd\" decimal(15,3), \"valor\" decimal(15,2))"));
    // Forty columns, v0 to v39, for the wide query; the narrow one has the three of the table and
    // "dobro".
    QStringList larga;
    for (int i = 0; i < 40; ++i) larga << QString("m.\"valor\" AS \"v%1\"").arg(i);
    for (const QString& sql : {QString("SELECT m.*, m.\"qtd\" * 2 AS \"dobro\" FROM \"movs\" m"),
                               "SELECT " + larga.join(", ") + " FROM \"movs\" m"}) {
        QSqlQuery c(banco());
        c.setForwardOnly(true);
        ASSERT_TRUE(c.exec(sql)) << c.lastError().text().toStdString();
        QStringList esperados;
        const QSqlRecord r = c.record();
        for (int i = 0; i < r.count(); ++i) esperados << r.fieldName(i);
        EXPECT_EQ(camposDaConsulta(c), esperados);
        // Guards the comparison above, which two empty lists would also pass.
        EXPECT_GE(esperados.size(), 4);
    }
}

// A list read as it comes through its kept statement: the same fields and values as the
// driver's query, one statement on the server for every run of the text, a reading stopped
// halfway that leaves nothing open, one consistent picture while another connection commits,
// and a query with a blob column left to the driver.
TEST_F(BancoServidor, PercorrerPreparadaComoAConsultaDoDriver)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"movs\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"grupo\" varchar(10), "
                       "\"n\" integer, \"qtd\" decimal(15,3), \"dia\" date, \"quando\" timestamp, \"nome\" varchar(1500), "
                       "\"nota\" blob sub_type text)"));
    q.prepare("INSERT INTO \"movs\" VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // One row in three goes to "g2", which gives 100 rows there and 200 in "g1". Every seventh n
    // is null, the names have from 0 to 39 letters, and the zero-padded ids make the text order
    // the same as the order of insertion.
    for (int i = 0; i < 300; ++i) {
        for (const QVariant& v : {QVariant(QString("m%1").arg(i, 4, 10, QChar('0'))), QVariant(i % 3 ? "g1" : "g2"),
                                  i % 7 ? QVariant(i) : QVariant(), QVariant(i * 1.125),
                                  QVariant(QDate(2024, 1, 1).addDays(i)),
                                  QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250)).addSecs(i)),
                                  QVariant(i == 5 ? kTextoAcentuado : QString(i % 40, QChar(u'ç'))), QVariant("nota")})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    const QString sql = "SELECT m.\"id\", m.\"n\", m.\"qtd\", m.\"dia\", m.\"quando\", m.\"nome\" AS \"rotulo\" "
                        "FROM \"movs\" m WHERE m.\"grupo\" = ? ORDER BY m.\"id\"";
    // The reference reading, through a plain query of the driver. The query is local so that it is
    // gone on return; otherwise its statement would be counted with the kept one below.
    const auto doDriver = [&](const QString& grupo) {
        QSqlQuery c(banco());
        c.prepare(sql);
        c.addBindValue(grupo);
        EXPECT_TRUE(c.exec()) << c.lastError().text().toStdString();
        QList<QStringList> linhas;
        while (c.next()) {
            QStringList l;
            for (int i = 0; i < 6; ++i) l << textoCampo(c.value(i), FormatoCampo::Padrao);
            linhas << l;
        }
        return linhas;
    };
    // Reads through the kept statement and turns the values into text as doDriver does. With parar
    // at -1 the size never matches and the reading goes to the end; with 3, the third row is
    // stored and then false stops it. aoPrimeira runs inside the first row, while the reading is
    // still open.
    const auto percorrer = [&](const QString& grupo, QStringList* campos, int parar = -1,
                               const std::function<void()>& aoPrimeira = {}) {
        QList<QStringList> linhas;
        QString erro;
        const bool ok = formBanco().percorrerPreparada(
            sql, {grupo}, [&](const QStringList& c) { *campos = c; },
            [&](QVector<QVariant>& linha) {
                QStringList l;
                for (const QVariant& v : linha) l << textoCampo(v, FormatoCampo::Padrao);
                linhas << l;
                if (linhas.size() == 1 && aoPrimeira) aoPrimeira();
                return linhas.size() != parar;
            },
            &erro);
        EXPECT_TRUE(ok) << erro.toStdString();
        return linhas;
    };
    const auto contar = [&](const QString& condicao) {
        QSqlQuery c(banco());
        EXPECT_TRUE(c.exec("SELECT COUNT(*) FROM " + condicao)) << c.lastError().text().toStdString();
        return c.next() ? c.value(0).toInt() : -1;
    };
    // Matches the beginning of sql. The monitoring query begins with SELECT COUNT and so does not
    // find itself.
    const QString minhas = "MON$STATEMENTS s WHERE s.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND s.MON$SQL_TEXT "
                           "STARTING WITH 'SELECT m.\"id\", m.\"n\"'";

    QStringList campos;
    // "g1" comes back after "g2" to show that the statement is rebound and run again, with nothing
    // left over from the other group.
    for (const QString& grupo : {"g1", "g2", "g1"}) {
        const QList<QStringList> lidas = percorrer(grupo, &campos);
        EXPECT_EQ(lidas, doDriver(grupo)) << grupo.toStdString();
        EXPECT_EQ(lidas.size(), grupo == "g1" ? 200 : 100);
        EXPECT_EQ(campos, QStringList({"id", "n", "qtd", "dia", "quando", "rotulo"}));
        // The driver's query has gone with its transaction; the kept one stays, alone.
        EXPECT_EQ(contar(minhas), 1);
    }
    EXPECT_EQ(percorrer("g1", &campos, 3).size(), 3);
    // Checked at once, without waiting: stopping halfway must already have closed the reading's
    // transaction.
    EXPECT_EQ(contar("MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION AND MON$READ_ONLY = 1"), 0);

    // The reading's transaction reads a snapshot (isolation 1 of the monitoring tables), as the
    // driver's own does: a list of thousands of rows read over seconds is one picture.
    int isolamento = -1;
    // The callback looks at the transaction from within the first row, since it no longer exists
    // after the call returns.
    percorrer("g1", &campos, 2, [&] {
        QSqlQuery m(banco());
        EXPECT_TRUE(m.exec("SELECT MON$ISOLATION_MODE FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = "
                           "CURRENT_CONNECTION AND MON$READ_ONLY = 1"));
        if (m.next()) isolamento = m.value(0).toInt();
        // A second row would mean that the reading had opened more than one read-only transaction.
        EXPECT_FALSE(m.next());
    });
    EXPECT_EQ(isolamento, 1);

    bool semLeitura = false;
    QString erro;
    // A blob column makes the call give up before it delivers names or rows, and semLeitura tells
    // the caller that it may run the query through the driver instead.
    EXPECT_FALSE(formBanco().percorrerPreparada(
        "SELECT \"id\", \"nota\" FROM \"movs\"", {}, [](const QStringList&) { ADD_FAILURE(); },
        [](QVector<QVariant>&) { return true; }, &erro, &semLeitura));
    EXPECT_TRUE(semLeitura);
    // A faulty statement is a real error and not a case for the driver. semLeitura still holds
    // true from the call above, so the call has to reset it.
    EXPECT_FALSE(formBanco().percorrerPreparada(
        "SELECT \"nada\" FROM \"movs\"", {}, [](const QStringList&) { ADD_FAILURE(); },
        [](QVector<QVariant>&) { return true; }, &erro, &semLeitura));
    EXPECT_FALSE(semLeitura);
    EXPECT_TRUE(erro.contains("nada", Qt::CaseInsensitive)) << erro.toStdString();
}
