/*
 * Runs the emission window against a separate emitter process that takes scripted answers and
 * talks through files in its folder. The fixture prepares one sale pending as model 65, starts
 * that process and builds the window with short waits. A test then adjusts the script or the
 * options, shows the window and lets the event loop run until the emission rests. Results are read
 * from the emission's state, the window's log and buttons, the database rows and the commands the
 * emitter recorded. Message boxes are announced to msgs before the step that opens them.
 */
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/windows/janelasFiscal.h"
#include "fiscal/documento/windows/uFiscalGerar.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/peers/peerEmissor.h"
#include "fiscal/cenarioEmissao.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
using Estado = EmissaoFiscal::Estado;

// Holds one sale, one emitter process and one window per test. The window is built but not shown,
// so a test can still change its options; the emission starts when the window is activated.
class JanelaEmissao : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: banco() and the folders used below depend on what it sets up.
        BancoModeloFixture::SetUp();
        c.db = banco();
        prepararEmissorTeste();
        operacaoNFCeTeste(c);
        vendaNFCeTeste(c, "v1", 2);
        // Leaves the sale finished but without its document. Tests read this mark back: 65 means
        // still to be issued, 0 means nothing pending.
        marcarNotaPendente(banco(), "v1", 65);
        QString erro;
        ASSERT_TRUE(peer.iniciar(pastasEmissor().emissor, &erro)) << erro.toStdString();
        janela = std::make_unique<TformFiscalGerar>();
        janela->comercioid = "v1";
        janela->modelonfe = 65;
        // The emitter already runs as the peer, so the window must not start another one, and the
        // CPF question is answered with an empty text instead of opening a dialog.
        janela->opcoes.iniciarEmissor = [] {};
        janela->opcoes.perguntarCPF = [] { return QString(); };
        // Short waits keep the cases without an answer quick: the generation delays add up to 300
        // ms and the send delays to 400 ms. A test with a slower answer has to set longer ones.
        janela->opcoes.atrasosGeracao = {100, 100, 100};
        janela->opcoes.atrasosEnvio = {100, 100, 100, 100};
        janela->opcoes.protocoloPrimeiraMs = 100;
        janela->opcoes.protocoloRestoMs = 300;
        // The stand-in here has no print server: its print refusal is the last test's case.
        janela->opcoes.avisarFalhaImpressao = false;
    }
    // The window goes first, while the emitter and the database that its emission uses still
    // exist.
    void TearDown() override
    {
        janela.reset();
        peer.parar();
        BancoModeloFixture::TearDown();
    }
    // Shown; true once the emission came to rest (closed, or waiting for the operator).
    bool emitir()
    {
        // The emission object may not exist yet on the first checks, hence the null test. A
        // running task is never rest, even if the state looks idle; a hidden window without a task
        // is. The result is false when the wait runs out.
        ativarJanela(janela.get());
        return esperarAte([&] {
            const auto* e = janela->emissao();
            return e && !e->tarefaAtiva() &&
                   (!janela->isVisible() || e->estado() == Estado::Ocioso || e->estado() == Estado::SemXML);
        });
    }
    QString log() const { return janela->log->toPlainText(); }
    // Names in the order the emitter received them, so a test can compare the whole sequence and
    // not just its members.
    QStringList comandos() const
    {
        QStringList r;
        for (const QJsonObject& o : peer.comandos()) r << o.value("comando").toString();
        return r;
    }
    CenarioFiscal c;
    PeerEmissor peer;
    std::unique_ptr<TformFiscalGerar> janela;
};

