/*
 * Drives the download and upload of item photos over HTTP against a local peer that plays both the
 * storage and the upload service. SetUp starts the peer, points the settings at its address and
 * fills the session, since paths, addresses and keys derive from those values. The tests store
 * objects or switch on faults in the peer, call the client functions and compare the result, the
 * cached file and what the peer recorded. Settings changed within a test stay changed for its
 * later steps, so their order matters.
 */
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/codigos/funcaoMD5.h"
#include "registers/itens/funcaoItemCarregarFoto.h"
#include "registers/itens/funcaoItemEnviarFoto.h"
#include "support/fixtures.h"
#include "support/peers/peerFotos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTcpServer>

namespace {
const QString kConstante = QStringLiteral("0123456789abcdef0123456789abcdef");
const QByteArray kFoto = QByteArray("\xff\xd8\xff\xe0 foto do item", 20);

class FotosItens : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        QString erro;
        // The peer has to be running before its address is read and written to the settings below.
        ASSERT_TRUE(peer.iniciar(&erro)) << erro.toStdString();
        ASSERT_TRUE(peer.configurar(kConstante, "tokenValido"));
        apontarPara(peer.url());
        gravarINIString("Fotos", "ChaveCompartilhada", kConstante, "config-local.ini");
        SessaoGlobal.firebaseProjetoId = "projeto";
        SessaoGlobal.firebaseLocalId = "contaA";
        // The "+" and "/" are there for the upload test: both change meaning in a query string
        // unless they are percent-encoded.
        SessaoGlobal.firebaseLocalUID = "uid+A/B";
        SessaoGlobal.firebaseIdToken = "tokenValido";
        SessaoGlobal.firebaseRefreshToken = "renovacao";
        SessaoGlobal.firebaseTokenValidade = QDateTime::currentDateTime().addSecs(3600);
    }
    // Storage and upload service share one address here, so a single call redirects both. The
    // two-second limit bounds how long a failing request can hold up a test.
    void apontarPara(const QString& url)
    {
        gravarINIString("Fotos", "UrlArmazenamento", url, "config-local.ini");
        gravarINIString("Fotos", "UrlServico", url, "config-local.ini");
        gravarINIInteger("Fotos", "TempoLimiteMs", 2000, "config-local.ini");
    }
    static QString objeto(const QString& item) { return "arquivos/contaA/fotos/itens/" + item + ".jpg"; }
    // An unreadable or missing file gives an empty array, which then fails the comparison with
    // kFoto.
    static QByteArray ler(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening for writing does not create folders, hence mkpath() first. The file closes when the
    // helper returns, so the data is on disk for the caller.
    static void escrever(const QString& caminho, const QByteArray& dados)
    {
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
    }
    // A loopback port nobody listens on.
    static QString enderecoFechado()
    {
        // Listening lets the system pick a free port; the server closes when this function
        // returns, leaving the port without a listener. The port is read while it still listens,
        // as it would be 0 afterwards.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        return QStringLiteral("http://127.0.0.1:%1").arg(s.serverPort());
    }
    PeerFotos peer;
};
}

TEST_F(FotosItens, CaminhoEEnderecoDaFoto)
{
    EXPECT_EQ(itemCaminhoFoto("item1"), pasta() + "arquivos/contaA/fotos/itens/item1.jpg");
    const QDateTime t(QDate(2025, 3, 7), QTime(10, 0, 0));
    const QString url = itemUrlFoto("item1", t);
    // The object name travels as one path segment, so its slashes must appear as %2F.
    EXPECT_TRUE(url.startsWith(peer.url() + "/v0/b/projeto.appspot.com/o/arquivos%2FcontaA%2Ffotos%2Fitens%2Fitem1.jpg"
                                            "?alt=media&token=&time="))
        << url.toStdString();
    // The address depends on the time passed in: the same moment repeats it, one second more
    // changes it.
    EXPECT_EQ(url, itemUrlFoto("item1", t));
    EXPECT_NE(url, itemUrlFoto("item1", t.addSecs(1)));
    // Ids that are not plain names never become a path or an address.
    for (const char* id : {"../../config-local", "a/b", "", "a b"}) {
        EXPECT_TRUE(itemCaminhoFoto(id).isEmpty()) << id;
        EXPECT_TRUE(itemUrlFoto(id).isEmpty()) << id;
        EXPECT_THROW(baixarFotoDoItem(id), ErroFotoItem) << id;
    }
    // The account id is part of the path, so without it there is no path at all.
    SessaoGlobal.firebaseLocalId.clear();
    EXPECT_TRUE(itemCaminhoFoto("item1").isEmpty());
}

