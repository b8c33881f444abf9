/*
 * Drives the emitter's file-based command protocol end to end against a separate peer process. A
 * command enters the folder's queue, which writes it to a command file; the peer takes that file
 * and leaves answer files, and the waits return their paths to the XML and INI readers. Peer
 * misbehaviour (delays, silence, torn files, chosen statuses) is scripted before the command it
 * should affect is sent, since unfiltered script entries are used up in command order. The
 * remaining tests need no peer: file lookup and encoding, the certificate password, and the
 * unpacking of an installer archive.
 */
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/funcaoACBrCertificadoCriptografiaBruta.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/emissor/instaladorEmissor.h"
#include "core/settings/funcaoConfigINI.h"
#include "support/fixtures.h"
#include "support/peers/peerEmissor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QThread>
#include <QtConcurrent>

#include <csignal>
#include <functional>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {
// The document INI of an NF-e as the program writes it: the key the emitter builds from it is
// 35 2612 12345678000195 55 001 000000042 1 00010042 and its modulo-11 digit 3.
const char* const kChave55 = "35261212345678000195550010000000421000100423";

// The defaults must stay in step with kChave55: number 42 becomes 000000042 in the key, code 10042
// becomes 00010042 and the date gives 2612. Changing one of them changes the name of the XML the
// tests look for.
QByteArray iniDocumento(const QString& mod = "55", const QString& nNF = "42", const QString& cNF = "10042")
{
    // Model 65 names the issuer's number and the emission date differently from the other models,
    // so both key names are chosen here.
    const QString cnpj = mod == "65" ? "CNPJ" : "CNPJCPF";
    const QString data = mod == "65" ? "dEmi" : "dhEmi";
    // The multi-argument arg() fills %1 to %5 in one pass, in the order cNF, mod, nNF, date key,
    // CNPJ key. The text holds accented letters and leaves as Latin-1, one byte for each of them.
    return QStringLiteral("[Identificacao]\r\ncNF=%1\r\nnatOp=Venda de Mercadoria\r\nmod=%2\r\nserie=001\r\nnNF=%3\r\n%4=17/12/"
                          "2026 10:00:00\r\ntpAmb=2\r\ntpEmis=1\r\n[Emitente]\r\n%5=12345678000195\r\nxNome=Padaria São "
                          "João\r\nIE=123456789110\r\nCRT=1\r\nxLgr=RUA DAS FLORES\r\nnro=100\r\nxBairro=CENTRO\r\n"
                          "cMun=3550308\r\nxMun=SAO PAULO\r\nCEP=01001000\r\ncUF=35\r\nUF=SP\r\n[Produto001]\r\ncProd=1\r\n"
                          "xProd=PAO\r\nNCM=19059090\r\nCFOP=5102\r\nuCom=UN\r\nqCom=1\r\nvUnCom=10\r\nvProd=10\r\n"
                          "[ICMS001]\r\nCSOSN=102\r\n[Total]\r\nvProd=10,00\r\nvNF=10,00\r\n[pag001]\r\ntPag=01\r\nvPag=10\r\n")
        .arg(cNF, mod, nNF, data, cnpj)
        .toLatin1();
}

// Short schedules of the same shape as the emitter's, so a lost answer ends in a second.
const QList<int> kGeracaoCurta{50, 50, 50, 50, 50, 50, 50, 50};
// The number of entries matters as much as the delays: the lost-answer test expects 7 log lines
// from the eight generation steps, and 10 or 11 from these eleven, so adding or dropping a step
// breaks its counts.
const QList<int> kEnvioCurto{50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};