// The full path of an authorised sale, followed by two more windows on the same sale, which by
// then has its key and goes straight to printing.
TEST_F(JanelaEmissao, AutorizadaGravaImprimeEFecha)
{
    // Replaces the empty answer of the fixture, so the number must show up both in the log and in
    // the file generated for the emitter.
    janela->opcoes.perguntarCPF = [] { return QString("12345678909"); };
    ASSERT_TRUE(emitir()) << log().toStdString();
    EXPECT_FALSE(janela->isVisible()) << log().toStdString();
    EXPECT_EQ(janela->emissao()->estado(), Estado::Concluida);
    const QVariantMap v = linhaSQL(banco(), "comercios", "v1");
    EXPECT_EQ(v.value("status").toInt(), 1);
    EXPECT_EQ(v.value("chavenfe").toString(), janela->emissao()->chave());
    // The row changed by the authorisation is left as not synchronised, and the pending mark goes
    // from 65 to 0.
    EXPECT_EQ(v.value("sincronizado").toInt(), 0);
    EXPECT_EQ(modeloNotaPendente(banco(), "v1"), 0);
    for (const char* l : {"CPF incluso na nota: 12345678909", "Arquivo XML gerado com sucesso!", "Motivo: 100 - Autorizado",
                          "Sucesso ao emitir nota fiscal. Libera sequência!"})
        EXPECT_TRUE(log().contains(QString::fromUtf8(l))) << l << "\n" << log().toStdString();
    // The window may already be closed before the last command is recorded, so the count is
    // awaited before the list is compared.
    ASSERT_TRUE(peer.esperarComandos(5));
    EXPECT_EQ(comandos(), QStringList({"NFE.StatusServico", "NFe.CriarNFe", "NFE.ENVIARNFE", "NFE.ImprimirDanfe",
                                       "NFe.ImprimirDANFEPDF"}));
    EXPECT_TRUE(lerINIString("Destinatario", "CNPJ", pastasEmissor().trabalho + "nfini/v1.ini", "").contains("12345678909"));

    // A sale that has its key only prints, and the window closes without generating anything.
    auto outra = std::make_unique<TformFiscalGerar>();
    // The model is not set here: the sale's stored key is enough to print.
    outra->comercioid = "v1";
    outra->opcoes.avisarFalhaImpressao = false;
    ativarJanela(outra.get());
    EXPECT_TRUE(esperarAte([&] { return !outra->isVisible(); }));
    ASSERT_TRUE(peer.esperarComandos(7));
    // Skips the five commands of the first window; the two that follow make the seven awaited
    // above.
    EXPECT_EQ(comandos().mid(5), QStringList({"NFE.ImprimirDanfe", "NFe.ImprimirDANFEPDF"}));

    // The emitter that cannot print (here it has no print server) says so, and the window,
    // which closes by itself, tells the operator.
    msgs->esperar(Tipo::Avisar, "A nota fiscal foi autorizada, mas o DANFE não foi impresso.\r\rERRO:");
    // The warning option stays at its default here, which is what lets the print refusal reach the
    // operator.
    auto semFila = std::make_unique<TformFiscalGerar>();
    semFila->comercioid = "v1";
    ativarJanela(semFila.get());
    EXPECT_TRUE(esperarAte([&] { return !semFila->isVisible(); }));
    msgs->verificarConsumidas();
}

