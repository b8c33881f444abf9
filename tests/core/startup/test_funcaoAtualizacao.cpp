#include "core/startup/funcaoAtualizacao.h"

#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "support/fixtures.h"
#include "support/peers/peerAtualizacao.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

using Tipo = MensagensRoteirizadas::Tipo;

namespace {
const QString kVersao = QStringLiteral("1.2.3.4");
const QDate kHoje(2025, 3, 7);
}

TEST(CompararVersoes, ComoVersoesNaoComoTexto)
{
    const struct { const char* a; const char* b; int esperado; bool ok; } casos[] = {
        {"1.2.10.0", "1.2.9.0", 1, true}, // as texts 1.2.10.0 sorts before 1.2.9.0
        {"1.2.0.0", "1.2.3.4", -1, true},
        {"10.0.0.0", "9.9.9.9", 1, true},
        {"1.2.3.4", "1.2.3.4", 0, true},
        {"1.2", "1.2.0.0", 0, true},
        {" 1.2.3.5", "1.2.3.4", 1, true},
        {"1.2.3.4-beta", "1.2.3.4", 0, false},
        {"", "1.2.3.4", 0, false},
        {"1..3", "1.2.3", 0, false},
    };
    for (const auto& c : casos) {
        bool ok = !c.ok;
        EXPECT_EQ(compararVersoes(c.a, c.b, &ok), c.esperado) << c.a << " x " << c.b;
        EXPECT_EQ(ok, c.ok) << c.a << " x " << c.b;
    }
}

