/*
 * Checks both directions of the translation between database rows and the store's documents. The
 * first test inserts rows in a table with one column per type and inspects the JSON built from
 * their records, including what NULL turns into. The second needs no database: it feeds single
 * JSON members with a column type and name to the reader, and checks whether the value may be
 * written and what it becomes. A refused member must come back with gravar false, which is
 * distinct from an accepted member that yields a null date.
 */
#include "core/text/formato/funcaoDatas.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "sync/funcaoSyncFormato.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Turns a JSON literal into the object the reader expects; text that does not parse would give an
// empty object.
QJsonObject membro(const char* json) { return QJsonDocument::fromJson(json).object(); }
}

class SyncFormatoTeste : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        // Twelve columns; the field count in the test depends on this number.
        executarSQL(banco(), "CREATE TABLE \"t\" (\"id\" varchar(32), \"nome\" varchar(50), \"n\" integer, \"g\" bigint,"
                             " \"p\" smallint, \"b\" boolean, \"v\" decimal(15,2), \"d\" date, \"h\" timestamp,"
                             " \"x\" blob, \"dataupdate\" timestamp, \"sincronizado\" integer)");
    }
    // The record is taken while the query stands on the row, so it holds values and not just
    // column names.
    QSqlRecord linha(const QString& id)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT * FROM \"t\" WHERE \"id\" = ?");
        q.addBindValue(id);
        EXPECT_TRUE(q.exec() && q.next());
        return q.record();
    }
};

TEST_F(SyncFormatoTeste, LinhaViraDocumentoComCadaTipo)
{
    executarSQL(banco(), "INSERT INTO \"t\" VALUES ('a', 'Pão', 5, 5000000000, 7, true, 12.5, '2024-05-01',"
                         " '2024-05-01 10:11:12.345', NULL, '2024-05-01 12:34:56.789', 0)");
    executarSQL(banco(), "INSERT INTO \"t\" (\"id\") VALUES ('nulos')");

    const QJsonObject w = SyncDbToFirebase("t", linha("a"));
    const QJsonObject doc = w.value("document").toObject();
    EXPECT_EQ(doc.value("name").toString(), "t/a");
    // Both times come from the row's dataupdate, not from the moment of conversion.
    EXPECT_EQ(doc.value("createTime").toString(), "2024-05-01T12:34:56.789Z");
    EXPECT_EQ(doc.value("updateTime").toString(), "2024-05-01T12:34:56.789Z");
    EXPECT_TRUE(w.contains("readTime"));
    const QJsonObject f = doc.value("fields").toObject();
    // One member per column, the NULL blob included.
    EXPECT_EQ(f.keys().size(), 12);
    EXPECT_EQ(f["nome"].toObject()["stringValue"].toString(), "Pão");
    EXPECT_EQ(f["n"].toObject()["integerValue"].toInteger(), 5);
    // Above 2^31: kept whole.
    EXPECT_EQ(f["g"].toObject()["integerValue"].toInteger(), 5000000000LL);
    // Small integers and booleans are carried too.
    EXPECT_EQ(f["p"].toObject()["integerValue"].toInteger(), 7);
    EXPECT_EQ(f["b"].toObject()["integerValue"].toInteger(), 1);
    EXPECT_DOUBLE_EQ(f["v"].toObject()["doubleValue"].toDouble(), 12.5);
    // A date leaves as text with a midnight time, whereas dataupdate below is the one sent as a
    // timestampValue.
    EXPECT_EQ(f["d"].toObject()["stringValue"].toString(), "2024-05-01 00:00:00.000");
    EXPECT_EQ(f["h"].toObject()["stringValue"].toString(), "2024-05-01 10:11:12.345");
    // The NULL blob keeps its key but holds an empty object.
    EXPECT_TRUE(f["x"].toObject().isEmpty());
    EXPECT_EQ(f["dataupdate"].toObject()["timestampValue"].toString(), "2024-05-01T12:34:56.789Z");

    // NULL columns become the empty value of their type: "" for text and dates, 0 for numbers. A
    // NULL dataupdate becomes the text of an invalid QDateTime.
    const QJsonObject n = SyncCamposDocumento(linha("nulos"));
    EXPECT_EQ(n["nome"].toObject()["stringValue"].toString(), "");
    EXPECT_EQ(n["n"].toObject()["integerValue"].toInteger(), 0);
    EXPECT_EQ(n["v"].toObject()["doubleValue"].toDouble(), 0.0);
    EXPECT_EQ(n["d"].toObject()["stringValue"].toString(), "");
    EXPECT_EQ(n["dataupdate"].toObject()["timestampValue"].toString(), dataParaTextoISO(QDateTime()));

    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"nome\" FROM \"t\""));
    // This query was never moved to a row and selects just nome, so no document can be named or
    // stamped and the result is empty.
    EXPECT_TRUE(SyncDbToFirebase("t", q.record()).isEmpty()); // no id, no dataupdate
}

