// A push and a pull killed (SIGKILL) at random points against the document store's emulator, two
// installations of one account: no row may be left marked in sync that the store does not hold
// with the same dataupdate, a killed pull never makes a later one skip a document, and the next
// runs complete what the killed ones left.
#include "syncNuvemFixture.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoDatas.h"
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
constexpr int kLinhas = 400;
constexpr int kLote = 10;
constexpr int kPagina = 25;
constexpr int kRodadas = 50; // of each kind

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

// The child: one push (QV_SYNC_MODO "envio", telling each batch the store confirmed) or one
// pull (telling each page written) of the items of the database in QV_SYNC_BANCO, until it is
// killed or done.
TEST(EnvioInterrompido, Filho)
{
    const QString arquivo = qEnvironmentVariable("QV_SYNC_BANCO");
    if (arquivo.isEmpty()) GTEST_SKIP() << "run by EnvioERecebimentoMortosEmPontosAleatoriosNaoPerdemNemMarcamDeMais";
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
        c.uid = qEnvironmentVariable("QV_SYNC_UID");
        c.arquivoSync = qEnvironmentVariable("QV_SYNC_INI");
        c.loteEnvio = kLote;
        c.paginaRecebe = kPagina;
        c.aoConfirmarLote = [](const QString&, int) {
            std::fprintf(stdout, "LOTE\n");
            std::fflush(stdout);
        };
        std::fprintf(stdout, "INICIO\n");
        std::fflush(stdout);
        if (qEnvironmentVariable("QV_SYNC_MODO") == QLatin1String("recebe")) SyncRecebe(c, "itens");
        else syncEnviarTabela(c, "itens");
        std::fprintf(stdout, "FIM\n");
        std::fflush(stdout);
        db.close();
    }
    QSqlDatabase::removeDatabase("filho");
}

class EnvioInterrompidoNuvem : public SyncNuvemFixture
{
};