// Gives each test its own emitter folder with a running peer, plus the shorthand to send a command
// and to locate a document's XML.
class Emissor : public PastaTesteFixture
{
protected:
    // The base fixture goes first because the emitter paths are derived from its test folder, and
    // the folder must exist before the peer starts in it. A failed ASSERT here makes GoogleTest
    // skip the test body, but TearDown still runs. The take-over deadline is set through one
    // daPasta() call and used through later ones, so it relies on a folder giving the same queue
    // each time.
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        p = pastasEmissor();
        QDir().mkpath(p.emissor);
        QString erro;
        ASSERT_TRUE(peer.iniciar(p.emissor, &erro)) << erro.toStdString();
        FilaEmissor::daPasta(p.emissor).definirPrazoTomadaMs(20000);
    }
    void TearDown() override
    {
        // The peer stops first, so no process is still working in the folder when the base fixture
        // tears down.
        peer.parar();
        PastaTesteFixture::TearDown();
    }
    // Returns once the queue has an outcome for the command. The gravado flag says that the
    // command file was written, not that the emitter answered: it is true even with no peer
    // running. Callers that need the answer follow this with one of the waits.
    ResultadoEnvioEmissor enviar(const ComandoEmissor& c) { return FilaEmissor::daPasta(p.emissor).enviarEEsperar(c); }
    // Leaves a generated XML in the logs folder for tests that go on to send it, and counts as the
    // peer's first command. It uses EXPECT because the ASSERT macros need a function returning
    // void, so a failure here is reported but the caller carries on.
    QString criarNFe(const QByteArray& ini = iniDocumento())
    {
        const QString caminhoIni = p.trabalho + "nfini/venda1.INI";
        QDir().mkpath(p.trabalho + "nfini");
        QFile f(caminhoIni);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        // Closed before the command names it: QFile buffers its writes, and the peer could
        // otherwise read an incomplete INI.
        f.close();
        EXPECT_TRUE(enviar(comandoCriarNFe(caminhoIni)).gravado);
        EXPECT_TRUE(esperarGeracao(p.emissor, [](const QString&) {}));
        return caminhoIni;
    }
    // Only builds the path, so it also serves tests in which the document was never generated.
    QString xmlDoDocumento(const QString& chave) const { return p.logs() + chave + "-nfe.xml"; }

    PastasEmissor p;
    PeerEmissor peer;
};

// A relative folder is resolved against the program's folder, an absolute one is kept, and both
// gain a final slash. The archive folder has no setting here and follows the emitter's.
TEST_F(Emissor, PastasSaoConfiguracoesComPadraoAoLadoDoPrograma)
{
    EXPECT_EQ(p.emissor, pasta() + "ACBrMonitorPLUS/");
    EXPECT_EQ(p.trabalho, pasta());
    EXPECT_EQ(p.arquivos, pasta() + "ACBrMonitorPLUS/Arqs/");
    ASSERT_TRUE(gravarINIValores("EmissorFiscal", {{"Pasta", "emissor"}, {"PastaTrabalho", "/tmp/trabalho"}},
                                 "emitente.ini"));
    // p still holds the paths read in SetUp; a second call must see the INI written since then.
    const PastasEmissor outra = pastasEmissor();
    EXPECT_EQ(outra.emissor, pasta() + "emissor/");
    EXPECT_EQ(outra.trabalho, "/tmp/trabalho/");
    EXPECT_EQ(outra.arquivos, pasta() + "emissor/Arqs/");
}

