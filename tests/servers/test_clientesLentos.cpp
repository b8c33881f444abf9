// Slow clients cannot take the servers off the air: slow and idle connections cost the server's
// event loop some memory, never one of the workers that answer.
#include "pedidoFixture.h"
#include "support/esperarAte.h"

#include "clienteDeEndereco.h"
#include "multidaoCorpos.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

using ClientesLentos = PedidoFixture;

TEST_F(ClientesLentos, AHundredSlowHeadersLeaveAPhonesOrderAnswered)
{
    constexpr int kLentas = 100;
    std::vector<int> lentas;
    for (int i = 0; i < kLentas; ++i) {
        const int fd = conectarDe("127.0.0.2", servidor->porta());
        ASSERT_GE(fd, 0) << "conexão " << i;
        ASSERT_TRUE(enviar(fd, "POST /set_pedido HTTP/1.1\r\nHost: loja\r\n"));
        lentas.push_back(fd);
    }
    // One more header line on each every second, for as long as the server keeps them.
    std::atomic<bool> parar{false};
    std::thread gotejar([&] {
        std::vector<bool> viva(lentas.size(), true);
        while (!parar) {
            for (size_t i = 0; i < lentas.size(); ++i)
                if (viva[i]) viva[i] = enviar(lentas[i], "X-Devagar: sim\r\n");
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });

    // The phone, from its own address, while every thread of the pool could be held.
    const QJsonObject corpo = pedido(12, {linhaPost("L1", refri, 1)});
    const auto inicio = std::chrono::steady_clock::now();
    auto r = post("/set_pedido", QJsonDocument(corpo).toJson(QJsonDocument::Compact).toStdString(), garcom);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    // Before any header deadline (5 s): the slow ones hold no worker.
    EXPECT_LT(ms, 4000);

    // Every slow connection is closed at the deadline of its header, told why (408).
    EXPECT_TRUE(esperarAte([&] { return servidor->conexoesEncerradas() >= kLentas; })) << servidor->conexoesEncerradas();
    parar = true;
    gotejar.join();
    int lentasDemais = 0;
    for (int fd : lentas) {
        char resposta[64] = {};
        const ssize_t n = ::recv(fd, resposta, sizeof resposta - 1, MSG_DONTWAIT);
        const std::string inicio(resposta, size_t(std::max<ssize_t>(0, n)));
        if (inicio.rfind("HTTP/1.1 408", 0) == 0) ++lentasDemais;
        ::close(fd);
    }
    EXPECT_EQ(lentasDemais, kLentas);
    // And the server goes on answering.
    auto depois = get("/tbl_itens", garcom);
    ASSERT_TRUE(depois);
    EXPECT_EQ(depois->status, 200);
}

// Strangers at their share of the bodies' room and fillers from twenty more addresses keep it
// full: a phone's order whose body comes in two segments still finds room, every one of them
// answered and written, while the strangers are the ones refused.
TEST_F(ClientesLentos, OrdersInTwoSegmentsFindRoomWhileStrangersFillTheBodiesRoom)
{
    const std::string corpo = QJsonDocument(pedido(12, {linhaPost("L1", refri, 1), linhaPost("L2", refri, 2), linhaPost("L3", calabresa, 1)}))
                                  .toJson(QJsonDocument::Compact)
                                  .toStdString();
    const auto linhas = [&] {
        return contar("SELECT COUNT(*) FROM \"comerciositens\" i JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" WHERE c.\"comanda\" = 12");
    };
    // One order alone first: the lines one order writes.
    ASSERT_EQ(post("/set_pedido", corpo, garcom)->status, 200);
    const int porPedido = linhas();
    ASSERT_GT(porPedido, 0);
    MultidaoCorpos multidao(servidor->porta());
    ASSERT_TRUE(esperarAte([&] { return multidao.cheio(); }));
    constexpr int kPedidos = 20;
    int aceitos = 0;
    for (int i = 0; i < kPedidos; ++i) {
        const std::string origem = "127.0.3." + std::to_string(2 + i);
        const auto r = postEmDoisSegmentosDe(origem.c_str(), servidor->porta(), "/set_pedido", corpo, "application/json",
                                             "Authorization: Bearer " + garcom.toStdString() + "\r\n");
        EXPECT_EQ(r.status, 200) << i << " " << r.corpo;
        aceitos += r.status == 200;
    }
    EXPECT_EQ(aceitos, kPedidos);
    EXPECT_EQ(linhas(), porPedido * (1 + aceitos));
}

// Thousands of headers and paths that climb out of the web app's folder are refused with a
// 4xx, and the server goes on answering.
TEST_F(ClientesLentos, ThousandsOfHeadersAndPathTraversalAreRefused)
{
    httplib::Headers muitos;
    for (int i = 0; i < 3000; ++i) muitos.emplace("X-Cabecalho-" + std::to_string(i), "valor");
    httplib::Client avulso("127.0.0.1", servidor->porta());
    auto r = avulso.Get("/tbl_itens", muitos);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 431);
    EXPECT_EQ(objeto(r).value("mensagem").toString(), "Cabeçalhos demais na requisição.");

    ASSERT_TRUE(QFile(caminho("config-local.ini")).exists());
    for (const char* caminho : {"/../config-local.ini", "/bootstrap/../../config-local.ini", "/%2e%2e/config-local.ini",
                                "/admin/../../config-local.ini", "/comandas/../config-local.ini", "/admin/fotos/..%2f..%2fconfig-local.ini"}) {
        auto t = get(caminho);
        ASSERT_TRUE(t) << caminho;
        EXPECT_GE(t->status, 400) << caminho;
        EXPECT_LT(t->status, 500) << caminho;
        EXPECT_EQ(t->body.find("FirebaseLocalUID"), std::string::npos) << caminho;
    }
    auto depois = get("/tbl_itens", garcom);
    ASSERT_TRUE(depois);
    EXPECT_EQ(depois->status, 200);
}

