// The HTTP frame both servers share: answers sent as shared pieces, answers that are already
// compressed, the hook that runs after the write routes and the pool's preparation.
#include "clienteDeEndereco.h"
#include "platform/pastaPrograma.h"
#include "servers/comum/arquivosEstaticos.h"
#include "servers/comum/gzipHttp.h"
#include "servers/comum/servidorHttp.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QFile>

#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {
const QByteArray kTexto = QByteArray("<p>Pão de queijo</p>").repeated(200);

class ServidorHttpTeste : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        auto r = std::make_shared<RoteadorHttp>();
        r->adicionar("/pedacos", [](const httplib::Request&, httplib::Response& res) {
            responderPedacos(res, {"abc", "", "defgh", "ij"}, "text/plain");
        });
        r->adicionar("/comprimido", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            responderTexto(res, comprimirGzip(kTexto), "text/html");
        });
        r->adicionar("/set_item", [this](const httplib::Request&, httplib::Response&) { ++escritas; });
        r->adicionar("/set_falha", [](const httplib::Request&, httplib::Response&) { throw std::runtime_error("falhou no meio"); });
        r->adicionar("/tbl_itens", [](const httplib::Request&, httplib::Response&) {});
        r->depoisDe("/set_", [this] { ++depois; });
        servidor = std::make_unique<ServidorHttp>(r);
        QString erro;
        ASSERT_TRUE(servidor->iniciar("127.0.0.1", 0, &erro)) << erro.toStdString();
        cliente = std::make_unique<httplib::Client>("127.0.0.1", servidor->porta());
        cliente->set_decompress(false);
    }
    void TearDown() override
    {
        cliente.reset();
        servidor.reset();
        PastaTesteFixture::TearDown();
    }

    std::atomic<int> escritas{0}, depois{0};
    std::unique_ptr<ServidorHttp> servidor;
    std::unique_ptr<httplib::Client> cliente;
};
}

TEST_F(ServidorHttpTeste, PiecesGoOutWholeAndByRangeAndAreNeverCompressedByTheLibrary)
{
    struct Caso
    {
        httplib::Headers cabecalhos;
        int status;
        std::string corpo;
    };
    const Caso casos[] = {
        {{}, 200, "abcdefghij"},
        // A browser that accepts gzip gets the pieces as they are: the route chose the encoding.
        {{{"Accept-Encoding", "gzip, deflate, br"}}, 200, "abcdefghij"},
        // A range across three pieces, one of them empty.
        {{{"Range", "bytes=2-6"}}, 206, "cdefg"},
        {{{"Range", "bytes=9-"}}, 206, "j"},
        // Outside the answer: refused at once, never a connection left waiting.
        {{{"Range", "bytes=40-50"}}, 416, "*"},
    };
    for (const Caso& c : casos) {
        auto r = cliente->Get("/pedacos", c.cabecalhos);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.corpo;
        EXPECT_FALSE(r->has_header("Content-Encoding")) << c.corpo;
        if (c.status == 416) continue;
        EXPECT_EQ(r->body, c.corpo);
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=UTF-8");
    }
}

