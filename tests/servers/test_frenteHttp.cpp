// Everything the servers' HTTP front holds for its clients, each with its bound and its deadline:
// bodies still arriving, whole requests waiting for a worker, answers being written, and the
// connections themselves. One client address holds only its share of the room, so one laptop
// cannot turn the phones away.
#include "servers/comum/servidorHttp.h"
#include "support/esperarAte.h"

#include "clienteDeEndereco.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
// A raw connection from a loopback address, with what the server answered on it.
struct Cru
{
    // Stays negative when conectarDe gives no socket; the destructor and mandar test it before
    // using it.
    int fd = -1;
    // Bytes received but not yet consumed. It outlives each call to resposta(), so whatever
    // arrived beyond one answer is there for the next on the same connection.
    std::string lido;
    Cru(const char* origem, int porta)
    {
        fd = conectarDe(origem, porta);
        // A server that goes silent ends a recv after 60 s instead of hanging the whole test;
        // resposta() then sees a failed read and status() gives 0.
        timeval prazo{60, 0};
        if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
    }
    ~Cru()
    {
        if (fd >= 0) ::close(fd);
    }
    // The object owns its descriptor, and a copy would close the same number twice. That is why
    // the cases keep their connections in vectors of unique_ptr.
    Cru(const Cru&) = delete;
    Cru& operator=(const Cru&) = delete;
    bool mandar(const std::string& s) { return fd >= 0 && enviar(fd, s); }
    // The header of the next answer (empty when the connection ended first), its body read too
    // when it says how long it is.
    std::string resposta()
    {
        char bloco[4096];
        while (lido.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
            if (n <= 0) return {};
            lido.append(bloco, size_t(n));
        }
        // The offset just past the blank line, its four characters included, so the header and the
        // body can be cut apart by plain arithmetic.
        const size_t fim = lido.find("\r\n\r\n") + 4;
        std::string cabecalho = lido.substr(0, fim);
        size_t corpo = 0;
        const size_t cl = cabecalho.find("Content-Length: ");
        // The label is 16 characters long with its colon and space, and stoul stops at the
        // carriage return after the digits. Without this header corpo stays 0 and no body is
        // waited for.
        if (cl != std::string::npos) corpo = std::stoul(cabecalho.substr(cl + 16));
        while (lido.size() < fim + corpo) {
            const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
            // A body cut short still gives its header back, so a status sent just before the
            // connection ended is not lost.
            if (n <= 0) break;
            lido.append(bloco, size_t(n));
        }
        // Consumes this answer alone. Anything read past it stays in lido, which lets a kept-alive
        // connection be asked and read again.
        lido.erase(0, std::min(lido.size(), fim + corpo));
        return cabecalho;
    }
    int status()
    {
        const std::string c = resposta();
        // The prefix is 9 characters, so "HTTP/1.1 503 ..." gives 503 from the three at offset 9.
        // A connection that ended or timed out before a full header gives 0, which the cases use
        // to tell "closed without an answer" from a refusal.
        return c.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(c.substr(9, 3)) : 0;
    }
    // Still open with nothing to read.
    bool aberta() const
    {
        char c;
        // MSG_PEEK leaves any byte in place for resposta(), and MSG_DONTWAIT makes the call return
        // at once. A closed connection reads 0 and a waiting answer reads 1, so both count as not
        // open: a client refused with a 503 it has not read yet is already false here.
        return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }
};

// Declares one length and sends another. With enviados below declarado the body is left still
// arriving, and the rest can follow through mandar(): post(800, 300) and then 500 more bytes make
// a whole request.
std::string post(size_t declarado, size_t enviados)
{
    std::string s = "POST /eco HTTP/1.1\r\nHost: loja\r\nContent-Type: text/plain\r\nContent-Length: ";
    s += std::to_string(declarado);
    s += "\r\n\r\n";
    s.append(enviados, 'x');
    return s;
}
const std::string kGet = "GET /eco HTTP/1.1\r\nHost: loja\r\n\r\n";

// The server of a case: /eco answers the body's size; /presa holds its worker until soltar().
struct Bancada
{
    // Guards solta, which the held workers wait on through cv.
    std::mutex m;
    std::condition_variable cv;
    bool solta = false;
    // Raised by the workers and read by the test's thread, hence atomic. ecos is the proof of what
    // really ran: a request refused or given up must leave it as it was.
    std::atomic<int> presas{0}, soltas{0}, ecos{0};
    // Declared last so that it is destroyed first: the routes reach the mutex, the condition and
    // the counters through this, and those must still exist while the server goes away.
    std::unique_ptr<ServidorHttp> servidor;