// At start the pending attempts are consulted on a task: with the emitter frozen the GUI thread
// runs on, and the outcome is told once the emitter answers.
TEST_F(JanelaEmissao, PendenciasDoInicioConsultadasSemPrenderAJanela)
{
    // With the answers held back, the emission below ends without authorisation but leaves its
    // attempt, with the key, in the database.
    ASSERT_TRUE(peer.autoridade({{"reter", true}}));
    OpcoesEmissaoFiscal o = janela->opcoes;
    QString log;
    EXPECT_FALSE(emitirNotaFiscalSemJanela("v1", 65, o, &log)) << log.toStdString();
    const QString chave = valorSQL(banco(), "SELECT \"chavenfe\" FROM \"fiscaltentativas\" WHERE \"comercioid\" = 'v1'").toString();
    ASSERT_EQ(chave.size(), 44);
    // Authorised meanwhile; its Logs file made again without the protocol, so that only the
    // consultation can tell.
    ASSERT_TRUE(peer.autoridade({}));
    // Both waits come before the file is replaced. Otherwise the emitter could still be writing
    // its own result and put the protocol back over the prepared file.
    ASSERT_TRUE(esperarAte([&] { return peer.autorizadas().size() == 1; }));
    ASSERT_TRUE(esperarAte([&] { return !procurarArquivo(pastasEmissor().emissor, "SAI.TXT").isEmpty(); }));
    ASSERT_TRUE(gravarArquivoInteiro(pastasEmissor().logs() + chave + "-nfe.xml",
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                     "<infNFe Id=\"NFe" + chave.toLatin1() + "\" versao=\"4.00\"/></NFe>"));
    // A stopped process keeps its files and its pid but answers nothing, so the consultation
    // started below cannot finish until SIGCONT.
    ASSERT_EQ(::kill(pid_t(peer.pid()), SIGSTOP), 0);

    msgs->esperar(Tipo::Informar, "1 nota(s) fiscal(is) pendente(s) já autorizada(s) pela SEFAZ foi(ram) registrada(s)");
    concluirPendenciasFiscaisSemBloquear(60000);
    int voltas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++voltas; });
    relogio.start(10);
    // Five ticks of a 10 ms timer can only be counted if the event loop keeps turning while the
    // consultation waits.
    ASSERT_TRUE(esperarAte([&] { return voltas >= 5; }));
    // Nothing may be recorded or told on a guess while the emitter is silent.
    EXPECT_TRUE(linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString().isEmpty());
    EXPECT_FALSE(msgs->houve("registrada"));

    ASSERT_EQ(::kill(pid_t(peer.pid()), SIGCONT), 0);
    ASSERT_TRUE(esperarAte([&] { return msgs->houve("registrada"); }, 60000));
    msgs->verificarConsumidas();
    // The key is the one of the first attempt: the sale was settled by consultation and no second
    // document was issued.
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString(), chave);
    EXPECT_EQ(modeloNotaPendente(banco(), "v1"), 0);
}

// Authorised, the print's answer is awaited while the emitter holds the print: the window's
// loop runs, it cannot be closed, its commands are off and the PDF waits; the refusal that then
// comes is logged after the print's line and told, and the window closes after the PDF.
TEST_F(JanelaEmissao, RespostaDaImpressaoAguardadaSemPrenderAJanela)
{
    // Only the print is left unanswered; status, generation and sending follow their normal
    // course.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ImprimirDanfe"}, {"acao", "semResposta"}}}));
    janela->opcoes.avisarFalhaImpressao = true;
    ativarJanela(janela.get());
    // Status, creation, sending and print make four. The PDF would be the fifth, so a count that
    // stays at 4 shows that it waits.
    ASSERT_TRUE(esperarAte([&] { return peer.comandos().size() == 4; })) << log().toStdString();
    EXPECT_EQ(comandos().last(), "NFE.ImprimirDanfe");
    // The loop is free: the emission's own queued steps have run, and a timer fires.
    bool disparou = false;
    QTimer::singleShot(0, janela.get(), [&] { disparou = true; });
    ASSERT_TRUE(esperarAte([&] { return disparou; }));
    // The pointer remains good after the window closes, because closing hides the form and the
    // fixture still owns it.
    const EmissaoFiscal* e = janela->emissao();
    EXPECT_EQ(e->estado(), Estado::Imprimindo);
    EXPECT_TRUE(e->tarefaAtiva());
    EXPECT_TRUE(e->autorizada());
    // The key is stored before the print is answered, so a print that fails cannot lose the
    // authorisation.
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString(), e->chave());
    for (QPushButton* b : {janela->btnGerarXML, janela->btnEnviarXML, janela->btmImprimirDANFE}) EXPECT_FALSE(b->isEnabled());
    // Tries the key, the release tick and a direct close in turn; none may hide the window or send
    // another command while the task runs.
    teclaJanela(janela.get(), Qt::Key_Escape);
    janela->emissao()->liberar();
    janela->close();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(peer.comandos().size(), 4);

    msgs->esperar(Tipo::Avisar, "A nota fiscal foi autorizada, mas o DANFE não foi impresso.\r\rERRO: Impressora indisponível");
    // The test writes the answer in the emitter's place, in Windows-1252 because the text has an
    // accent and the window must read it in that encoding.
    ASSERT_TRUE(gravarArquivoInteiro(pastasEmissor().emissor + kArquivoResposta,
                                     paraWindows1252("ERRO: Impressora indisponível\r\n")));
    ASSERT_TRUE(esperarAte([&] { return !janela->isVisible(); })) << log().toStdString();
    msgs->verificarConsumidas();
    EXPECT_EQ(e->estado(), Estado::Concluida);
    // indexOf gives -1 for a missing text, so the first position is checked on its own before the
    // two are compared for order.
    const qsizetype impressao = log().indexOf("NFE.ImprimirDanfe("), falha = log().indexOf("ERRO: Impressora indisponível");
    EXPECT_GE(impressao, 0) << log().toStdString();
    EXPECT_GT(falha, impressao) << log().toStdString();
    ASSERT_TRUE(peer.esperarComandos(5, kGuardaEsperaMs));
    EXPECT_EQ(comandos().last(), "NFe.ImprimirDANFEPDF");
}

