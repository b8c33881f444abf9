// A push killed (SIGKILL) at random points against the document store's emulator: no row may be
// left marked in sync that the store does not hold with the same dataupdate, and the next push
// completes what the killed one left.
#include "syncNuvemFixture.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/funcaoDatas.h"
#include "platform/pastaPrograma.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncFormato.h"
#include "sync/funcaoSyncRecebe.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

namespace {
constexpr int kLinhas = 1500;
constexpr int kLote = 50;

// The store's dataupdate of every document of the table, paged as the pull pages.
bool lerArmazem(const ContextoSync& c, const QString& tabela, QHash<QString, qint64>* docs)
{
    docs->clear();
    QString cursorData, cursorNome;
    for (;;) {
        const auto r = syncExecutarConsulta(c, tabela, syncMontarConsulta(tabela, "2000-01-01T00:00:00.000Z", 1000, cursorData, cursorNome));
        if (!r) return false;
        int n = 0;
        for (const QJsonValue& e : *r) {
            const QJsonObject d = e.toObject().value("document").toObject();
            if (d.isEmpty()) continue;
            ++n;
            const QJsonObject f = d.value("fields").toObject();
            cursorData = f.value("dataupdate").toObject().value("timestampValue").toString();
            cursorNome = d.value("name").toString();
            docs->insert(f.value("id").toObject().value("stringValue").toString(), dataupdateDocumento(f).toMSecsSinceEpoch());
        }
        if (n < 1000) return true;
    }
}
}

// The child: one push of the items of the database in QV_SYNC_BANCO, telling each batch the
// store confirmed, until it is killed or done.
TEST(EnvioInterrompido, Filho)
{
    const QString arquivo = qEnvironmentVariable("QV_SYNC_BANCO");
    if (arquivo.isEmpty()) GTEST_SKIP() << "run by MortoEmPontosAleatoriosNaoMarcaOQueNaoFoiGuardado";
    definirPastaPrograma(qEnvironmentVariable("QV_SYNC_PASTA"));
    {
        QSqlDatabase db = abrirConexaoTeste(parametrosServidorTeste(arquivo), "filho");
        ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        ContextoSync c;
        c.db = db;
        c.projeto = qEnvironmentVariable("QV_SYNC_PROJETO");
        c.localId = qEnvironmentVariable("QV_SYNC_CONTA");
        c.urlDocumentos = qEnvironmentVariable("QV_SYNC_URL");
        const QString token = qEnvironmentVariable("QV_SYNC_TOKEN");
        c.token = [token] { return token; };
        c.loteEnvio = kLote;
        c.aoConfirmarLote = [](const QString&, int) {
            std::fprintf(stdout, "LOTE\n");
            std::fflush(stdout);
        };
        std::fprintf(stdout, "INICIO\n");
        std::fflush(stdout);
        syncEnviarTabela(c, "itens");
        std::fprintf(stdout, "FIM\n");
        std::fflush(stdout);
        db.close();
    }
    QSqlDatabase::removeDatabase("filho");
}

class EnvioInterrompidoNuvem : public SyncNuvemFixture
{
};