class Atualizacao : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        QString erro;
        ASSERT_TRUE(peer.iniciar(&erro)) << erro.toStdString();
        SessaoGlobal.siteURL = peer.siteURL();
        SessaoGlobal.firebaseLocalId = QStringLiteral("contaLocalId");
        gravarINIInteger("Atualizacao", "TempoLimiteMs", 1000, "config-local.ini");
        gravarINIInteger("Atualizacao", "PrazoTotalMs", 1500, "config-local.ini");
    }
    QString lerVersao(const QString& chave) { return lerINIString("versao", chave, "config-global.ini", "(ausente)"); }
    QByteArray arquivo()
    {
        QFile f(caminho("config-global.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    PeerAtualizacao peer;
};

// New, same and older published versions: each answer is kept, and only a newer one prompts.
TEST_F(Atualizacao, NovaMesmaOuAnterior)
{
    const struct { const char* publicada; bool prompt; } casos[] = {
        {"1.2.10.0", true}, {"1.2.3.4", false}, {"1.2.0.0", false}, {"1.10.0.0", true}};
    for (const auto& c : casos) {
        QFile::remove(caminho("config-global.ini"));
        ASSERT_TRUE(peer.publicar(c.publicada));
        const ResultadoAtualizacao r = executarVerificacaoAtualizacao(kVersao, kHoje);
        EXPECT_TRUE(r.consultouServico) << c.publicada;
        EXPECT_EQ(r.ultimaVersao, c.publicada);
        EXPECT_EQ(r.haNovaVersao(), c.prompt) << c.publicada;
        EXPECT_FALSE(r.atualizacaoObrigatoria());
        EXPECT_EQ(lerVersao("ultima"), c.publicada);
        EXPECT_EQ(lerVersao("verificacao"), "2025-03-071.2.3.4");
        EXPECT_EQ(lerVersao("bloqueada"), "0");

        if (c.prompt) msgs->esperar(Tipo::Confirmar, QStringLiteral("Recomendamos atualizar agora para versão: ") + c.publicada, false);
        EXPECT_FALSE(avisoAtualizacao(r, [] { ADD_FAILURE() << "download sem Sim"; }));
        msgs->verificarConsumidas();
    }

    // The same day and version: no request, the stored answer still prompts.
    const int antes = peer.consultas();
    const ResultadoAtualizacao r = executarVerificacaoAtualizacao(kVersao, kHoje);
    EXPECT_EQ(peer.consultas(), antes);
    EXPECT_FALSE(r.consultouServico);
    EXPECT_EQ(r.ultimaVersao, "1.10.0.0");
    EXPECT_TRUE(r.haNovaVersao());
    // Another day, or another installed version, asks again.
    executarVerificacaoAtualizacao(kVersao, kHoje.addDays(1));
    executarVerificacaoAtualizacao(QStringLiteral("1.2.3.5"), kHoje.addDays(1));
    EXPECT_EQ(peer.consultas(), antes + 2);
}

// A blocked version with a newer one: the prompt, then the mandatory notice and the end, even
// after "Sim". The block is asked about again at the next start, so lifting it ends it that day.
TEST_F(Atualizacao, BloqueadaDepoisLiberada)
{
    ASSERT_TRUE(peer.publicar("1.3.0.0", {"1.0.0.0", kVersao}));
    ResultadoAtualizacao r = executarVerificacaoAtualizacao(kVersao, kHoje);
    EXPECT_TRUE(r.bloqueada);
    EXPECT_TRUE(r.atualizacaoObrigatoria());
    EXPECT_EQ(lerVersao("bloqueada"), "1");

    int downloads = 0;
    msgs->esperar(Tipo::Confirmar, "NOVA ATUALIZAÇÃO DO QUORVEL DISPONÍVEL!", true)
        .esperar(Tipo::Avisar, "ESTA VERSÃO PRECISA SER ATUALIZADA! A atualização é obrigatória.");
    EXPECT_TRUE(avisoAtualizacao(r, [&] { ++downloads; }));
    EXPECT_EQ(downloads, 1);
    msgs->verificarConsumidas();

    // Blocked but nothing newer published: nothing to update to, so nothing is shown.
    ASSERT_TRUE(peer.publicar(kVersao, {kVersao}));
    r = executarVerificacaoAtualizacao(kVersao, kHoje);
    EXPECT_TRUE(r.bloqueada);
    EXPECT_FALSE(r.atualizacaoObrigatoria());
    EXPECT_FALSE(avisoAtualizacao(r, {}));

    // The service lifts the block the same day.
    ASSERT_TRUE(peer.publicar("1.3.0.0"));
    const int antes = peer.consultas();
    r = executarVerificacaoAtualizacao(kVersao, kHoje);
    EXPECT_EQ(peer.consultas(), antes + 1);
    EXPECT_FALSE(r.bloqueada);
    EXPECT_FALSE(r.atualizacaoObrigatoria());
    EXPECT_EQ(lerVersao("bloqueada"), "0");
    executarVerificacaoAtualizacao(kVersao, kHoje);
    EXPECT_EQ(peer.consultas(), antes + 1); // unblocked: once a day again
}

// A service that is down, slow, failing or answering something else changes nothing: the
// stored answer applies and is asked again at the next start.
TEST_F(Atualizacao, ServicoForaDoArNaoMudaNada)
{
    ASSERT_TRUE(gravarINIValores("versao", {{"verificacao", "2025-03-061.2.3.4"}, {"ultima", "1.2.5.0"}, {"bloqueada", "0"}},
                                 "config-global.ini"));
    const QByteArray antes = arquivo();
    const QJsonObject roteiros[] = {
        {{"status", 500}},
        {{"corpoBruto", "<html>manutenção</html>"}},
        {{"corpoBruto", "{\"versoesbloqueadas\": [\"1.2.3.4\"]}"}},
        {{"corpoBruto", "{\"ultimaversao\": 130}"}},
        {{"atrasoMs", 4000}},
    };
    for (const QJsonObject& ro : roteiros) {
        ASSERT_TRUE(peer.roteiro(ro));
        QElapsedTimer t;
        t.start();
        const ResultadoAtualizacao r = executarVerificacaoAtualizacao(kVersao, kHoje);
        EXPECT_LT(t.elapsed(), 3500) << QJsonDocument(ro).toJson().toStdString();
        EXPECT_FALSE(r.consultouServico);
        EXPECT_EQ(r.ultimaVersao, "1.2.5.0");
        EXPECT_FALSE(r.bloqueada);
        EXPECT_EQ(arquivo(), antes);
    }
    peer.parar();
    const ResultadoAtualizacao r = executarVerificacaoAtualizacao(kVersao, kHoje);
    EXPECT_FALSE(r.consultouServico);
    EXPECT_TRUE(r.haNovaVersao());
    EXPECT_EQ(arquivo(), antes);
}

TEST_F(Atualizacao, ContaEVersaoCodificadasNaConsulta)
{
    SessaoGlobal.firebaseLocalId = QStringLiteral("a b&uid=x/é#?");
    executarVerificacaoAtualizacao(kVersao, kHoje);
    const QJsonObject p = peer.parametros();
    EXPECT_EQ(p.value("uid").toString(), SessaoGlobal.firebaseLocalId);
    EXPECT_EQ(p.value("va").toString(), kVersao);
    EXPECT_EQ(p.value("windowsauto").toString(), "true");
    EXPECT_EQ(p.size(), 3);
    EXPECT_EQ(peer.ultimaConsulta(), "windowsauto=true&va=1.2.3.4&uid=a%20b%26uid%3Dx%2F%C3%A9%23%3F");
}

// The check runs on a pool thread: the call returns at once however slow the service is, and
// the result reaches the caller on the GUI thread.
TEST_F(Atualizacao, ForaDaThreadDaJanela)
{
    ASSERT_TRUE(peer.publicar("2.0.0.0"));
    ASSERT_TRUE(peer.roteiro({{"atrasoMs", 800}}));
    QElapsedTimer t;
    t.start();
    bool chegou = false;
    ResultadoAtualizacao recebido;
    verificarAtualizacoes(
        [&](const ResultadoAtualizacao& r) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            recebido = r;
            chegou = true;
        },
        kVersao);
    EXPECT_LT(t.elapsed(), 200);
    EXPECT_FALSE(chegou);
    while (!chegou && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(chegou);
    EXPECT_GE(t.elapsed(), 700);
    EXPECT_EQ(recebido.ultimaVersao, "2.0.0.0");
    EXPECT_TRUE(recebido.haNovaVersao());
}
