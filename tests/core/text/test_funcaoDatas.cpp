/*
 * Checks the small text, date, id and log helpers with fixed inputs and their exact results. Dates
 * go both ways between QDateTime and the SQL and ISO texts, with 1899-12-30 00:00 standing for the
 * empty date. The log tests write real files in the fixture's folder and switch logging through
 * the global logAtivo, which the fixture sets back to 0 after each test.
 */
#include "core/erros.h"
#include "core/text/formato/funcaoDatas.h"
#include "core/funcaoLog.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/funcaoRemoverAcentos.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

namespace {
const QRegularExpression formaId(QStringLiteral("^[0-9a-f]{32}$"));

// A UTC moment; parts left out are zero, so utc(2024, 3, 1) is midnight.
QDateTime utc(int a, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, mi, s, ms), Qt::UTC);
}
}

TEST(NovoId, TrintaEDoisHexMinusculosEUnicosEntreThreads)
{
    QSet<QString> vistos;
    QMutex trava;
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([&] {
            for (int i = 0; i < 2000; ++i) {
                const QString id = novoId();
                // Guards vistos, which several threads may not change at once. novoId() stays
                // outside the lock so that its calls can overlap.
                QMutexLocker l(&trava);
                vistos.insert(id);
                EXPECT_TRUE(formaId.match(id).hasMatch()) << id.toStdString();
            }
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        // Deleting a running QThread aborts the program, and the threads use this function's
        // locals by reference.
        t->wait();
        delete t;
    }
    // 4 threads of 2000 ids each: a repeated id would be kept once and make the set smaller.
    EXPECT_EQ(vistos.size(), 8000);
}

// The digest comes in capitals by default and in small letters with 1 as the second argument; a
// null text has the digest of empty input.
TEST(GerarMD5, DigestoRfc1321EmMaiusculasOuMinusculas)
{
    struct Caso { QString texto; const char* md5; };
    const Caso casos[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("a"), "0CC175B9C0F1B6A831C399E269772661"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("message digest"), "F96B697D7CB7938D525A2F31AAF161D0"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(gerarMD5(c.texto), QLatin1String(c.md5)) << c.texto.toStdString();
        EXPECT_EQ(gerarMD5(c.texto, 1), QLatin1String(c.md5).toString().toLower());
    }
}

// Each UTF-16 unit outside ASCII is hashed as "?", so different texts can share a digest: "é" and
// "?" do.
TEST(GerarMD5, ForaDoAsciiViraInterrogacaoPorUnidadeUtf16)
{
    EXPECT_EQ(gerarMD5(QStringLiteral("é")), gerarMD5(QStringLiteral("?")));
    EXPECT_EQ(gerarMD5(QStringLiteral("Pão")), gerarMD5(QStringLiteral("P?o")));
    // A character outside the BMP is two code units, so two question marks.
    EXPECT_EQ(gerarMD5(QString::fromUtf8("x\xF0\x9F\x98\x80")), gerarMD5(QStringLiteral("x??")));
    EXPECT_EQ(gerarMD5(QString(QChar(0x7F))), gerarMD5(QString(QChar(0x7F))));
    // 0x7F, the last ASCII code, is still hashed as itself.
    EXPECT_NE(gerarMD5(QString(QChar(0x7F))), gerarMD5(QStringLiteral("?")));
}

TEST(ObterVersaoExe, QuatroNumerosDaVersaoDoBuild)
{
    const QString v = obterVersaoExe();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(v).hasMatch())
        << v.toStdString();
    // The version must equal the build's own macro, while the pattern above also holds that macro
    // to four numbers.
    EXPECT_EQ(v, QStringLiteral(QV_VERSAO));
}

TEST(Datas, FormasSqlEIso)
{
    const QDateTime d(QDate(2024, 3, 1), QTime(14, 5, 9, 7));
    EXPECT_EQ(dataParaTextoSQL(d), u"2024-03-01 14:05:09.007");
    EXPECT_EQ(dataParaTextoISO(d), u"2024-03-01T14:05:09.007Z");
    // The fields are written as they are, local or UTC.
    EXPECT_EQ(dataParaTextoSQL(utc(2024, 3, 1, 14, 5, 9, 7)), u"2024-03-01 14:05:09.007");
    // The year is filled up to four digits, 987 as 0987, so the fields keep their places.
    EXPECT_EQ(dataParaTextoISO(utc(987, 1, 2)), u"0987-01-02T00:00:00.000Z");
}