TEST_F(EnvioInterrompidoNuvem, MortoEmPontosAleatoriosNaoMarcaOQueNaoFoiGuardado)
{
    // Committed, so that the child sees them.
    QSqlDatabase db = a.db;
    ASSERT_TRUE(db.transaction());
    QSqlQuery povoa(a.db);
    ASSERT_TRUE(povoa.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                          "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\", \"dataupdate\", \"sincronizado\") "
                                          "VALUES ('k' || :i, 'ITEM ' || :i, 1, DATEADD(:i MILLISECOND TO TIMESTAMP "
                                          "'2024-01-01 00:00:00'), 0); i = i + 1; END END")
                               .arg(kLinhas)))
        << povoa.lastError().text().toStdString();
    povoa.finish();
    ASSERT_TRUE(db.commit()) << db.lastError().text().toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_SYNC_BANCO", a.db.databaseName());
    env.insert("QV_SYNC_PASTA", pasta());
    env.insert("QV_SYNC_PROJETO", a.projeto);
    env.insert("QV_SYNC_CONTA", a.localId);
    env.insert("QV_SYNC_URL", a.urlDocumentos);
    env.insert("QV_SYNC_TOKEN", a.token());

    QRandomGenerator sorte(20261218);
    const int lotes = (kLinhas + kLote - 1) / kLote;
    int mortos = 0;
    for (int rodada = 0; rodada < 6; ++rodada) {
        SCOPED_TRACE(rodada);
        // Rows the store already confirmed are edited again, so that the store holds an older
        // copy of them than the one about to go up.
        if (rodada > 0)
            executarSQL(a.db,
                        "UPDATE \"itens\" SET \"nome\" = 'EDITADO', \"dataupdate\" = DATEADD(CAST(? AS INTEGER) MILLISECOND TO \"dataupdate\"), "
                        "\"sincronizado\" = 0 WHERE \"sincronizado\" = 1 AND MOD(CAST(SUBSTRING(\"id\" FROM 2) AS INTEGER), 3) = ?",
                        {1000 * rodada, rodada % 3});
        QProcess filho;
        filho.setProcessEnvironment(env);
        filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EnvioInterrompido.Filho"});
        ASSERT_TRUE(filho.waitForStarted());
        // Killed after a random number of confirmed batches (none: while it reads the rows)
        // and a random moment more, so that kills land in the upload and in the marking.
        const int esperar = rodada == 0 ? 0 : int(sorte.bounded(0, lotes / 2));
        QByteArray saida;
        while (filho.state() == QProcess::Running && (!saida.contains("INICIO") || saida.count("LOTE") < esperar)) {
            filho.waitForReadyRead(1000);
            saida += filho.readAllStandardOutput();
        }
        ASSERT_TRUE(saida.contains("INICIO")) << saida.toStdString() << filho.readAllStandardError().toStdString();
        QThread::msleep(sorte.bounded(0, 120));
        if (filho.state() == QProcess::Running) {
            filho.kill();
            ++mortos;
        }
        ASSERT_TRUE(filho.state() == QProcess::NotRunning || filho.waitForFinished(30000));
        saida += filho.readAllStandardOutput();
        if (filho.exitStatus() == QProcess::NormalExit)
            ASSERT_TRUE(saida.contains("FIM")) << saida.toStdString() << filho.readAllStandardError().toStdString();

        QHash<QString, qint64> armazem;
        ASSERT_TRUE(lerArmazem(a, "itens", &armazem));
        QSqlQuery q(a.db);
        ASSERT_TRUE(q.exec("SELECT \"id\", \"dataupdate\" FROM \"itens\" WHERE \"sincronizado\" = 1"));
        int marcadas = 0, erradas = 0;
        while (q.next()) {
            ++marcadas;
            const qint64 local = dataUTC(q.value(1).toDateTime()).toMSecsSinceEpoch();
            const qint64 remoto = armazem.value(q.value(0).toString(), -1);
            if (remoto != local && ++erradas <= 5)
                ADD_FAILURE() << q.value(0).toString().toStdString() << " marcada com " << local << ", armazém: " << remoto;
        }
        EXPECT_EQ(erradas, 0);
        std::fprintf(stderr, "rodada %d: %d lote(s) esperados, %d de %d marcadas, %d no armazém\n", rodada, esperar, marcadas,
                     kLinhas, int(armazem.size()));
    }
    std::fprintf(stderr, "%d de 6 envios mortos\n", mortos);

    // The next push completes the work.
    a.loteEnvio = kLote;
    const int pendentes = valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" <> 1").toInt();
    EXPECT_EQ(syncEnviarTabela(a, "itens"), pendentes);
    const QVariant restantes = valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" <> 1");
    ASSERT_TRUE(restantes.isValid());
    EXPECT_EQ(restantes.toInt(), 0);
    QHash<QString, qint64> armazem;
    ASSERT_TRUE(lerArmazem(a, "itens", &armazem));
    EXPECT_EQ(armazem.size(), kLinhas);
    QSqlQuery q(a.db);
    ASSERT_TRUE(q.exec("SELECT \"id\", \"dataupdate\" FROM \"itens\""));
    int diferentes = 0;
    while (q.next())
        if (armazem.value(q.value(0).toString(), -1) != dataUTC(q.value(1).toDateTime()).toMSecsSinceEpoch()) ++diferentes;
    EXPECT_EQ(diferentes, 0);
}