TEST_F(FotosItens, DownloadAchadoNaoAchadoEFalhas)
{
    ASSERT_TRUE(peer.guardarObjeto(objeto("item1"), kFoto));
    EXPECT_EQ(baixarFotoDoItem("item1"), ResultadoFoto::Baixada);
    EXPECT_EQ(ler(itemCaminhoFoto("item1")), kFoto);

    // No photo in the cloud: the cached one goes.
    escrever(itemCaminhoFoto("item2"), "velha");
    EXPECT_EQ(baixarFotoDoItem("item2"), ResultadoFoto::SemFoto);
    EXPECT_FALSE(QFile::exists(itemCaminhoFoto("item2")));

    // A server error or a service that is down leaves the cached photo as it was.
    ASSERT_TRUE(peer.falhar(objeto("item1"), 500));
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        baixarFotoDoItem("item1");
        ADD_FAILURE() << "sem erro";
    } catch (const ErroFotoItem& e) {
        EXPECT_EQ(e.mensagem(), "Erro #80: Erro ao baixar imagem: HTTP 500");
    }
    EXPECT_EQ(ler(itemCaminhoFoto("item1")), kFoto);
    apontarPara(enderecoFechado());
    try {
        baixarFotoDoItem("item1");
        ADD_FAILURE() << "sem erro";
    } catch (const ErroFotoItem& e) {
        EXPECT_TRUE(e.mensagem().startsWith("Erro #80: ")) << e.mensagem().toStdString();
    }
    EXPECT_EQ(ler(itemCaminhoFoto("item1")), kFoto);

    // A cancelled window's task asks nothing.
    apontarPara(peer.url());
    // The peer is reachable again at this point, so a request sent in spite of the flag would
    // raise its download counter.
    const int antes = peer.estado().value("downloads").toInt();
    std::atomic<bool> cancelado{true};
    EXPECT_EQ(baixarFotoDoItem("item1", &cancelado), ResultadoFoto::Cancelada);
    EXPECT_EQ(peer.estado().value("downloads").toInt(), antes);
}

TEST_F(FotosItens, EnvioComChavesCodificadas)
{
    const QString arquivo = caminho("nova foto.jpg");
    escrever(arquivo, kFoto);
    const ChavesEnvioFoto chaves = chavesEnvioFoto();
    EXPECT_EQ(chaves.chave, gerarMD5(kConstante + "contaA", 1));
    // The uid enters the hash raw, not percent-encoded, and the same uid and profile are passed to
    // the upload below.
    EXPECT_EQ(chaves.t, gerarMD5(kConstante + "contaA" + "uid+A/B" + "admin", 1));

    const ResultadoEnvioFoto r = itemEnviarFoto("item9", "uid+A/B", "admin", arquivo, chaves.chave, chaves.t);
    EXPECT_TRUE(r.ok) << r.mensagem.toStdString();
    const QJsonObject envio = peer.estado().value("ultimoEnvio").toObject();
    // A raw "+" would be read as a space on the other side. The next check shows that the peer
    // decodes the original uid again.
    EXPECT_TRUE(envio.value("consulta").toString().contains("&pid=uid%2BA%2FB&perfil=admin"))
        << envio.value("consulta").toString().toStdString();
    EXPECT_EQ(envio.value("parametros").toObject().value("pid").toString(), "uid+A/B");
    EXPECT_EQ(envio.value("itemid").toString(), "item9");
    EXPECT_EQ(envio.value("arquivo").toString(), "nova foto.jpg");
    EXPECT_EQ(envio.value("bytes").toInt(), kFoto.size());
    // The photo comes back from the storage.
    EXPECT_EQ(baixarFotoDoItem("item9"), ResultadoFoto::Baixada);
    EXPECT_EQ(ler(itemCaminhoFoto("item9")), kFoto);
}

TEST_F(FotosItens, EnvioRecusadoOuSemServico)
{
    const QString arquivo = caminho("foto.jpg");
    escrever(arquivo, kFoto);
    // The cases build on each other. In the third the address is still the closed one, yet the
    // message names the missing key, so the key is checked before any connection. Only the start
    // of a message is compared, as the rest of a network error varies.
    const struct { const char* caso; std::function<void()> preparar; const char* inicio; } casos[] = {
        {"outra constante", [&] { ASSERT_TRUE(peer.configurar("ffffffffffffffffffffffffffffffff", "tokenValido")); },
         "Chave de acesso inválida."},
        {"serviço fora", [&] { apontarPara(enderecoFechado()); }, "Erro ao enviar foto: "},
        {"sem constante", [&] { gravarINIString("Fotos", "ChaveCompartilhada", "", "config-local.ini"); },
         "Erro ao enviar foto: a chave do serviço de fotos não está configurada"},
    };
    for (const auto& c : casos) {
        c.preparar();
        // Computed after preparar(), so that the last case derives its keys from the emptied
        // setting.
        const ChavesEnvioFoto chaves = chavesEnvioFoto();
        const ResultadoEnvioFoto r = itemEnviarFoto("item9", "uid+A/B", "admin", arquivo, chaves.chave, chaves.t);
        EXPECT_FALSE(r.ok) << c.caso;
        EXPECT_TRUE(r.mensagem.startsWith(QString::fromUtf8(c.inicio))) << c.caso << ": " << r.mensagem.toStdString();
    }
}

TEST_F(FotosItens, ItemDoPreco)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"status\") VALUES ('p1', 'item1', 1)"));
    EXPECT_EQ(obterItemIdPreco(banco(), "p1"), "item1");
    EXPECT_EQ(obterItemIdPreco(banco(), "desconhecido"), QString());
}