// In SQL an invalid date, the zero day and anything before it give an empty text; one millisecond
// after the zero day is written out. The ISO form has no empty text, so an invalid date becomes
// the zero day.
TEST(Datas, ZeroDaDataVazioNoSqlEFormatadoNoIso)
{
    EXPECT_EQ(dataParaTextoSQL(QDateTime()), QString());
    EXPECT_EQ(dataParaTextoSQL(utc(1899, 12, 30)), QString());
    EXPECT_EQ(dataParaTextoSQL(utc(1850, 6, 1, 12)), QString());
    EXPECT_EQ(dataParaTextoSQL(utc(1899, 12, 30, 0, 0, 0, 1)), u"1899-12-30 00:00:00.001");
    EXPECT_EQ(dataParaTextoISO(QDateTime()), u"1899-12-30T00:00:00.000Z");
}

// Parts left out count as zero. A fraction is read as a decimal and cut at milliseconds: ".5" is
// 500 ms, ".007123" is 7 ms. Empty text, "0000-00-00" and the zero day give an invalid QDateTime.
TEST(Datas, LeFormasSqlEIso)
{
    struct Caso { const char* texto; QDateTime esperado; };
    const Caso casos[] = {
        {"2024-03-01 14:05:09.007", utc(2024, 3, 1, 14, 5, 9, 7)},
        {"2024-03-01T14:05:09.007Z", utc(2024, 3, 1, 14, 5, 9, 7)},
        {"2024-03-01t14:05:09.007123Z", utc(2024, 3, 1, 14, 5, 9, 7)},
        {"2024-03-01T14:05:09Z", utc(2024, 3, 1, 14, 5, 9)},
        {"2024-03-01 14:05:09.5", utc(2024, 3, 1, 14, 5, 9, 500)},
        {"2024-03-01 14:05", utc(2024, 3, 1, 14, 5)},
        {"2024-03-01 14", utc(2024, 3, 1, 14)},
        {"2024-03-01", utc(2024, 3, 1)},
        {"2024-3-1 7:05:09", utc(2024, 3, 1, 7, 5, 9)},
        {"", QDateTime()},
        {"0000-00-00", QDateTime()},
        {"1899-12-30 00:00:00.000", QDateTime()},
        {"1899-12-30 00:00:00.001", utc(1899, 12, 30, 0, 0, 0, 1)},
        // the whole text counts: blanks around it, and fractions of any length
        {"  2024-03-01 14:05:09.007  ", utc(2024, 3, 1, 14, 5, 9, 7)},
        {"2024-03-01 14:05:09.1230", utc(2024, 3, 1, 14, 5, 9, 123)},
        {"2024-03-01T14:05:09.123456789012Z", utc(2024, 3, 1, 14, 5, 9, 123)},
    };
    for (const Caso& c : casos) {
        const QDateTime lida = textoSQLParaData(QString::fromLatin1(c.texto));
        EXPECT_EQ(lida, c.esperado) << c.texto;
        EXPECT_EQ(lida.isValid(), c.esperado.isValid()) << c.texto;
        // Checked apart because QDateTime's equality compares moments: on a machine set to UTC a
        // local time would pass as equal.
        if (lida.isValid()) EXPECT_EQ(lida.timeSpec(), Qt::UTC) << c.texto;
    }
    const QDateTime agora = agoraUTC();
    EXPECT_EQ(agora.timeSpec(), Qt::UTC);
    // Nothing is lost on the round trip, since QDateTime and the ISO text both stop at
    // milliseconds.
    EXPECT_EQ(textoSQLParaData(dataParaTextoISO(agora)), agora);
}

