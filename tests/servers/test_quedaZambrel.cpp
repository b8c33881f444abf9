// The real order-tab server killed (SIGKILL) while phones post orders, then started again: every
// order it answered 200 is complete in the database, and no order is there half-written.
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "servers/comum/tokensServidor.h"
#include "support/fixtures.h"
#include "support/portaLivre.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

namespace {
const QString kEmpresa = QStringLiteral("e0000000000000000000000000000001");
const QString kConta = QStringLiteral("contaQueda");
const QString kUid = QStringLiteral("f0e1d2c3b4a5968778695a4b3c2d1e0f");

}

class QuedaZambrel : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        QString erro;
        ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
        const QString arquivo = caminho(kUid + ".fdb");
        ASSERT_TRUE(QFile::copy(caminhoBinario("modelo.fdb"), arquivo));
        QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ParametrosBanco p = parametrosServidorTeste(arquivo);
        definirEscritaForcada(p, true);
        formBanco().configurar(p);
        ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
        porta = portaLivre();
        ASSERT_TRUE(gravarINIValores("Quorvel", {{"empresaselecionadaid", kEmpresa}, {"FirebaseLocalId", kConta}, {"FirebaseLocalUID", kUid}},
                                     kArquivoConfigLocal));
        // The database server of the tests; no cloud: the outside addresses answer nothing.
        ASSERT_TRUE(gravarINIValores("Banco_Dados", {{"HostName", "127.0.0.1"}, {"Porta", QString::number(p.porta)}}, kArquivoConfigLocal));
        ASSERT_TRUE(gravarINIValores("Nuvem", {{"UrlComandas", "http://127.0.0.1:9/"}, {"UrlDocumentos", "http://127.0.0.1:9/"},
                                               {"UrlConsulta", "http://127.0.0.1:9/"}}, kArquivoConfigLocal));
        ASSERT_TRUE(gravarINIValores("formZambrel", {{"portaservidor", QString::number(porta)}}, kArquivoConfigLocal));
        ASSERT_TRUE(gravarINIValores("formStatusServidor", {{"portaservidor", QString::number(porta)}}, kArquivoConfigLocal));
        SessaoGlobal.empresaId = kEmpresa;
        SessaoGlobal.firebaseLocalId = kConta;
        const QString cat = inserirLinha(banco(), "categorias", {{"empresaid", kEmpresa}, {"nome", "PRATOS"}, {"status", 1}});
        for (double v : {10.0, 12.5, 7.25}) {
            const QString i = inserirLinha(banco(), "itens", {{"empresaid", kEmpresa}, {"categoriaid", cat}, {"nome", "PRATO"}, {"status", 1}});
            precos << inserirLinha(banco(), "itensprecos", {{"itemid", i}, {"nome", ""}, {"venda", v}, {"status", 1}});
        }
        token = "Bearer " + gerarTokenLogin({kConta, "admin1", "admin", QDateTime::currentDateTimeUtc().addSecs(3600)}).toStdString();
    }
    void TearDown() override
    {
        if (zambrel && zambrel->state() != QProcess::NotRunning) {
            zambrel->kill();
            zambrel->waitForFinished(10000);
        }
        zambrel.reset();
        PastaTesteFixture::TearDown();
    }
    QSqlDatabase banco() { return formBanco().Banco(); }

    // Starts the program in this folder and waits for its "Zambrel: <address>" line (or the
    // other server's).
    void iniciar(const QString& programa = QStringLiteral("zambrel"), const QByteArray& linha = "Zambrel: ")
    {
        zambrel = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEL_PASTA", pasta());
        zambrel->setProcessEnvironment(env);
        zambrel->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        zambrel->start(caminhoBinario(programa), {});
        ASSERT_TRUE(zambrel->waitForStarted(30000));
        QByteArray saida;
        while (!saida.contains(linha) && zambrel->state() == QProcess::Running) {
            zambrel->waitForReadyRead(1000);
            saida += zambrel->readAllStandardOutput();
        }
        ASSERT_TRUE(saida.contains(linha)) << saida.toStdString();
    }

    std::string pedido(int comanda) const
    {
        QJsonArray linhas;
        for (const QString& p : precos)
            linhas.append(QJsonObject{{"document", QJsonObject{{"fields", QJsonObject{{"precoid", QJsonObject{{"stringValue", p}}},
                                                                                       {"quantidade", QJsonObject{{"doubleValue", 2}}}}}}}});
        const QJsonObject corpo{{"comercio", QJsonObject{{"id", QJsonObject{{"stringValue", ""}}},
                                                         {"comanda", QJsonObject{{"integerValue", QString::number(comanda)}}}}},
                                {"comerciositens", linhas}};
        return QJsonDocument(corpo).toJson(QJsonDocument::Compact).toStdString();
    }

    int porta = 0;
    QStringList precos;
    std::string token;
    std::unique_ptr<QProcess> zambrel;
};