// The XML is named by the key built from the INI's content, so venda1 does not appear in its name.
TEST_F(Emissor, CriarNFeGeraOXmlComAChaveDoIniEOSaiTxt)
{
    QStringList log;
    const QString ini = p.trabalho + "nfini/venda1.INI";
    QDir().mkpath(p.trabalho + "nfini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(iniDocumento());
    f.close();
    const ResultadoEnvioEmissor r = enviar(comandoCriarNFe(ini));
    ASSERT_TRUE(r.gravado) << r.erro.toStdString();
    EXPECT_TRUE(esperarGeracao(p.emissor, [&](const QString& l) { log << l; }));
    EXPECT_TRUE(QFile::exists(xmlDoDocumento(kChave55)));
    // The peer records commands in its own process, so the test waits for the first record before
    // indexing the list.
    ASSERT_TRUE(peer.esperarComandos(1));
    EXPECT_EQ(peer.comandos().at(0).value("linha").toString(), "NFe.CriarNFe(\"" + ini + "\",1,1)");
}

// Follows one synchronous send through its three traces: the batch answer, the protocol added to
// the document itself, and the archived copy.
TEST_F(Emissor, EnvioSincronoAutorizaArquivaERespondeNoLote)
{
    criarNFe();
    QStringList log;
    ASSERT_TRUE(enviar(comandoEnviarNFe(xmlDoDocumento(kChave55), true)).gravado);
    // This flag must match the one given to comandoEnviarNFe: true waits for the batch answer
    // 1-pro-lot.xml, false for the receipt 1-rec.xml.
    const QString lote = esperarEnvio(p.emissor, true, [&](const QString& l) { log << l; });
    ASSERT_TRUE(lote.endsWith("Logs/1-pro-lot.xml")) << lote.toStdString();
    RespostaProtocolo r;
    QString erro;
    ASSERT_TRUE(lerProtocolo(lote, &r, &erro)) << erro.toStdString();
    EXPECT_EQ(r.cStat, "100");
    EXPECT_EQ(r.xMotivo, "Autorizado o uso da NF-e");
    // The authorised document now holds its protocol, and the archive keeps a copy by month.
    RespostaProtocolo doc;
    ASSERT_TRUE(lerProtocolo(xmlDoDocumento(kChave55), &doc, &erro)) << erro.toStdString();
    EXPECT_EQ(doc.cStat, "100");
    // The folder 202612 comes from the document's date, 17/12/2026, and not from the day the test
    // runs.
    EXPECT_TRUE(QFile::exists(p.arquivos + "12345678000195/NFe/202612/NFe/" + kChave55 + "-nfe.xml"));
    // The answer text of SAI.TXT ends the log.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains("CStat=100"));
}

// An asynchronous send takes two waits: the first yields only a receipt, and the number read from
// it is the key to the second, which yields the protocol.
TEST_F(Emissor, EnvioAssincronoDaOReciboEOProtocoloPeloNumeroDoRecibo)
{
    criarNFe();
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ENVIARNFE"}, {"nRec", "351000012345678"}}}));
    ASSERT_TRUE(enviar(comandoEnviarNFe(xmlDoDocumento(kChave55), false)).gravado);
    const QString recibo = esperarEnvio(p.emissor, false, [](const QString&) {});
    ASSERT_TRUE(recibo.endsWith("Logs/1-rec.xml"));
    QString nRec;
    // The list is the path of nested elements, from the root down to the one whose text is wanted.
    ASSERT_TRUE(lerValorXML(recibo, {"retEnviNFe", "infRec", "nRec"}, &nRec));
    EXPECT_EQ(nRec, "351000012345678");
    const QString protocolo = esperarProtocolo(p.emissor, nRec, [](const QString&) {});
    ASSERT_FALSE(protocolo.isEmpty());
    RespostaProtocolo r;
    ASSERT_TRUE(lerProtocolo(protocolo, &r));
    EXPECT_EQ(r.cStat, "100");
}

// Each refusal must reach the reader with its status and reason unchanged. Only 539 asks for
// number recovery: there the number is already in use under a different access key.
TEST_F(Emissor, RespostasRoteirizadasDoEnvio)
{
    struct Caso
    {
        const char* cStat;
        const char* xMotivo;
        bool recuperaNumero;
    };
    // 204 is this very key authorised before: settled by consulting it, never a new number.
    const Caso casos[] = {{"204", "Rejeicao: Duplicidade de NF-e", false},
                          {"539", "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso", true},
                          {"301", "Uso Denegado: Irregularidade fiscal do emitente", false}};
    // One document serves all the cases, since a refusal leaves it without a protocol and it can
    // be sent again.
    criarNFe();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cStat);
        // Loaded after criarNFe and once per pass, so the single entry is used by the send below
        // and not by the creation command.
        ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"cStat", c.cStat}, {"xMotivo", c.xMotivo}}}));
        ASSERT_TRUE(enviar(comandoEnviarNFe(xmlDoDocumento(kChave55), true)).gravado);
        const QString lote = esperarEnvio(p.emissor, true, [](const QString&) {});
        RespostaProtocolo r;
        ASSERT_TRUE(lerProtocolo(lote, &r));
        // The cases have different statuses, so an answer left over from the previous pass would
        // fail here.
        EXPECT_EQ(r.cStat, c.cStat);
        EXPECT_EQ(r.xMotivo, c.xMotivo);
        EXPECT_EQ(cStatRecuperarNumero(r.cStat), c.recuperaNumero);
    }
    // A refused document is not authorised.
    RespostaProtocolo doc;
    EXPECT_FALSE(lerProtocolo(xmlDoDocumento(kChave55), &doc));
}