// A refusal leaves the sale finished, without key and still pending, and the same window can send
// it again.
TEST_F(JanelaEmissao, RecusadaInformaEFicaComGerarEEnviar)
{
    // The script covers one send: the second, made by the button further down, is answered with an
    // authorisation.
    peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ENVIARNFE"}, {"cStat", "778"}, {"xMotivo", "Rejeicao: NCM invalido"}}});
    msgs->esperar(Tipo::Informar, "778 - Rejeicao: NCM invalido");
    ASSERT_TRUE(emitir()) << log().toStdString();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->emissao()->estado(), Estado::Ocioso);
    EXPECT_TRUE(janela->btnGerarXML->isEnabled());
    EXPECT_TRUE(janela->btnEnviarXML->isEnabled());
    EXPECT_FALSE(janela->btmImprimirDANFE->isEnabled());
    EXPECT_TRUE(linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString().isEmpty());
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v1").value("status").toInt(), 1); // stays finished
    EXPECT_EQ(modeloNotaPendente(banco(), "v1"), 65);

    // Sent again from the window: authorised this time.
    janela->btnEnviarXML->click();
    EXPECT_TRUE(esperarAte([&] { return !janela->isVisible(); })) << log().toStdString();
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString().size(), 44);
}

// The operator declines the next number (the false below), so the window closes and the sale keeps
// its pending mark of 65 for a later attempt.
TEST_F(JanelaEmissao, DuplicadaOfereceARecuperacaoEFecha)
{
    peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ENVIARNFE"}, {"cStat", "539"}}});
    msgs->esperar(Tipo::Informar, "539 - Rejeicao: Duplicidade de NF-e")
        .esperar(Tipo::Confirmar, "Deseja passar para a numeração seguinte?", false);
    ASSERT_TRUE(emitir()) << log().toStdString();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(modeloNotaPendente(banco(), "v1"), 65);
}