// Each text must throw; returning normally is recorded as a failure and the loop goes on.
// "0000-00-00" alone reads as empty, but with a time after it the text is refused.
TEST(Datas, TextoInvalidoLevantaErroDeConversao)
{
    for (const char* t : {"01/03/2024", "2024-03-01 14:05:09x", "2024-13-01", "2024-02-30",
                          "2024-03-01 24:00", "2024-03-01 14:60", "abc", "0000-00-00 00:00:00",
                          "2024-03-01 14:", "2024-03-01X14",
                          // text after the date-time, also past the 23rd character
                          "2024-03-01 14:05:09.007 lixo", "2024-03-01T14:05:09.007ZZ",
                          "2024-03-01 14:05:09.007;1", "2024-03-01 14:05:09.0071x",
                          // before the zero day: no SQL text would hold it
                          "1899-12-29", "1899-12-29 23:59:59.999", "0001-01-01"}) {
        try {
            textoSQLParaData(QString::fromLatin1(t));
            ADD_FAILURE() << "aceitou " << t;
        } catch (const ErroConversao& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("'%1' is not a valid date and time").arg(QLatin1String(t)));
        }
    }
}

// The time is cut off before the date is read, so "0000-00-00 00:00:00", refused by
// textoSQLParaData, is an empty date here. A date in the wrong form still throws.
TEST(Datas, SemHoraUsaSoADataEDaMeiaNoite)
{
    EXPECT_EQ(textoSQLParaDataSemHora(QStringLiteral("2024-03-01T14:05:09.007Z")), utc(2024, 3, 1));
    EXPECT_FALSE(textoSQLParaDataSemHora(QStringLiteral("0000-00-00 00:00:00")).isValid());
    EXPECT_THROW(textoSQLParaDataSemHora(QStringLiteral("01/03/2024 10:00")), ErroConversao);
}

TEST(RemoverAcentos, TrocaSoAsLetrasDaLista)
{
    EXPECT_EQ(removerAcentos(QStringLiteral("AÇÃO Pão")), u"ACAO Pao");
    EXPECT_EQ(removerAcentos(QStringLiteral("áàâäã éèêë íìîï óòôöõ úùûü ñ ç")),
              u"aaaaa eeee iiii ooooo uuuu n c");
    EXPECT_EQ(removerAcentos(QStringLiteral("ÁÀÂÄÃ ÉÈÊË ÍÌÎÏ ÓÒÔÖÕ ÚÙÛÜ Ñ Ç")),
              u"AAAAA EEEE IIII OOOOO UUUU N C");
    // Letters and signs outside the list come back unchanged, even those with an accent such as
    // "ý".
    const QString fica = QStringLiteral("ýÿåæøß ºª Nº 1");
    EXPECT_EQ(removerAcentos(fica), fica);
    // A letter with a separate combining accent is left as it is.
    const QString combinado = QStringLiteral("a\u0301");
    EXPECT_EQ(removerAcentos(combinado), combinado);
}

// Only 0 to 9 count; QChar::isDigit would also let digits of other scripts through.
TEST(SoNumeros, GuardaSoOsDigitosAscii)
{
    EXPECT_EQ(soNumeros(QStringLiteral("123.456.789-09")), u"12345678909");
    EXPECT_EQ(soNumeros(QStringLiteral("a１²٣b")), QString()); // full-width, superscript, Arabic-Indic
    EXPECT_EQ(soNumeros(QString()), QString());
    QString longo, digitos;
    for (int i = 0; i < 300; ++i) {
        // Every third character is a dash, "-12-45-78-01...", so 200 of the 300 must remain, in
        // order.
        longo += (i % 3 == 0) ? QChar(u'-') : QChar(u'0' + i % 10);
        if (i % 3 != 0) digitos += QChar(u'0' + i % 10);
    }
    EXPECT_EQ(soNumeros(longo), digitos);
}