// Tells apart two silences: a command that was taken but never answered, and one that was never
// taken. The operator's log lines differ between them.
TEST_F(Emissor, RespostaPerdidaTerminaAsEsperasComAsLinhasDoOperador)
{
    // One silent entry for the creation and one for the first send. The INI named below is never
    // written, which does not matter because the peer gives no answer.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"acao", "semResposta"}}, QJsonObject{{"acao", "semResposta"}}}));
    QStringList log;
    ASSERT_TRUE(enviar(comandoCriarNFe(p.trabalho + "nfini/x.INI")).gravado);
    EXPECT_FALSE(esperarGeracao(p.emissor, [&](const QString& l) { log << l; }, kGeracaoCurta));
    ASSERT_EQ(log.size(), 7);
    EXPECT_TRUE(log.first().endsWith(" - Verificação N° 01"));
    EXPECT_TRUE(log.last().endsWith(" - Verificação N° 07"));

    log.clear();
    ASSERT_TRUE(enviar(comandoEnviarNFe(xmlDoDocumento(kChave55), true)).gravado);
    EXPECT_TRUE(esperarEnvio(p.emissor, true, [&](const QString& l) { log << l; }, kEnvioCurto).isEmpty());
    // The emitter took the send: it waits on the authority, which the emission tells; no line
    // blames the connection.
    ASSERT_EQ(log.size(), 10);
    EXPECT_TRUE(log.last().endsWith(" - Aguardando comunicação com a Sefaz... 10"));

    // A send the emitter never took was not sent.
    log.clear();
    // SIGSTOP freezes the peer without ending it: the process still exists but cannot take the
    // command file.
    ASSERT_EQ(::kill(pid_t(peer.pid()), SIGSTOP), 0);
    // Only the validity of the future is checked; what became of the command is read from the log
    // of the wait below.
    ASSERT_TRUE(FilaEmissor::daPasta(p.emissor).enviar(comandoEnviarNFe(xmlDoDocumento(kChave55), true)).isValid());
    EXPECT_TRUE(esperarEnvio(p.emissor, true, [&](const QString& l) { log << l; }, kEnvioCurto).isEmpty());
    // Resumed before the next ASSERT, so that a failure there cannot leave a frozen process for
    // TearDown to stop.
    ASSERT_EQ(::kill(pid_t(peer.pid()), SIGCONT), 0);
    // One line more than for the send that was taken, and that last line says the XML was not
    // sent.
    ASSERT_EQ(log.size(), 11);
    EXPECT_TRUE(log.last().endsWith(" - Arquivo XML não foi enviado. Verifique sua conexão de Internet e o motivo do erro..."));
}

