/*
 * Runs the batch photo refresh window and the item form against a local peer that plays both the
 * photo storage and the upload service. The fixture points the INI addresses and the session at
 * that peer, and each test then scripts delays, failures or stored objects on it. Results are
 * checked from three sides: the window's widgets, the cached files on disk and the peer's own
 * counters of downloads and uploads. Expected messages are queued before the action that raises
 * them, and verificarConsumidas() closes each test.
 */
#include "core/data/funcaoCarimbo.h"
#include "core/ganchos.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "registers/itens/funcaoItemCarregarFoto.h"
#include "registers/itens/windows/uItensFormulario.h"
#include "registers/itens/windows/uItensFotosAtualizar.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/mensagensRoteirizadas.h"
#include "support/peers/peerFotos.h"
#include "support/tabelasDeTeste.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

using Tipo = MensagensRoteirizadas::Tipo;

namespace {
// Given to both the peer and the INI, so requests match by default; the last test changes the
// peer's copy alone to provoke a refusal.
const QString kConstante = QStringLiteral("0123456789abcdef0123456789abcdef");

// Encodes a plain 8x8 image in memory. QBuffer writes straight into dados, so the bytes are ready
// once save() returns.
QByteArray jpeg(Qt::GlobalColor cor)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(cor);
    QByteArray dados;
    QBuffer b(&dados);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG");
    return dados;
}

class FotosJanelas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"categorias", "permissoes", "empresas", "complementos", "itensprecos", "itens",
                                    "itensinsumos", "estoques", "imoveis", "locais", "lancamentos", "pessoas"});
        QString erro;
        ASSERT_TRUE(peer.iniciar(&erro)) << erro.toStdString();
        ASSERT_TRUE(peer.configurar(kConstante, "tokenValido"));
        gravarINIString("Fotos", "UrlArmazenamento", peer.url(), "config-local.ini");
        gravarINIString("Fotos", "UrlServico", peer.url(), "config-local.ini");
        gravarINIString("Fotos", "ChaveCompartilhada", kConstante, "config-local.ini");
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.firebaseLocalId = "contaA";
        SessaoGlobal.firebaseIdToken = "tokenValido";
        SessaoGlobal.firebaseRefreshToken = "renovacao";
        // An hour ahead, so the token counts as current for the whole test.
        SessaoGlobal.firebaseTokenValidade = QDateTime::currentDateTime().addSecs(3600);
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.imovelId = "M1";
        // These three rows of kind 0 are what the refresh counts; i4 below has kind 1 and must
        // stay out of it.
        for (const auto& [id, nome] : {std::pair{"i1", "AGUA"}, std::pair{"i2", "BOLO"}, std::pair{"i3", "CAFE"}})
            inserirLinha(banco(), "itens", {{"id", id}, {"nome", nome}, {"tipo", 0}, {"status", 1}, {"empresaid", "E1"}});
        inserirLinha(banco(), "itens", {{"id", "i4"}, {"nome", "BORDA"}, {"tipo", 1}, {"status", 1}});
    }
    void TearDown() override
    {
        // Work still on the global pool could use the hooks or the database, so it gets up to 10
        // seconds to end before either is taken down.
        QThreadPool::globalInstance()->waitForDone(10000);
        limparGanchos();
        BancoEmbutidoFixture::TearDown();
    }
    // The account folder must equal firebaseLocalId set in SetUp: "i1" gives
    // arquivos/contaA/fotos/itens/i1.jpg.
    static QString objeto(const QString& item) { return "arquivos/contaA/fotos/itens/" + item + ".jpg"; }
    PeerFotos peer;
};
}

