// The integrator's download and its check: a file served on loopback, a digest configured,
// and a program that is started only while its digest is the configured one.
#include "core/settings/funcaoConfigINI.h"
#include "platform/pastaPrograma.h"
#include "servers/zambrel/dorvistaZambrel.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"

#include <QCryptographicHash>
#include <QFile>

#include <httplib.h>

#include <thread>

namespace {
// Serves a small shell script from an HTTP server on loopback, downloads it, and follows it
// through the digest check to installation and start. The tests fetch a file into the waiting
// path, then call the install and start steps, which depend on the digest in the local settings.
// The script creates a marker file in its own folder, so a test can see that it really ran. Its
// padding is one long shell comment that makes a body of 200050 bytes without changing what runs.
const QByteArray kPrograma = "#!/bin/sh\ntouch \"$(dirname \"$0\")/dorvista.rodou\"\n" + QByteArray(200000, '#') + "\n";

// A download site on loopback: the program, a missing file, and a transfer cut in the middle.
class SiteDownload
{
public:
    SiteDownload()
    {
        m_servidor.Get("/download/Dorvista", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kPrograma.toStdString(), "application/octet-stream");
        });
        m_servidor.Get("/download/cortado", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Length", std::to_string(kPrograma.size()));
            res.set_content_provider(kPrograma.size(), "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The first call has offset 0 and sends 100025 of the
                                         // 200050 announced bytes; the second arrives with offset
                                         // 100025 and ends the transfer here.
                                         if (offset > 0) return false; // the connection drops halfway
                                         sink.write(kPrograma.constData(), kPrograma.size() / 2);
                                         return true;
                                     });
        });
        // Binding before the thread starts means the port is known when url() is first used.
        m_porta = m_servidor.bind_to_any_port("127.0.0.1");
        // Listening blocks until stop(), so it needs its own thread. The constructor returns only
        // once the server runs, because a stop() that came earlier would have no effect and the
        // join would hang.
        m_fio = std::thread([this] { m_servidor.listen_after_bind(); });
        while (!m_servidor.is_running()) std::this_thread::yield();
    }
    ~SiteDownload()
    {
        // The stop must come before the join: it makes the listening call return, and a thread
        // still joinable at its destruction would terminate the process.
        m_servidor.stop();
        m_fio.join();
    }
    QString url(const char* caminho) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_porta).arg(caminho); }

private:
    httplib::Server m_servidor;
    std::thread m_fio;
    int m_porta = 0;
};

struct Resultado
{
    // Stays false when the wait runs out, which tells a download that never reported from one that
    // reported a failure.
    bool terminou = false;
    bool ok = false;
    QString erro;
};
Resultado baixar(const QString& url, const QString& destino)
{
    BaixadorArquivo b;
    Resultado r;
    // The result comes by signal, so the connection is made before the download starts and the
    // wait below lasts until the lambda has filled r.
    QObject::connect(&b, &BaixadorArquivo::concluido, [&](bool ok, const QString& erro) {
        r = {true, ok, erro};
    });
    b.baixar(url, destino);
    esperarAte([&] { return r.terminou; });
    return r;
}
}

class DorvistaZambrel : public PastaTesteFixture
{
protected:
    void configurarDigest(const QByteArray& conteudo)
    {
        gravarINIString("Nuvem", "DorvistaSHA256", QString::fromLatin1(QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex()),
                        kArquivoConfigLocal);
    }
    SiteDownload site;
};

TEST_F(DorvistaZambrel, ADownloadThatArrivesWholeIsInstalledAndStartedOnlyWhileItsDigestMatches)
{
    const Resultado r = baixar(site.url("/download/Dorvista"), arquivoDorvistaBaixando());
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    QFile f(arquivoDorvistaBaixando());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kPrograma);
    f.close();

    // Nothing configured: nothing is installed.
    QString erro;
    EXPECT_FALSE(instalarDorvistaBaixado(&erro));
    EXPECT_TRUE(erro.contains("DorvistaSHA256")) << erro.toStdString();
    EXPECT_FALSE(QFile::exists(arquivoDorvistaBaixando()));

    // The refused install removed the first download, so the file is fetched again before the
    // digest is configured.
    ASSERT_TRUE(baixar(site.url("/download/Dorvista"), arquivoDorvistaBaixando()).ok);
    configurarDigest(kPrograma);
    ASSERT_TRUE(instalarDorvistaBaixado(&erro)) << erro.toStdString();
    ASSERT_TRUE(iniciarDorvista(&erro)) << erro.toStdString();
    // The script runs as a separate process, so its marker may appear some time after the start
    // returns.
    EXPECT_TRUE(esperarAte([] { return QFile::exists(caminhoPrograma("dorvista.rodou")); }));

    // A program replaced beside Zambrel afterwards is refused at its next start.
    QFile::remove(caminhoPrograma("dorvista.rodou"));
    QFile troca(arquivoDorvista());
    ASSERT_TRUE(troca.open(QIODevice::Append));
    // The added line leaves a valid script but changes its digest, while the configured one stays
    // the same.
    troca.write("echo outro\n");
    troca.close();
    EXPECT_FALSE(iniciarDorvista(&erro));
    EXPECT_TRUE(erro.contains("não foi aceito")) << erro.toStdString();
}

TEST_F(DorvistaZambrel, AFailedDownloadLeavesNoFile)
{
    struct { const char* caminho; const char* trecho; } casos[] = {
        {"/download/naoexiste", "404"},
        {"/download/cortado", ""},
    };
    for (const auto& c : casos) {
        const Resultado r = baixar(site.url(c.caminho), arquivoDorvistaBaixando());
        // Checked apart from ok, which is also false after a timeout: a download that hung would
        // otherwise pass as a failed one.
        EXPECT_TRUE(r.terminou) << c.caminho;
        EXPECT_FALSE(r.ok) << c.caminho;
        EXPECT_TRUE(r.erro.contains(c.trecho)) << r.erro.toStdString();
        EXPECT_FALSE(QFile::exists(arquivoDorvistaBaixando())) << c.caminho;
    }
}
