/*
 * Drives the fiscal events through the real command files: cancellation, correction letter and
 * number voiding, then the XML summary, report and monthly ZIP made from archived notes. A command
 * is written to ENT.TXT in the emitter's folder, the peer process takes it from there, and the
 * outcome comes from its answer or from the archived situation. The fixture prepares session,
 * folders and queue, but a test that needs answers starts the peer itself and has its note and
 * script in place before sending. Without a peer, a command stays in ENT.TXT, which several tests
 * use as proof of what was or was not sent.
 */
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/arquivo/funcaoFiscalSalvarXMLs.h"
#include "fiscal/arquivo/funcaoGerarRelatorioXMLs.h"
#include "fiscal/arquivo/notaXML.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/certificadoDigital.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/eventos/cancelamentoNFe.h"
#include "fiscal/eventos/cartaCorrecao.h"
#include "fiscal/eventos/inutilizacaoNFe.h"
#include "fiscal/esquemasNFe.h"
#include "fiscal/notasDeTeste.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/peers/peerEmissor.h"
#include "support/tabelasDeTeste.h"
#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <thread>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// A file that cannot be opened reads as empty, so a missing output fails the caller's content
// check instead of stopping the test here.
QByteArray lerBytes(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the emitter's settings with the PDF folder as their one entry. Tests call it at the point
// where PDF paths should start to resolve; before that, caminhoPDFdoXML gives an empty path.
void configurarPathPDF(const QString& pasta)
{
    gravarArquivoDeTeste(pastasEmissor().emissor + "ACBrMonitor.ini", ("[DANFE]\r\nPathPDF=" + pasta + "\r\n").toUtf8());
}

// Shared ground of the tests: a database, the emitter's folders and a peer that is declared but
// not running. Tests about an emitter that is stopped rely on the peer not being started by SetUp.
class EventosFiscais : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        // The events check their rights themselves: the session is the account's owner.
        criarTabelasTeste(banco(), {"permissoes"});
        // The two ids have to be equal for the session to count as the owner.
        // CancelamentoSemDireitoRecusadoPelaPropriaRotina changes just the second one to lose that
        // status.
        SessaoGlobal.firebaseLocalUID = "dono";
        SessaoGlobal.usuarioId = "dono";
        p = pastasEmissor();
        QDir().mkpath(p.logs());
        // The queue is looked up by the emitter's folder, so the limit of 20 s for a command to be
        // taken is set on the queue that serves this folder.
        FilaEmissor::daPasta(p.emissor).definirPrazoTomadaMs(20000);
    }
    // The peer stops before the base fixture takes its part down, so no other process is still
    // working in the emitter's folder by then. It is called as well for tests that never started
    // the peer.
    void TearDown() override
    {
        peer.parar();
        BancoEmbutidoFixture::TearDown();
    }
    // Starts the peer on the same folder the code under test writes to. ASSERT needs a function
    // returning void and leaves only this helper, not the test that called it.
    void iniciarPeer()
    {
        QString erro;
        ASSERT_TRUE(peer.iniciar(p.emissor, &erro)) << erro.toStdString();
    }
    // Gives the command lines in the order the peer recorded them, so a test can tell the
    // cancellation at 0 from the consultation at 1.
    QStringList comandosDoPeer() const
    {
        QStringList r;
        for (const QJsonObject& o : peer.comandos()) r << o.value("linha").toString();
        return r;
    }
    // Runs the cancellation to its outcome, checking every 20 ms.
    ResultadoCancelamento cancelar(CancelamentoNFe& c, const QString& justificativa)
    {
        c.definirIntervaloMs(20);
        QString erro;
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The
        // object belongs to the caller, who may set a deadline before and read the message after.
        EXPECT_TRUE(c.enviar(kChaveNFe, justificativa, &erro)) << erro.toStdString();
        // An outcome alone is not enough: a consultation may still be running when it is set.
        // Waiting for both keeps the counts of commands that the tests take afterwards stable.
        EXPECT_TRUE(esperarAte([&] { return c.resultado() != ResultadoCancelamento::Pendente && !c.consultando(); }));
        return c.resultado();
    }

    // Taken once in SetUp. The folder strings already end in a separator, as the tests append file
    // names to them directly.
    PastasEmissor p;
    PeerEmissor peer;
};