// The library compresses "text/..." answers by itself: a body already compressed would go out
// compressed twice and say gzip twice, which no browser reads.
TEST_F(ServidorHttpTeste, AnAnswerAlreadyCompressedGoesOutAsItIs)
{
    for (const char* aceita : {"gzip", "gzip, deflate, br", ""}) {
        auto r = cliente->Get("/comprimido", {{"Accept-Encoding", aceita}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->get_header_value_count("Content-Encoding"), 1u) << aceita;
        EXPECT_EQ(QByteArray::fromStdString(r->body), comprimirGzip(kTexto)) << aceita;
    }
    httplib::Client leitor("127.0.0.1", servidor->porta());
    auto r = leitor.Get("/comprimido", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(QByteArray::fromStdString(r->body), kTexto);
}

TEST_F(ServidorHttpTeste, TheWriteHookRunsAfterEveryWriteRouteAlsoOneThatFailed)
{
    ASSERT_TRUE(cliente->Post("/set_item", "{}", "application/json"));
    EXPECT_EQ(escritas, 1);
    EXPECT_EQ(depois, 1);
    auto falha = cliente->Post("/set_falha", "{}", "application/json");
    ASSERT_TRUE(falha);
    EXPECT_EQ(falha->status, 500);
    EXPECT_EQ(depois, 2);
    // Reads, preflights and paths without a route leave it alone.
    ASSERT_TRUE(cliente->Get("/tbl_itens"));
    ASSERT_TRUE(cliente->Options("/set_item"));
    ASSERT_TRUE(cliente->Post("/set_nada", "{}", "application/json"));
    EXPECT_EQ(depois, 2);
}

namespace {
std::string inflarGzip(const std::string& z)
{
    std::string plano(4 * 1024 * 1024, '\0');
    z_stream f{};
    if (inflateInit2(&f, 16 + 15) != Z_OK) return {};
    f.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
    f.avail_in = uInt(z.size());
    f.next_out = reinterpret_cast<Bytef*>(plano.data());
    f.avail_out = uInt(plano.size());
    const int r = inflate(&f, Z_FINISH);
    plano.resize(f.total_out);
    inflateEnd(&f);
    return r == Z_STREAM_END ? plano : std::string();
}
}

// A web-app file is compressed once and kept with its validator: asked with and without gzip it
// is the file's text, and once the file changes on disk the next request serves the new text,
// both ways.
TEST(ArquivoEstatico, AFileKeptCompressedIsServedAnewOnceItChanges)
{
    const QString relativo = QStringLiteral("estatico-teste-%1.css").arg(QCoreApplication::applicationPid());
    const QString caminho = caminhoPrograma(relativo);
    const auto gravar = [&](const QByteArray& texto) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    };
    auto r = std::make_shared<RoteadorHttp>();
    r->adicionar("/estilo.css", rotaArquivo(relativo, "text/css", LeitorArquivo::Utf8));
    ServidorHttp servidor(r);
    ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0));
    httplib::Client c("127.0.0.1", servidor.porta());
    c.set_decompress(false);
    const QByteArray versoes[] = {QByteArray("a { color: red; }\n").repeated(300), QByteArray("b { margin: 0; }\n").repeated(310)};
    for (const QByteArray& texto : versoes) {
        SCOPED_TRACE(texto.left(6).toStdString());
        gravar(texto);
        for (int vez = 0; vez < 2; ++vez) {
            const auto comprimida = c.Get("/estilo.css", {{"Accept-Encoding", "gzip"}});
            ASSERT_TRUE(comprimida);
            EXPECT_EQ(comprimida->get_header_value("Content-Encoding"), "gzip");
            EXPECT_EQ(inflarGzip(comprimida->body), texto.toStdString());
            const auto plana = c.Get("/estilo.css");
            ASSERT_TRUE(plana);
            EXPECT_FALSE(plana->has_header("Content-Encoding"));
            EXPECT_EQ(plana->body, texto.toStdString());
            EXPECT_EQ(plana->get_header_value("Content-Type"), "text/css; charset=UTF-8");
        }
    }
    QFile::remove(caminho);
}

TEST(ServidorHttpPreparo, EveryThreadIsPreparedOnceBeforeTheStartReturnsAndBeforeItServes)
{
    static thread_local bool preparada = false;
    std::mutex trava;
    std::set<std::thread::id> preparadas;
    int vezes = 0;
    OpcoesServidorHttp opcoes;
    opcoes.threads = 4;
    opcoes.prepararThread = [&] {
        preparada = true;
        std::lock_guard l(trava);
        preparadas.insert(std::this_thread::get_id());
        ++vezes;
    };
    auto r = std::make_shared<RoteadorHttp>();
    r->adicionar("/quem", [](const httplib::Request&, httplib::Response& res) { res.body = preparada ? "pronta" : "crua"; });
    ServidorHttp servidor(r, opcoes);
    QString erro;
    ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0, &erro)) << erro.toStdString();
    {
        std::lock_guard l(trava);
        EXPECT_EQ(preparadas.size(), 4u);
        EXPECT_EQ(vezes, 4);
    }
    // A connection per request, as phones that do not keep theirs: each may land on any thread.
    for (int i = 0; i < 12; ++i) {
        httplib::Client c("127.0.0.1", servidor.porta());
        auto resposta = c.Get("/quem");
        ASSERT_TRUE(resposta);
        EXPECT_EQ(resposta->body, "pronta") << i;
    }
    std::lock_guard l(trava);
    EXPECT_EQ(vezes, 4);
}

