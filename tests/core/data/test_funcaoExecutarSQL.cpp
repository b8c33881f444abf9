#include "core/data/funcaoExecutarSQL.h"
#include "core/data/uBanco.h"
#include "support/fixtures.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kInserir = QStringLiteral("INSERT INTO \"notas\" (\"id\", \"valor\") VALUES (?, ?)");
const QString kSoma = QStringLiteral("SELECT COUNT(*), COALESCE(SUM(\"valor\"), 0) FROM \"notas\"");
const QString kValores = QStringLiteral("SELECT \"valor\" FROM \"notas\" WHERE \"valor\" >= ? ORDER BY \"valor\"");

class ConsultaPreparadaServidor : public BancoServidorFixture
{
protected:
    void SetUp() override
    {
        BancoServidorFixture::SetUp();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("CREATE TABLE \"notas\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"valor\" integer)"))
            << q.lastError().text().toStdString();
    }

    // The count and the sum of the rows, as a statement of the caller's transaction sees them.
    static std::pair<int, int> somar(const QSqlDatabase& db)
    {
        ConsultaPreparada q(db);
        if (!q.executar(kSoma) || !q.next()) return {-1, -1};
        return {q.value(0).toInt(), q.value(1).toInt()};
    }
};
}

// The second run of a text in one transaction is the statement the first prepared, it sees
// what the transaction wrote, and the next transactions prepare theirs anew: a statement kept
// past its commit or rollback would run in a transaction that is gone.
TEST_F(ConsultaPreparadaServidor, ReusadaNaTransacaoEPreparadaDeNovoNaSeguinte)
{
    const QSqlQuery* primeira = nullptr;
    const auto gravar = [&](const QString& id, int valor, bool confirmar) {
        QString erro;
        const bool ok = emTransacao(
            banco(),
            [&](QSqlDatabase& db, QString* e) {
                for (int i = 0; i < 3; ++i) {
                    ConsultaPreparada q(db);
                    if (!q.executar(kInserir, {id + QString::number(i), valor}, e)) return false;
                    if (i == 0) primeira = &q.q();
                    else if (&q.q() != primeira) *e = QStringLiteral("preparada de novo");
                }
                if (!e->isEmpty()) return false;
                const auto [linhas, soma] = somar(db);
                if (linhas < 3) *e = QStringLiteral("a consulta não viu o que a transação gravou");
                return e->isEmpty() && confirmar;
            },
            &erro);
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        return ok;
    };
    EXPECT_TRUE(gravar("a", 1, true));
    EXPECT_FALSE(gravar("b", 10, false)); // rolled back
    EXPECT_TRUE(gravar("c", 100, true));
    EXPECT_EQ(somar(banco()), std::make_pair(6, 303));
}

// A read of a text while another read of the same text is still going gets a statement of its
// own, so neither loses its rows; outside a transaction every run prepares its own.
TEST_F(ConsultaPreparadaServidor, LeituraAninhadaDoMesmoTextoNaoTomaAsLinhas)
{
    QSqlQuery q(banco());
    for (int v : {1, 2, 3}) ASSERT_TRUE(executarSQL(q, kInserir, {QString::number(v), v}));
    QString erro;
    QList<int> externas, internas;
    ASSERT_TRUE(emTransacao(
        banco(),
        [&](QSqlDatabase& db, QString* e) {
            ConsultaPreparada fora(db);
            if (!fora.executar(kValores, {1}, e)) return false;
            while (fora.next()) {
                externas << fora.value(0).toInt();
                ConsultaPreparada dentro(db);
                if (!dentro.executar(kValores, {fora.value(0).toInt()}, e)) return false;
                while (dentro.next()) internas << dentro.value(0).toInt();
            }
            return true;
        },
        &erro))
        << erro.toStdString();
    EXPECT_EQ(externas, QList<int>({1, 2, 3}));
    EXPECT_EQ(internas, QList<int>({1, 2, 3, 2, 3, 3}));

    ConsultaPreparada semTransacao(banco());
    ASSERT_TRUE(semTransacao.executar(kValores, {3}, &erro)) << erro.toStdString();
    ASSERT_TRUE(semTransacao.next());
    EXPECT_EQ(semTransacao.value(0).toInt(), 3);
    EXPECT_FALSE(semTransacao.executar(QStringLiteral("SELECT \"nada\" FROM \"notas\""), {}, &erro));
    EXPECT_FALSE(erro.isEmpty());
}
