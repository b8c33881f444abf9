// Slow clients cannot take the order-tab server off the air: 100 connections from one address
// that send a header line every second and never end their headers, while a phone posts an order.
#include "pedidoFixture.h"
#include "support/esperarAte.h"

#include "clienteDeEndereco.h"

#include <atomic>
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
    // Before any header deadline (5 s): the address's connections beyond its share were closed
    // about a second after they began to wait, and the phone's order went through.
    EXPECT_LT(ms, 4000);

    // Every slow connection is closed in the end: the ones beyond the share at once, the
    // others at the deadline of their header.
    EXPECT_TRUE(esperarAte([&] { return servidor->conexoesEncerradas() >= kLentas; })) << servidor->conexoesEncerradas();
    parar = true;
    gotejar.join();
    // Each was told why before it was closed: too slow (408) or too many of its address (429).
    int lentasDemais = 0, excedentes = 0;
    for (int fd : lentas) {
        char resposta[64] = {};
        const ssize_t n = ::recv(fd, resposta, sizeof resposta - 1, MSG_DONTWAIT);
        const std::string inicio(resposta, size_t(std::max<ssize_t>(0, n)));
        if (inicio.rfind("HTTP/1.1 408", 0) == 0) ++lentasDemais;
        if (inicio.rfind("HTTP/1.1 429", 0) == 0) ++excedentes;
        ::close(fd);
    }
    EXPECT_EQ(lentasDemais + excedentes, kLentas);
    EXPECT_GT(excedentes, 0);
    // And the server goes on answering.
    auto depois = get("/tbl_itens", garcom);
    ASSERT_TRUE(depois);
    EXPECT_EQ(depois->status, 200);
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
// large body whose bytes come one a second.
struct AtaqueLento
{
    const char* nome;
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
        auto gota = std::chrono::steady_clock::now();
        while (!m_parar) {
            const bool pingar = std::chrono::steady_clock::now() >= gota;
            if (pingar) gota += std::chrono::seconds(1);
            for (size_t i = 0; i < m_fds.size(); ++i) {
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
}

// Slow clients, one address with many slow bodies or many addresses with slow headers, hold
// no more than their share of the pool: a bystander's request is answered within 3 s all
// along, past the header deadline and the reconnections after it.
TEST(ClientesLentosPool, SlowBodiesAndSlowHeadersFromManyAddressesLeaveBystandersAnswered)
{
    const AtaqueLento ataques[] = {
        {"corpos lentos de um endereço", 1, 70, true},
        {"cabeçalhos lentos de 13 endereços", 13, 200, false},
        {"corpos lentos de 13 endereços", 13, 200, true},
    };
    for (const AtaqueLento& ataque : ataques) {
        SCOPED_TRACE(ataque.nome);
        auto r = std::make_shared<RoteadorHttp>();
        r->adicionar("/eco", [](const httplib::Request& req, httplib::Response& res) { res.body = std::to_string(req.body.size()); });
        ServidorHttp servidor(r);
        QString erro;
        ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0, &erro)) << erro.toStdString();
        Atacante atacante(ataque, servidor.porta());
        ASSERT_TRUE(esperarAte([&] { return atacante.conexoesFeitas() >= ataque.conexoes; }));
        // Past the header deadline (5 s) and into the reconnections it causes.
        int falhas = 0;
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        int pedidos = 0;
        while (std::chrono::steady_clock::now() < fim) {
            httplib::Client c("127.0.0.1", servidor.porta());
            c.set_connection_timeout(3, 0);
            c.set_read_timeout(3, 0);
            const auto resposta = c.Post("/eco", "pedido", "text/plain");
            if (!resposta || resposta->status != 200 || resposta->body != "6") ++falhas;
            ++pedidos;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        EXPECT_EQ(falhas, 0) << "de " << pedidos;
        EXPECT_GT(servidor.conexoesEncerradas(), 0);
    }
}

// Kept-alive connections between two requests, more of one address than its share of a pressed
// pool: the ones beyond it are closed without an answer, so that a request leaving on one just
// then meets a closed connection (which a browser sends again), never a 429 taken for its answer.
TEST(ClientesLentosPool, IdleKeptAliveConnectionsBeyondTheShareCloseWithoutAnAnswer)
{
    OpcoesServidorHttp opcoes;
    opcoes.threads = 8;
    auto r = std::make_shared<RoteadorHttp>();
    r->adicionar("/eco", [](const httplib::Request&, httplib::Response& res) { res.body = "ok"; });
    ServidorHttp servidor(r, opcoes);
    ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0));
    std::vector<int> fds;
    for (int i = 0; i < opcoes.threads; ++i) {
        const int fd = conectarDe("127.0.0.3", servidor.porta());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(enviar(fd, "GET /eco HTTP/1.1\r\nHost: loja\r\n\r\n"));
        timeval prazo{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
        std::string resposta;
        char bloco[512];
        while (resposta.find("\r\n\r\nok") == std::string::npos) {
            const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
            ASSERT_GT(n, 0);
            resposta.append(bloco, size_t(n));
        }
        fds.push_back(fd);
    }
    const auto fechadasPeloServidor = [&] {
        int n = 0;
        for (int fd : fds) {
            char c;
            if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0) ++n;
        }
        return n;
    };
    // The vigil closes the address's newest idle connections while they hold three quarters of
    // the pool or more, and stops once they no longer do (on a loaded machine the requests leave
    // apart, so it may close fewer than half). The pool's own keep-alive wait closes the rest a
    // few seconds later: the wait ends then too, so that a miss fails instead of hanging.
    const auto aliviado = [&](int fechadas) { return (opcoes.threads - fechadas) * 4 < opcoes.threads * 3; };
    ASSERT_TRUE(esperarAte([&] {
        const int fechadas = fechadasPeloServidor();
        return fechadas == opcoes.threads || (aliviado(servidor.conexoesEncerradas()) && fechadas >= servidor.conexoesEncerradas());
    }));
    EXPECT_TRUE(aliviado(servidor.conexoesEncerradas())) << servidor.conexoesEncerradas();
    for (int fd : fds) {
        char bloco[64];
        const ssize_t n = ::recv(fd, bloco, sizeof bloco, MSG_DONTWAIT);
        EXPECT_LE(n, 0) << std::string(bloco, size_t(std::max<ssize_t>(0, n)));
        ::close(fd);
    }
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
    // Closed by the server with nothing sent.
    bool fechadoSemResposta() const
    {
        char c;
        return ::recv(fd, &c, 1, MSG_PEEK) == 0;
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

// Phones that keep two connections alive each, within their share, hold the whole pool between
// their requests: the next phone's request is not left waiting for their keep-alive to end, the
// idle ones are closed without an answer (a browser sends again on a new one).
TEST(ClientesLentosPool, PhonesKeepingConnectionsAliveLeaveTheNextPhoneAnswered)
{
    constexpr int kThreads = 8;
    auto servidor = servidorEco(kThreads);
    ASSERT_TRUE(servidor);
    std::vector<std::unique_ptr<PedidoCru>> vivas;
    for (int i = 0; i < kThreads; ++i) {
        const std::string origem = "127.0.0." + std::to_string(20 + i / 2);
        vivas.push_back(std::make_unique<PedidoCru>(origem.c_str(), servidor->porta(), false));
        ASSERT_EQ(vivas.back()->status(), 200) << i;
    }
    PedidoCru outro("127.0.0.30", servidor->porta(), true);
    EXPECT_EQ(outro.status(), 200);
    // Answered because the vigil freed threads, not because a keep-alive wait ran out.
    EXPECT_GT(servidor->conexoesEncerradas(), 0);
    EXPECT_TRUE(esperarAte([&] {
        return std::all_of(vivas.begin(), vivas.end(), [](const auto& v) { return v->fechadoSemResposta(); });
    }));
}

// A phone's four reads sent whole at once, queued behind a pool held by slow headers from other
// addresses: they wait for a thread, not for their client, so none is refused as one of too many
// of its address; each is answered once the slow ones reach their deadline.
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
