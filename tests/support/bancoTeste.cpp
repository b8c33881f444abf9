/*
 * Runs SQL for the tests on a connection the caller passes, each helper with a query object of its
 * own. Values are bound by position to the ? marks. Failures surface in two ways: valorSQL stays
 * silent and returns an invalid value, while the other helpers that run a statement themselves
 * record a test failure.
 */
#include "support/bancoTeste.h"

#include "core/data/filtroSQL.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

void executarSQL(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (valores.isEmpty()) {
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
        return;
    }
    ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
    for (const QVariant& v : valores) q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
}

QVariant valorSQL(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    // Without values, exec runs the statement here; with values this only prepares it, and the
    // later exec runs it once they are bound.
    if (valores.isEmpty() ? !q.exec(sql) : !q.prepare(sql)) return {};
    for (const QVariant& v : valores) q.addBindValue(v);
    if ((!valores.isEmpty() && !q.exec()) || !q.next()) return {};
    return q.value(0);
}

int esperandoLinha(const QSqlDatabase& db, const QString& trecho)
{
    // Leaving out the current connection keeps this query itself from being counted. A failed
    // query gives an invalid value, which toInt turns into 0, the same as nobody waiting.
    return valorSQL(db, "SELECT COUNT(*) FROM MON$STATEMENTS s WHERE s.MON$STATE = 1 "
                        "AND s.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND s.MON$SQL_TEXT CONTAINING CAST(? AS VARCHAR(100))",
                    {trecho})
        .toInt();
}

QVariantMap linhaSQL(const QSqlDatabase& db, const QString& tabela, const QString& id)
{
    QSqlQuery q(db);
    // A table name cannot be a bound value, so tabela is joined into the text; the quotes make its
    // case matter.
    q.prepare("SELECT * FROM \"" + tabela + "\" WHERE \"id\" = ?");
    q.addBindValue(id);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QVariantMap r;
    if (!q.next()) return r;
    for (int i = 0; i < q.record().count(); ++i) r.insert(q.record().fieldName(i).toLower(), q.value(i));
    return r;
}

QVariantMap primeiraLinha(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QVariantMap r;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i) r.insert(q.record().fieldName(i), q.value(i));
    return r;
}

QStringList idsDaConsulta(const QSqlDatabase& db, const ConsultaSQL& consulta)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(consulta.texto)) << q.lastError().text().toStdString();
    for (const QVariant& v : consulta.valores) q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QStringList r;
    while (q.next()) r << q.value("id").toString();
    return r;
}