// A request goes to the thread that served the last one, not to every thread of the pool in
// turn (each keeps its own database connection and the statements prepared on it); requests at
// the same moment still take threads of their own.
TEST(ServidorHttpPool, ARequestGoesToTheThreadIdleMostRecently)
{
    OpcoesServidorHttp opcoes;
    opcoes.threads = 8;
    std::mutex trava;
    std::condition_variable chegou;
    std::set<std::thread::id> threads;
    int esperando = 0;
    bool juntas = false;
    auto r = std::make_shared<RoteadorHttp>();
    r->adicionar("/quem", [&](const httplib::Request&, httplib::Response&) {
        std::lock_guard l(trava);
        threads.insert(std::this_thread::get_id());
    });
    // Answers once two requests are inside at the same time.
    r->adicionar("/juntas", [&](const httplib::Request&, httplib::Response&) {
        std::unique_lock l(trava);
        ++esperando;
        chegou.notify_all();
        juntas = chegou.wait_for(l, std::chrono::seconds(30), [&] { return esperando >= 2; });
    });
    ServidorHttp servidor(r, opcoes);
    QString erro;
    ASSERT_TRUE(servidor.iniciar("127.0.0.1", 0, &erro)) << erro.toStdString();
    // A connection per request, as phones that do not keep theirs; each comes once every
    // thread is idle again (the one that answered has seen its connection close).
    const auto todasOciosas = [&] {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (servidor.threadsOciosas() < opcoes.threads && std::chrono::steady_clock::now() < limite)
            std::this_thread::yield();
        return servidor.threadsOciosas() == opcoes.threads;
    };
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(todasOciosas()) << i;
        httplib::Client c("127.0.0.1", servidor.porta());
        ASSERT_TRUE(c.Get("/quem")) << i;
    }
    {
        std::lock_guard l(trava);
        EXPECT_EQ(threads.size(), 1u);
    }
    std::thread outra([&] {
        httplib::Client c("127.0.0.1", servidor.porta());
        c.Get("/juntas");
    });
    httplib::Client c("127.0.0.1", servidor.porta());
    EXPECT_TRUE(c.Get("/juntas"));
    outra.join();
    EXPECT_TRUE(juntas);
}

// Stopped again and again while requests arrive (whole ones, kept-alive ones, half-sent ones
// and ones a worker is still answering): each stop ends, nothing runs after it, and the port
// opens again at once.
TEST(ServidorHttpParada, StoppingWhileRequestsArriveIsClean)
{
    std::atomic<int> atendidas{0};
    auto r = std::make_shared<RoteadorHttp>();
    r->adicionar("/eco", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.has_param("lenta")) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        responderPedacos(res, {QByteArray(20000, 'a'), QByteArray::fromStdString(req.body)}, "text/plain");
        ++atendidas;
    });
    OpcoesServidorHttp opcoes;
    opcoes.threads = 4;
    int porta = 0;
    for (int vez = 0; vez < 15; ++vez) {
        SCOPED_TRACE(vez);
        auto servidor = std::make_unique<ServidorHttp>(r, opcoes);
        QString erro;
        ASSERT_TRUE(servidor->iniciar("127.0.0.1", porta, &erro)) << erro.toStdString();
        porta = servidor->porta();
        std::atomic<bool> parar{false};
        std::vector<std::thread> clientes;
        for (int i = 0; i < 4; ++i)
            clientes.emplace_back([&, i] {
                httplib::Client vivo("127.0.0.1", porta);
                vivo.set_keep_alive(true);
                vivo.set_read_timeout(5, 0);
                while (!parar) {
                    if (i == 3) {
                        // Half a request, left as it is for a moment.
                        const int fd = conectarDe("127.0.0.2", porta);
                        if (fd >= 0) enviar(fd, "POST /eco HTTP/1.1\r\nHost: loja\r\nContent-Length: 50\r\n\r\nabc");
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        if (fd >= 0) ::close(fd);
                        continue;
                    }
                    (void)vivo.Post(i == 0 ? "/eco?lenta=1" : "/eco", "corpo", "text/plain");
                }
            });
        const int antes = atendidas;
        ASSERT_TRUE(esperarAte([&] { return atendidas >= antes + 10; }));
        servidor->parar();
        EXPECT_FALSE(servidor->ativo());
        const int depois = atendidas;
        parar = true;
        for (std::thread& t : clientes) t.join();
        EXPECT_EQ(atendidas, depois) << "a route ran after the stop";
    }
}