class GravarLog : public PastaTesteFixture
{
protected:
    void TearDown() override
    {
        // logAtivo is global, so a value left at 1 would make later tests write logs.
        logAtivo = 0;
        PastaTesteFixture::TearDown();
    }
    QStringList arquivos(const QString& pastaLogs)
    {
        // Folders are not listed, so logs/sql does not count among the files of logs; a missing
        // folder gives an empty list.
        return QDir(pastaLogs).entryList(QDir::Files);
    }
    // Reads the folder's only file. pastaLogs must end in "/", because the name is appended
    // directly. Any other number of files records a failure and gives empty bytes, as ASSERT
    // cannot be used in a function that returns a value.
    QByteArray conteudoUnico(const QString& pastaLogs)
    {
        const QStringList a = arquivos(pastaLogs);
        if (a.size() != 1) {
            ADD_FAILURE() << "arquivos em " << pastaLogs.toStdString() << ": " << a.size();
            return {};
        }
        QFile f(pastaLogs + a.first());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// Neither 0 nor 2 switches logging on, and without it not even the folder is made.
TEST_F(GravarLog, DesligadoNaoCriaNada)
{
    logAtivo = 0;
    gravarLog(QStringLiteral("x"), QStringLiteral("teste"), QStringLiteral("\\"));
    logAtivo = 2;
    gravarLog(QStringLiteral("x"), QStringLiteral("teste"), QStringLiteral("\\"));
    EXPECT_FALSE(QDir(caminho("logs")).exists());
}

// The subfolder "\" means the logs folder itself. Two calls with the same name give two files,
// because each name carries an id of its own.
TEST_F(GravarLog, PastaDeLogsOuSubpastaEUmArquivoPorChamada)
{
    logAtivo = 1;
    gravarLog(QStringLiteral("a"), QStringLiteral("erro_63_permissao"), QStringLiteral("\\"));
    gravarLog(QStringLiteral("b"), QStringLiteral("erro_63_permissao"), QStringLiteral("\\"));
    gravarLog(QStringLiteral("c"), QStringLiteral("relatorio"), QStringLiteral("sql"));

    const QStringList raiz = arquivos(caminho("logs/"));
    ASSERT_EQ(raiz.size(), 2);
    const QRegularExpression nome(QStringLiteral("^erro_63_permissao_idLog_[0-9a-f]{32}\\.txt$"));
    for (const QString& a : raiz) EXPECT_TRUE(nome.match(a).hasMatch()) << a.toStdString();
    const QStringList sql = arquivos(caminho("logs/sql/"));
    ASSERT_EQ(sql.size(), 1);
    EXPECT_TRUE(sql.first().startsWith(u"relatorio_idLog_"));
}

// "\n", "\r\n" and a lone "\r" each end a line and are written as CRLF. A last line without a
// break gets one, a text that already ends in one gets no second, and an empty text gives an empty
// file.
TEST_F(GravarLog, LinhasTerminamEmCrLfEmUtf8)
{
    logAtivo = 1;
    struct Caso { QString texto; QByteArray gravado; };
    const Caso casos[] = {
        {QString(), QByteArray()},
        {QStringLiteral("uma"), "uma\r\n"},
        {QStringLiteral("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd\r\n"},
        {QStringLiteral("fim\r\n"), "fim\r\n"},
        {QStringLiteral("a\n\nb"), "a\r\n\r\nb\r\n"},
        {QStringLiteral("AÇÃO"), QByteArray("A\xC3\x87\xC3\x83O\r\n")},
    };
    int i = 0;
    for (const Caso& c : casos) {
        // A folder for each case, caso0 onwards, since conteudoUnico expects a single file.
        const QString sub = QStringLiteral("caso%1").arg(i++);
        gravarLog(c.texto, QStringLiteral("log"), sub);
        EXPECT_EQ(conteudoUnico(caminho("logs/" + sub + "/")), c.gravado) << c.texto.toStdString();
    }
}

TEST_F(GravarLog, ErroAoCriarPastaEEngolido)
{
    logAtivo = 1;
    // A file where the logs folder should be: the folder cannot be created.
    QFile bloqueio(caminho("logs"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // A log that cannot be written must not stop its caller; the file in the way must also still
    // be there afterwards.
    EXPECT_NO_THROW(gravarLog(QStringLiteral("x"), QStringLiteral("teste"), QStringLiteral("sql")));
    EXPECT_TRUE(QFileInfo(caminho("logs")).isFile());
}
