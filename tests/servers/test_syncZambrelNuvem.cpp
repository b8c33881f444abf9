// The order-tab server's pull of one order and its check of the sales the cloud shows open,
// against the document store's emulator: another installation of the account pushes the
// orders, as a phone's order reaches the cloud.
#include "sync/syncNuvemFixture.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "servers/zambrel/syncZambrel.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncRecebe.h"

#include <QJsonArray>
#include <QSqlQuery>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
class SyncZambrelNuvem : public SyncNuvemFixture
{
protected:
    void SetUp() override
    {
        SyncNuvemFixture::SetUp();
        if (HasFatalFailure()) return;
        celular = instalacao("celular");
        esquecerPedidosConsultados();
    }
    void linha(const ContextoSync& c, const QString& tabela, const QVariantMap& campos)
    {
        QString erro;
        EXPECT_FALSE(inserirLinha(c.db, tabela, campos, &erro).isEmpty()) << tabela.toStdString() << ": " << erro.toStdString();
    }
    // A sale with its lines and one entry, made at the other installation.
    void venda(const QString& id, int status, int entregatipo = 1, const QString& abertura = "2024-06-10 09:30:00")
    {
        linha(celular, "comercios", {{"id", id}, {"tipo", 0}, {"status", status}, {"entregatipo", entregatipo},
                                     {"abertura", QDateTime::fromString(abertura, "yyyy-MM-dd hh:mm:ss")}, {"total", 20}});
        for (int i = 0; i < 2; ++i)
            linha(celular, "comerciositens", {{"id", id + QString::number(i)}, {"comercioid", id}, {"descricao", "X-TUDO"},
                                              {"quantidade", 1}, {"vendaunitario", 10}, {"vendatotal", 10}, {"status", 1}});
        linha(celular, "lancamentos", {{"id", id + "pg"}, {"comercioid", id}, {"operacao", 1}, {"valor", 20}, {"status", 1}});
    }
    // The push of the order tables only (the whole catalogue would also carry the model
    // database's own rows).
    static int enviar(const ContextoSync& c)
    {
        int n = 0;
        for (const char* t : {"pessoas", "enderecos", "comercios", "comerciositens", "lancamentos"}) n += syncEnviarTabela(c, t);
        return n;
    }
    int sinc(const QString& tabela, const QString& id) { return linhaSQL(a.db, tabela, id).value("sincronizado").toInt(); }

    ContextoSync celular;
};
}

TEST_F(SyncZambrelNuvem, PedidoDeEntregaChegaInteiroComClienteEEndereco)
{
    linha(celular, "pessoas", {{"id", "cliente"}, {"nome", "MARIA"}, {"status", 1}});
    venda("entrega", 0, 0);
    executarSQL(celular.db, "UPDATE \"comercios\" SET \"pessoaid\" = 'cliente' WHERE \"id\" = 'entrega'");
    linha(celular, "enderecos", {{"id", "entrega"}, {"origemid", "entrega"}, {"logradouro", "RUA A"}, {"status", 1}});
    venda("outra", 0);
    ASSERT_GT(enviar(celular), 0);

    // Not here yet: the address is missing, so the order is pulled and is not ready to print.
    EXPECT_FALSE(funcaoVerificarEndereco(a, "entrega"));
    for (const auto& [tabela, id] : std::initializer_list<std::pair<const char*, const char*>>{
             {"comercios", "entrega"}, {"comerciositens", "entrega0"}, {"comerciositens", "entrega1"},
             {"lancamentos", "entregapg"}, {"enderecos", "entrega"}, {"pessoas", "cliente"}}) {
        SCOPED_TRACE(std::string(tabela) + "/" + id);
        ASSERT_FALSE(linhaSQL(a.db, tabela, id).isEmpty());
        EXPECT_EQ(sinc(tabela, id), 1);
    }
    EXPECT_EQ(linhaSQL(a.db, "comercios", "entrega")["pessoaid"].toString(), "cliente");
    EXPECT_TRUE(linhaSQL(a.db, "comercios", "outra").isEmpty()) << "only the order asked for";
    EXPECT_TRUE(linhaSQL(a.db, "comerciositens", "outra0").isEmpty());
    EXPECT_TRUE(funcaoVerificarEndereco(a, "entrega")) << "its address is here now";

    // A local edit later than the cloud's copy survives a second pull of the order.
    ASSERT_TRUE(atualizarLinha(a.db, "comerciositens", "entrega0", {{"descricao", "X-SALADA"}}));
    funcaoSincronizarPedido(a, "entrega");
    EXPECT_EQ(linhaSQL(a.db, "comerciositens", "entrega0")["descricao"].toString(), "X-SALADA");
    EXPECT_EQ(sinc("comerciositens", "entrega0"), 0);

    // An order the cloud does not know leaves nothing behind.
    funcaoSincronizarPedido(a, "inexistente");
    EXPECT_TRUE(linhaSQL(a.db, "comercios", "inexistente").isEmpty());
}