TEST_F(FotosJanelas, AtualizacaoComUmaFalhaSegueAteOFim)
{
    ASSERT_TRUE(peer.guardarObjeto(objeto("i1"), jpeg(Qt::red)));
    ASSERT_TRUE(peer.guardarObjeto(objeto("i2"), jpeg(Qt::green)));
    // The object exists, so the failure comes from the HTTP 500 and not from a missing photo.
    ASSERT_TRUE(peer.falhar(objeto("i2"), 500));
    ASSERT_TRUE(peer.guardarObjeto(objeto("i3"), jpeg(Qt::blue)));
    // Slows the answers so that the run is still going when the test tries to close the window.
    ASSERT_TRUE(peer.atrasar(150));

    TformItensFotosAtualizar w;
    ativarJanela(&w);
    EXPECT_EQ(w.btnAtualizar->text(), "Atualizar 3 Fotos Online [F5]");
    EXPECT_FALSE(w.btnCancelar->isEnabled());
    msgs->esperar(Tipo::Informar, "Atualização concluída.");
    teclaJanela(&w, Qt::Key_F5);
    EXPECT_TRUE(w.executando());
    // Closing while it runs is refused.
    w.close();
    // accept() and reject() end in done(), so this route is tried besides close().
    w.done(QDialog::Accepted);
    EXPECT_TRUE(w.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!w.executando(), 10000);
    // A failed item advances the bar too: two saved plus one failed make 3.
    EXPECT_EQ(w.progresso->value(), 3);
    EXPECT_TRUE(QFile::exists(itemCaminhoFoto("i1")));
    EXPECT_FALSE(QFile::exists(itemCaminhoFoto("i2")));
    EXPECT_TRUE(QFile::exists(itemCaminhoFoto("i3")));
    EXPECT_FALSE(QFile::exists(itemCaminhoFoto("i4")));
    EXPECT_TRUE(w.memoFalhas->isVisible());
    const QStringList relatorio = w.memoFalhas->toPlainText().split('\n');
    // One line precedes the single failure, hence two.
    ASSERT_EQ(relatorio.size(), 2);
    EXPECT_EQ(relatorio[1], "BOLO # Erro #80: Erro ao baixar imagem: HTTP 500");
    EXPECT_FALSE(w.btnCancelar->isEnabled());
    msgs->verificarConsumidas();
}

TEST_F(FotosJanelas, CancelarParaAntesDoProximoEFecha)
{
    ASSERT_TRUE(peer.atrasar(400));
    TformItensFotosAtualizar w;
    ativarJanela(&w);
    msgs->esperar(Tipo::Informar, "Operação cancelada pelo usuário.");
    w.btnAtualizar->click();
    ASSERT_TRUE(w.btnCancelar->isEnabled());
    // Escape must land while the first of three downloads is under way; a final count of 1 then
    // proves the second never began.
    QTRY_VERIFY_WITH_TIMEOUT(peer.estado().value("downloads").toInt() >= 1, 5000);
    teclaEvento(&w, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
    EXPECT_EQ(peer.estado().value("downloads").toInt(), 1);
    msgs->verificarConsumidas();
}

TEST_F(FotosJanelas, NovaFotoDoItemEnviadaEMostrada)
{
    const QString arquivo = caminho("nova.jpg");
    {
        // The inner scope closes the file, flushing its bytes before the form reads it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg(Qt::yellow));
    }
    TformItensFormulario w;
    w.id = "i1";
    ativarJanela(&w);
    // No photo in the cloud yet: none shown, none cached.
    QTRY_VERIFY_WITH_TIMEOUT(peer.estado().value("downloads").toInt() >= 1, 5000);
    // The counter only shows that the request arrived. The pool must finish and queued events be
    // delivered before the absence of a photo means anything.
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.foto->pixmap().isNull());
    EXPECT_FALSE(QFile::exists(itemCaminhoFoto("i1")));

    // Cancelling the file choice sends nothing. (The item is saved first, without a category.)
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", true);
    // An empty path stands for a cancelled choice.
    w.escolherArquivoFoto = [](QWidget*) { return QString(); };
    QTest::mouseClick(w.lbAlterarFoto, Qt::LeftButton);
    EXPECT_EQ(peer.estado().value("envios").toInt(), 0);

    w.escolherArquivoFoto = [&](QWidget*) { return arquivo; };
    QTest::mouseClick(w.foto, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.enviandoFoto(), 10000);
    EXPECT_EQ(peer.estado().value("envios").toInt(), 1);
    EXPECT_FALSE(w.foto->pixmap().isNull());
    EXPECT_TRUE(QFile::exists(itemCaminhoFoto("i1")));

    // A refusal of the service is shown with its own message.
    ASSERT_TRUE(peer.configurar("ffffffffffffffffffffffffffffffff", "tokenValido"));
    // The INI still holds kConstante, so the two keys now differ.
    msgs->esperar(Tipo::Erro, "Chave de acesso inválida.");
    QTest::mouseClick(w.foto, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.enviandoFoto(), 10000);
    w.reject();
    msgs->verificarConsumidas();
}
