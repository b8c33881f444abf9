/*
 * Checks the HTTP client against servers running on threads of the test itself. Ordinary exchanges
 * go to a cpp-httplib server, plain or TLS; answers that drip, never end or exceed the limit come
 * from a raw socket server driven by a script. A request either gets an answer, whose status may
 * be an error, or gets none, with status 0 and a short reason that must not show the query of the
 * URL. Both kinds of server must be stopped and their thread joined before their data goes away,
 * which their destructors do.
 */
#include "core/cloud/httpCliente.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {
// An HTTP(S) server of the test on a free loopback port, run on a thread of its own.
template <class Servidor>
class ServidorTeste
{
public:
    // Passes its arguments on to the server type, so the TLS server can receive its certificate
    // and key while the plain one takes none.
    template <class... A>
    explicit ServidorTeste(A&&... a) : servidor(std::forward<A>(a)...)
    {
    }
    bool iniciar()
    {
        // Binding before the thread starts makes the port known to url() as soon as this returns;
        // a result of zero or less means that no port was obtained.
        porta = servidor.bind_to_any_port("127.0.0.1");
        if (porta <= 0) return false;
        // The loop that follows waits until the server is running, so the first request does not
        // race with its start.
        thread = std::thread([this] { servidor.listen_after_bind(); });
        while (!servidor.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    ~ServidorTeste()
    {
        // stop makes listen_after_bind return, so that the join can end. The thread is not
        // joinable if iniciar failed or was not called.
        servidor.stop();
        if (thread.joinable()) thread.join();
    }
    QString url(const char* esquema = "http") const { return QStringLiteral("%1://127.0.0.1:%2/").arg(esquema).arg(porta); }

    Servidor servidor;
    int porta = 0;
    std::thread thread;
};

// A server that speaks raw bytes, for answers no well-behaved server gives: one connection,
// whose request is read up to its blank line; then the script writes what it wants.
class ServidorBruto
{
public:
    using Roteiro = std::function<void(ServidorBruto&)>;
    // The address leaves the port at zero, so the system picks a free one and getsockname reads it
    // back. If a step fails, porta stays 0 and no thread is started, which the test checks before
    // using the server.
    explicit ServidorBruto(Roteiro roteiro)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tam = sizeof a;
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), tam) != 0 || ::listen(m_escuta, 1) != 0
            || ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &tam) != 0)
            return;
        porta = ntohs(a.sin_port);
        // The script is copied into the lambda, because the constructor's parameter is gone by the
        // time the thread uses it.
        m_thread = std::thread([this, roteiro] {
            const int c = ::accept(m_escuta, nullptr, nullptr);
            if (c < 0) return;
            // Published for enviar and for the destructor, which may need to shut the connection
            // down from another thread.
            m_conexao = c;
            QByteArray pedido;
            char b[4096];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends the headers or until the client closes.
            while (!pedido.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(c, b, sizeof b, 0);
                if (n <= 0) break;
                pedido.append(b, n);
            }
            roteiro(*this);
            ::shutdown(c, SHUT_RDWR);
        });
    }
    // The order matters: the flag stops the script's sending, the shutdowns wake a thread blocked
    // in accept, recv or send, and the join waits for it to finish. The descriptors are closed
    // last, since closing them earlier could let the system reuse their numbers while the thread
    // still works with them.
    ~ServidorBruto()
    {
        m_parar = true;
        ::shutdown(m_escuta, SHUT_RDWR);
        if (m_conexao >= 0) ::shutdown(m_conexao, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        if (m_conexao >= 0) ::close(m_conexao);
        ::close(m_escuta);
    }
    // False once the client has gone or the test is over.
    bool enviar(const QByteArray& dados)
    {
        qsizetype feito = 0;
        while (feito < dados.size()) {
            if (m_parar) return false;
            // send may take only part of the data, so the loop goes on from feito. MSG_NOSIGNAL
            // turns a closed connection into an error result; without it the signal would end the
            // test process.
            const ssize_t n = ::send(m_conexao, dados.constData() + feito, size_t(dados.size() - feito), MSG_NOSIGNAL);
            if (n <= 0) return false;
            feito += n;
            enviados += n;
        }
        return true;
    }
    // The same byte over and over, one every intervaloMs, for at most duracaoMs.
    void pingar(int intervaloMs, int duracaoMs)
    {
        QElapsedTimer t;
        t.start();
        // Stops early when the client hangs up, so a client that keeps its deadline does not make
        // the test wait the full time.
        while (t.elapsed() < duracaoMs && enviar("a"))
            std::this_thread::sleep_for(std::chrono::milliseconds(intervaloMs));
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(porta); }

    quint16 porta = 0;
    // Atomic because the script's thread adds to it while the test's thread reads it.
    std::atomic<qint64> enviados{0};

private:
    int m_escuta = -1;
    std::atomic<int> m_conexao{-1};
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};