TEST_F(SyncZambrelNuvem, VendasAbertasNaNuvemSaoConferidasComAsDaqui)
{
    venda("faltando", 0, 1, "2024-06-10 09:30:00");
    venda("aberta", 0);
    venda("fechada", 0);
    venda("encerrada", 1);
    ASSERT_GT(enviar(celular), 0);
    funcaoSincronizarPedido(a, "aberta");
    funcaoSincronizarPedido(a, "fechada");
    // Closed here, but its closing never reached the cloud: the rows think they went up.
    executarSQL(a.db, "UPDATE \"comercios\" SET \"status\" = 1, \"sincronizado\" = 1 WHERE \"id\" = 'fechada'");
    const QDateTime antigo(QDate(2024, 1, 1), QTime(0, 0));
    for (const char* t : {"comercios", "comerciositens", "lancamentos"})
        executarSQL(a.db, QStringLiteral("UPDATE \"%1\" SET \"dataupdate\" = ? WHERE \"id\" STARTING WITH 'fechada'").arg(t), {antigo});
    const QStringList pedidos{"comercios", "comerciositens", "enderecos", "lancamentos"};
    for (const QString& t : pedidos) ASSERT_TRUE(gravarUltimoSync(a, t, "2024-08-01T00:00:00.000Z"));
    ASSERT_TRUE(gravarUltimoSync(a, "pessoas", "2024-08-01T00:00:00.000Z"));

    EXPECT_EQ(verificarConflitosVendasAbertas(a), 3) << "the sale closed in the cloud is not asked about";
    EXPECT_FALSE(linhaSQL(a.db, "comercios", "faltando").isEmpty());
    EXPECT_FALSE(linhaSQL(a.db, "comerciositens", "faltando1").isEmpty());
    for (const QString& t : pedidos) EXPECT_EQ(lerUltimoSync(a, t), "2024-06-10T00:00:00.000Z") << t.toStdString();
    EXPECT_EQ(lerUltimoSync(a, "pessoas"), "2024-08-01T00:00:00.000Z");
    for (const auto& [tabela, id] : std::initializer_list<std::pair<const char*, const char*>>{
             {"comercios", "fechada"}, {"comerciositens", "fechada0"}, {"comerciositens", "fechada1"}, {"lancamentos", "fechadapg"}})
    {
        // Marked to go up again through the stamp, as every write is: newer than what the cloud holds.
        EXPECT_EQ(sinc(tabela, id), 0) << tabela << "/" << id;
        EXPECT_GT(linhaSQL(a.db, tabela, id).value("dataupdate").toDateTime(), antigo) << tabela << "/" << id;
    }
    EXPECT_EQ(sinc("comercios", "aberta"), 1);
    EXPECT_EQ(sinc("comerciositens", "aberta0"), 1);

    // The local closing goes up and wins: the next check finds only the two still open.
    enviar(a);
    EXPECT_EQ(sinc("comercios", "fechada"), 1);
    EXPECT_EQ(verificarConflitosVendasAbertas(a), 2);

    // No answer from the cloud: said as such, nothing touched.
    ContextoSync semToken = a;
    semToken.token = [] { return QString(); };
    EXPECT_EQ(verificarConflitosVendasAbertas(semToken), -1);
}