// Each wait of the emitter's answers (the generation, the send, an asynchronous send's
// protocol) ends at once, saying so, when the folder's emitter program is gone.
TEST_F(Emissor, EsperasTerminamQuandoOEmissorPara)
{
    // The fixture's peer gives way to one started from a program file inside the emitter folder,
    // under the name kExecutavelEmissor.
    peer.parar();
    const QString exe = QDir(p.emissor).filePath(QLatin1String(kExecutavelEmissor));
    // QFile::copy refuses to overwrite, so any file already at that path is removed first.
    QFile::remove(exe);
    ASSERT_TRUE(QFile::copy(caminhoBinario("quorvel-peer-emissor"), exe));
    ASSERT_TRUE(QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The second step lasts two minutes. A wait that failed to notice the dead process would sit
    // through it and break the 120000 ms limit checked below.
    const QList<int> longa{100, 120000};
    // Brings three waits with different results to one shape: the generation wait returns a bool,
    // while the other two return a path that is empty when no answer came.
    const struct
    {
        const char* espera;
        std::function<bool(QString*)> esperar; // true when an answer came
    } casos[] = {
        {"geração", [&](QString* parou) { return esperarGeracao(p.emissor, [](const QString&) {}, longa, parou); }},
        {"envio", [&](QString* parou) { return !esperarEnvio(p.emissor, true, [](const QString&) {}, longa, parou).isEmpty(); }},
        {"protocolo",
         [&](QString* parou) { return !esperarProtocolo(p.emissor, "351", [](const QString&) {}, 100, 120000, parou).isEmpty(); }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.espera);
        QString erro;
        ASSERT_TRUE(peer.iniciar(p.emissor, &erro, exe)) << erro.toStdString();
        // SIGKILL cannot be caught, so the process gets no chance to tidy up or leave an answer.
        ASSERT_EQ(::kill(pid_t(peer.pid()), SIGKILL), 0);
        QElapsedTimer relogio;
        relogio.start();
        QString parou;
        EXPECT_FALSE(k.esperar(&parou));
        EXPECT_LT(relogio.elapsed(), 120000);
        EXPECT_TRUE(parou.contains("parou enquanto atendia o comando")) << parou.toStdString();
        // The process is already dead, but the peer object still has to be reset before the next
        // case starts another one.
        peer.parar();
    }
}

// A wait reports only that the answer file is there; whether its content can be read is for the
// XML reader to decide.
TEST_F(Emissor, RespostaLentaELidaAoChegarERespostaRasgadaEErroDeLeitura)
{
    criarNFe();
    // The entries are used in order: the first send is answered after 400 ms, the second with a
    // torn file.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"atrasoMs", 400}}, QJsonObject{{"acao", "rasgado"}}}));
    ASSERT_TRUE(enviar(comandoEnviarNFe(xmlDoDocumento(kChave55), true)).gravado);
    QStringList log;
    const QString lote = esperarEnvio(p.emissor, true, [&](const QString& l) { log << l; });
    ASSERT_FALSE(lote.isEmpty());
    RespostaProtocolo r;
    ASSERT_TRUE(lerProtocolo(lote, &r));
    EXPECT_EQ(r.cStat, "100");

    ASSERT_TRUE(enviar(comandoEnviarNFe(xmlDoDocumento(kChave55), true)).gravado);
    const QString rasgado = esperarEnvio(p.emissor, true, [](const QString&) {});
    ASSERT_FALSE(rasgado.isEmpty());
    QString valor, erro;
    // The path was returned, yet the reader must fail with a message instead of giving a partial
    // value.
    EXPECT_FALSE(lerValorXML(rasgado, {"retEnviNFe", "protNFe", "infProt", "cStat"}, &valor, &erro, 200));
    EXPECT_TRUE(erro.contains("XML inválido")) << erro.toStdString();
}

// Sends the remaining commands one after another and reads each answer from its own section of
// SAI.TXT.
TEST_F(Emissor, DemaisComandosDoVocabularioERespostasLidasComoIni)
{
    criarNFe();
    struct Caso
    {
        ComandoEmissor comando;
        const char* secao;
        const char* cStat;
    };
    // The order counts twice: the consultation depends on the earlier cancellation, and the checks
    // after the loop index the peer's list by position.
    const Caso casos[] = {
        {comandoStatusServico(), "Status", "107"},
        {comandoCancelarNFe(kChave55, "Venda cancelada pelo cliente"), "Cancelamento", "135"},
        {comandoEnviarEvento(p.trabalho + "nfini/cce-1.ini"), "Evento001", "135"},
        {comandoInutilizarNFe("12345678000195", "Falha de sistema", "2026", "55", "001", "10", "12"), "Inutilizacao", "102"},
        // Cancelled above: the consultation finds it so.
        {comandoConsultarNFe(xmlDoDocumento(kChave55)), "Consulta", "101"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.comando.linha.toStdString());
        ASSERT_TRUE(enviar(c.comando).gravado);
        ASSERT_FALSE(esperarArquivo(p.emissor, {"SAI.TXT"}, 10000).isEmpty());
        // Two of these statuses are 135 but sit in different sections, so the section name is part
        // of what is checked.
        EXPECT_EQ(lerRespostaINI(p.emissor, c.secao, "CStat"), c.cStat);
    }
    EXPECT_TRUE(QFile::exists(p.logs() + "1-ped-eve.xml"));
    EXPECT_TRUE(QFile::exists(p.logs() + QString(kChave55) + "-sit.xml"));
    ASSERT_TRUE(enviar(comandoImprimirEventoPDF(p.logs() + "1-ped-eve.xml")).gravado);
    // Seven commands: the creation, the five in the table and the event PDF. With the creation at
    // index 0, the number invalidation is at index 4.
    ASSERT_TRUE(peer.esperarComandos(7));
    const QList<QJsonObject> cmds = peer.comandos();
    EXPECT_EQ(cmds.at(4).value("linha").toString(), "NFE.InutilizarNFe( 12345678000195, Falha de sistema, 2026, 55, 001, 10, 12)");
    EXPECT_EQ(cmds.at(4).value("argumentos").toArray().size(), 7);
    EXPECT_FALSE(esperarArquivo(p.emissor, {"PDF/1-ped-eve.pdf"}, 10000).isEmpty());
}

// Both commands pass through the same command file, so the queue must hold the second back until
// the first has been taken; otherwise the print would be overwritten and lost.
TEST_F(Emissor, ImpressaoEPDFLogoEmSeguidaChegamOsDoisEmOrdem)
{
    const QString xml = xmlDoDocumento(kChave55);
    // The emitter is still busy with the print when the PDF is sent.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ImprimirDanfe"}, {"atrasoMs", 300}}}));
    FilaEmissor& fila = FilaEmissor::daPasta(p.emissor);
    QFuture<ResultadoEnvioEmissor> impressao = fila.enviar(comandoImprimirDanfe(xml));
    QFuture<ResultadoEnvioEmissor> pdf = fila.enviar(comandoImprimirDanfePDF(xml));
    // Waiting for the second is enough, as result() on the first blocks if it has not finished
    // yet.
    pdf.waitForFinished();
    EXPECT_TRUE(impressao.result().gravado);
    EXPECT_TRUE(pdf.result().gravado);
    ASSERT_TRUE(peer.esperarComandos(2));
    const QList<QJsonObject> cmds = peer.comandos();
    EXPECT_EQ(cmds.at(0).value("linha").toString(), "NFE.ImprimirDanfe(\"" + xml + "\", , , ,1)");
    EXPECT_EQ(cmds.at(1).value("linha").toString(), "NFe.ImprimirDANFEPDF(\"" + xml + "\")");
    // Blank positions count as arguments: the path, three empty ones and the final 1 make five.
    EXPECT_EQ(cmds.at(0).value("argumentos").toArray().size(), 5);
}

// A command file already in the folder belongs to whoever is writing it. The queue gives up with
// an error instead of replacing it, and the peer leaves it alone until its line is complete.
TEST_F(Emissor, ComandoRasgadoNaoEExecutadoNemSobrescrito)
{
    FilaEmissor& fila = FilaEmissor::daPasta(p.emissor);
    // Replaces the fixture's 20 seconds, so that the refusal comes after 300 ms.
    fila.definirPrazoTomadaMs(300);
    // A command file still being written, in lower case as some windows name it.
    const QString torto = p.emissor + "ent.txt";
    {
        // The inner scope destroys the QFile, which flushes and closes it, before the queue looks
        // at the folder.
        QFile f(torto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("NFE.StatusServico(");
    }
    const ResultadoEnvioEmissor r = fila.enviarEEsperar(comandoImprimirDanfe(xmlDoDocumento(kChave55)));
    EXPECT_FALSE(r.gravado);
    EXPECT_TRUE(r.erro.contains("não leu o comando anterior")) << r.erro.toStdString();
    EXPECT_TRUE(peer.comandos().isEmpty());
    {
        // Appending finishes the same line, which now reads NFE.StatusServico() with its line end
        // and can be executed.
        QFile f(torto);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(")\r\n");
    }
    ASSERT_FALSE(esperarArquivo(p.emissor, {"SAI.TXT"}, 10000).isEmpty());
    EXPECT_EQ(lerRespostaINI(p.emissor, "Status", "CStat"), "107");
    // Exactly one command ran: the refused print was dropped, not kept for later.
    ASSERT_EQ(peer.comandos().size(), 1);
    EXPECT_EQ(peer.comandos().at(0).value("comando").toString(), "NFE.StatusServico");
}

// The text argument holds a double quote, a closing parenthesis and a line break, which could end
// the argument or the command line early. The quote becomes an apostrophe, and CR and LF become
// one space each.
TEST_F(Emissor, ArgumentosDeTextoNaoMudamOComandoEVaoEmWindows1252)
{
    // With no peer running, the command file stays in place and its bytes can be inspected.
    peer.parar();
    const ComandoEmissor c = comandoCancelarNFe(kChave55, "Preço errado\"),NFE.StatusServico(\r\nx");
    ASSERT_TRUE(enviar(c).gravado);
    QFile f(p.emissor + "ENT.TXT");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith(")\r\n"));
    // The only line feed left is the one ending the command.
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_TRUE(bytes.contains("Pre\xE7o errado'),NFE.StatusServico(  x\",\"\")"));
    // Once started, the peer takes the waiting file. It must see three arguments, with the whole
    // reason still inside the second.
    ASSERT_TRUE(peer.iniciar(p.emissor));
    ASSERT_TRUE(peer.esperarComandos(1));
    const QJsonArray args = peer.comandos().at(0).value("argumentos").toArray();
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args.at(1).toString(), "Preço errado'),NFE.StatusServico(  x");
}

