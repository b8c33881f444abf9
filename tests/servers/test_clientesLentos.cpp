// Slow clients cannot take the order-tab server off the air: 100 connections from one address
// that send a header line every second and never end their headers, while a phone posts an order.
#include "pedidoFixture.h"
#include "support/esperarAte.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// A connection to 127.0.0.1:porta from the given loopback address; -1 when it cannot be made.
int conectarDe(const char* origem, int porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in de{};
    de.sin_family = AF_INET;
    ::inet_pton(AF_INET, origem, &de.sin_addr);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(uint16_t(porta));
    ::inet_pton(AF_INET, "127.0.0.1", &para.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool enviar(int fd, const std::string& texto) { return ::send(fd, texto.data(), texto.size(), MSG_NOSIGNAL) == ssize_t(texto.size()); }
}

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