namespace {
// A store that takes every connection and never answers: the request waits for its time-outs.
class LojaMuda
{
public:
    LojaMuda()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&e), sizeof e);
        socklen_t t = sizeof e;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&e), &t);
        m_porta = ntohs(e.sin_port);
        ::listen(m_fd, 64);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0) return;
                m_aceitas.push_back(c);
                ++m_contagem;
            }
        });
    }
    ~LojaMuda()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
        for (int c : m_aceitas) ::close(c);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }
    int aceitas() const { return m_contagem; }

private:
    int m_fd = -1;
    int m_porta = 0;
    std::vector<int> m_aceitas;
    std::atomic<int> m_contagem{0};
    std::thread m_thread;
};
}

// A restart or the program's end while the cycle waits on a store that never answers: the
// thread stops within a few seconds (the requests' own time-outs are 15 s and 60 s).
TEST_F(SyncZambrelNuvem, AStopCutsACycleWaitingOnAStoreThatNeverAnswers)
{
    LojaMuda muda;
    gravarINIString("Nuvem", "UrlDocumentos", muda.url(), "config-local.ini");
    linha(a, "pessoas", {{"nome", "PENDENTE"}, {"status", 1}});
    auto fio = std::make_unique<TSincronizacaoThread>(60);
    ASSERT_TRUE(esperarAte([&] { return muda.aceitas() > 0; }));
    const auto inicio = std::chrono::steady_clock::now();
    fio.reset();
    const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_LT(segundos, TSincronizacaoThread::kEsperaParadaSegundos / 2);
}

// The automatic printing pulls an order without its address once: later cycles, also after a
// restart, print it from what is here and ask the store nothing more about it.
TEST_F(SyncZambrelNuvem, TheAutomaticPrintingAsksTheStoreOnceAboutEachOrder)
{
    std::atomic<int> consultas{0};
    httplib::Server loja;
    loja.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++consultas;
        res.set_content(R"([{"readTime":"2026-12-24T12:00:00.000000Z"}])", "application/json");
    });
    const int porta = loja.bind_to_any_port("127.0.0.1");
    std::thread escuta([&] { loja.listen_after_bind(); });
    ASSERT_TRUE(esperarAte([&] { return loja.is_running(); }));
    gravarINIBoolean("ConfigsCheckboxs", "checkPedidosOnlineImpressaoAutomatica", true, "config-local.ini");
    gravarSessao(&TSessaoGlobal::empresaId, QStringLiteral("empresa-bar"));
    for (const QString& id : {QStringLiteral("entrega1"), QStringLiteral("entrega2"), QStringLiteral("entrega3")}) {
        linha(a, "comercios", {{"id", id}, {"tipo", 0}, {"status", 0}, {"entregatipo", 0}, {"empresaid", lerSessao(&TSessaoGlobal::empresaId)}});
        linha(a, "comerciositens", {{"comercioid", id}, {"descricao", "X-TUDO"}, {"quantidade", 1}, {"status", 1}, {"impresso", 0},
                                    {"entrega", "SOLICITADO"}, {"origem", "ZAMBREL"}});
    }
    ContextoSync c = a;
    c.urlDocumentos = QStringLiteral("http://127.0.0.1:%1/").arg(porta);
    EXPECT_EQ(funcaoImpressaoAutomatica(c), 3);
    const int primeira = consultas;
    EXPECT_GE(primeira, 3 * 4);
    EXPECT_EQ(funcaoImpressaoAutomatica(c), 3);
    EXPECT_EQ(consultas, primeira);
    // Nor after the program restarts itself.
    esquecerPedidosConsultados();
    EXPECT_EQ(funcaoImpressaoAutomatica(c), 3);
    EXPECT_EQ(consultas, primeira);
    loja.stop();
    escuta.join();
}