// Silence after a send is not a refusal. The window stays open with its commands back, and Escape
// closes it because no task runs any more.
TEST_F(JanelaEmissao, SemRespostaDoEnvioFicaParaTentarDeNovo)
{
    peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ENVIARNFE"}, {"acao", "semResposta"}}});
    ASSERT_TRUE(emitir()) << log().toStdString();
    EXPECT_TRUE(janela->isVisible());
    // The emitter took the send and said nothing: the document may exist, so it is pending,
    // to be consulted, not "not sent".
    EXPECT_TRUE(log().contains("a nota fica pendente e será consultada antes de uma nova emissão")) << log().toStdString();
    EXPECT_FALSE(log().contains("Arquivo XML não foi enviado, verifique se o ACBR Monitor está aberto!"));
    EXPECT_TRUE(janela->btnGerarXML->isEnabled());
    teclaJanela(janela.get(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
}

// Without an XML there is nothing to send, so both commands stay off and closing is what remains.
TEST_F(JanelaEmissao, GeracaoSemXMLSoDeixaFechar)
{
    peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFe.CriarNFe"}, {"acao", "semResposta"}}});
    ASSERT_TRUE(emitir()) << log().toStdString();
    EXPECT_EQ(janela->emissao()->estado(), Estado::SemXML);
    EXPECT_TRUE(log().contains("Arquivo XML não foi gerado confira o motivo abaixo:"));
    EXPECT_FALSE(janela->btnGerarXML->isEnabled());
    EXPECT_FALSE(janela->btnEnviarXML->isEnabled());
    teclaJanela(janela.get(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(JanelaEmissao, RespostaLentaNaoDeixaFecharDuranteAEspera)
{
    peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ENVIARNFE"}, {"atrasoMs", 1500}}});
    // The fixture's 400 ms of send delays would run out before the 1500 ms answer. These add up to
    // 6700 ms, so the reply arrives within the wait.
    janela->opcoes.atrasosEnvio = {200, 500, 1000, 2000, 3000};
    ativarJanela(janela.get());
    ASSERT_TRUE(esperarAte([&] { return janela->emissao() && janela->emissao()->estado() == Estado::AguardandoResposta; }));
    // Repeated so that an earlier attempt to close cannot have weakened the block for the next
    // one.
    for (int i = 0; i < 3; ++i) {
        teclaJanela(janela.get(), Qt::Key_Escape);
        janela->close();
        janela->emissao()->liberar(); // the release tick does not open a running wait
        EXPECT_TRUE(janela->isVisible());
    }
    EXPECT_FALSE(janela->btnEnviarXML->isEnabled());
    EXPECT_TRUE(esperarAte([&] { return !janela->isVisible(); })) << log().toStdString();
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString().size(), 44);
}
}

namespace {
// Nothing to issue: the message in a box and the window closes, with nothing left to click.
TEST_F(JanelaEmissao, VendaOuOperacaoAusenteAvisaEFecha)
{
    // One sale that does not exist and one that exists but points to a missing operation.
    const struct
    {
        const char* venda;
        const char* mensagem;
    } casos[] = {{"naoexiste", "Erro: Negociação não localizada no seu banco de dados"},
                 {"semoperacao", "Erro: Operação não localizada no seu banco de dados"}};
    vendaNFCeTeste(c, "semoperacao");
    atualizarLinha(banco(), "comercios", "semoperacao", {{"operacaoid", "apagada"}});
    for (const auto& k : casos) {
        SCOPED_TRACE(k.venda);
        // Each case needs a fresh window, since the previous one has closed. The new one starts
        // with default options, so the emitter's start is disabled again.
        janela = std::make_unique<TformFiscalGerar>();
        janela->comercioid = k.venda;
        janela->opcoes.iniciarEmissor = [] {};
        msgs->esperar(Tipo::Erro, QString::fromUtf8(k.mensagem));
        ASSERT_TRUE(emitir());
        EXPECT_FALSE(janela->isVisible());
        EXPECT_TRUE(log().contains(QStringLiteral("Erro #916: ") + QString::fromUtf8(k.mensagem)));
        msgs->verificarConsumidas();
    }
    // Checked after both cases: the emission stops before anything is asked of the emitter.
    EXPECT_TRUE(peer.comandos().isEmpty());
}

// A click on the log lets the operator edit it.
TEST_F(JanelaEmissao, CliqueNoLogOTornaEditavel)
{
    EXPECT_TRUE(janela->log->isReadOnly());
    // The click goes to the viewport, the child that receives the mouse in a scrolling text
    // widget.
    QTest::mouseClick(janela->log->viewport(), Qt::LeftButton);
    EXPECT_FALSE(janela->log->isReadOnly());
}
}

namespace {
// The print button names the document the window issues.
TEST_F(JanelaEmissao, BotaoDeImpressaoNomeiaODocumento)
{
    const struct
    {
        int modelo;
        const char* legenda;
    } casos[] = {{65, "Imprimir NFC-e"}, {55, "Imprimir NF-e"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.modelo);
        janela = std::make_unique<TformFiscalGerar>();
        // An absent sale ends each round with its error box, so the caption can be checked without
        // issuing a document.
        janela->comercioid = "naoexiste";
        janela->modelonfe = k.modelo;
        janela->opcoes.iniciarEmissor = [] {};
        // Announced before the window is shown, as the box may open during the activation itself.
        msgs->esperar(Tipo::Erro, "Negociação não localizada");
        ativarJanela(janela.get());
        EXPECT_EQ(janela->btmImprimirDANFE->text(), k.legenda);
        // Activates the window again and waits until it has closed, so the message is consumed
        // before the next round.
        ASSERT_TRUE(emitir());
        msgs->verificarConsumidas();
    }
}
}