namespace {
// Many slow clients at once, each of its connections reconnecting as soon as the server closes
// it: either a header line every second that never ends the header, or a whole header of a
// body of 100,000 bytes whose bytes come one every two seconds.
struct AtaqueLento
{
    int enderecos;
    int conexoes;
    bool corpo;
};

class Atacante
{
public:
    Atacante(const AtaqueLento& a, int porta) : m_ataque(a), m_porta(porta)
    {
        for (int i = 0; i < a.conexoes; ++i) m_origens.push_back("127.0.0." + std::to_string(10 + i % a.enderecos));
        m_fds.assign(m_origens.size(), -1);
        m_thread = std::thread([this] { rodar(); });
    }
    ~Atacante()
    {
        m_parar = true;
        m_thread.join();
        for (int fd : m_fds)
            if (fd >= 0) ::close(fd);
    }
    int conexoesFeitas() const { return m_feitas; }

private:
    void abrir(size_t i)
    {
        const int fd = conectarDe(m_origens[i].c_str(), m_porta);
        if (fd < 0) return;
        const bool ok = m_ataque.corpo ? enviar(fd, "POST /eco HTTP/1.1\r\nHost: loja\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\nx")
                                       : enviar(fd, "GET /eco HTTP/1.1\r\nHost: loja\r\n");
        if (!ok) {
            ::close(fd);
            return;
        }
        m_fds[i] = fd;
        ++m_feitas;
    }
    void rodar()
    {
        const auto intervalo = std::chrono::seconds(m_ataque.corpo ? 2 : 1);
        auto gota = std::chrono::steady_clock::now() + intervalo;
        while (!m_parar) {
            const bool pingar = std::chrono::steady_clock::now() >= gota;
            if (pingar) gota += intervalo;
            for (size_t i = 0; i < m_fds.size() && !m_parar; ++i) {
                char lixo[256];
                // Closed by the server (its short answer, or the end): again at once.
                if (m_fds[i] >= 0 && ::recv(m_fds[i], lixo, sizeof lixo, MSG_DONTWAIT) >= 0) {
                    ::close(m_fds[i]);
                    m_fds[i] = -1;
                }
                if (m_fds[i] < 0) abrir(i);
                else if (pingar && !enviar(m_fds[i], m_ataque.corpo ? "x" : "X-Devagar: sim\r\n")) {
                    ::close(m_fds[i]);
                    m_fds[i] = -1;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    const AtaqueLento m_ataque;
    const int m_porta;
    std::vector<std::string> m_origens;
    std::vector<int> m_fds;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_feitas{0};
    std::thread m_thread;
};

// A bystander from 127.0.0.1 all along: a read and an order (a short POST) on connections of
// their own, each given 3 s. The slowest answer and the misses.
class Passante
{
public:
    explicit Passante(int porta) : m_porta(porta)
    {
        m_thread = std::thread([this] {
            while (!m_parar) {
                for (const bool post : {false, true}) {
                    httplib::Client c("127.0.0.1", m_porta);
                    c.set_connection_timeout(3, 0);
                    c.set_read_timeout(3, 0);
                    const auto inicio = std::chrono::steady_clock::now();
                    const auto r = post ? c.Post("/eco", "pedido", "text/plain") : c.Get("/eco");
                    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
                    if (!r || r->status != 200 || r->body != (post ? "6" : "0")) ++m_falhas;
                    m_maisLento = std::max<long long>(m_maisLento, ms);
                    ++m_pedidos;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
    }
    ~Passante() { terminar(); }
    void terminar()
    {
        m_parar = true;
        if (m_thread.joinable()) m_thread.join();
    }
    int pedidos() const { return m_pedidos; }
    int falhas() const { return m_falhas; }
    long long maisLento() const { return m_maisLento; }

private:
    const int m_porta;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_pedidos{0}, m_falhas{0};
    std::atomic<long long> m_maisLento{0};
    std::thread m_thread;
};

std::shared_ptr<RoteadorHttp> roteadorEco()
{
    auto r = std::make_shared<RoteadorHttp>();
    r->adicionar("/eco", [](const httplib::Request& req, httplib::Response& res) { res.body = std::to_string(req.body.size()); });
    return r;
}
}

// A crowd of slow clients from many addresses, more connections than the workers many times
// over, holds no worker: a bystander's read and order are answered all along, past the
// deadlines of the slow ones and the reconnections after them. With a limit of connections
// below the crowd, the ones waiting longest make room and the bystander is still answered.
TEST(ClientesLentosPool, ACrowdOfSlowClientsFromManyAddressesLeavesBystandersAnswered)
{
    struct Caso
    {
        const char* nome;
        int maximoConexoes;
        std::vector<AtaqueLento> ataques;
    };
    const Caso casos[] = {
        {"240 endereços x 2 corpos lentos e 100 x 2 cabeçalhos lentos", 4096, {{240, 480, true}, {100, 200, false}}},
        {"mais conexões lentas que o limite", 64, {{100, 200, false}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        OpcoesServidorHttp opcoes;
        opcoes.threads = 8;
        opcoes.maximoConexoes = caso.maximoConexoes;
        ServidorHttp servidor(roteadorEco(), opcoes);
        ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0));
        int total = 0;
        std::vector<std::unique_ptr<Atacante>> atacantes;
        for (const AtaqueLento& a : caso.ataques) {
            atacantes.push_back(std::make_unique<Atacante>(a, servidor.porta()));
            total += a.conexoes;
        }
        const auto feitas = [&] {
            int n = 0;
            for (const auto& a : atacantes) n += a->conexoesFeitas();
            return n;
        };
        ASSERT_TRUE(esperarAte([&] { return feitas() >= total; }));
        Passante passante(servidor.porta());
        // Every slow connection closed by the server once and opened again, and the bystander
        // answered a few times since.
        ASSERT_TRUE(esperarAte([&] { return servidor.conexoesEncerradas() >= total && feitas() >= 2 * total; }))
            << servidor.conexoesEncerradas() << " de " << total;
        const int antes = passante.pedidos();
        ASSERT_TRUE(esperarAte([&] { return passante.pedidos() >= antes + 8; }));
        passante.terminar();
        EXPECT_EQ(passante.falhas(), 0) << "de " << passante.pedidos() << "; a mais lenta " << passante.maisLento() << " ms";
        // The waiting side stays within its bound.
        EXPECT_LE(servidor.conexoesAbertas(), std::min(caso.maximoConexoes, total + 4));
    }
}

// The bodies not yet whole, all connections together, are held to a bound: the one whose bytes
// would pass it is answered 503 and closed; a short body that fits is still read and answered.
TEST(ClientesLentosPool, BodiesPendingBeyondTheirBoundAreRefused)
{
    OpcoesServidorHttp opcoes;
    opcoes.threads = 2;
    opcoes.maximoCorposPendentes = 5000;
    opcoes.fracaoPorEndereco = 1; // the bound of all together, whatever the address
    ServidorHttp servidor(roteadorEco(), opcoes);
    ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0));
    const std::string parte(2000, 'x');
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) {
        const int fd = conectarDe("127.0.0.5", servidor.porta());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(enviar(fd, "POST /eco HTTP/1.1\r\nHost: loja\r\nContent-Length: 100000\r\n\r\n" + parte));
        fds.push_back(fd);
        // The server has read that part before the next is sent (its loop reads in order).
        httplib::Client c("127.0.0.1", servidor.porta());
        ASSERT_TRUE(c.Post("/eco", "pedido", "text/plain"));
    }
    timeval prazo{30, 0};
    ::setsockopt(fds[2], SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
    char resposta[64] = {};
    ASSERT_GT(::recv(fds[2], resposta, sizeof resposta - 1, 0), 0);
    EXPECT_EQ(std::string(resposta).rfind("HTTP/1.1 503", 0), 0u) << resposta;
    httplib::Client c("127.0.0.1", servidor.porta());
    const auto r = c.Post("/eco", "pedido", "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "6");
    for (int fd : fds) ::close(fd);
}

// A client that announces its body and waits to be asked for it is asked, and answered once
// it sends the body.
TEST(ClientesLentosPool, ABodyAnnouncedWithExpectIsAskedForThenAnswered)
{
    ServidorHttp servidor(roteadorEco(), OpcoesServidorHttp{});
    ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0));
    const int fd = conectarDe("127.0.0.6", servidor.porta());
    ASSERT_GE(fd, 0);
    timeval prazo{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
    ASSERT_TRUE(enviar(fd, "POST /eco HTTP/1.1\r\nHost: loja\r\nExpect: 100-continue\r\nContent-Length: 6\r\n\r\n"));
    const auto ler = [&](const std::string& ate) {
        std::string lido;
        char bloco[512];
        while (lido.find(ate) == std::string::npos) {
            const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
            if (n <= 0) break;
            lido.append(bloco, size_t(n));
        }
        return lido;
    };
    EXPECT_EQ(ler("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(enviar(fd, "pedido"));
    const std::string resposta = ler("\r\n\r\n6");
    EXPECT_EQ(resposta.rfind("HTTP/1.1 200", 0), 0u) << resposta;
    ::close(fd);
}

namespace {
// A GET sent whole on a connection of its own from the given address; its status read later.
struct PedidoCru
{
    int fd = -1;
    PedidoCru(const char* origem, int porta, bool fechar)
    {
        fd = conectarDe(origem, porta);
        if (fd < 0) return;
        timeval prazo{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
        if (!enviar(fd, std::string("GET /eco HTTP/1.1\r\nHost: loja\r\n") + (fechar ? "Connection: close\r\n" : "") + "\r\n")) {
            ::close(fd);
            fd = -1;
        }
    }
    ~PedidoCru()
    {
        if (fd >= 0) ::close(fd);
    }
    // The status of the answer (0: none), read up to its body "ok".
    int status()
    {
        std::string resposta;
        char bloco[512];
        while (fd >= 0 && resposta.find("\r\n\r\nok") == std::string::npos && resposta.find("Connection: close") == std::string::npos) {
            const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
            if (n <= 0) break;
            resposta.append(bloco, size_t(n));
        }
        return resposta.rfind("HTTP/1.1 ", 0) == 0 && resposta.size() >= 12 ? std::stoi(resposta.substr(9, 3)) : 0;
    }
};

std::unique_ptr<ServidorHttp> servidorEco(int threads)
{
    OpcoesServidorHttp opcoes;
    opcoes.threads = threads;
    auto r = std::make_shared<RoteadorHttp>();
    r->adicionar("/eco", [](const httplib::Request&, httplib::Response& res) { res.body = "ok"; });
    auto s = std::make_unique<ServidorHttp>(r, opcoes);
    if (!s->iniciar("127.0.0.1", 0)) return nullptr;
    return s;
}
}

namespace {
// A kept-alive connection's answer to "GET /eco" with no body (the eco route answers "0"): its
// bytes up to that body, empty when the connection ended first.
std::string respostaEco(int fd)
{
    std::string resposta;
    char bloco[512];
    while (resposta.find("\r\n\r\n0") == std::string::npos) {
        const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
        if (n <= 0) return {};
        resposta.append(bloco, size_t(n));
    }
    return resposta;
}

// Still open, with nothing to read.
bool aberta(int fd)
{
    char c;
    return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
}
}

// Sixty phones keeping one connection alive each, many more than the workers: each is answered
// on its own connection round after round, none is closed while idle within the keep-alive
// time, a new phone is answered beside them, and they are closed only once that time is over.
// A connection a browser opened ahead and never used waits as long, past the header deadline,
// and is closed without an answer.
TEST(ClientesLentosPool, PhonesKeepingTheirConnectionsAliveAreAnsweredNotClosed)
{
    constexpr int kTelefones = 60;
    OpcoesServidorHttp opcoes;
    opcoes.threads = 8;
    opcoes.esperaKeepAliveSegundos = 5;
    opcoes.prazoCabecalhoSegundos = 1;
    ServidorHttp servidor(roteadorEco(), opcoes);
    ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0));
    const int adiantada = conectarDe("127.0.0.19", servidor.porta());
    ASSERT_GE(adiantada, 0);
    std::vector<int> fds;
    for (int i = 0; i < kTelefones; ++i) {
        const std::string origem = "127.0.0." + std::to_string(20 + i);
        fds.push_back(conectarDe(origem.c_str(), servidor.porta()));
        ASSERT_GE(fds.back(), 0) << i;
        timeval prazo{30, 0};
        ::setsockopt(fds.back(), SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
    }
    std::chrono::steady_clock::time_point ultima;
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        // The keep-alive wait of each begins once its answer is out, after this.
        ultima = std::chrono::steady_clock::now();
        for (int fd : fds) ASSERT_TRUE(enviar(fd, "GET /eco HTTP/1.1\r\nHost: loja\r\n\r\n"));
        for (size_t i = 0; i < fds.size(); ++i) {
            const std::string resposta = respostaEco(fds[i]);
            ASSERT_FALSE(resposta.empty()) << "telefone " << i << " sem resposta";
            EXPECT_EQ(resposta.rfind("HTTP/1.1 200", 0), 0u) << i;
            EXPECT_NE(resposta.find("Keep-Alive: timeout=5"), std::string::npos) << i;
        }
        httplib::Client novo("127.0.0.1", servidor.porta());
        const auto r = novo.Get("/eco");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        // A while idle, within the keep-alive time.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (size_t i = 0; i < fds.size(); ++i) EXPECT_TRUE(aberta(fds[i])) << "telefone " << i;
    }
    EXPECT_TRUE(aberta(adiantada));
    EXPECT_EQ(servidor.conexoesEncerradas(), 0);
    ASSERT_TRUE(esperarAte([&] { return std::none_of(fds.begin(), fds.end(), aberta) && !aberta(adiantada); }));
    EXPECT_GE(std::chrono::steady_clock::now() - ultima, std::chrono::seconds(opcoes.esperaKeepAliveSegundos));
    char c;
    EXPECT_EQ(::recv(adiantada, &c, 1, MSG_DONTWAIT), 0) << "closed without an answer";
    for (int fd : fds) ::close(fd);
    ::close(adiantada);
}

// At the limit of connections, a flood of new ones that never end their header makes room
// among themselves: the phones' idle kept-alive connections, older than all of them, stay open
// and are answered on their next request.
TEST(ClientesLentosPool, NewConnectionsBeyondTheLimitMakeRoomAmongThemselvesNotAmongIdlePhones)
{
    constexpr int kTelefones = 4, kLimite = 8, kNovas = 20;
    OpcoesServidorHttp opcoes;
    opcoes.threads = 2;
    opcoes.maximoConexoes = kLimite;
    ServidorHttp servidor(roteadorEco(), opcoes);
    ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0));
    std::vector<int> telefones;
    for (int i = 0; i < kTelefones; ++i) {
        const std::string origem = "127.0.0." + std::to_string(70 + i);
        const int fd = conectarDe(origem.c_str(), servidor.porta());
        ASSERT_GE(fd, 0);
        timeval prazo{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
        ASSERT_TRUE(enviar(fd, "GET /eco HTTP/1.1\r\nHost: loja\r\n\r\n"));
        ASSERT_FALSE(respostaEco(fd).empty()) << i;
        telefones.push_back(fd);
    }
    std::vector<int> novas;
    for (int i = 0; i < kNovas; ++i) {
        const int fd = conectarDe("127.0.0.90", servidor.porta());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(enviar(fd, "GET /eco HTTP/1.1\r\nHost: loja\r\n"));
        novas.push_back(fd);
    }
    ASSERT_TRUE(esperarAte([&] { return servidor.conexoesEncerradas() >= kTelefones + kNovas - kLimite; })) << servidor.conexoesEncerradas();
    for (size_t i = 0; i < telefones.size(); ++i) {
        EXPECT_TRUE(aberta(telefones[i])) << "telefone " << i;
        ASSERT_TRUE(enviar(telefones[i], "GET /eco HTTP/1.1\r\nHost: loja\r\n\r\n"));
        EXPECT_EQ(respostaEco(telefones[i]).rfind("HTTP/1.1 200", 0), 0u) << "telefone " << i;
    }
    for (int fd : telefones) ::close(fd);
    for (int fd : novas) ::close(fd);
}

// A phone's four reads sent whole at once beside slow headers from other addresses, as many as
// the workers: the slow ones hold none of them, and no read is refused as one of too many.
TEST(ClientesLentosPool, WholeRequestsQueuedBehindABusyPoolAreNotRefused)
{
    constexpr int kThreads = 8;
    auto servidor = servidorEco(kThreads);
    ASSERT_TRUE(servidor);
    std::vector<int> lentas;
    for (int i = 0; i < kThreads; ++i) {
        const std::string origem = "127.0.0." + std::to_string(40 + i);
        const int fd = conectarDe(origem.c_str(), servidor->porta());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(enviar(fd, "GET /eco HTTP/1.1\r\nHost: loja\r\n"));
        lentas.push_back(fd);
    }
    std::vector<std::unique_ptr<PedidoCru>> leituras;
    for (int i = 0; i < 4; ++i) leituras.push_back(std::make_unique<PedidoCru>("127.0.0.60", servidor->porta(), true));
    for (size_t i = 0; i < leituras.size(); ++i) EXPECT_EQ(leituras[i]->status(), 200) << i;
    for (int fd : lentas) ::close(fd);
}