// Follows a cancellation through its two commands: the cancellation by key, then the consultation
// by the path of the archived note. The stale situation file says 100, so an outcome read from it
// would not be Confirmado.
TEST_F(EventosFiscais, CancelamentoConfirmadoConsultaOArquivoRealEParaNaSituacao)
{
    iniciarPeer();
    const QString xml = gravarNotaDeTeste(p.logs(), {.chave = kChaveNFe, .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
    // A situation file of an earlier consultation would settle the outcome before the answer.
    gravarArquivoDeTeste(p.logs() + QString(kChaveNFe) + "-sit.xml", "<retConsSitNFe><cStat>100</cStat></retConsSitNFe>");
    CancelamentoNFe c;
    QStringList acrescentadas;
    // Connected before the cancellation is sent, so that no line announced on the way is missed.
    QObject::connect(&c, &CancelamentoNFe::linhaAcrescentada, [&](const QString& l) { acrescentadas << l; });
    EXPECT_EQ(cancelar(c, "VENDA LANCADA EM\r\nDUPLICIDADE \"ERRO\""), ResultadoCancelamento::Confirmado);
    EXPECT_TRUE(c.mensagemResultado().contains("confirmado"));

    const QStringList cmds = comandosDoPeer();
    // Stops the test when the count differs, since reading at(1) from a shorter list is not
    // allowed.
    ASSERT_EQ(cmds.size(), 2) << cmds.join('\n').toStdString();
    // Quotes delimit the arguments and a line break would end the command, so the text is cleaned
    // first: the CR LF between EM and DUPLICIDADE becomes one blank and the quotes around ERRO are
    // dropped.
    EXPECT_EQ(cmds.at(0), QString("NFE.CANCELARNFE(\"%1\",\"VENDA LANCADA EM DUPLICIDADE ERRO\",\"\")").arg(kChaveNFe));
    EXPECT_EQ(cmds.at(1), QString("NFE.CONSULTARNFE(\"%1\")").arg(xml));
    // The signal carries the consultation alone; the cancellation command is not announced through
    // it.
    EXPECT_EQ(acrescentadas, QStringList{cmds.at(1)});
    // Once the situation file is there no further consultation is sent.
    for (int i = 0; i < 5; ++i) c.verificar();
    EXPECT_EQ(peer.comandos().size(), 2);
}

// What the authority hands back for a registered event, archived by the emitter, is the layout
// the laws define: the cancellation names the document's authorisation protocol, the
// correction letter carries its condition of use, the registration its application and body.
TEST_F(EventosFiscais, EventosArquivadosNoLeiauteDaAutoridade)
{
    iniciarPeer();
    // Kept in a variable because the same number has to come back inside the archived cancellation
    // event.
    const QString autorizacao = "135260000004242";
    gravarNotaDeTeste(p.logs(), {.chave = kChaveNFe, .cStat = "100", .xMotivo = "Autorizado o uso da NF-e", .nProt = autorizacao},
                      QString(kChaveNFe) + "-nfe.xml");
    CancelamentoNFe c;
    ASSERT_EQ(cancelar(c, "CLIENTE DESISTIU DA COMPRA"), ResultadoCancelamento::Confirmado);

    DadosCartaCorrecao d;
    d.cOrgao = "35";
    d.cnpj = "12345678000195";
    d.dhEvento = "17/12/2026 10:00:00";
    d.chNFe = kChaveNFe2;
    d.xCorrecao = "ONDE SE LE RUA A LEIA-SE RUA B";
    QString caminho, erro;
    ASSERT_TRUE(gravarEventoCartaCorrecao(d, &caminho, &erro)) << erro.toStdString();
    // The cancellation above has left its answer behind. Unless it goes first, the wait below
    // could take that old answer for the one to the correction letter.
    ASSERT_TRUE(apagarArquivo(p.emissor, QLatin1String(kArquivoResposta)));
    filaEmissor().enviar(comandoEnviarEvento(caminho));
    ASSERT_TRUE(esperarAte([] { return lerRespostaEvento().chegou; }));

    // Maps the event type to the schema its file must satisfy: 110111 is the cancellation and
    // 110110 the correction letter.
    QMap<QString, QString> esquemas{{"110111", "procEventoCancNFe_v1.00.xsd"}, {"110110", "procCCeNFe_v1.00.xsd"}};
    QStringList vistos;
    for (QDirIterator i(p.emissor + "Arqs", {"*-procEventoNFe.xml"}, QDir::Files, QDirIterator::Subdirectories); i.hasNext();) {
        const QString arquivo = i.next();
        // The archived name starts with the six digits of the event type, followed by the key, so
        // the type is read from the name without opening the file.
        const QString tipo = QFileInfo(arquivo).fileName().left(6);
        SCOPED_TRACE(arquivo.toStdString());
        vistos << tipo;
        // An empty text means that the file satisfies the schema; otherwise the text says what
        // failed and appears in the test output.
        EXPECT_EQ(falhaNoEsquema(arquivo, esquemas.value(tipo)).toStdString(), "");
        // Checks position as well as presence: the protocol must stand directly before the
        // justification.
        if (tipo == "110111") EXPECT_TRUE(lerBytes(arquivo).contains("<nProt>" + autorizacao.toUtf8() + "</nProt><xJust>"));
    }
    // The directory iterator promises no order, so the types are sorted before comparing. The
    // comparison also catches an empty folder, where the loop above would have checked nothing.
    vistos.sort();
    EXPECT_EQ(vistos, QStringList({"110110", "110111"}));
}

// The authority registers one cancellation of a document: a second one is answered 573
// (duplicate event), and the situation still says it is cancelled.
TEST_F(EventosFiscais, SegundoCancelamentoDaMesmaNotaDuplicidadeDeEvento)
{
    iniciarPeer();
    gravarNotaDeTeste(p.logs(), {.chave = kChaveNFe, .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
    CancelamentoNFe primeiro;
    ASSERT_EQ(cancelar(primeiro, "CLIENTE DESISTIU DA COMPRA"), ResultadoCancelamento::Confirmado);
    // A new object, because the first one already holds its outcome. The peer is the same process
    // and still knows about the first cancellation.
    CancelamentoNFe segundo;
    QStringList textos;
    QObject::connect(&segundo, &CancelamentoNFe::textoSubstituido, [&](const QString& t) { textos << t; });
    EXPECT_EQ(cancelar(segundo, "CLIENTE DESISTIU DA COMPRA"), ResultadoCancelamento::Confirmado);
    // The duplicate shows only in the text given to the window, not in the outcome, which follows
    // the situation. The texts are joined because the answer may be in any one of them.
    EXPECT_TRUE(textos.join('\n').contains("CStat=573\r\nXMotivo=Rejeicao: Duplicidade de Evento")) << textos.join('\n').toStdString();
}

// The script makes the peer answer the cancellation with 501. Unlike 573, this leaves the note
// uncancelled, so the outcome is Recusado and the message joins the code and its reason.
TEST_F(EventosFiscais, CancelamentoRecusadoDizOMotivo)
{
    iniciarPeer();
    gravarNotaDeTeste(p.logs(), {.chave = kChaveNFe, .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.CANCELARNFE"}, {"cStat", "501"}}}));
    CancelamentoNFe c;
    EXPECT_EQ(cancelar(c, "CLIENTE DESISTIU DA COMPRA"), ResultadoCancelamento::Recusado);
    EXPECT_TRUE(c.mensagemResultado().contains("501 - Rejeicao: Prazo de Cancelamento")) << c.mensagemResultado().toStdString();
}

// The right is checked by the cancellation itself: a caller other than its window, without the
// right, is refused with the same message and nothing reaches the emitter.
TEST_F(EventosFiscais, CancelamentoSemDireitoRecusadoPelaPropriaRotina)
{
    // The owner's id stays "dono", so this user is no longer the owner, and the test gives him no
    // right in the permissions table.
    SessaoGlobal.usuarioId = "funcionario";
    CancelamentoNFe c;
    QString erro;
    EXPECT_FALSE(c.enviar(kChaveNFe, "CLIENTE DESISTIU DA COMPRA", &erro));
    EXPECT_EQ(erro, mensagemSemPermissao("Cancelar Negociação"));
    EXPECT_FALSE(c.enviado());
    // No peer runs in this test, so a command that had been written would still be lying here.
    EXPECT_TRUE(procurarArquivo(p.emissor, "ENT.TXT").isEmpty());
}

// Tests both sides of the limit of 15, with and without line breaks. The length is that of the
// text as typed: "SETE LETRAS", CR LF and "UM" make 11 + 2 + 2 = 15 and pass, though the break is
// later sent as a single blank. With a lone LF and "U" it is 11 + 1 + 1 = 13 and is refused.
TEST_F(EventosFiscais, JustificativaDoCancelamentoTemQuinzeCaracteresOuMais)
{
    struct Caso
    {
        QString texto;
        bool aceito;
    } casos[] = {{"CATORZE LETRAS", false}, {"QUINZE LETRAS!!", true}, {"SETE LETRAS\r\nUM", true}, {"SETE LETRAS\nU", false}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.texto.toStdString());
        CancelamentoNFe c;
        // An interval of 1000 s keeps the periodic check from running within the test, which is
        // concerned with the sending alone.
        c.definirIntervaloMs(1000000);
        QString erro;
        EXPECT_EQ(c.enviar(kChaveNFe, k.texto, &erro), k.aceito);
        if (!k.aceito) EXPECT_EQ(erro, "Informe uma justificativa maior");
        // The command reaches the file some time after enviar returns, so its arrival is waited
        // for. With no peer to take it, it stays there to be seen.
        if (k.aceito) ASSERT_TRUE(esperarAte([&] { return !procurarArquivo(p.emissor, "ENT.TXT").isEmpty(); }));
        // Removes this round's command, or the next accepted text would find the old file and pass
        // without having written its own.
        apagarArquivo(p.emissor, "ENT.TXT");
    }
}

// With the emitter stopped the cancellation waits in ENT.TXT: no consultation is written over
// it, the consultations give up at the deadline with a clear message, and the emitter started
// later takes the cancellation.
TEST_F(EventosFiscais, CancelamentoNaoLidoNuncaESubstituidoEOPrazoEncerra)
{
    CancelamentoNFe c;
    // With a check every 20 ms, 300 ms leaves room for about 15 of them, enough to show that none
    // replaces the waiting command.
    c.definirPrazoMs(300);
    EXPECT_EQ(cancelar(c, "CLIENTE DESISTIU DA COMPRA"), ResultadoCancelamento::SemResposta);
    EXPECT_TRUE(c.mensagemResultado().contains("não respondeu")) << c.mensagemResultado().toStdString();
    QString ent;
    // Read after the deadline has passed: giving up must leave the command where it is, not
    // withdraw it.
    ASSERT_TRUE(lerTextoEmissor(procurarArquivo(p.emissor, "ENT.TXT"), &ent));
    EXPECT_TRUE(ent.startsWith("NFE.CANCELARNFE(")) << ent.toStdString();
    // One more check after the outcome and before the peer starts. It must not queue a
    // consultation, which the count at the end would reveal.
    c.verificar();
    iniciarPeer();
    ASSERT_TRUE(peer.esperarComandos(1));
    EXPECT_TRUE(comandosDoPeer().at(0).startsWith("NFE.CANCELARNFE("));
    for (int i = 0; i < 3; ++i) c.verificar();
    // Still one command after three more checks: a cancellation that has given up does not resume
    // consulting when the emitter comes back.
    EXPECT_EQ(peer.comandos().size(), 1);
}

// The emitter killed while it holds the cancellation, the consultation of a key's situation or
// the service's status (taken, not answered), is told within a look or two at its process, never after the whole
// deadline (two minutes for the cancellation): the outcome is unanswered, as the authority may
// have registered the cancellation.
TEST_F(EventosFiscais, EmissorMortoComOComandoDitoNaHora)
{
    const QString exe = QDir(p.emissor).filePath(QLatin1String(kExecutavelEmissor));
    // QFile::copy refuses to overwrite, so a file of that name has to go first. The peer then runs
    // from the emitter's folder under the emitter's executable name, and the execute permission is
    // set explicitly.
    QFile::remove(exe);
    ASSERT_TRUE(QFile::copy(caminhoBinario("quorvel-peer-emissor"), exe));
    ASSERT_TRUE(QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    gravarNotaDeTeste(p.logs(), {.chave = kChaveNFe, .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
    // Each entry pairs the command the peer will leave unanswered with a function that sends it,
    // blocks until the outcome and returns the message.
    const struct
    {
        const char* comando;
        std::function<QString()> esperar; // the message of the outcome
    } casos[] = {
        {"NFE.CANCELARNFE",
         [] {
             CancelamentoNFe c; // the window's pace and deadline
             QString erro;
             EXPECT_TRUE(c.enviar(kChaveNFe, "CLIENTE DESISTIU DA COMPRA", &erro)) << erro.toStdString();
             EXPECT_TRUE(esperarAte([&] { return c.resultado() != ResultadoCancelamento::Pendente; }));
             EXPECT_EQ(c.resultado(), ResultadoCancelamento::SemResposta);
             return c.mensagemResultado();
         }},
        {"NFE.CONSULTARNFE",
         [] {
             // 120000 ms is the same two minutes as the cancellation's deadline, so one time limit
             // below serves the three cases.
             const SituacaoNFe s = consultarSituacaoNFe(kChaveNFe, 120000);
             EXPECT_FALSE(s.respondida);
             return s.erro;
         }},
        // The certificate's test tells only that no answer came.
        {"NFE.STATUSSERVICO",
         [] {
             EXPECT_FALSE(consultarStatusServico(120000).respondeu);
             // A null string, as opposed to a message, tells the loop below to skip the check of
             // the text.
             return QString();
         }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.comando);
        // Every round needs a fresh peer, because the one before was killed. In the first round
        // there is nothing to stop.
        peer.parar();
        QString erro;
        ASSERT_TRUE(peer.iniciar(p.emissor, &erro, exe)) << erro.toStdString();
        // The script is set before the command goes out, so the peer takes the command and then
        // stays silent.
        ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", k.comando}, {"acao", "semResposta"}}}));
        // The kill comes from another thread because esperar blocks this one. It waits until the
        // peer has recorded the command, so death falls between taking and answering; SIGKILL
        // cannot be caught, so the peer has no chance to write a last answer.
        std::thread matar([&] {
            if (peer.esperarComandos(1, kGuardaEsperaMs)) ::kill(pid_t(peer.pid()), SIGKILL);
        });
        QElapsedTimer relogio;
        relogio.start();
        const QString mensagem = k.esperar();
        // The thread uses peer by reference and must have ended before the next round stops and
        // restarts it.
        matar.join();
        // Half of the 120 s deadline: a wait that ran to its end fails here, while a slow machine
        // still has ample time.
        EXPECT_LT(relogio.elapsed(), 60000);
        if (!mensagem.isNull()) EXPECT_TRUE(mensagem.contains("parou enquanto atendia")) << mensagem.toStdString();
    }
}

// An answer file that goes while it is being removed before the next command (the emitter
// replacing or clearing it) is gone as wanted, never a failure of the command.
TEST_F(EventosFiscais, RespostaQueSomeAoSerApagadaNaoEErro)
{
    // Atomic because one thread writes it while the other reads it in its loop.
    std::atomic<bool> fim{false};
    // Stands in for the emitter by creating and removing the answer file without pause, so that it
    // can vanish between being found and being removed.
    std::thread emissor([&] {
        const QString sai = p.emissor + "SAI.TXT";
        while (!fim) {
            gravarArquivoDeTeste(sai, "OK: 1");
            QFile::remove(sai);
        }
    });
    int falhas = 0;
    QString erro;
    // The window for the clash is tiny, hence the many attempts. The outcome must be success
    // whether the file was there, absent or lost midway.
    for (int i = 0; i < 20000; ++i)
        if (!apagarArquivo(p.emissor, "SAI.TXT", &erro)) ++falhas;
    // Has to come before join, as the thread loops until it sees this flag.
    fim = true;
    emissor.join();
    EXPECT_EQ(falhas, 0) << erro.toStdString();
}

// Each refused row spoils a single field, so the field and message returned belong to that fault.
// The length counts after trimming: "   CATORZE LETRAS  " is 19 characters but is reported as 14,
// and the accepted range runs from 15 to 1000. A wrong length comes back with a message but with
// Nenhum as its field, so an accepted letter is recognised by the empty message, not by the field.
TEST_F(EventosFiscais, CartaDeCorrecaoVerificaNaOrdemDaJanela)
{
    // Eleven groups of four, the way a key is printed: the blanks are not counted and 44 digits
    // remain.
    const QString quatroEmQuatro = "3526 1212 3456 7800 0195 5500 1000 0000 4210 0010 0423";
    struct Caso
    {
        QString chave, texto, lote;
        CampoCartaCorrecao campo;
        QString mensagem; // empty: accepted
    } casos[] = {
        {"", "CORRECAO DO ENDERECO", "1", CampoCartaCorrecao::Chave, "Informe a chave de acesso"},
        {QString(kChaveNFe).left(43), "CORRECAO DO ENDERECO", "1", CampoCartaCorrecao::Chave, "exatamente 44 dígitos"},
        {kChaveNFCe, "CORRECAO DO ENDERECO", "1", CampoCartaCorrecao::Chave, "NFC-e não permite"},
        {kChaveNFe, "", "1", CampoCartaCorrecao::Correcao, "Informe o que está sendo corrigido"},
        {kChaveNFe, "   CATORZE LETRAS  ", "1", CampoCartaCorrecao::Nenhum, "(atual: 14)"},
        {kChaveNFe, QString(1001, 'A'), "1", CampoCartaCorrecao::Nenhum, "(atual: 1001)"},
        {kChaveNFe, "CORRECAO DO ENDERECO", "um", CampoCartaCorrecao::Lote, "lote"},
        {kChaveNFe, "   QUINZE LETRAS!!  ", "1", CampoCartaCorrecao::Nenhum, ""},
        {quatroEmQuatro, QString(1000, 'A'), "1", CampoCartaCorrecao::Nenhum, ""},
        // The key of an alphanumeric CNPJ keeps its letters.
        {"35261212ABC34501DE35550010000000431000100439", "CORRECAO DO ENDERECO", "1", CampoCartaCorrecao::Nenhum, ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE((k.chave + " / " + k.texto.left(30)).toStdString());
        DadosCartaCorrecao d;
        d.chNFe = k.chave;
        d.xCorrecao = k.texto;
        d.idLote = k.lote;
        const ProblemaCartaCorrecao r = verificarCartaCorrecao(d);
        EXPECT_EQ(r.campo, k.campo);
        // Nenhum alone does not mean accepted, so the empty message is checked on its own.
        if (k.mensagem.isEmpty()) EXPECT_TRUE(r.mensagem.isEmpty()) << r.mensagem.toStdString();
        else EXPECT_TRUE(r.mensagem.contains(k.mensagem)) << r.mensagem.toStdString();
    }
}

// The file is named by the key's characters only: blanks or a path typed around them never
// reach the name.
TEST_F(EventosFiscais, ArquivoDaCartaTemSoOsDigitosDaChaveNoNome)
{
    DadosCartaCorrecao d;
    d.cOrgao = "35";
    d.cnpj = "12345678000195";
    d.dhEvento = "17/12/2026 10:00:00";
    d.xCorrecao = "ONDE SE LE RUA A\r\nLEIA-SE RUA B";
    // Both spellings reduce to one key. In the second, dropping the dots and slashes joins the 43
    // digits with the final 3, so the leading "../../" cannot move the file to another folder.
    for (const QString& chave : {QString("3526 1212 3456 7800 0195 5500 1000 0000 4210 0010 0423"),
                                 QString("../../3526121234567800019555001000000042100010042/3")}) {
        d.chNFe = chave;
        QString caminho, erro;
        ASSERT_TRUE(gravarEventoCartaCorrecao(d, &caminho, &erro)) << erro.toStdString();
        EXPECT_EQ(caminho, p.trabalho + "nfini/cce-" + QString(kChaveNFe) + ".ini");
    }
    // Both rounds wrote to this one path, so what is read here is the file of the second.
    const QByteArray ini = lerBytes(p.trabalho + "nfini/cce-" + QString(kChaveNFe) + ".ini");
    // The lot was never set in this test, so 1 is the default.
    EXPECT_TRUE(ini.contains("[EVENTO]\r\nidLote=1\r\n"));
    EXPECT_TRUE(ini.contains("chNFe=" + QByteArray(kChaveNFe) + "\r\n"));
    EXPECT_TRUE(ini.contains("tpEvento=110110\r\n"));
    // An INI value ends with its line, so the line break typed in the correction has to become a
    // blank or the rest of the text would be lost.
    EXPECT_TRUE(ini.contains("xCorrecao=ONDE SE LE RUA A LEIA-SE RUA B\r\n")) << ini.toStdString();
    // A key that is not complete gives no path at all, rather than a file with a short name.
    EXPECT_TRUE(caminhoEventoCartaCorrecao("123").isEmpty());
    // Letters are part of this key and must survive the cleaning, while the unevenly placed blanks
    // go.
    d.chNFe = "3526 1212ABC34501DE35 5500 1000 0000 4310 0010 0439";
    QString caminho, erro;
    ASSERT_TRUE(gravarEventoCartaCorrecao(d, &caminho, &erro)) << erro.toStdString();
    EXPECT_EQ(caminho, p.trabalho + "nfini/cce-35261212ABC34501DE35550010000000431000100439.ini");
    EXPECT_TRUE(lerBytes(caminho).contains("chNFe=35261212ABC34501DE35550010000000431000100439\r\n"));
}

// The path is whatever follows "Arquivo criado em:" up to the end of that line, trimmed. The
// marker may stand on any line and may lack the blank after it; an answer without it gives an
// empty path.
TEST_F(EventosFiscais, CaminhoDoPDFNaRespostaDoEmissor)
{
    EXPECT_EQ(caminhoPDFdaResposta("OK: Arquivo criado em: /emissor/PDF/1-ped-eve.pdf \r\n"), "/emissor/PDF/1-ped-eve.pdf");
    EXPECT_EQ(caminhoPDFdaResposta("OK\r\nOutra linha\r\nArquivo criado em:/a/b.pdf\r\n"), "/a/b.pdf");
    EXPECT_EQ(caminhoPDFdaResposta("ERRO: Evento não encontrado\r\n"), "");
}

TEST_F(EventosFiscais, InutilizacaoVerificaOsCamposEEscreveOComandoComoOEmissor)
{
    // Valid values from which each case departs. First and last number are equal, so the accepted
    // case also shows that a range of one number is allowed.
    const DadosInutilizacao bom{"12345678000195", "2026", "65", "001", "000010", "000010", "FALHA NO SISTEMA DE NUMERACAO"};
    struct Caso
    {
        // Changes one field of a fresh copy, so a refusal can be traced to that field. The last
        // number "9" is refused against "000010" because they compare as numbers; as text, "9"
        // would come after. Eleven nines do not fit in 32 bits and must be reported as not valid.
        std::function<void(DadosInutilizacao&)> mudar;
        CampoInutilizacao campo;
        QString mensagem;
    } casos[] = {
        {[](DadosInutilizacao& d) { d.cnpj.clear(); }, CampoInutilizacao::CNPJ, "Informe o CNPJ"},
        {[](DadosInutilizacao& d) { d.ano = "25"; }, CampoInutilizacao::Ano, "Informe o ano corretamente."},
        {[](DadosInutilizacao& d) { d.modelo.clear(); }, CampoInutilizacao::Modelo, "Informe o Modelo"},
        {[](DadosInutilizacao& d) { d.serie.clear(); }, CampoInutilizacao::Serie, "Informe a Série"},
        {[](DadosInutilizacao& d) { d.numeroFinal = "9"; }, CampoInutilizacao::NumeroFinal, "deve ser maior"},
        {[](DadosInutilizacao& d) { d.numeroFinal = "99999999999"; }, CampoInutilizacao::NumeroFinal, "não é um número válido"},
        {[](DadosInutilizacao& d) { d.justificativa = "CATORZE LETRAS"; }, CampoInutilizacao::Justificativa, "no mínimo 15"},
        {[](DadosInutilizacao&) {}, CampoInutilizacao::Nenhum, ""},
    };
    for (const Caso& k : casos) {
        DadosInutilizacao d = bom;
        k.mudar(d);
        const ProblemaInutilizacao r = verificarInutilizacao(d);
        SCOPED_TRACE(r.mensagem.toStdString());
        EXPECT_EQ(r.campo, k.campo);
        EXPECT_TRUE(k.mensagem.isEmpty() ? r.mensagem.isEmpty() : r.mensagem.contains(k.mensagem));
    }
    DadosInutilizacao d = bom;
    // This command separates its arguments with commas and does not quote them, so a comma in the
    // text would shift the fields after it. Commas, quotes and brackets are removed and the line
    // break becomes one blank.
    d.justificativa = "ERRO DO 'SISTEMA', (NUMERO) \"PULADO\"\r\nNA EMISSAO";
    EXPECT_EQ(limparJustificativaInutilizacao(d.justificativa), "ERRO DO SISTEMA NUMERO PULADO NA EMISSAO");
    // The justification goes second, not last as in the structure, and the numbers keep their
    // leading zeros because they are handled as text.
    EXPECT_EQ(comandoInutilizacao(d).linha,
              "NFE.InutilizarNFe( 12345678000195, ERRO DO SISTEMA NUMERO PULADO NA EMISSAO, 2026, 65, 001, 000010, 000010)");
}

// Follows one note from the archive folder to its summary and then to the path of its PDF. Folder
// names that contain "xml" are there to catch a plain text replacement, which would alter them
// too.
TEST_F(EventosFiscais, ResumoDoXMLEPDFTrocandoSoARaizEAExtensao)
{
    // An archive below a folder whose name holds "xml" keeps it in the PDF's path.
    ASSERT_TRUE(gravarINIValores("EmissorFiscal", {{"PastaArquivos", "XmlNotas/Arqs"}}, "emitente.ini"));
    const QString pastaXml = pastaXMLsDoMes("12345678000195", "2026", "12", "NFe");
    EXPECT_EQ(pastaXml, pasta() + "XmlNotas/Arqs/12345678000195/NFe/202612/NFe");
    const QString xml = gravarNotaDeTeste(pastaXml, {.chave = kChaveNFe, .destNome = "JOSE", .destDoc = "12345678909",
                                                     .vNF = "1234.56", .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
    ResumoNotaXML r;
    QString erro;
    ASSERT_TRUE(lerResumoNotaXML(xml, &r, &erro)) << erro.toStdString();
    EXPECT_EQ(r.chave, kChaveNFe);
    // Agrees with the key, where digits 26 to 34 hold the note's number: 000000042.
    EXPECT_EQ(r.numero, "42");
    EXPECT_EQ(r.destCNPJCPF, "12345678909");
    EXPECT_EQ(r.destNome, "JOSE");
    EXPECT_DOUBLE_EQ(r.total, 1234.56);
    EXPECT_TRUE(r.autorizado());
    EXPECT_EQ(r.protXMotivo, "Autorizado o uso da NF-e");

    EXPECT_TRUE(caminhoPDFdoXML(xml).isEmpty()); // no PDF folder setting
    configurarPathPDF(pasta() + "PDFxml");
    // The archive's root gives way to the PDF folder and the part from the CNPJ down is kept. Of
    // the file name, just the extension changes.
    EXPECT_EQ(caminhoPDFdoXML(xml), pasta() + "PDFxml/12345678000195/NFe/202612/NFe/" + QString(kChaveNFe) + "-nfe.pdf");
    // Outside the archive there is no root to exchange, so the PDF is expected beside the XML. The
    // extension matches in any case and the folder "xmls" is left alone.
    EXPECT_EQ(caminhoPDFdoXML(pasta() + "xmls/a.XML"), pasta() + "xmls/a.pdf");
    EXPECT_EQ(chaveDoNomeXML(xml), kChaveNFe);
    EXPECT_EQ(chaveDoNomeXML("/x/" + QString(kChaveNFe) + "-NFE.XML"), kChaveNFe);

    // Two ways to fail: this one breaks off in the middle, while the next is well formed but has
    // another root element, which gets a message of its own.
    gravarArquivoDeTeste(pasta() + "quebrado.xml", "<nfeProc><NFe><infNFe Id=\"NFe1\">");
    EXPECT_FALSE(lerResumoNotaXML(pasta() + "quebrado.xml", &r, &erro));
    gravarArquivoDeTeste(pasta() + "outro.xml", "<config/>");
    EXPECT_FALSE(lerResumoNotaXML(pasta() + "outro.xml", &r, &erro));
    EXPECT_TRUE(erro.contains("não é uma NF-e"));
}

// Three readable notes and a broken one go into the report. The total is 10.00 + 5.50 = 15.50: the
// cancelled 7.00 has its row but is not added, and the broken file has neither row nor value.
TEST_F(EventosFiscais, RelatorioEscapaOsValoresESomaOsTotais)
{
    const QString dir = pasta() + "mes/";
    gravarNotaDeTeste(dir, {.chave = kChaveNFe, .destNome = "<b>ZÉ & CIA</b><script>x()</script>", .destDoc = "12345678000195",
                            .vNF = "10.00", .cStat = "100"});
    gravarNotaDeTeste(dir, {.chave = kChaveNFCe, .vNF = "5.50"});
    // Authorised and then cancelled: marked, and left out of the total.
    gravarNotaDeTeste(dir, {.chave = kChaveNFe2, .vNF = "7.00", .cStat = "100"});
    // The event lies in the folder kept for that key and its name begins with 110111. Its content
    // is an empty element, so the mark cannot depend on anything inside.
    gravarArquivoDeTeste(pastaEventosDaNota(kChaveNFe2) + "/110111" + QString(kChaveNFe2) + "01-procEventoNFe.xml", "<procEventoNFe/>");
    gravarArquivoDeTeste(dir + "quebrado.xml", "<nfeProc>");
    // The messages are scripted before the call, in the order they must appear. The broken file
    // causes a warning and the report goes on.
    msgs->esperar(Tipo::Informar, "Inciando o processo no diretório: ").esperar(Tipo::Avisar, "Erro no arquivo: " + dir + "quebrado.xml");
    RelatorioXMLs r;
    ASSERT_TRUE(gerarRelatorioXMLs(dir, &r));
    msgs->verificarConsumidas();
    // The cancelled note counts as a row, the broken file does not.
    EXPECT_EQ(r.linhas, 3);
    const QString html = QString::fromUtf8(lerBytes(caminhoRelatorioXMLs()));
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(html.contains("Relatórios dos XMLs"));
    EXPECT_TRUE(html.contains("<tr class=\"cancelada\">\n<td>17/12/2026 10:00:00</td>\n<td>" + QString(kChaveNFe2) + "</td>"));
    EXPECT_TRUE(html.contains("<td>R$ 7,00 - CANCELADA</td>"));
    EXPECT_TRUE(html.contains("<td>&lt;b&gt;ZÉ &amp; CIA&lt;/b&gt;&lt;script&gt;x()&lt;/script&gt;</td>")) << html.toStdString();
    // Holds for the whole page: the recipient's name must not reach it as markup in any place.
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_TRUE(html.contains("<td>17/12/2026 10:00:00</td>\n<td>" + QString(kChaveNFe) + "</td>\n<td>42</td>\n"));
    EXPECT_TRUE(html.contains("<table border=\"1\">"));
    EXPECT_TRUE(html.endsWith("</table>\n<h3>Total Geral: R$ 15,50</h3>\n</body>\n</html>\n")) << html.right(80).toStdString();

    QDir().mkpath(pasta() + "vazio");
    msgs->esperar(Tipo::Informar, "Inciando");
    ASSERT_TRUE(gerarRelatorioXMLs(pasta() + "vazio", &r));
    const QString vazio = QString::fromUtf8(lerBytes(caminhoRelatorioXMLs()));
    // The one plain row is the table's heading: a folder without notes still gives a complete
    // report, which replaces the previous one, and not an error.
    EXPECT_EQ(vazio.count("<tr>"), 1);
    EXPECT_TRUE(vazio.contains("Total Geral: R$ 0,00"));
}

// The ZIP holds only the month's authorised documents and their PDFs: the never sent and the
// rejected ones are moved aside, and one that could not be moved stays out all the same.
TEST_F(EventosFiscais, ExportacaoMensalSoComAutorizadasLidaPorOutroLeitor)
{
    configurarPathPDF(pasta() + "PDF");
    const QString nfe = pastaXMLsDoMes("12345678000195", "2026", "12", "NFe");
    const QString nfce = pastaXMLsDoMes("12345678000195", "2026", "12", "NFCe");
    // Four cases: this one is authorised, the second rejected with 204, the third has no status
    // because it was never sent, and the NFC-e is authorised.
    gravarNotaDeTeste(nfe, {.chave = kChaveNFe, .cStat = "100"});
    gravarNotaDeTeste(nfe, {.chave = kChaveNFe2, .cStat = "204", .xMotivo = "Rejeicao: Duplicidade de NF-e"});
    gravarNotaDeTeste(nfe, {.chave = kChaveNFe3});
    gravarNotaDeTeste(nfce, {.chave = kChaveNFCe, .cStat = "100"});
    // A file of the same name already set aside: this one stays in place.
    gravarNotaDeTeste(nfe + "/NAO_ENVIADAS", {.chave = kChaveNFe3});
    // The rejected note gets a PDF too, which must stay out of the ZIP together with its XML.
    for (const QString& c : {QString(kChaveNFe), QString(kChaveNFe2)})
        gravarArquivoDeTeste(pastaPDFdaPastaXML(nfe) + "/" + c + "-nfe.pdf", "%PDF-1.4\n");
    gravarArquivoDeTeste(pastaPDFdaPastaXML(nfce) + "/" + QString(kChaveNFCe) + "-nfe.pdf", "%PDF-1.4\n");
    // The month's cancellation and correction letter go with the documents.
    const QString cancelamento = "110111" + QString(kChaveNFCe) + "01-procEventoNFe.xml";
    const QString correcao = "110110" + QString(kChaveNFe) + "01-procEventoNFe.xml";
    gravarArquivoDeTeste(pastaEventosDaNota(kChaveNFCe) + "/" + cancelamento, "<procEventoNFe/>");
    gravarArquivoDeTeste(pastaEventosDaNota(kChaveNFe) + "/" + correcao, "<procEventoNFe/>");

    // Succeeds even if a file could not be moved, as happens with the third note. This is why the
    // export has to judge the status again instead of trusting the folder.
    ASSERT_TRUE(removerNaoEnviadas(nfce));
    ASSERT_TRUE(removerNaoEnviadas(nfe));
    EXPECT_TRUE(QFileInfo::exists(nfe + "/NAO_ENVIADAS/" + QString(kChaveNFe2) + "-nfe.xml"));
    EXPECT_TRUE(QFileInfo::exists(nfe + "/" + QString(kChaveNFe3) + "-nfe.xml"));
    EXPECT_TRUE(QFileInfo::exists(nfe + "/" + QString(kChaveNFe) + "-nfe.xml"));

    const QString zip = pasta() + "Notas Fiscais XMLs - 2026-12 - Dezembro.zip";
    ResultadoExportacaoXMLs r;
    QString erro;
    ASSERT_TRUE(salvarXMLsZip(nfe, nfce, zip, &r, &erro)) << erro.toStdString();
    // The order matters in the comparison: XMLs, then PDFs, then events, with NFe before NFCe in
    // each group.
    const QStringList esperadas{"NFe/" + QString(kChaveNFe) + "-nfe.xml", "NFCe/" + QString(kChaveNFCe) + "-nfe.xml",
                                "NFe/" + QString(kChaveNFe) + "-nfe.pdf", "NFCe/" + QString(kChaveNFCe) + "-nfe.pdf",
                                "NFe/Evento/" + correcao, "NFCe/Evento/" + cancelamento};
    EXPECT_EQ(r.entradas, esperadas);
    // Python's zipfile reads the archive independently of the code that wrote it. testzip checks
    // every entry's CRC and returns None when all match, and the listing gives names and
    // compression methods in stored order.
    QProcess py;
    py.start("python3", {"-c", "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                               "for i in z.infolist(): print(i.filename, i.compress_type)",
                         zip});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QStringList lidas;
    for (const QByteArray& l : py.readAllStandardOutput().split('\n'))
        if (!l.isEmpty()) lidas << QString::fromUtf8(l);
    QStringList comDeflate;
    // Method 8 is deflate, so every entry must be compressed and not merely stored.
    for (const QString& e : esperadas) comDeflate << e + " 8";
    EXPECT_EQ(lidas, comDeflate);

    // Only NFC-e this month, and no PDF folder setting: NFC-e XML and its event only.
    QFile::remove(caminhoIniACBrMonitor());
    // Nothing was written for November, so the NFe side is empty and that note's correction letter
    // stays out with it. Reusing r and the same ZIP path also shows that the earlier entries are
    // replaced, not added to.
    ASSERT_TRUE(salvarXMLsZip(pastaXMLsDoMes("12345678000195", "2026", "11", "NFe"), nfce, zip, &r, &erro));
    EXPECT_EQ(r.entradas, QStringList({"NFCe/" + QString(kChaveNFCe) + "-nfe.xml", "NFCe/Evento/" + cancelamento}));

    // Neither folder exists, so there is nothing to export and the call fails with a message for
    // the user.
    EXPECT_FALSE(salvarXMLsZip(pasta() + "a", pasta() + "b", zip, &r, &erro));
    EXPECT_TRUE(erro.startsWith("Não existem XMLs de notas fiscais salvos neste computador")) << erro.toStdString();
    // A destination folder that does not exist is reported, not created.
    EXPECT_FALSE(salvarXMLsZip(nfe, nfce, pasta() + "nao/existe/x.zip", &r, &erro));
    EXPECT_TRUE(erro.startsWith("O diretório \"")) << erro.toStdString();
}
}
