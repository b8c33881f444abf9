/*
 * Runs HttpCliente against real servers on the loopback address and checks what arrives on both
 * sides. A template starts a plain or TLS httplib server on a thread of its own and stops it when
 * the test's scope ends. The tests cover a request echoed back field by field, failures that give
 * no answer, and trust in a certificate. An answer of any status counts as respondeu(); without
 * one the status is 0 and erro holds the reason.
 */
#include "core/httpCliente.h"
#include "support/fixtures.h"

#include <QProcess>
#include <QTcpServer>

#include <httplib.h>

#include <thread>

namespace {
// An HTTP(S) server of the test on a free loopback port, run on a thread of its own.
template <class Servidor>
class ServidorTeste
{
public:
    template <class... A>
    explicit ServidorTeste(A&&... a) : servidor(std::forward<A>(a)...)
    {
    }
    // Binds first, so porta is known before the thread starts, and returns once the server runs,
    // so the first request cannot come too early. False means no port could be bound; no thread
    // exists then.
    bool iniciar()
    {
        porta = servidor.bind_to_any_port("127.0.0.1");
        if (porta <= 0) return false;
        thread = std::thread([this] { servidor.listen_after_bind(); });
        while (!servidor.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    ~ServidorTeste()
    {
        // listen_after_bind returns only after stop, so joining first would wait forever. The join
        // is needed because destroying a joinable std::thread ends the program.
        servidor.stop();
        if (thread.joinable()) thread.join();
    }
    QString url(const char* esquema = "http") const { return QStringLiteral("%1://127.0.0.1:%2/").arg(esquema).arg(porta); }

    Servidor servidor;
    int porta = 0;
    std::thread thread;
};

// Gives a port with no listener: the system picks a free one for s, which closes when it leaves
// scope.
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
    auto eco = [](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/ausente") {
            res.status = 404;
            return;
        }
        res.status = 201;
        res.set_header("X-Resposta", "sim");
        // One line holds all that the server received, so a single comparison covers method, path,
        // decoded query, headers and body.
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
        // GET goes without body and type, so its echo ends in two empty fields:
        // "GET|/v1/documentos:executar|a+b|x y|Bearer abc||".
        if (QByteArray(metodo) != "GET") {
            r.corpo = "{\"campo\":\"ação\"}";
            r.tipoConteudo = "application/json";
        }
        const RespostaHttp resp = c.enviar(r);
        ASSERT_TRUE(resp.respondeu()) << resp.erro.toStdString();
        EXPECT_EQ(resp.status, 201) << metodo;
        EXPECT_TRUE(resp.sucesso());
        // The server set "X-Resposta"; asking in small letters shows that case does not matter in
        // a header's name.
        EXPECT_EQ(resp.cabecalho("x-resposta"), "sim");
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
        // The answer takes 1500 ms, longer than both limits of 1000 and 300 set below, so the
        // client gives up first.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("tarde", "text/plain");
    });
    ASSERT_TRUE(s.iniciar());

    HttpCliente c;
    c.definirTempoLimite(1000, 300);
    const quint16 fechada = portaFechada();
    const struct
    {
        QString url;
        // Only the fixed part of the message; the port after the colon changes from run to run.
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
        EXPECT_FALSE(r.erro.contains("SEGREDO")) << r.erro.toStdString();
    }
}

TEST(HttpCliente, HttpsSoAceitaCertificadoConfiavel)
{
    QTemporaryDir pasta;
    const QString cert = pasta.filePath("cert.pem");
    const QString chave = pasta.filePath("chave.pem");
    QProcess openssl;
    // The certificate signs itself and names the IP address as a subjectAltName, since the client
    // connects by address and the name must match too once the certificate is trusted.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", chave, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForStarted(5000)) GTEST_SKIP() << "openssl não está instalado";
    ASSERT_TRUE(openssl.waitForFinished(20000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    ServidorTeste<httplib::SSLServer> s(QFile::encodeName(cert).constData(), QFile::encodeName(chave).constData());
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
    const RespostaHttp aceita = c.get(s.url("https"));
    ASSERT_TRUE(aceita.respondeu()) << aceita.erro.toStdString();
    EXPECT_EQ(aceita.corpo, "seguro");
}