    explicit Bancada(OpcoesServidorHttp o)
    {
        auto r = std::make_shared<RoteadorHttp>();
        r->adicionar("/eco", [this](const httplib::Request& req, httplib::Response& res) {
            ++ecos;
            res.body = std::to_string(req.body.size());
        });
        r->adicionar("/presa", [this](const httplib::Request&, httplib::Response& res) {
            ++presas;
            {
                std::unique_lock l(m);
                // solta is a latch: nothing sets it back to false, so a /presa that arrives after
                // soltar() passes straight through. The predicate also covers a spurious wake-up
                // and a release that came before the wait.
                cv.wait(l, [&] { return solta; });
            }
            res.body = "solta";
            ++soltas; // the last the route touches of the case
        });
        r->adicionar("/grande", [](const httplib::Request&, httplib::Response& res) {
            // Static, so its 64 MiB are built once for all requests. The size is far beyond what
            // socket buffers take, so a client that does not read leaves the answer stuck halfway.
            static const QByteArray kGrande(64 * 1024 * 1024, 'g');
            responderPedacos(res, {kGrande}, "text/plain");
        });
        servidor = std::make_unique<ServidorHttp>(r, o);
        // Port 0 lets the system pick a free one, so runs side by side do not collide; porta()
        // tells the clients which it was.
        servidor->iniciar("127.0.0.1", 0);
    }
    ~Bancada()
    {
        // Releases before stopping: a worker still in /presa would otherwise keep waiting on a
        // condition that is about to be destroyed. In the cases that stop the server themselves,
        // this parar() is a repeated call.
        soltar();
        servidor->parar();
    }
    int porta() const { return servidor->porta(); }
    void soltar()
    {
        // solta changes under the mutex so that a worker between testing it and going to sleep
        // cannot miss the notification.
        std::lock_guard l(m);
        solta = true;
        cv.notify_all();
    }
    // Every worker held by a /presa of its own, from an address apart.
    std::vector<std::unique_ptr<Cru>> prender(int threads)
    {
        // The caller keeps the returned vector for as long as these clients should stay connected,
        // since destroying it closes their sockets. That is why the cases hold it in a local they
        // never read.
        std::vector<std::unique_ptr<Cru>> v;
        for (int i = 0; i < threads; ++i) {
            v.push_back(std::make_unique<Cru>("127.0.0.200", porta()));
            v.back()->mandar("GET /presa HTTP/1.1\r\nHost: loja\r\n\r\n");
        }
        // presas rises inside the route, so reaching the count means the workers are busy and the
        // held requests have left the queue. From here a new request has to wait, and
        // pedidosNaFila() counts the case's own requests alone.
        esperarAte([&] { return presas >= threads; });
        return v;
    }
    // The server has read what came before on every connection: its loop reads in order, and a
    // whole request sent after it has been answered.
    void sincronizar()
    {
        // An address of its own keeps this probe out of the shares being tested. No route is added
        // for its path, and that is enough: any answer shows the loop got this far.
        Cru c("127.0.0.250", porta());
        c.mandar("GET /nada HTTP/1.1\r\nHost: loja\r\n\r\n");
        c.resposta();
    }
};

long residenteKB()
{
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind("VmRSS:", 0) == 0) return std::stol(linha.substr(6));
    // The line reads like "VmRSS:   12345 kB"; dropping the 6 characters of the label leaves stol
    // to skip the blanks and stop at the unit. Where the file or the line does not exist the
    // result is 0.
    return 0;
}

// One row of the table. opcoes may be left empty, and the case then runs on the options the loop
// sets; rodar gets a server already listening.
struct Caso
{
    const char* nome;
    std::function<void(OpcoesServidorHttp&)> opcoes;
    std::function<void(Bancada&)> rodar;
};
}