// Lookup ignores case in folder names as well as file names, and returns the path as spelled on
// disk, which matters on a case-sensitive file system.
TEST(ArquivosEmissor, NomesSemCaixaECodificacaoDoEmissor)
{
    QTemporaryDir d;
    QDir().mkpath(d.filePath("logs"));
    // Opening a temporary QFile for writing creates an empty file, and its destructor closes it at
    // the end of the statement.
    QFile(d.filePath("sai.txt")).open(QIODevice::WriteOnly);
    QFile(d.filePath("logs/1-REC.xml")).open(QIODevice::WriteOnly);
    EXPECT_EQ(procurarArquivo(d.path(), "SAI.TXT"), d.filePath("sai.txt"));
    EXPECT_EQ(procurarArquivo(d.path(), "Logs/1-rec.xml"), d.filePath("logs/1-REC.xml"));
    EXPECT_TRUE(procurarArquivo(d.path(), "LOG.TXT").isEmpty());
    EXPECT_TRUE(apagarArquivo(d.path(), "SAI.TXT"));
    EXPECT_FALSE(QFile::exists(d.filePath("sai.txt")));

    const QString texto = QStringLiteral("Ação € “aspas” – São João");
    // The literal is split after \x93 because the a of aspas is a hexadecimal digit and would be
    // read as part of the escape. The euro sign, curly quotes and dash have codes here that
    // Latin-1 lacks.
    EXPECT_EQ(paraWindows1252(texto), QByteArray("A\xE7\xE3o \x80 \x93" "aspas\x94 \x96 S\xE3o Jo\xE3o"));
    EXPECT_EQ(deWindows1252(paraWindows1252(texto)), texto);
    // A character with no place in Windows-1252 becomes a question mark.
    EXPECT_EQ(paraWindows1252(QStringLiteral("日")), QByteArray("?"));
}