TEST(SyncLerValor, RegrasDeLeitura)
{
    struct Caso
    {
        const char* tipo;
        const char* coluna;
        const char* membro;
        // Whether the value is to be written; when false, valor is not looked at.
        bool grava;
        QVariant valor;
    };
    const QDateTime maio = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 789), Qt::UTC);
    // Null but typed as a date and time: the expected result for texts that mean "no date".
    const QVariant nuloData{QMetaType(QMetaType::QDateTime)};
    // Numbers are accepted bare or as text, so 42 and "42" agree and 5000000000 survives beyond 32
    // bits. A decimal comma works: "2,5" gives 2.5. A double sent to an integer column is written
    // as 0. "null", 1899-12-31 and 0000-00-00 give a null date, while "ontem" is refused.
    // Microseconds are cut, so .789123 equals .789.
    const Caso casos[] = {
        {"varchar", "nome", R"({"stringValue": "abc"})", true, QString("abc")},
        {"varchar", "nome", R"({"stringValue": ""})", true, QString("")},
        {"varchar", "nome", R"({"integerValue": "3"})", false, {}},
        {"integer", "n", R"({"integerValue": 42})", true, qint64(42)},
        {"integer", "n", R"({"integerValue": "42"})", true, qint64(42)},
        {"integer", "g", R"({"integerValue": "5000000000"})", true, qint64(5000000000LL)},
        {"integer", "n", R"({"integerValue": "abc"})", false, {}},
        {"integer", "n", R"({"doubleValue": 3.5})", true, 0},
        {"decimal", "v", R"({"integerValue": "7"})", true, 7.0},
        {"decimal", "v", R"({"doubleValue": "2,5"})", true, 2.5},
        {"decimal", "v", R"({"doubleValue": "2.5"})", true, 2.5},
        {"decimal", "v", R"({"doubleValue": "x"})", false, {}},
        {"decimal", "v", R"({})", false, {}},
        {"datetime", "h", R"({"stringValue": "2024-05-01 12:34:56.789"})", true, maio},
        {"datetime", "h", R"({"stringValue": "null"})", true, nuloData},
        {"datetime", "h", R"({"stringValue": "1899-12-31 00:00:00.000"})", true, nuloData},
        {"datetime", "h", R"({"stringValue": "0000-00-00"})", true, nuloData},
        {"datetime", "h", R"({"stringValue": "ontem"})", false, {}},
        {"timestamp", "dataupdate", R"({"timestampValue": "2024-05-01T12:34:56.789Z"})", true, maio},
        {"timestamp", "dataupdate", R"({"timestampValue": "2024-05-01T12:34:56.789123Z"})", true, maio},
        {"timestamp", "dataupdate", R"({"stringValue": "2024-05-01 12:34:56.789"})", true, maio},
        {"date", "d", R"({"stringValue": "2024-05-01 00:00:00.000"})", true, QDate(2024, 5, 1)},
        {"**varchar**", "x", R"({"stringValue": "a"})", false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.membro);
        const ValorRecebido v = SyncLerValor(c.tipo, c.coluna, membro(c.membro));
        EXPECT_EQ(v.gravar, c.grava);
        if (!c.grava) continue;
        // Dates are compared as milliseconds since the epoch, so the time zone the result is
        // expressed in does not matter. The last branch compares texts, so an int and a qint64 of
        // equal value match.
        if (c.valor.metaType().id() == QMetaType::QDateTime && !c.valor.isNull())
            EXPECT_EQ(v.valor.toDateTime().toMSecsSinceEpoch(), c.valor.toDateTime().toMSecsSinceEpoch());
        else if (c.valor.isNull())
            EXPECT_TRUE(v.valor.isNull());
        else
            EXPECT_EQ(v.valor.toString(), c.valor.toString());
    }
    // An empty or "null" dataupdate becomes now.
    const QDateTime antes = agoraUTC();
    const ValorRecebido agora = SyncLerValor("timestamp", "dataupdate", membro(R"({"timestampValue": "null"})"));
    // The clock was read before the call, so "now" can be equal or later, never earlier.
    EXPECT_GE(agora.valor.toDateTime().toMSecsSinceEpoch(), antes.toMSecsSinceEpoch());
}