TEST_F(QuedaZambrel, OrdersAnsweredBeforeAKillAreCompleteAfterTheRestart)
{
    iniciar();
    if (HasFatalFailure()) return;
    std::mutex trava;
    QStringList confirmados; // sales of the orders without tab answered 200
    std::atomic<int> respondidos{0};
    std::atomic<bool> parar{false};
    std::vector<std::thread> fones;
    for (int f = 0; f < 6; ++f)
        fones.emplace_back([&, f] {
            httplib::Client c("127.0.0.1", porta);
            c.set_read_timeout(30, 0);
            while (!parar) {
                // Half of the phones on two shared tabs, half on orders of their own.
                const int comanda = f % 2 == 0 ? 0 : 1 + f % 4 / 2;
                auto r = c.Post("/set_pedido", {{"Authorization", token}}, pedido(comanda), "application/json");
                if (!r) continue;
                if (r->status != 200) continue;
                ++respondidos;
                const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
                if (comanda == 0) {
                    std::lock_guard l(trava);
                    confirmados << o.value("comercioid").toString();
                }
            }
        });
    // Killed in the middle of the load, once enough orders were answered.
    while (respondidos < 40 && zambrel->state() == QProcess::Running) zambrel->waitForFinished(20);
    zambrel->kill();
    ASSERT_TRUE(zambrel->waitForFinished(30000));
    parar = true;
    for (std::thread& t : fones) t.join();
    ASSERT_GE(respondidos.load(), 40);

    // Started again on the same database, it answers orders again.
    iniciar();
    if (HasFatalFailure()) return;
    httplib::Client c("127.0.0.1", porta);
    c.set_read_timeout(30, 0);
    auto r = c.Post("/set_pedido", {{"Authorization", token}}, pedido(0), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;

    // Every sale holds whole orders: three lines per order and a total equal to its lines.
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT c.\"id\", c.\"comanda\", c.\"total\", (SELECT COUNT(*) FROM \"comerciositens\" i WHERE i.\"comercioid\" = c.\"id\"), "
                       "(SELECT COALESCE(SUM(i.\"vendatotal\"), 0) FROM \"comerciositens\" i WHERE i.\"comercioid\" = c.\"id\") "
                       "FROM \"comercios\" c"))
        << q.lastError().text().toStdString();
    QSet<QString> guardadas;
    while (q.next()) {
        const QString id = q.value(0).toString();
        guardadas.insert(id);
        const int linhas = q.value(3).toInt();
        EXPECT_GT(linhas, 0) << id.toStdString();
        EXPECT_EQ(linhas % 3, 0) << id.toStdString();
        if (q.value(1).toInt() == 0) EXPECT_EQ(linhas, 3) << id.toStdString();
        EXPECT_NEAR(q.value(2).toDouble(), q.value(4).toDouble(), 0.001) << id.toStdString();
    }
    for (const QString& id : confirmados) EXPECT_TRUE(guardadas.contains(id)) << id.toStdString();
}

// The waiters' pages server ended by SIGTERM again and again while phones send requests
// (pages, style sheets, logins that fail): each stop ends the program normally, never by a crash.
TEST_F(QuedaZambrel, TheWaitersServerStoppedWhileRequestsArriveEndsCleanlyEveryTime)
{
    for (int vez = 0; vez < 14; ++vez) {
        SCOPED_TRACE(vez);
        iniciar(QStringLiteral("velmora"), "Velmora: ");
        if (HasFatalFailure()) return;
        std::atomic<int> respondidos{0};
        std::atomic<bool> parar{false};
        std::vector<std::thread> fones;
        for (int f = 0; f < 4; ++f)
            fones.emplace_back([&, f] {
                httplib::Client c("127.0.0.1", porta);
                c.set_read_timeout(5, 0);
                while (!parar) {
                    const auto r = f == 3 ? c.Post("/efetuarlogin", httplib::Params{{"login", "ninguem@loja.com"}, {"senha", "errada"}})
                                          : c.Get(f == 2 ? "/bootstrap.min.css" : "/");
                    if (r) ++respondidos;
                }
            });
        while (respondidos < 20 && zambrel->state() == QProcess::Running) zambrel->waitForFinished(20);
        ::kill(pid_t(zambrel->processId()), SIGTERM);
        const bool terminou = zambrel->waitForFinished(30000);
        parar = true;
        for (std::thread& t : fones) t.join();
        ASSERT_TRUE(terminou);
        EXPECT_EQ(zambrel->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(zambrel->exitCode(), 0);
        if (HasFailure()) return;
    }
}