// The list of what the front holds, one row each: what passes its bound is refused with the
// status that says why (503 with Retry-After for a room that is full now), what passes its
// deadline is answered or closed, and nobody else is refused for it.
TEST(FrenteHttp, EveryByteAndRequestTheFrontHoldsHasItsBoundAndItsDeadline)
{
    const Caso casos[] = {
        {"corpo: um corpo maior que o limite é recusado (413)", [](OpcoesServidorHttp& o) { o.maximoCorpo = 10000; },
         [](Bancada& b) {
             Cru c("127.0.0.2", b.porta());
             // Just 100 of the 20000 bytes are sent, so the refusal has to come from the declared
             // length, without waiting for the body.
             c.mandar(post(20000, 100));
             EXPECT_EQ(c.status(), 413);
         }},
        {"corpo: um endereço guarda só a sua parte do espaço dos corpos",
         [](OpcoesServidorHttp& o) {
             // 8000 divided by 2 leaves 4000 for each address. The second body from the same
             // address would take it to 3000 + 2000 = 5000, over its share though the whole room
             // still has space; the other address then fits with its 3000.
             o.maximoCorposPendentes = 8000;
             o.fracaoPorEndereco = 2;
         },
         [](Bancada& b) {
             Cru a1("127.0.0.2", b.porta()), a2("127.0.0.2", b.porta()), outro("127.0.0.3", b.porta());
             a1.mandar(post(100000, 3000));
             // Makes sure the first 3000 bytes are already held. Without it the two connections
             // could be read in either order and the wrong one refused.
             b.sincronizar();
             a2.mandar(post(100000, 2000));
             const std::string r = a2.resposta();
             EXPECT_EQ(r.rfind("HTTP/1.1 503", 0), 0u) << r;
             EXPECT_NE(r.find("Retry-After: "), std::string::npos) << r;
             outro.mandar(post(100000, 3000));
             b.sincronizar();
             EXPECT_TRUE(outro.aberta());
             EXPECT_TRUE(a1.aberta());
         }},
        {"corpo: o espaço de todos os corpos juntos tem limite (503)", [](OpcoesServidorHttp& o) {
             o.maximoCorposPendentes = 8000;
             // With a fraction of 1 an address may fill the whole room, so what refuses the third
             // body is the total: 3 x 3000 = 9000, over 8000.
             o.fracaoPorEndereco = 1;
         },
         [](Bancada& b) {
             Cru a("127.0.0.2", b.porta()), c("127.0.0.3", b.porta()), d("127.0.0.4", b.porta());
             a.mandar(post(100000, 3000));
             c.mandar(post(100000, 3000));
             b.sincronizar();
             d.mandar(post(100000, 3000));
             EXPECT_EQ(d.status(), 503);
             EXPECT_TRUE(a.aberta());
         }},
        {"corpo: um pedido que chega inteiro de uma vez passa com o espaço cheio", [](OpcoesServidorHttp& o) {
             o.maximoCorposPendentes = 8000;
             o.fracaoPorEndereco = 1;
         },
         [](Bancada& b) {
             Cru a("127.0.0.2", b.porta()), c("127.0.0.3", b.porta()), telefone("127.0.0.4", b.porta());
             a.mandar(post(100000, 3500));
             c.mandar(post(100000, 3500));
             b.sincronizar();
             // The two unfinished bodies hold 7000 of the 8000, so 5000 more would not fit if this
             // body had to wait there for its remainder.
             telefone.mandar(post(5000, 5000));
             EXPECT_EQ(telefone.status(), 200);
             EXPECT_TRUE(a.aberta());
             EXPECT_TRUE(c.aberta());
         }},
        {"corpo: com o espaço cheio de estranhos, o corpo de um pedido em dois pedaços acha lugar",
         [](OpcoesServidorHttp& o) {
             // 64000 divided by 8 is 8000 for each address. The eight large senders stay just
             // under it with 7900 each, 63200 in all, and the twenty fillers of 40 add the last
             // 800, which makes exactly 64000.
             o.maximoCorposPendentes = 64000;
             o.fracaoPorEndereco = 8;
             // The strangers' few bytes live a minute, however slow the machine.
             o.prazoCabecalhoSegundos = 60;
             o.taxaMinimaCorpo = 1;
         },
         [](Bancada& b) {
             // Eight addresses at their share and fillers from twenty more: the room is full.
             std::vector<std::unique_ptr<Cru>> estranhos;
             for (int i = 0; i < 8; ++i) {
                 estranhos.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(2 + i)).c_str(), b.porta()));
                 estranhos.back()->mandar(post(100000, 7900));
             }
             for (int i = 0; i < 20; ++i) {
                 estranhos.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(20 + i)).c_str(), b.porta()));
                 estranhos.back()->mandar(post(100000, 40));
             }
             b.sincronizar();
             // An order in two segments from its own address, and then another.
             for (const char* origem : {"127.0.0.100", "127.0.0.101"}) {
                 Cru telefone(origem, b.porta());
                 telefone.mandar(post(800, 300));
                 // Has the server take the 300 bytes as an unfinished body before the other 500
                 // leave; sent back to back, the two pieces could arrive as one and need no room.
                 b.sincronizar();
                 telefone.mandar(std::string(500, 'x'));
                 EXPECT_EQ(telefone.status(), 200) << origem;
             }
             // Who made room was one of the eight, told so; the fillers are all still there.
             int recusados = 0;
             for (size_t i = 0; i < 8; ++i) recusados += !estranhos[i]->aberta();
             // At least one, not two: a single stranger sent away frees 7900 bytes, enough for
             // both orders of 800.
             EXPECT_GE(recusados, 1);
             for (size_t i = 8; i < estranhos.size(); ++i) EXPECT_TRUE(estranhos[i]->aberta()) << i;
         }},
        {"corpo: o prazo segue o tamanho declarado e a taxa mínima, não 30 s fixos", {},
         [](Bancada& b) {
             // Most of a body at once, then nothing: it lives what its bytes earned at the
             // minimum rate (about 16 s for these), far from the half minute it used to keep.
             Cru c("127.0.0.2", b.porta());
             // Taken before sending, so the time measured includes the transfer. The 8000 bytes
             // missing are never sent, so nothing but the deadline can end the request.
             const auto inicio = std::chrono::steady_clock::now();
             c.mandar(post(1048000, 1040000));
             EXPECT_EQ(c.status(), 408);
             EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(27));
         }},
        {"corpo: a linha de tamanho de um pedaço sem fim é recusada (400)", {},
         [](Bancada& b) {
             Cru c("127.0.0.2", b.porta());
             // The chunk's size line gets an extension that never reaches its line end. No body
             // byte has arrived yet, so a bound on the body alone would not stop these 200000
             // bytes.
             c.mandar("POST /eco HTTP/1.1\r\nHost: loja\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=" + std::string(200000, 'e'));
             EXPECT_EQ(c.status(), 400);
         }},
        {"corpo: em pedaços, cada um com a sua linha, é lido e respondido", {},
         [](Bancada& b) {
             Cru c("127.0.0.2", b.porta());
             // Two chunks, "abcde" and "fgh", the first with an extension after its size, and a
             // zero chunk that ends the body: the legitimate form the bound above must let
             // through.
             c.mandar("POST /eco HTTP/1.1\r\nHost: loja\r\nTransfer-Encoding: chunked\r\n\r\n5;nome=valor\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n");
             EXPECT_EQ(c.status(), 200);
         }},
        {"cabeçalho: um cabeçalho maior que o limite é recusado (431)", {},
         [](Bancada& b) {
             Cru c("127.0.0.2", b.porta());
             // No blank line follows, so the refusal must come while the header is still arriving.
             c.mandar("GET /eco HTTP/1.1\r\nHost: loja\r\nX-Longo: " + std::string(40000, 'a'));
             EXPECT_EQ(c.status(), 431);
         }},
        {"fila: além do limite de pedidos esperando, 503 com Retry-After",
         [](OpcoesServidorHttp& o) {
             o.threads = 1;
             // With the one worker held, x and y take both places and z is the one too many. The
             // fraction of 1 keeps the share of an address out of it.
             o.maximoFila = 2;
             o.fracaoPorEndereco = 1;
         },
         [](Bancada& b) {
             const auto presas = b.prender(1);
             Cru x("127.0.0.2", b.porta()), y("127.0.0.3", b.porta()), z("127.0.0.4", b.porta());
             x.mandar(kGet);
             y.mandar(kGet);
             // z must find the queue already full; sent earlier, it could take a place before x or
             // y.
             ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 2; }));
             z.mandar(kGet);
             const std::string r = z.resposta();
             EXPECT_EQ(r.rfind("HTTP/1.1 503", 0), 0u) << r;
             EXPECT_NE(r.find("Retry-After: "), std::string::npos) << r;
             // x and y can be answered from here on; reading their status before the release would
             // block on the held worker.
             b.soltar();
             EXPECT_EQ(x.status(), 200);
             EXPECT_EQ(y.status(), 200);
         }},
        {"fila: os bytes dos pedidos esperando têm limite",
         [](OpcoesServidorHttp& o) {
             o.threads = 1;
             // y's 200000 bytes would fit on their own; what refuses them is the sum with the
             // 100000 already waiting, 300000 over 250000.
             o.maximoFilaBytes = 250000;
             o.fracaoPorEndereco = 1;
         },
         [](Bancada& b) {
             const auto presas = b.prender(1);
             Cru x("127.0.0.2", b.porta()), y("127.0.0.3", b.porta());
             x.mandar(post(100000, 100000));
             ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 1; }));
             y.mandar(post(200000, 200000));
             EXPECT_EQ(y.status(), 503);
             b.soltar();
             EXPECT_EQ(x.status(), 200);
         }},
        {"fila: um endereço guarda só a sua parte da fila, páginas estáticas incluídas",
         [](OpcoesServidorHttp& o) {
             o.threads = 1;
             // 8 places divided by 4 leaves 2 for each address. The third request of the same
             // address is refused with six places free, and one of those goes to the phone.
             o.maximoFila = 8;
             o.fracaoPorEndereco = 4;
         },
         [](Bancada& b) {
             const auto presas = b.prender(1);
             std::vector<std::unique_ptr<Cru>> doLaptop;
             for (int i = 0; i < 2; ++i) {
                 doLaptop.push_back(std::make_unique<Cru>("127.0.0.2", b.porta()));
                 doLaptop.back()->mandar(kGet);
             }
             ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 2; }));
             Cru maisUm("127.0.0.2", b.porta()), telefone("127.0.0.3", b.porta());
             maisUm.mandar(kGet);
             EXPECT_EQ(maisUm.status(), 503);
             telefone.mandar(kGet);
             ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 3; }));
             b.soltar();
             EXPECT_EQ(telefone.status(), 200);
         }},
        {"fila: um pedido que espera além do prazo é respondido 503 e nunca roda",
         [](OpcoesServidorHttp& o) {
             o.threads = 1;
             // The worker is held until after the status is read, so the 503 can come from nothing
             // but this deadline.
             o.prazoFilaSegundos = 1;
         },
         [](Bancada& b) {
             const auto presas = b.prender(1);
             Cru x("127.0.0.2", b.porta());
             x.mandar(post(50000, 50000));
             EXPECT_EQ(x.status(), 503);
             EXPECT_EQ(b.servidor->pedidosNaFila(), 0);
             b.soltar();
             // An idle worker means /presa has ended and nothing is left running. The count of 1
             // in ecos below is then the later request's alone; the expired one would have made it
             // 2.
             ASSERT_TRUE(esperarAte([&] { return b.servidor->threadsOciosas() == 1; }));
             Cru depois("127.0.0.3", b.porta());
             depois.mandar(kGet);
             EXPECT_EQ(depois.status(), 200);
             EXPECT_EQ(b.ecos, 1) << "the request given up ran";
         }},
        {"fila: na parada, o que espera é respondido 503 e nunca roda", [](OpcoesServidorHttp& o) { o.threads = 1; },
         [](Bancada& b) {
             const auto presas = b.prender(1);
             std::vector<std::unique_ptr<Cru>> esperando;
             for (int i = 0; i < 3; ++i) {
                 esperando.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(2 + i)).c_str(), b.porta()));
                 esperando.back()->mandar(kGet);
             }
             ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 3; }));
             // The stop runs on a thread of its own because it may wait for the held worker, which
             // is released further down. The 503s are read before that release, so they come from
             // the stop and not from a worker that got free.
             std::thread parada([&] { b.servidor->parar(); });
             for (auto& c : esperando) EXPECT_EQ(c->status(), 503);
             b.soltar();
             parada.join();
             EXPECT_EQ(b.ecos, 0);
         }},
        {"fila: o pedido cujo cliente desligou enquanto esperava não roda e solta o seu lugar",
         [](OpcoesServidorHttp& o) {
             o.threads = 1;
             o.prazoFilaSegundos = 3600; // only the hang-up ends their wait
         },
         [](Bancada& b) {
             const auto presas = b.prender(1);
             {
                 // The end of this block is the hang-up: destroying the vector closes the twenty
                 // sockets while their requests are still queued.
                 std::vector<std::unique_ptr<Cru>> desligam;
                 for (int i = 0; i < 20; ++i) {
                     // Spread over five addresses, four requests each, so that no single one has
                     // to hold twenty places.
                     desligam.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(2 + i % 5)).c_str(), b.porta()));
                     desligam.back()->mandar(post(1000, 1000));
                 }
                 ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 20; }));
             }
             EXPECT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 0; }, 60000)) << b.servidor->pedidosNaFila();
             Cru vivo("127.0.0.9", b.porta());
             vivo.mandar(kGet);
             ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() >= 1; }));
             b.soltar();
             EXPECT_EQ(vivo.status(), 200);
             EXPECT_EQ(b.ecos, 1) << "requests of clients that had hung up ran";
         }},
        {"fila: cheia pelos pedidos de poucos endereços, o primeiro pedido de outro acha lugar",
         [](OpcoesServidorHttp& o) {
             o.threads = 1;
             // 8 places divided by 2 leaves 4 for each address, and the two strangers' addresses
             // take exactly 4 each: the queue is full with nobody over the share.
             o.maximoFila = 8;
             o.fracaoPorEndereco = 2;
         },
         [](Bancada& b) {
             const auto presas = b.prender(1);
             std::vector<std::unique_ptr<Cru>> estranhos;
             for (int i = 0; i < 8; ++i) {
                 estranhos.push_back(std::make_unique<Cru>(i % 2 ? "127.0.0.2" : "127.0.0.3", b.porta()));
                 estranhos.back()->mandar(kGet);
             }
             ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 8; }));
             // One of the strangers gives its newest place up, answered 503 and never run.
             Cru telefone("127.0.0.4", b.porta());
             telefone.mandar(kGet);
             // The room must be made while the queue is still full. Released earlier, the worker
             // would empty places by itself and the phone would get in without anyone giving way.
             EXPECT_TRUE(esperarAte([&] { return b.servidor->conexoesEncerradas() >= 1; }, 60000));
             b.soltar();
             int recusados = 0;
             EXPECT_EQ(telefone.status(), 200);
             for (auto& c : estranhos) recusados += c->status() == 503;
             EXPECT_EQ(recusados, 1);
             // Seven strangers and the phone: 8 - 1 + 1.
             EXPECT_EQ(b.ecos, 8);
         }},
        {"parada: o que espera é respondido 503 na hora e um pedido preso não segura a parada",
         [](OpcoesServidorHttp& o) {
             o.threads = 1;
             // How long the stop gives a busy worker. The case needs it short because the worker
             // is released after the stop has returned.
             o.prazoParadaSegundos = 1;
         },
         [](Bancada& b) {
             const auto presas = b.prender(1);
             std::vector<std::unique_ptr<Cru>> esperando;
             for (int i = 0; i < 3; ++i) {
                 esperando.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(2 + i)).c_str(), b.porta()));
                 esperando.back()->mandar(kGet);
             }
             ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 3; }));
             // Lets the test see that parar() returned while /presa was still held; a join alone
             // would not tell that apart from a stop that waited.
             std::atomic<bool> parou{false};
             std::thread parada([&] {
                 b.servidor->parar();
                 parou = true;
             });
             for (auto& c : esperando) EXPECT_EQ(c->status(), 503);
             // The worker stays held until released: the stop does not wait for it.
             EXPECT_TRUE(esperarAte([&] { return parou.load(); }, 60000));
             b.soltar();
             parada.join();
             // The worker left behind still uses the mutex, the condition and the counters of b.
             // soltas is the last it touches, so b may be destroyed once it reads 1.
             ASSERT_TRUE(esperarAte([&] { return b.soltas == 1; }));
             EXPECT_EQ(b.ecos, 0);
             // A later stop (the program's end after a stop from the window) still says a worker
             // was left: the process must end without its destructors.
             EXPECT_TRUE(ServidorHttp::deixouTrabalhadores());
             EXPECT_FALSE(b.servidor->parar());
         }},
        {"resposta: a que não avança até o cliente é abandonada no prazo", [](OpcoesServidorHttp& o) { o.limiteLeituraSegundos = 1; },
         [](Bancada& b) {
             Cru c("127.0.0.2", b.porta());
             // With a small receive buffer and a client that does not read, the 64 MiB stop
             // advancing almost at once and the one-second limit starts to count.
             int pequeno = 4096;
             ::setsockopt(c.fd, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
             c.mandar("GET /grande HTTP/1.1\r\nHost: loja\r\n\r\n");
             // The closing is awaited first because conexoesAbertas() can also be 0 before the
             // connection has been accepted, which would prove nothing.
             ASSERT_TRUE(esperarAte([&] { return b.servidor->conexoesEncerradas() >= 1; }));
             ASSERT_TRUE(esperarAte([&] { return b.servidor->conexoesAbertas() == 0; }));
         }},
        {"conexões: no limite, as do endereço com mais conexões dão lugar, nunca um telefone ocioso", [](OpcoesServidorHttp& o) { o.maximoConexoes = 16; },
         [](Bancada& b) {
             std::vector<std::unique_ptr<Cru>> telefones;
             for (int i = 0; i < 4; ++i) {
                 telefones.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(10 + i)).c_str(), b.porta()));
                 telefones.back()->mandar(kGet);
                 ASSERT_EQ(telefones.back()->status(), 200) << i;
             }
             // Two addresses that open connection after connection, ask once and idle.
             std::vector<std::unique_ptr<Cru>> enxurrada;
             for (int i = 0; i < 60; ++i) {
                 enxurrada.push_back(std::make_unique<Cru>(i % 2 ? "127.0.0.30" : "127.0.0.31", b.porta()));
                 enxurrada.back()->mandar(kGet);
                 // The status is read for its pace and not checked: each connection is answered or
                 // closed before the next opens, and a flooding one may well be closed with no
                 // answer.
                 enxurrada.back()->status();
             }
             EXPECT_LE(b.servidor->conexoesAbertas(), 16);
             for (size_t i = 0; i < telefones.size(); ++i) {
                 EXPECT_TRUE(telefones[i]->aberta()) << "telefone " << i;
                 // A second request on the same connection shows that it is still served, which an
                 // open socket alone does not.
                 telefones[i]->mandar(kGet);
                 EXPECT_EQ(telefones[i]->status(), 200) << "telefone " << i;
             }
         }},
        {"conexões: telefones atrás de um só endereço não dão lugar a uma enxurrada de outros", [](OpcoesServidorHttp& o) { o.maximoConexoes = 16; },
         [](Bancada& b) {
             // Eight phones behind one router's address, each kept alive after its answer.
             std::vector<std::unique_ptr<Cru>> telefones;
             for (int i = 0; i < 8; ++i) {
                 telefones.push_back(std::make_unique<Cru>("127.0.0.10", b.porta()));
                 telefones.back()->mandar(kGet);
                 ASSERT_EQ(telefones.back()->status(), 200) << i;
             }
             // Connections from many other addresses, a few each, that never end their header.
             std::vector<std::unique_ptr<Cru>> enxurrada;
             for (int i = 0; i < 40; ++i) {
                 // Forty connections over twelve addresses are 3 or 4 each, fewer than the phones'
                 // 8 on one address. Giving way purely by the number of connections would drop the
                 // phones here.
                 enxurrada.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(30 + i % 12)).c_str(), b.porta()));
                 enxurrada.back()->mandar("GET /eco HTTP/1.1\r\nHost: loja\r\n");
             }
             // 8 phones and 40 others make 48 connections for 16 places, so at least 32 must have
             // been closed before the phones are checked.
             ASSERT_TRUE(esperarAte([&] { return b.servidor->conexoesEncerradas() >= 8 + 40 - 16; })) << b.servidor->conexoesEncerradas();
             for (size_t i = 0; i < telefones.size(); ++i) {
                 EXPECT_TRUE(telefones[i]->aberta()) << "telefone " << i;
                 telefones[i]->mandar(kGet);
                 EXPECT_EQ(telefones[i]->status(), 200) << "telefone " << i;
             }
         }},
        {"conexões: um endereço além da sua parte da sala dá lugar com a sua ociosa mais antiga", [](OpcoesServidorHttp& o) { o.maximoConexoes = 16; },
         [](Bancada& b) {
             // One laptop holding every place with answered connections kept alive.
             std::vector<std::unique_ptr<Cru>> laptop;
             for (int i = 0; i < 16; ++i) {
                 laptop.push_back(std::make_unique<Cru>("127.0.0.30", b.porta()));
                 laptop.back()->mandar(kGet);
                 ASSERT_EQ(laptop.back()->status(), 200) << i;
             }
             Cru telefone("127.0.0.10", b.porta());
             telefone.mandar(kGet);
             EXPECT_EQ(telefone.status(), 200);
             // Waited for, because the closing may reach this client after the phone's answer
             // does. The front of the vector is the connection that was opened and answered first,
             // so the one idle longest.
             EXPECT_TRUE(esperarAte([&] { return !laptop.front()->aberta(); }));
             int abertas = 0;
             for (const auto& c : laptop) abertas += c->aberta();
             // One place was needed and one is given: the other 15 of the laptop stay.
             EXPECT_EQ(abertas, 15);
         }},
        {"conexões: com a tabela cheia de telefones ociosos, a nova é que sai", [](OpcoesServidorHttp& o) { o.maximoConexoes = 4; },
         [](Bancada& b) {
             std::vector<std::unique_ptr<Cru>> telefones;
             for (int i = 0; i < 4; ++i) {
                 telefones.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(10 + i)).c_str(), b.porta()));
                 telefones.back()->mandar(kGet);
                 ASSERT_EQ(telefones.back()->status(), 200) << i;
             }
             Cru nova("127.0.0.20", b.porta());
             nova.mandar(kGet);
             // Closed with no answer. Every address here has one connection, so none is over the
             // others, and the newcomer is the one to leave.
             EXPECT_EQ(nova.status(), 0);
             for (size_t i = 0; i < telefones.size(); ++i) {
                 telefones[i]->mandar(kGet);
                 EXPECT_EQ(telefones[i]->status(), 200) << "telefone " << i;
             }
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        OpcoesServidorHttp o;
        // The base for every row, set before the row's own options so that those can override it.
        o.threads = 4;
        // Calling an empty std::function throws, and the rows with {} have one.
        if (caso.opcoes) caso.opcoes(o);
        // A new server for each row, stopped at the end of the iteration, so counters and held
        // connections do not pass from one case to the next.
        Bancada b(o);
        ASSERT_GT(b.porta(), 0);
        // An ASSERT that fails inside a row returns from that row's function alone, and the loop
        // goes on with the next case; the one on the port above ends the whole test.
        caso.rodar(b);
    }
}