// Peak resident memory of this process so far, in bytes.
qint64 picoMemoria()
{
    // Linux reports the peak in kB on the VmHWM line: "VmHWM: 2048 kB" loses its six-character
    // label, gives 2048 and returns 2097152. The result is 0 when the file or the line cannot be
    // read.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:")) return linha.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// The server is destroyed on return, which frees the port again, so a connection to it should be
// refused.
quint16 portaFechada()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
}

TEST(HttpCliente, MetodoCabecalhosCorpoEStatusChegamComoEnviados)
{
    ServidorTeste<httplib::Server> s;
    // Answers with the parts of the request joined by "|", so one comparison of the body covers
    // the method, path, query, headers and content.
    auto eco = [](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/ausente") {
            res.status = 404;
            return;
        }
        res.status = 201;
        res.set_header("X-Resposta", "sim");
        res.set_content(req.method + "|" + req.path + "|" + req.get_param_value("q") + "|" + req.get_param_value("r") + "|"
                            + req.get_header_value("Authorization") + "|" + req.get_header_value("Content-Type") + "|"
                            + req.body,
                        "text/plain");
    };
    s.servidor.Get(".*", eco);
    s.servidor.Post(".*", eco);
    s.servidor.Put(".*", eco);
    s.servidor.Patch(".*", eco);
    s.servidor.Delete(".*", eco);
    ASSERT_TRUE(s.iniciar());

    HttpCliente c;
    for (const char* metodo : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        RequisicaoHttp r;
        r.metodo = metodo;
        // Sent as encoded by the caller: "+" and blanks in a query survive the trip.
        r.url = s.url() + "v1/documentos:executar?q=a%2Bb&r=x%20y";
        r.cabecalhos = {{"Authorization", "Bearer abc"}};
        // GET goes without a body or content type, so the last two parts of its echo are empty.
        if (QByteArray(metodo) != "GET") {
            r.corpo = "{\"campo\":\"ação\"}";
            r.tipoConteudo = "application/json";
        }
        const RespostaHttp resp = c.enviar(r);
        ASSERT_TRUE(resp.respondeu()) << resp.erro.toStdString();
        EXPECT_EQ(resp.status, 201) << metodo;
        EXPECT_TRUE(resp.sucesso());
        // The header was set as X-Resposta and is asked for in lower case: the lookup ignores
        // case.
        EXPECT_EQ(resp.cabecalho("x-resposta"), "sim");
        // The server decodes "%2B" to "+" and "%20" to a blank. Had the client encoded the URL
        // again, "%2B" would have become "%252B" and arrived as "%2B".
        EXPECT_EQ(resp.corpo, QByteArray(metodo) + "|/v1/documentos:executar|a+b|x y|Bearer abc|" + r.tipoConteudo + "|" + r.corpo)
            << metodo;
    }
    // An error status is an answer, not a failure to get one.
    const RespostaHttp nao = c.get(s.url() + "ausente");
    EXPECT_TRUE(nao.respondeu());
    EXPECT_FALSE(nao.sucesso());
    EXPECT_EQ(nao.status, 404);
}

TEST(HttpCliente, SemRespostaDizOMotivoSemExporAUrl)
{
    ServidorTeste<httplib::Server> s;
    s.servidor.Get(".*", [](const httplib::Request&, httplib::Response& res) {
        // Longer than the 300 ms read limit set below, so the client gives up while the server is
        // still asleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("tarde", "text/plain");
    });
    ASSERT_TRUE(s.iniciar());

    HttpCliente c;
    c.definirTempoLimite(1000, 300);
    const quint16 fechada = portaFechada();
    // A refused connection, a late answer, a scheme that is not supported and a text without any
    // scheme, each with the start of the reason it should give.
    const struct
    {
        QString url;
        const char* trecho;
    } casos[] = {
        {QStringLiteral("http://127.0.0.1:%1/v1/token?key=SEGREDO").arg(fechada), "Não foi possível conectar a 127.0.0.1:"},
        {s.url() + "lento?key=SEGREDO", "Sem resposta de 127.0.0.1:"},
        {QStringLiteral("ftp://127.0.0.1/arquivo?key=SEGREDO"), "Endereço inválido"},
        {QStringLiteral("sem esquema"), "Endereço inválido"},
    };
    for (const auto& caso : casos) {
        const RespostaHttp r = c.get(caso.url);
        EXPECT_FALSE(r.respondeu()) << caso.url.toStdString();
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(caso.trecho))) << r.erro.toStdString();
        // The key travels in the query, so this fails if a reason quotes the whole URL.
        EXPECT_FALSE(r.erro.contains("SEGREDO")) << r.erro.toStdString();
    }
}