TEST_F(EnvioInterrompidoNuvem, EnvioERecebimentoMortosEmPontosAleatoriosNaoPerdemNemMarcamDeMais)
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
    env.insert("QV_SYNC_PASTA", pasta());
    env.insert("QV_SYNC_PROJETO", a.projeto);
    env.insert("QV_SYNC_CONTA", a.localId);
    env.insert("QV_SYNC_URL", a.urlDocumentos);
    env.insert("QV_SYNC_TOKEN", a.token());

    env.insert("QV_SYNC_UID", a.uid);
    ContextoSync b = instalacao("b");
    b.paginaRecebe = kPagina;

    // One child run of a kind, killed after a random number of confirmed batches (the push) or
    // a random moment (the pull), or left to finish; true when it was killed.
    QRandomGenerator sorte(20261219);
    auto rodar = [&](bool envio, const ContextoSync& c) {
        QProcessEnvironment e = env;
        e.insert("QV_SYNC_MODO", envio ? "envio" : "recebe");
        e.insert("QV_SYNC_BANCO", c.db.databaseName());
        e.insert("QV_SYNC_INI", c.arquivoSync);
        QProcess filho;
        filho.setProcessEnvironment(e);
        filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EnvioInterrompido.Filho"});
        EXPECT_TRUE(filho.waitForStarted());
        // Up to the batches it has to send, so that most pushes are cut short.
        const int pendentes = valorSQL(c.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" <> 1").toInt();
        const int esperar = envio ? int(sorte.bounded(0, qMax(1, (pendentes + kLote - 1) / kLote - 1))) : 0;
        QByteArray saida;
        while (filho.state() == QProcess::Running && (!saida.contains("INICIO") || saida.count("LOTE") < esperar)) {
            filho.waitForReadyRead(1000);
            saida += filho.readAllStandardOutput();
        }
        EXPECT_TRUE(saida.contains("INICIO")) << saida.toStdString() << filho.readAllStandardError().toStdString();
        QThread::msleep(sorte.bounded(0, envio ? 40 : 900));
        bool morto = false;
        if (filho.state() == QProcess::Running) {
            filho.kill();
            morto = true;
        }
        EXPECT_TRUE(filho.state() == QProcess::NotRunning || filho.waitForFinished(30000));
        saida += filho.readAllStandardOutput();
        if (!morto && filho.exitStatus() == QProcess::NormalExit)
            EXPECT_TRUE(saida.contains("FIM")) << saida.toStdString() << filho.readAllStandardError().toStdString();
        return morto;
    };
    // Every row of c marked in sync has the store's dataupdate; answers how many are marked.
    auto conferir = [&](const ContextoSync& c, const QHash<QString, qint64>& armazem) {
        QSqlQuery q(c.db);
        EXPECT_TRUE(q.exec("SELECT \"id\", \"dataupdate\" FROM \"itens\" WHERE \"sincronizado\" = 1"));
        int marcadas = 0, erradas = 0;
        while (q.next()) {
            ++marcadas;
            const qint64 local = dataUTC(q.value(1).toDateTime()).toMSecsSinceEpoch();
            const qint64 remoto = armazem.value(q.value(0).toString(), -1);
            if (remoto != local && ++erradas <= 5)
                ADD_FAILURE() << q.value(0).toString().toStdString() << " marcada com " << local << ", armazém: " << remoto;
        }
        EXPECT_EQ(erradas, 0);
        return marcadas;
    };

    int mortos[2] = {0, 0};
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        SCOPED_TRACE(rodada);
        // Rows the store already holds are edited again, so that the store holds an older copy
        // of them than the one about to go up, and the pull has new versions to bring.
        if (rodada > 0)
            executarSQL(a.db,
                        "UPDATE \"itens\" SET \"nome\" = 'EDITADO', \"dataupdate\" = DATEADD(CAST(? AS INTEGER) MILLISECOND TO \"dataupdate\"), "
                        "\"sincronizado\" = 0 WHERE \"sincronizado\" = 1 AND MOD(CAST(SUBSTRING(\"id\" FROM 2) AS INTEGER), 3) = ?",
                        {1000 * rodada, rodada % 3});
        mortos[0] += rodar(true, a);
        QHash<QString, qint64> armazem;
        ASSERT_TRUE(lerArmazem(a, "itens", &armazem));
        conferir(a, armazem);
        // B only pulls: every row it has came from the store, so each is marked in sync, once.
        mortos[1] += rodar(false, b);
        EXPECT_EQ(valorSQL(b.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" IS DISTINCT FROM 1").toInt(), 0);
        EXPECT_EQ(valorSQL(b.db, "SELECT COUNT(*) - COUNT(DISTINCT \"id\") FROM \"itens\"").toInt(), 0);
        if (HasFailure()) break;
    }
    std::fprintf(stderr, "%d de %d envios e %d de %d recebimentos mortos\n", mortos[0], kRodadas, mortos[1], kRodadas);
    EXPECT_GT(mortos[0], kRodadas / 2);
    EXPECT_GT(mortos[1], kRodadas / 4);

    // The next push completes the work, and the next pull of B brings every last version.
    a.loteEnvio = kLote;
    const int pendentes = valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" <> 1").toInt();
    EXPECT_EQ(syncEnviarTabela(a, "itens"), pendentes);
    const QVariant restantes = valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" <> 1");
    ASSERT_TRUE(restantes.isValid());
    EXPECT_EQ(restantes.toInt(), 0);
    QHash<QString, qint64> armazem;
    ASSERT_TRUE(lerArmazem(a, "itens", &armazem));
    EXPECT_EQ(armazem.size(), kLinhas);
    EXPECT_GE(SyncRecebe(b, "itens"), 0);
    for (const ContextoSync* c : {&a, &b}) {
        QSqlQuery q(c->db);
        ASSERT_TRUE(q.exec("SELECT \"id\", \"dataupdate\" FROM \"itens\""));
        int linhas = 0, diferentes = 0;
        while (q.next()) {
            ++linhas;
            if (armazem.value(q.value(0).toString(), -1) != dataUTC(q.value(1).toDateTime()).toMSecsSinceEpoch()) ++diferentes;
        }
        EXPECT_EQ(linhas, kLinhas);
        EXPECT_EQ(diferentes, 0);
    }
}