// The Logs folder does not exist when the wait begins, so the wait must also cope with a folder
// that is created later.
TEST(ArquivosEmissor, EsperaTerminaQuandoOArquivoChegaENaoNoPrazo)
{
    QTemporaryDir d;
    QElapsedTimer t;
    t.start();
    QFuture<void> escrita = QtConcurrent::run([&] {
        QThread::msleep(100);
        QDir().mkpath(d.filePath("Logs"));
        QFile f(d.filePath("Logs/1-pro-lot.xml"));
        f.open(QIODevice::WriteOnly);
    });
    const QString achado = esperarArquivo(d.path(), {"Logs/1-pro-lot.xml"}, 60000);
    // Joined before d goes out of scope, because the task uses it by reference.
    escrita.waitForFinished();
    EXPECT_EQ(achado, d.filePath("Logs/1-pro-lot.xml"));
    // The deadline is only an upper bound: the file is seen when it comes.
    EXPECT_LT(t.elapsed(), 30000);
}

// The stored form must give back the exact password, including an empty one, one with characters
// outside ASCII and one longer than twelve characters.
TEST(ArquivosEmissor, SenhaDoCertificadoEmbaralhadaEDevolvida)
{
    for (const char* senha : {"", "1234", "Senha Ç€ longa com mais de doze caracteres"}) {
        const QString guardada = criptografarSenhaCertificado(QString::fromUtf8(senha));
        // Every string contains the empty string, so the test on *senha keeps the empty password
        // from failing here.
        EXPECT_FALSE(guardada.contains(QString::fromUtf8(senha)) && *senha) << senha;
        EXPECT_EQ(descriptografarSenhaCertificado(guardada), QString::fromUtf8(senha));
    }
    // Text that is not in the stored form yields an empty password, not the text itself.
    EXPECT_EQ(descriptografarSenhaCertificado("1234"), "");
    EXPECT_EQ(descriptografarSenhaCertificado("Q1:XYZ"), "");
}
}

