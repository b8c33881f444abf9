// The real order-tab server killed (SIGKILL) while phones post orders, then started again: every
// order it answered 200 is complete in the database, and no order is there half-written.
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "servers/comum/tokensServidor.h"
#include "support/fixtures.h"
#include "support/esperarAte.h"
#include "support/portaLivre.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <httplib.h>

#include "multidaoCorpos.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace {
// The database server as the programs reach it, through a relay on a port of its own that can
// stop answering: once frozen it forwards nothing more either way (a database server that hangs,
// not one that is gone), and counts the connections that asked something since.
class BancoCongelavel
{
public:
    explicit BancoCongelavel(int portaBanco) : m_portaBanco(portaBanco)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        int sim = 1;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        for (int tentativa = 0; tentativa < 50 && porta == 0; ++tentativa) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(portaLivre());
            ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
            if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) porta = ntohs(a.sin_port);
        }
        ::listen(m_escuta, 256);
        m_aceitar = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_escuta, nullptr, nullptr);
                if (c < 0) return;
                std::lock_guard l(m_trava);
                m_pares.emplace_back([this, c] { repassar(c); });
            }
        });
    }
    ~BancoCongelavel()
    {
        m_fim = true;
        ::shutdown(m_escuta, SHUT_RDWR);
        ::close(m_escuta);
        m_aceitar.join();
        std::lock_guard l(m_trava);
        for (std::thread& t : m_pares) t.join();
    }
    void congelar() { m_congelado = true; }
    // Connections that sent something while frozen, waiting for an answer that never comes.
    int presas() const { return m_presas; }
    int porta = 0;