// After a crowd of large bodies queued behind held workers, the memory the server freed goes
// back to the system once it is quiet: its resident size comes back near where it started.
TEST(FrenteHttp, MemoryHeldByACrowdGoesBackOnceItEnds)
{
    OpcoesServidorHttp o;
    o.threads = 2;
    Bancada b(o);
    // Measured with the server already running, so its own start is not counted as memory of the
    // crowd.
    const long antes = residenteKB();
    const auto presas = b.prender(2);
    std::vector<std::unique_ptr<Cru>> multidao;
    for (int i = 0; i < 56; ++i) {
        // Seven connections from each of eight addresses, 56 in all, so the crowd does not lean on
        // a single address's share.
        multidao.push_back(std::make_unique<Cru>(("127.0.0." + std::to_string(2 + i % 8)).c_str(), b.porta()));
        multidao.back()->mandar(post(1000000, 1000000));
    }
    ASSERT_TRUE(esperarAte([&] { return b.servidor->pedidosNaFila() == 56; })) << b.servidor->pedidosNaFila();
    const long pico = residenteKB();
    // The 56 bodies are about 54700 KB; asking for a growth of 40960 KB shows they are really held
    // in memory, with a margin for what was already resident.
    EXPECT_GT(pico, antes + 40 * 1024);
    b.soltar();
    for (auto& c : multidao) EXPECT_EQ(c->status(), 200);
    // The test shares its process with the server, so the clients' own buffers go before the
    // memory is judged.
    multidao.clear();
    const long respondida = residenteKB();
    // Both are asked for: the server must report having given memory back, and the resident size
    // must have come within 16 MiB of the start. It is a wait because this happens some time after
    // the last answer.
    ASSERT_TRUE(esperarAte([&] { return b.servidor->memoriaDevolvida() >= 1 && residenteKB() < antes + 16 * 1024; }))
        << "antes " << antes << " KB, no pico " << pico << " KB, agora " << residenteKB() << " KB";
    std::cout << "residente: antes " << antes / 1024 << " MB, no pico " << pico / 1024 << " MB, respondida a multidão " << respondida / 1024
              << " MB, devolvida " << residenteKB() / 1024 << " MB\n";
}
