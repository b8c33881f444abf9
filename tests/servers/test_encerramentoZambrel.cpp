// The restart and the shutdown end the server's work without cutting a request short.
#include "servers/comum/servidorHttp.h"
#include "servers/zambrel/inicioZambrel.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

// Holds one request inside its handler while another thread shuts the server down, and checks that
// the port closes, the shutdown waits and the client still gets its answer. Two promises set the
// order: one reports that the handler was entered, the other lets it finish.
TEST(EncerramentoZambrel, RequestsInFlightAreAnsweredAndNoNewOnesTaken)
{
    std::promise<void> entrou, liberar;
    auto liberada = liberar.get_future().share();
    auto roteador = std::make_shared<RoteadorHttp>();
    roteador->adicionar("/lento", [&](const httplib::Request&, httplib::Response& res) {
        // A promise can be set only once, so this route must be requested a single time.
        entrou.set_value();
        liberada.wait();
        res.body = "terminou";
    });
    ZambrelIniciado z;
    z.servidor = std::make_unique<ServidorHttp>(roteador);
    // Port 0 lets the system pick a free one, read back below.
    ASSERT_TRUE(z.servidor->iniciar("127.0.0.1", 0));
    const int porta = z.servidor->porta();

    auto pedido = std::async(std::launch::async, [porta] {
        httplib::Client c("127.0.0.1", porta);
        c.set_read_timeout(30, 0);
        auto r = c.Get("/lento");
        return r ? r->body : std::string("sem resposta");
    });
    // Without this wait the shutdown could begin before the request reached its handler.
    entrou.get_future().wait();
    std::atomic<bool> encerrado{false};
    auto encerrar = std::async(std::launch::async, [&] {
        encerrarZambrel(z);
        encerrado = true;
    });
    // The port closes while the request is still being served; the stop waits for it.
    QTcpSocket s;
    for (int i = 0; i < 200; ++i) {
        s.connectToHost("127.0.0.1", quint16(porta));
        if (!s.waitForConnected(200)) break;
        s.abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(s.state(), QAbstractSocket::ConnectedState);
    EXPECT_FALSE(encerrado);
    // Must come before both get() calls, since the client and the shutdown are waiting for the
    // handler.
    liberar.set_value();
    EXPECT_EQ(pedido.get(), "terminou");
    encerrar.get();
    EXPECT_TRUE(encerrado);
    encerrarZambrel(z); // twice is harmless
}