private:
    void repassar(int cliente)
    {
        const int banco = conectarDe("127.0.0.1", m_portaBanco);
        bool presa = false;
        char bloco[16384];
        while (!m_fim && banco >= 0) {
            pollfd p[2] = {{cliente, POLLIN, 0}, {banco, POLLIN, 0}};
            if (::poll(p, 2, 100) < 0) break;
            if (m_congelado) {
                if (!presa && (p[0].revents & POLLIN)) {
                    presa = true;
                    ++m_presas;
                }
                continue;
            }
            bool fim = false;
            for (int i = 0; i < 2 && !fim; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[i].fd, bloco, sizeof bloco, 0);
                fim = n <= 0 || ::send(p[1 - i].fd, bloco, size_t(n), MSG_NOSIGNAL) != n;
            }
            if (fim) break;
        }
        if (banco >= 0) ::close(banco);
        ::close(cliente);
    }
    const int m_portaBanco;
    int m_escuta = -1;
    std::atomic<bool> m_congelado{false}, m_fim{false};
    std::atomic<int> m_presas{0};
    std::mutex m_trava;
    std::vector<std::thread> m_pares;
    std::thread m_aceitar;
};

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
        // One copy of a program runs per folder of executables: a copy another test started
        // there makes this one leave at once (exit status 0, without its line): started again
        // once that one ends.
        QByteArray saida;
        for (int vez = 0; vez < 600 && !saida.contains(linha); ++vez) {
            if (vez > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            zambrel = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QUORVEL_PASTA", pasta());
            zambrel->setProcessEnvironment(env);
            zambrel->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            zambrel->start(caminhoBinario(programa), {});
            ASSERT_TRUE(zambrel->waitForStarted(30000));
            saida.clear();
            while (!saida.contains(linha) && zambrel->state() == QProcess::Running) {
                zambrel->waitForReadyRead(1000);
                saida += zambrel->readAllStandardOutput();
            }
            if (!saida.contains(linha) && (zambrel->exitStatus() != QProcess::NormalExit || zambrel->exitCode() != 0)) break;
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

// SIGTERM while the database does not answer: every worker is held by it and more phones wait
// for one. Both servers answer the waiting phones 503 at once (not at their queue's deadline)
// and leave by their close path in a bounded time, whatever the database does; a second
// SIGTERM ends the process at once, as the signal's default does.
TEST_F(QuedaZambrel, AStopWhileTheDatabaseDoesNotAnswerAnswersTheQueueAndEnds)
{
    constexpr int kTrabalhadores = 64; // the servers' pool
    constexpr int kNaFila = 36;        // phones beyond them, waiting for one
    struct Caso
    {
        const char* programa;
        const char* linha;
        bool doisSinais;
    };
    for (const Caso& caso : {Caso{"zambrel", "Zambrel: ", false}, Caso{"velmora", "Velmora: ", false}, Caso{"zambrel", "Zambrel: ", true},
                             Caso{"velmora", "Velmora: ", true}}) {
        SCOPED_TRACE(std::string(caso.programa) + (caso.doisSinais ? ", dois sinais" : ", um sinal"));
        BancoCongelavel congelavel(parametrosServidorTeste(caminho(kUid + ".fdb")).porta);
        ASSERT_GT(congelavel.porta, 0);
        ASSERT_TRUE(gravarINIValores("Banco_Dados", {{"HostName", "127.0.0.1"}, {"Porta", QString::number(congelavel.porta)}}, kArquivoConfigLocal));
        iniciar(QString::fromLatin1(caso.programa), caso.linha);
        if (HasFatalFailure()) return;
        congelavel.congelar();
        // Each phone from its own address, each asking what reads the database (an order, a
        // login): more than the workers.
        using Relogio = std::chrono::steady_clock;
        std::atomic<int> enviados{0};
        std::vector<std::future<std::pair<int, Relogio::time_point>>> telefones;
        for (int i = 0; i < kTrabalhadores + kNaFila; ++i)
            telefones.push_back(std::async(std::launch::async, [&, i] {
                const std::string origem = "127.0.6." + std::to_string(2 + i);
                const RespostaDeEndereco r = std::string(caso.programa) == "zambrel"
                                                 ? postEmDoisSegmentosDe(origem.c_str(), porta, "/set_pedido", pedido(0), "application/json",
                                                                         "Authorization: " + token + "\r\n", &enviados)
                                                 : postEmDoisSegmentosDe(origem.c_str(), porta, "/efetuarlogin",
                                                                         "login=ninguem%40loja.com&senha=errada", "application/x-www-form-urlencoded",
                                                                         {}, &enviados);
                return std::make_pair(r.status, Relogio::now());
            }));
        // The database asked (the other workers wait behind it), and every phone's request sent
        // whole and read by the server: on a busy machine the last phones connect late.
        ASSERT_TRUE(esperarAte([&] {
            return enviados.load() == kTrabalhadores + kNaFila && congelavel.presas() >= 1 && naoLidosNaPorta(porta) == 0;
        }, 120000));
        const auto sinal = Relogio::now();
        ::kill(pid_t(zambrel->processId()), SIGTERM);
        if (caso.doisSinais) {
            // Once the close path runs (the port no longer takes connections): two signals sent
            // at once would be one.
            ASSERT_TRUE(esperarAte([&] {
                const int fd = conectarDe("127.0.0.1", porta);
                if (fd >= 0) ::close(fd);
                return fd < 0;
            }, 120000));
            ::kill(pid_t(zambrel->processId()), SIGTERM);
            ASSERT_TRUE(zambrel->waitForFinished(60000));
            EXPECT_EQ(zambrel->exitStatus(), QProcess::CrashExit)
                << "ended by its close path (exit " << zambrel->exitCode() << ", "
                << std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - sinal).count() << " ms), not by the second signal";
        } else {
            ASSERT_TRUE(zambrel->waitForFinished(60000)) << "still running a minute after the signal";
            EXPECT_EQ(zambrel->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(zambrel->exitCode(), 0);
        }
        int recusados = 0;
        for (auto& t : telefones) {
            const auto [status, quando] = t.get();
            if (status != 503) continue;
            ++recusados;
            // Long before the queue's own deadline (20 s) would have answered it.
            EXPECT_LT(quando - sinal, std::chrono::seconds(15));
        }
        if (!caso.doisSinais) EXPECT_GE(recusados, kNaFila - 4) << "the phones waiting for a worker are answered 503";
        zambrel.reset();
    }
}