namespace {
// Writes the archive to caminho and returns its bytes, or an empty array if it cannot be reopened.
// The inner scope closes the zip first, since its directory is written only on closing.
QByteArray zipCom(const QList<QPair<QString, QByteArray>>& entradas, const QString& caminho)
{
    {
        QuaZip zip(caminho);
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        for (const auto& [nome, dados] : entradas) {
            QuaZipFile f(&zip);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome)));
            f.write(dados);
            // QuaZip allows one open entry at a time in an archive being written, so each is
            // closed before the next.
            f.close();
        }
        zip.close();
    }
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Plants an installer file together with a matching digest setting, so each test decides only what
// the file contains.
class InstaladorEmissor : public PastaTesteFixture
{
protected:
    // The file as downloaded, with its digest configured.
    void instalador(const QByteArray& dados)
    {
        QFile f(arquivoInstalador());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
        f.close();
        // The digest is taken from the same bytes just written, so the setting agrees with the
        // file whenever the content changes.
        ASSERT_TRUE(gravarINIValores(
            "EmissorFiscal",
            {{"SHA256Instalador", QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex())}},
            "emitente.ini"));
    }
};

// What can be installed here is: an archive of the emitter is unpacked into its folder; a
// Windows installer is refused with the reason, and so is an archive that would write outside.
TEST_F(InstaladorEmissor, ArquivoDescompactadoNaPastaDoEmissorInstaladorWindowsRecusado)
{
    const QString emissor = pastasEmissor().emissor;
    QString erro, feito;
    // The entry pointing outside comes first and a normal one follows; neither may be left on
    // disk, so the archive is refused as a whole.
    instalador(zipCom({{"../fora.txt", "x"}, {"ACBrMonitor", "#!/bin/sh\n"}}, pasta() + "mau.zip"));
    EXPECT_FALSE(executarInstalador(&erro, &feito));
    EXPECT_TRUE(erro.contains("caminho não permitido")) << erro.toStdString();
    EXPECT_FALSE(QFile::exists(QFileInfo(emissor).absoluteDir().filePath("../fora.txt")));
    EXPECT_FALSE(QFile::exists(emissor + "ACBrMonitor"));

    // The letters MZ open a Windows executable. The refusal must give that reason and also name
    // the emitter's folder.
    instalador("MZ\x90\x00 programa do Windows");
    EXPECT_FALSE(executarInstalador(&erro, &feito));
    EXPECT_TRUE(erro.contains("programa para Windows")) << erro.toStdString();
    EXPECT_TRUE(erro.contains(emissor)) << erro.toStdString();

    // A name ending in a slash is a folder entry, which is why Logs has no data.
    instalador(zipCom({{"ACBrMonitor", "#!/bin/sh\n"}, {"Logs/", {}}, {"LEIAME.txt", "ok"}}, pasta() + "bom.zip"));
    ASSERT_TRUE(executarInstalador(&erro, &feito)) << erro.toStdString();
    EXPECT_EQ(feito, "Emissor Fiscal instalado em: " + emissor);
    // The archive entry was created from a name alone and carries no execute permission, so the
    // installer has to set it.
    EXPECT_TRUE(QFileInfo(emissor + "ACBrMonitor").isExecutable());
    EXPECT_TRUE(QFileInfo(emissor + "Logs").isDir());
    EXPECT_TRUE(QFile::exists(emissor + "LEIAME.txt"));
}
}