TEST(HttpCliente, HttpsSoAceitaCertificadoConfiavel)
{
    QTemporaryDir pasta;
    const QString cert = pasta.filePath("cert.pem");
    const QString chave = pasta.filePath("chave.pem");
    QProcess openssl;
    // Makes a certificate signed by itself and valid for one day. The address is in subjectAltName
    // because the client connects by IP and the name in the certificate has to match it.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", chave, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"});
    // Without the openssl program there is no certificate to test with, so the test is skipped and
    // not failed.
    if (!openssl.waitForStarted(5000)) GTEST_SKIP() << "openssl não está instalado";
    ASSERT_TRUE(openssl.waitForFinished(20000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    ServidorTeste<httplib::SSLServer> s(QFile::encodeName(cert).constData(), QFile::encodeName(chave).constData());
    // False when the certificate or the key could not be loaded, which would otherwise look like a
    // refusal by the client.
    ASSERT_TRUE(s.servidor.is_valid());
    s.servidor.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("seguro", "text/plain"); });
    ASSERT_TRUE(s.iniciar());

    HttpCliente c;
    c.definirTempoLimite(3000, 3000);
    // A certificate nobody vouches for is refused...
    const RespostaHttp recusada = c.get(s.url("https"));
    EXPECT_FALSE(recusada.respondeu());
    EXPECT_FALSE(recusada.erro.isEmpty());
    // ...and accepted once it is the one trusted.
    c.definirCertificadosCA(cert);
    // The same client object is used again, so the new certificate file must take effect after a
    // request has already been made.
    const RespostaHttp aceita = c.get(s.url("https"));
    ASSERT_TRUE(aceita.respondeu()) << aceita.erro.toStdString();
    EXPECT_EQ(aceita.corpo, "seguro");
}

// Covers the two bounds on an answer, total time and body size, with servers that would break one
// or the other.
TEST(HttpCliente, RespostaLentaOuSemFimParaNoPrazoOuNoLimite)
{
    constexpr qint64 kLimite = 1024 * 1024;
    constexpr int kPrazoMs = 1500;
    const QByteArray bloco(64 * 1024, 'x');
    // Endless unless the client stops reading; capped so that a client without a limit ends.
    const qint64 kTeto = 256LL * 1024 * 1024;
    auto semFim = [&](const QByteArray& cabecalho, bool emPedacos) {
        // Captures by value, because the script runs on the server's thread after semFim has
        // returned. In chunked form the size goes first in hexadecimal: 65536 bytes are announced
        // as "10000".
        return [=](ServidorBruto& s) {
            if (!s.enviar(cabecalho)) return;
            const QByteArray pedaco = emPedacos ? QByteArray::number(bloco.size(), 16) + "\r\n" + bloco + "\r\n" : bloco;
            // Sending fails once the client closes the connection, and that ends the loop; the cap
            // is for a client that does not.
            while (s.enviados < kTeto && s.enviar(pedaco)) {
            }
        };
    };
    const struct Caso
    {
        const char* nome;
        ServidorBruto::Roteiro roteiro;
        const char* erro; // nullptr: the answer arrives
        int status;
    } casos[] = {
        // Each byte comes well within the read time-out, so only the whole-call deadline ends these.
        {"corpo que pinga",
         [](ServidorBruto& s) {
             // One byte every 100 ms for up to 10 s, against a read limit of 1000 ms and a total
             // of 1500 ms.
             if (s.enviar("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")) s.pingar(100, 10000);
         },
         "Tempo esgotado", 0},
        {"cabeçalho que pinga",
         [](ServidorBruto& s) {
             if (s.enviar("HTTP/1.1 200 OK\r\nX-Lento: ")) s.pingar(100, 10000);
         },
         "Tempo esgotado", 0},
        {"corpo sem fim em pedaços", semFim("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true),
         "passou do limite de 1 MB", 0},
        {"corpo sem fim até fechar", semFim("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", false),
         "passou do limite de 1 MB", 0},
        {"erro com corpo de 10 MB",
         [&](ServidorBruto& s) {
             if (!s.enviar("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 10485760\r\n\r\n")) return;
             // 160 blocks of 65536 bytes make the 10485760 announced. The size limit holds for an
             // error status too, so the 500 is not reported as an answer.
             for (int i = 0; i < 160 && s.enviar(bloco); ++i) {
             }
         },
         "passou do limite de 1 MB", 0},
        {"corpo exatamente no limite",
         [&](ServidorBruto& s) {
             if (!s.enviar("HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n")) return;
             // 16 blocks of 65536 bytes make 1048576, exactly the limit, which is still accepted.
             for (int i = 0; i < 16 && s.enviar(bloco); ++i) {
             }
         },
         nullptr, 200},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new server for each case, since it accepts a single connection.
        ServidorBruto s(c.roteiro);
        ASSERT_NE(s.porta, 0);
        HttpCliente cliente;
        cliente.definirTempoLimite(1000, 1000);
        cliente.definirLimiteResposta(kLimite);
        cliente.definirPrazoTotal(kPrazoMs);
        // The peak does not go down, so the difference after the request shows how far this case
        // raised it.
        const qint64 memoriaAntes = picoMemoria();
        QElapsedTimer relogio;
        relogio.start();

        const RespostaHttp r = cliente.get(s.url() + "v1/dados?key=SEGREDO");

        const qint64 ms = relogio.elapsed();
        // Allows one second over the deadline, 2500 ms in all, for a slow machine.
        EXPECT_LT(ms, kPrazoMs + 1000);
        if (!c.erro) {
            ASSERT_TRUE(r.respondeu()) << r.erro.toStdString();
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.corpo.size(), kLimite);
            continue;
        }
        EXPECT_FALSE(r.respondeu());
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.corpo.isEmpty());
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.erro))) << r.erro.toStdString();
        EXPECT_FALSE(r.erro.contains("SEGREDO"));
        // A short reason, never the body.
        EXPECT_LT(r.erro.size(), 160) << r.erro.toStdString();
        // The time cases must not end early either: at least 1450 ms, which rules out the 1000 ms
        // read limit as the cause.
        if (QByteArray(c.erro).startsWith("Tempo")) EXPECT_GE(ms, kPrazoMs - 50);
        // What was held is bounded by the limit, whatever the other side sent.
        EXPECT_LT(picoMemoria() - memoriaAntes, 64LL * 1024 * 1024);
        // The client has to hang up and not read the rest away, or the endless cases would go on
        // towards the 256 MB cap.
        EXPECT_LT(s.enviados.load(), 64LL * 1024 * 1024);
    }
}

TEST(HttpCliente, TrechoDeCorpoParaMensagemECurtoEDeUmaLinha)
{
    // The text before the z's is 11 characters long, so the 300 shown below hold 289 of them.
    const QByteArray grande = QByteArray("{\"error\": \"") + QByteArray(10 * 1024 * 1024, 'z') + "\"}";
    // Runs of blanks, line breaks and control characters shrink to one blank, and the ends are
    // trimmed. Up to 300 characters are shown whole; beyond that the text is cut and the full size
    // added. The cut counts characters and the size counts bytes: 299 letters plus two "ç" are 301
    // characters but 303 bytes. In the last case 1199 + 2 + 1 = 1202 bytes, and 1202 / 1024 gives
    // 1,174 KB.
    const struct
    {
        QByteArray corpo;
        QString esperado;
    } casos[] = {
        {"", ""},
        {"curto", "curto"},
        {"  linha 1\r\n\r\n\tlinha 2\x01\x7f fim \n", "linha 1 linha 2 fim"},
        {QByteArray(300, 'a'), QString(300, 'a')},
        {QByteArray(301, 'a'), QString(300, 'a') + "… (resposta de 301 bytes)"},
        {grande, "{\"error\": \"" + QString(289, 'z') + "… (resposta de 10 MB)"},
        {QByteArray(299, 'a') + "çç", QString(299, 'a') + QStringLiteral("ç… (resposta de 303 bytes)")},
        // A character cut in half by the prefix read is left out rather than shown as garbage.
        {QByteArray(1199, ' ') + "çx", QStringLiteral("… (resposta de 1,174 KB)")},
    };
    for (const auto& c : casos) {
        // Cut to 40 bytes so that a failure does not print the 10 MB body.
        SCOPED_TRACE(c.corpo.left(40).toStdString());
        EXPECT_EQ(trechoCorpoHttp(c.corpo).toStdString(), c.esperado.toStdString());
    }
}
