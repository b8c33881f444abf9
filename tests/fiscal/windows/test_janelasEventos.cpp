#include "fiscal/documento/pendenciasFiscais.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "core/access/funcaoPermissoes.h"
#include "finance/ganchosFinanceiro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/arquivo/notaXML.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/notasDeTeste.h"
#include "fiscal/eventos/windows/uCancelarNF.h"
#include "fiscal/eventos/windows/uCartaCorrecao.h"
#include "fiscal/arquivo/windows/uFiscalExplorarNotas.h"
#include "fiscal/eventos/windows/uFiscalInutilizarNFe.h"
#include "fiscal/arquivo/windows/uFiscalSalvarXMLs.h"
#include "fiscal/cadastros/windows/uOperacoesFiscaisPesquisa.h"
#include "core/data/funcaoCarimbo.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/peers/peerEmissor.h"
#include "support/tabelasDeTeste.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Stands in for the system's default programs: records the files it was asked to open.
class Abridor : public QObject
{
    Q_OBJECT
public:
    // Kept in the order of the requests, so a test can check the first one by index or clear the
    // list to prove that a later call opens the file again.
    QList<QUrl> urls;
public slots:
    // Qt calls this by its name, "abrir", given as text to setUrlHandler: renaming it or taking it
    // out of the slots compiles but stops the recording.
    void abrir(const QUrl& url) { urls << url; }
};

class JanelasEventos : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"permissoes", "comercios"});
        // With both identifiers equal the user passes the rights check without any stored
        // permission; the permission test changes only usuarioId to lose that privilege.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        p = pastasEmissor();
        QDir().mkpath(p.logs());
        // The windows read the issuer from here: 12345678000195 is the CNPJ they are expected to
        // show and 35 the agency code of the correction letter.
        ASSERT_TRUE(gravarINIValores("Emitente", {{"CNPJCPF", "12345678000195"}, {"cUF", "35"}}, "emitente.ini"));
        QDesktopServices::setUrlHandler("file", &abridor, "abrir");
        QDesktopServices::setUrlHandler("https", &abridor, "abrir");
        QString erro;
        ASSERT_TRUE(peer.iniciar(p.emissor, &erro)) << erro.toStdString();
    }
    // Undoes SetUp in reverse: the emitter stops before the base fixture is torn down, and the
    // link handlers, which belong to the whole process, are not left for the next test.
    void TearDown() override
    {
        peer.parar();
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");
        BancoEmbutidoFixture::TearDown();
    }
    // Reduces the recorded commands to their names in arrival order, so one comparison checks
    // which commands were sent, how many and in what sequence.
    QStringList comandos() const
    {
        QStringList r;
        for (const QJsonObject& o : peer.comandos()) r << o.value("comando").toString();
        return r;
    }
    // Compares whole file URLs, so a file of the same name in another folder does not count as
    // opened.
    bool abriu(const QString& caminho) const { return abridor.urls.contains(QUrl::fromLocalFile(caminho)); }

    PastasEmissor p;
    PeerEmissor peer;
    Abridor abridor;
};

// Covers the three ends of a cancellation: stopped in the window by a short justification, refused
// by the emitter, and accepted. Only the last may run aoConfirmar, which is why one counter is
// shared by both windows.
TEST_F(JanelasEventos, CancelamentoRecusadoPeloEmissorEConfirmado)
{
    gravarNotaDeTeste(p.logs(), {.chave = kChaveNFe, .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
    // A single scripted refusal: the first cancellation takes it, and the one sent from the second
    // window falls to the default answer, CStat=135.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.CANCELARNFE"}, {"cStat", "501"}}}));
    int confirmacoes = 0;
    {
        TformCancelarNF f;
        f.comercioid = "venda1";
        f.chavenfe = kChaveNFe;
        f.aoConfirmar = [&] { ++confirmacoes; };
        // Shortens the polling of the answer to 20 ms so the test does not sit through the
        // window's normal interval.
        f.cancelamento().definirIntervaloMs(20);
        ativarJanela(&f);
        EXPECT_EQ(f.lbchave->text(), "Chave de Acesso: " + QString(kChaveNFe));
        EXPECT_EQ(f.cnpj, "12345678000195");
        // "catorze letras" has 14 characters, still too short to be accepted. The text is put in
        // capitals as it is set, before any click.
        f.justificativa->setPlainText("catorze letras");
        EXPECT_EQ(f.justificativa->toPlainText(), "CATORZE LETRAS");
        // Registered before the click because the message is raised while the click is being
        // handled. The button stays enabled and nothing reaches the emitter, so the operator can
        // correct the text and try again.
        msgs->esperar(Tipo::Avisar, "Informe uma justificativa maior");
        f.btnSalvar->click();
        EXPECT_TRUE(f.btnSalvar->isEnabled());
        EXPECT_TRUE(peer.comandos().isEmpty());

        // The line break must reach the emitter as a space: argument 1 of the recorded command,
        // counting from 0, is the same sentence on a single line.
        f.justificativa->setPlainText("CLIENTE DESISTIU\nDA COMPRA");
        msgs->esperar(Tipo::Avisar, "A SEFAZ não confirmou o cancelamento");
        f.btnSalvar->click();
        // The click returns with the answer still pending, and the disabled button keeps a second
        // cancellation from being sent meanwhile.
        EXPECT_FALSE(f.btnSalvar->isEnabled());
        ASSERT_TRUE(esperarAte([&] { return f.cancelamento().resultado() != ResultadoCancelamento::Pendente; }));
        msgs->verificarConsumidas();
        EXPECT_FALSE(f.confirmado());
        EXPECT_EQ(peer.comandos().at(0).value("argumentos").toArray().at(1).toString(), "CLIENTE DESISTIU DA COMPRA");
        f.reject();
    }
    // Checked after the refused window is closed and destroyed, so neither the refusal nor the
    // closing may have run the callback.
    EXPECT_EQ(confirmacoes, 0);
    // Accepted: what follows the document (the sale's cancellation) runs at once, with the
    // window still open, and the window tells so.
    TformCancelarNF f;
    f.chavenfe = kChaveNFe;
    bool aberta = false;
    // Visibility is sampled inside the callback, because a check after the wait could not tell
    // whether the window was open at the moment of confirmation.
    f.aoConfirmar = [&] {
        ++confirmacoes;
        aberta = f.isVisible();
    };
    f.cancelamento().definirIntervaloMs(20);
    ativarJanela(&f);
    f.justificativa->setPlainText("CLIENTE DESISTIU DA COMPRA");
    msgs->esperar(Tipo::Informar, "Cancelamento da Nota Fiscal confirmado");
    f.cancelarNota();
    // Both conditions are needed: confirmation alone could be seen while the query is still
    // finishing, before the message and the log are complete.
    ASSERT_TRUE(esperarAte([&] { return f.confirmado() && !f.cancelamento().consultando(); }));
    msgs->verificarConsumidas();
    EXPECT_EQ(confirmacoes, 1);
    EXPECT_TRUE(aberta);
    EXPECT_TRUE(f.log->toPlainText().contains("CStat=135")) << f.log->toPlainText().toStdString();
}

TEST_F(JanelasEventos, EventosFiscaisExigemODireito)
{
    // This user differs from the account's owner and has no stored permission, so opening an event
    // window must be refused.
    SessaoGlobal.usuarioId = "func";
    // Two different window classes go through the same check. They are allocated by hand, so the
    // loop deletes each after it has closed by itself.
    for (QDialog* janela : std::initializer_list<QDialog*>{new TformCartaCorrecao, new TformFiscalInutilizarNFe}) {
        msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Emitir Eventos Fiscais\"");
        ativarJanela(janela);
        // The refused window does not have to be hidden when activation returns, so the loop runs
        // until it is.
        ASSERT_TRUE(esperarAte([&] { return !janela->isVisible(); }));
        delete janela;
    }
    msgs->verificarConsumidas();
    ASSERT_TRUE(gravarPermissao("func", Permissao::EmitirEventosFiscais, true));
    TformFiscalInutilizarNFe f;
    ativarJanela(&f);
    // Gives a deferred closing the chance to happen; without this turn of the loop the window
    // could count as visible merely because its closing had not run yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
}

// Follows an accepted letter from the window to the opened PDF: the event command goes first, and
// its acceptance alone brings the print command, with no further click.
TEST_F(JanelasEventos, CartaDeCorrecaoRespondida135ImprimeEAbreOPDF)
{
    TformCartaCorrecao f;
    // The key is given in groups of four. Read without spaces it is 35, 2612, the CNPJ
    // 12345678000195, model 55, series 001, number 000000042 and the remaining digits; the file
    // name checked below shows that the spaces are dropped.
    f.chNFe->setText("3526 1212 3456 7800 0195 5500 1000 0000 4210 0010 0423");
    ativarJanela(&f);
    // A key supplied before the window is shown locks the field, so the letter cannot be moved to
    // another document.
    EXPECT_TRUE(f.chNFe->isReadOnly());
    EXPECT_EQ(f.cOrgao->text(), "35");
    EXPECT_EQ(f.CNPJ->text(), "12345678000195");
    EXPECT_EQ(f.Resultado->toPlainText(), "Carta não enviada...");

    // The count ignores the trailing spaces: "CURTA DEMAIS" is 5 + 1 + 6 = 12 characters, although
    // 14 were set. The refused text keeps the window on the letter page.
    f.xCorrecao->setPlainText("CURTA DEMAIS  ");
    msgs->esperar(Tipo::Avisar, "(atual: 12)");
    f.btnSalvar->click();
    EXPECT_EQ(f.paginas->currentWidget(), f.paginaCarta);

    f.xCorrecao->setPlainText("ONDE SE LE RUA A\nLEIA-SE RUA B");
    msgs->esperar(Tipo::Informar, "Evento registrado e vinculado a NF-e");
    f.btnSalvar->click();
    // The result page appears as soon as the letter is sent, before the emitter has answered.
    EXPECT_EQ(f.paginas->currentWidget(), f.paginaResultado);
    EXPECT_EQ(f.caminhoCorrecao, p.trabalho + "nfini/cce-" + QString(kChaveNFe) + ".ini");
    ASSERT_TRUE(esperarAte([&] { return !abridor.urls.isEmpty(); }));
    msgs->verificarConsumidas();
    // The PDF keeps the base name of the event's XML: 1-ped-eve.xml in the logs folder becomes
    // 1-ped-eve.pdf in the emitter's PDF folder.
    EXPECT_EQ(abridor.urls.at(0).toLocalFile(), p.emissor + "PDF/1-ped-eve.pdf");
    EXPECT_EQ(comandos(), (QStringList{"NFe.EnviarEvento", "NFe.ImprimirEventoPDF"}));
    // ENTRADA holds the last command sent, so by now it shows the printing and no longer the
    // event.
    EXPECT_TRUE(f.ENTRADA->toPlainText().startsWith("NFe.ImprimirEventoPDF(\"" + p.logs() + "1-ped-eve.xml\""));
}

// Two refusals with different origins: the NFC-e key is stopped by the window itself, while the
// duplicate event is refused by the emitter. Neither may lead to a PDF.
TEST_F(JanelasEventos, CartaDeCorrecaoRecusadaSoMostraOMotivo)
{
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFe.EnviarEvento"}, {"cStat", "573"},
                                                    {"xMotivo", "Rejeicao: Duplicidade de Evento"}}}));
    TformCartaCorrecao f;
    ativarJanela(&f);
    // Opened without a key the field stays editable, which lets the test change from the NFC-e to
    // the NF-e in the same window.
    EXPECT_FALSE(f.chNFe->isReadOnly());
    f.chNFe->setText(kChaveNFCe);
    f.xCorrecao->setPlainText("ONDE SE LE RUA A LEIA-SE RUA B");
    msgs->esperar(Tipo::Avisar, "NFC-e não permite o evento de Carta de Correção");
    f.btnSalvar->click();
    f.chNFe->setText(kChaveNFe);
    msgs->esperar(Tipo::Avisar, "Rejeicao: Duplicidade de Evento");
    f.btnSalvar->click();
    ASSERT_TRUE(esperarAte([&] { return f.Resultado->toPlainText().contains("CStat=573"); }));
    // The answer's text and its message need not come in the same turn of the loop. Two records
    // are expected: the NFC-e warning and the rejection.
    ASSERT_TRUE(esperarAte([&] { return msgs->registros().size() == 2; }));
    msgs->verificarConsumidas();
    // One command in all: the NFC-e attempt sent nothing, and the rejected letter was not followed
    // by a printing.
    EXPECT_EQ(comandos(), QStringList{"NFe.EnviarEvento"});
    EXPECT_TRUE(abridor.urls.isEmpty());
}

TEST_F(JanelasEventos, InutilizacaoMostraARespostaDoEmissor)
{
    TformFiscalInutilizarNFe f;
    ativarJanela(&f);
    EXPECT_EQ(f.edCNPJ->text(), "12345678000195");
    EXPECT_EQ(f.edAno->text(), QString::number(QDate::currentDate().year()));
    // The window opens short, with the answer group hidden, and grows to exactly 600 once there is
    // an answer to show.
    EXPECT_LT(f.height(), 600);
    EXPECT_FALSE(f.GrupoRetorno->isVisible());
    f.modelo65->setChecked(true);
    f.edSerie->setText("001");
    f.edNumeroInicial->setText("10");
    // From 10 to 9 is refused before anything is sent. From 10 to 10, used next, is accepted, so a
    // single number can be voided.
    f.edNumeroFinal->setText("9");
    // The comma and the quotes are there to be removed. The command lists its arguments unquoted
    // and separated by commas, so a comma left in the text would push the year, model, series and
    // numbers one place on.
    f.edJustificativa->setPlainText("FALHA NO SISTEMA, 'NUMERO' PULADO");
    msgs->esperar(Tipo::Avisar, "O Número Final deve ser maior que o número inicial.");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_TRUE(peer.comandos().isEmpty());

    f.edNumeroFinal->setText("10");
    msgs->esperar(Tipo::Informar, "Inutilizacao de numero homologado");
    teclaJanela(&f, Qt::Key_F4);
    // The button is enabled again only when the wait is over, so it serves as the sign that the
    // answer was handled.
    ASSERT_TRUE(esperarAte([&] { return f.btnSalvar->isEnabled(); }));
    msgs->verificarConsumidas();
    EXPECT_EQ(f.height(), 600);
    EXPECT_EQ(f.edJustificativa->toPlainText(), "FALHA NO SISTEMA NUMERO PULADO");
    // The order is CNPJ, justification, year, model, series, first number, last number. The same
    // line is checked on the screen and in what the emitter received.
    const QString linha = QString("NFE.InutilizarNFe( 12345678000195, FALHA NO SISTEMA NUMERO PULADO, %1, 65, 001, 10, 10)")
                              .arg(QDate::currentDate().year());
    EXPECT_EQ(f.edComando->toPlainText(), linha);
    EXPECT_EQ(peer.comandos().at(0).value("linha").toString(), linha);
    EXPECT_TRUE(f.edRetorno->toPlainText().contains("CStat=102"));
    // mostrarResposta reads the answer file again when called: with the file gone it shows the
    // waiting text instead of keeping the previous answer.
    apagarArquivo(p.emissor, "SAI.TXT");
    f.mostrarResposta();
    EXPECT_EQ(f.edRetorno->toPlainText(), "Sem resposta ainda...");
}

// The emitter takes the voiding and stays silent: the confirmation returns at once (nothing
// runs inside it while it waits), the window's loop runs, confirming again sends nothing, a
// window opened meanwhile sends no voiding of its own (its answer would be taken for the one
// awaited), and the answer that comes after the window was closed and destroyed is still told.
TEST_F(JanelasEventos, InutilizacaoAguardaARespostaSemPrenderAJanela)
{
    // Only the first voiding is silenced; its answer is written by the test itself, after the
    // window is gone.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.InutilizarNFe"}, {"acao", "semResposta"}}}));
    auto* f = new TformFiscalInutilizarNFe;
    ativarJanela(f);
    f->modelo55->setChecked(true);
    f->edSerie->setText("1");
    f->edNumeroInicial->setText("7");
    f->edNumeroFinal->setText("9");
    f->edJustificativa->setPlainText("NUMEROS PULADOS PELO SISTEMA");
    // The window's own limit is set to the test's guard time, so the wait does not end on a
    // shorter limit of its own while the checks below run.
    f->esperaRespostaMs = kGuardaEsperaMs;
    const QString resposta = "[Inutilizacao]\r\nCStat=102\r\nXMotivo=Inutilizacao de numero homologado\r\n";
    // Fires inside the confirmation only when it waits there; it then answers, so that it ends.
    bool voltou = false, dentro = false;
    // Queued before the key press, so a loop nested inside the confirmation would run it while
    // voltou is still false and set dentro.
    QTimer::singleShot(0, [&] {
        if (voltou) return;
        dentro = true;
        peer.esperarComandos(1, kGuardaEsperaMs);
        gravarArquivoInteiro(p.emissor + kArquivoResposta, paraWindows1252(resposta));
    });
    teclaJanela(f, Qt::Key_F4);
    // From here the queued function returns at once when it fires. It still refers to these local
    // variables, so they have to outlive the next turn of the loop.
    voltou = true;
    EXPECT_FALSE(dentro);
    ASSERT_TRUE(peer.esperarComandos(1, kGuardaEsperaMs));
    EXPECT_FALSE(f->btnSalvar->isEnabled());
    EXPECT_EQ(f->edRetorno->toPlainText(), "Processando comando...");
    bool disparou = false;
    QTimer::singleShot(0, f, [&] { disparou = true; });
    ASSERT_TRUE(esperarAte([&] { return disparou; }));
    // A second confirmation during the wait. That it sent nothing is proved further down, where
    // the emitter still has a single command.
    teclaJanela(f, Qt::Key_F4);
    EXPECT_FALSE(f->btnSalvar->isEnabled());

    {
        // The wait is not kept by the window that started it: a new one, with another model,
        // series and range, is refused as well.
        TformFiscalInutilizarNFe outra;
        ativarJanela(&outra);
        outra.modelo65->setChecked(true);
        outra.edSerie->setText("2");
        outra.edNumeroInicial->setText("1");
        outra.edNumeroFinal->setText("1");
        outra.edJustificativa->setPlainText("OUTRA FAIXA DE NUMEROS");
        msgs->esperar(Tipo::Avisar, "Aguarde a resposta do Emissor Fiscal à inutilização enviada antes.");
        outra.confirmar();
        msgs->verificarConsumidas();
        outra.reject();
    }
    f->reject();
    // Destroyed while the answer is still due: what delivers it later must not touch this window.
    delete f;
    EXPECT_EQ(peer.comandos().size(), 1);
    // Argument 5, counting from 0, is the first number of the range: the 7 of the first window and
    // not the 1 of the other.
    EXPECT_EQ(peer.comandos().at(0).value("argumentos").toArray().at(5).toString(), "7");

    // Registered before the answer is written, since the message may come as soon as the loop
    // finds the file.
    msgs->esperar(Tipo::Informar, "Inutilizacao de numero homologado");
    ASSERT_TRUE(gravarArquivoInteiro(p.emissor + kArquivoResposta, paraWindows1252(resposta)));
    ASSERT_TRUE(esperarAte([&] { return msgs->houve("Inutilizacao de numero homologado"); }));
    msgs->verificarConsumidas();
}

// The letter is registered and the emitter takes its PDF command and stays silent: the window's
// loop runs, sending and printing wait, the polling waits too; the PDF then opens and the
// polling goes on. Printed from the button and closed meanwhile, the missing PDF is still told.
TEST_F(JanelasEventos, CartaDeCorrecaoAguardaOPDFSemPrenderAJanela)
{
    // Two silences for two printings: the automatic one after the letter is registered and the one
    // asked for with the button.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFe.ImprimirEventoPDF"}, {"acao", "semResposta"}},
                                        QJsonObject{{"comando", "NFe.ImprimirEventoPDF"}, {"acao", "semResposta"}}}));
    auto* f = new TformCartaCorrecao;
    f->chNFe->setText(kChaveNFe);
    f->esperaPDFMs = kGuardaEsperaMs;
    ativarJanela(f);
    f->xCorrecao->setPlainText("ONDE SE LE RUA A LEIA-SE RUA B");
    msgs->esperar(Tipo::Informar, "Evento registrado e vinculado a NF-e");
    f->btnSalvar->click();
    // The answer is polled by the window's timer: the loop runs meanwhile.
    ASSERT_TRUE(esperarAte([&] { return peer.comandos().size() == 2; }));
    msgs->verificarConsumidas();
    EXPECT_FALSE(f->btnImprimirEvento->isEnabled());
    EXPECT_FALSE(f->btnSalvar->isEnabled());
    bool disparou = false;
    QTimer::singleShot(0, f, [&] { disparou = true; });
    ASSERT_TRUE(esperarAte([&] { return disparou; }));
    // Polling and printing are answered through the same file, so a running timer could take the
    // PDF's answer for one about the letter.
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_TRUE(abridor.urls.isEmpty());

    const QString pdf = p.emissor + "PDF/1-ped-eve.pdf";
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    // The PDF is written before the answer that names it, so the file is already there when the
    // window reads its path.
    ASSERT_TRUE(gravarArquivoInteiro(pdf, "%PDF-1.4"));
    ASSERT_TRUE(gravarArquivoInteiro(p.emissor + kArquivoResposta, paraWindows1252("OK: Arquivo criado em: " + pdf + "\r\n")));
    ASSERT_TRUE(esperarAte([&] { return abriu(pdf); }));
    EXPECT_TRUE(f->btnImprimirEvento->isEnabled());
    EXPECT_TRUE(f->btnSalvar->isEnabled());
    // The PDF's answer cleared, the polling goes on and finds nothing more to tell.
    EXPECT_TRUE(f->Timer1->isActive());
    // The answer was removed after being read; left in place, the resumed polling would find it
    // again.
    EXPECT_TRUE(procurarArquivo(p.emissor, kArquivoResposta).isEmpty());

    // Prints the registered letter again. This third command takes the second scripted silence,
    // and the window is closed before its answer exists.
    f->btnImprimirEvento->click();
    ASSERT_TRUE(peer.esperarComandos(3, kGuardaEsperaMs));
    EXPECT_FALSE(f->btnImprimirEvento->isEnabled());
    f->reject();
    delete f;
    msgs->esperar(Tipo::Avisar, "PDF do evento não localizado no retorno do ACBrMonitor.");
    ASSERT_TRUE(gravarArquivoInteiro(p.emissor + kArquivoResposta, paraWindows1252("ERRO: Evento sem PDF\r\n")));
    ASSERT_TRUE(esperarAte([&] { return msgs->houve("PDF do evento não localizado"); }));
    msgs->verificarConsumidas();
    EXPECT_EQ(comandos(), (QStringList{"NFe.EnviarEvento", "NFe.ImprimirEventoPDF", "NFe.ImprimirEventoPDF"}));
}

// Adds a month of stored documents to the emitter fixture: an authorised NF-e with a recipient, an
// NF-e without any status, and an authorised NFC-e without a recipient. The explorer and the
// export are judged by how they tell these three apart.
class ExplorarNotas : public JanelasEventos
{
protected:
    void SetUp() override
    {
        JanelasEventos::SetUp();
        // The emitter counts as installed when its executable is in its folder.
        gravarArquivoDeTeste(p.emissor + kExecutavelEmissor, "");
        // PathPDF sends the DANFE files to a folder outside the emitter's own, so the explorer has
        // to follow this setting to find them.
        gravarArquivoDeTeste(p.emissor + "ACBrMonitor.ini", ("[DANFE]\r\nPathPDF=" + pasta() + "PDF\r\n").toUtf8());
        // The folders follow issuer, year, month and kind; 2026 and 12 agree with the 2612 in the
        // NF-e key.
        pastaNFe = pastaXMLsDoMes("12345678000195", "2026", "12", "NFe");
        pastaNFCe = pastaXMLsDoMes("12345678000195", "2026", "12", "NFCe");
        autorizada = gravarNotaDeTeste(pastaNFe, {.chave = kChaveNFe, .destNome = "MERCADO <SOL>", .destDoc = "11222333000181",
                                                  .vNF = "150.5", .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
        naoEnviada = gravarNotaDeTeste(pastaNFe, {.chave = kChaveNFe2});
        consumidor = gravarNotaDeTeste(pastaNFCe, {.chave = kChaveNFCe, .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
    }
    // Opens the file's folder first, because the list holds only the files of the open folder,
    // then selects the exact name; the selection is what makes the window load the XML. A name
    // missing or repeated fails here.
    void selecionar(TformFiscalExplorarNotas& f, const QString& caminho)
    {
        f.abrirPasta(QFileInfo(caminho).absolutePath());
        const auto itens = f.FileListBox1->findItems(QFileInfo(caminho).fileName(), Qt::MatchExactly);
        ASSERT_EQ(itens.size(), 1);
        f.FileListBox1->setCurrentItem(itens.at(0));
    }
    QString pastaNFe, pastaNFCe, autorizada, naoEnviada, consumidor;
};

TEST_F(ExplorarNotas, MostraOResumoDoXMLEAbreOPDF)
{
    TformFiscalExplorarNotas f;
    ativarJanela(&f);
    EXPECT_EQ(f.windowTitle(), ".:: Explorar Notas Fiscais Emitidas - CNPJ: 12345678000195 ::.");
    EXPECT_FALSE(f.FileListBox1->isVisible()); // the issuer's folder holds no XML itself

    selecionar(f, autorizada);
    EXPECT_TRUE(f.FileListBox1->isVisible());
    EXPECT_EQ(f.chavenfe, kChaveNFe);
    // The number field of the key, 000000042, is shown without its leading zeros.
    EXPECT_EQ(f.edNumeroNF->text(), "42");
    // The angle brackets in the name check that text escaped in the XML comes back as it was
    // written.
    EXPECT_EQ(f.edDestinatario->text(), "CNPJ: 11222333000181 - Nome: MERCADO <SOL>");
    // The XML carries 150.5, with a point and one decimal; the window shows it as currency, with a
    // comma and two.
    EXPECT_EQ(f.edValorTotal->text(), "R$ 150,50");
    EXPECT_EQ(f.edMotivo->text(), "Autorizado o uso da NF-e");
    EXPECT_TRUE(f.edMotivo->styleSheet().contains("green"));

    selecionar(f, naoEnviada);
    // This XML was written without a cStat, and the missing status is read as a document not sent,
    // shown in red.
    EXPECT_EQ(f.edMotivo->text(), "Não Enviada para o SEFAZ");
    EXPECT_TRUE(f.edMotivo->styleSheet().contains("red"));

    selecionar(f, consumidor);
    EXPECT_EQ(f.edDestinatario->text(), " - Consumidor Não Identificado -");

    // The PDF is missing: the emitter makes it below its PDF folder, and it opens.
    f.esperaPDFMs = 15000;
    f.verPDF();
    ASSERT_TRUE(esperarAte([&] { return !f.aguardandoEmissor(); }));
    const QString pdf = pasta() + "PDF/12345678000195/NFCe/202612/NFCe/" + QString(kChaveNFCe) + "-nfe.pdf";
    EXPECT_TRUE(abriu(pdf)) << pdf.toStdString();
    EXPECT_EQ(comandos(), QStringList{"NFe.ImprimirDANFEPDF"});
    // Now it is there: opened at once, without a command.
    abridor.urls.clear();
    f.verPDF();
    EXPECT_TRUE(abriu(pdf));
    EXPECT_EQ(peer.comandos().size(), 1);

    // The comercios table is empty in this test, so no sale can hold this key.
    msgs->esperar(Tipo::Informar, "Venda não localizada.");
    f.localizarVenda();
    msgs->verificarConsumidas();
}

// "Imprimir DANFE" of a document the emitter cannot print (a queue the print system does not
// have): the emitter's reason reaches the operator and the button is back.
TEST_F(ExplorarNotas, ImpressaoRecusadaPeloEmissorDizOMotivo)
{
    // Names a print queue that does not exist, so the refusal comes from a real attempt to print
    // and not from a scripted answer.
    ASSERT_TRUE(gravarINIValores("NFCe", {{"ImpressoraPadrao", "fila-inexistente"}}, p.emissor + "ACBrMonitor.ini"));
    TformFiscalExplorarNotas f;
    ativarJanela(&f);
    selecionar(f, consumidor);
    // The print first starts the installed emitter, here only a file marking it (the stand-in
    // reads the commands), then the stand-in refuses the print.
    msgs->esperar(Tipo::Erro, "Erro ao iniciar o ACBrMonitor").esperar(Tipo::Avisar, "O DANFE não foi impresso.\r\rERRO:");
    f.imprimirDanfe();
    ASSERT_TRUE(esperarAte([&] { return !f.aguardandoEmissor(); }));
    msgs->verificarConsumidas();
    EXPECT_EQ(comandos(), QStringList{"NFE.ImprimirDanfe"});
    // The refusal must leave the button as it was: enabled and with its own text, which reads
    // "Gerando..." during the wait.
    EXPECT_TRUE(f.btnImprimir->isEnabled());
    EXPECT_EQ(f.btnImprimir->text(), "Imprimir DANFE");
}

// The emitter takes the PDF and the print commands and stays silent: each call returns at once,
// the window's loop runs and its other commands answer, the commands that talk to the emitter
// wait, and what comes later is shown: the PDF opened, the refusal told even after the window
// was closed and destroyed meanwhile.
TEST_F(ExplorarNotas, PDFEImpressaoAguardamOEmissorSemPrenderAJanela)
{
    // One silence for the PDF and one for the printing, in the order the test asks for them.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFe.ImprimirDANFEPDF"}, {"acao", "semResposta"}},
                                        QJsonObject{{"comando", "NFE.ImprimirDanfe"}, {"acao", "semResposta"}}}));
    auto* f = new TformFiscalExplorarNotas;
    ativarJanela(f);
    selecionar(*f, consumidor);
    const QString pdf = pasta() + "PDF/12345678000195/NFCe/202612/NFCe/" + QString(kChaveNFCe) + "-nfe.pdf";

    f->esperaPDFMs = kGuardaEsperaMs;
    f->verPDF();
    ASSERT_TRUE(peer.esperarComandos(1, kGuardaEsperaMs));
    EXPECT_TRUE(f->aguardandoEmissor());
    EXPECT_FALSE(f->btnVerPDF->isEnabled());
    EXPECT_FALSE(f->btnImprimir->isEnabled());
    bool disparou = false;
    QTimer::singleShot(0, f, [&] { disparou = true; });
    ASSERT_TRUE(esperarAte([&] { return disparou; }));
    EXPECT_TRUE(f->aguardandoEmissor());
    EXPECT_FALSE(abriu(pdf));
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    // No answer is written this time: the appearance of the file at its expected path is enough
    // for the window to open it and end the wait.
    ASSERT_TRUE(gravarArquivoInteiro(pdf, "%PDF-1.4"));
    ASSERT_TRUE(esperarAte([&] { return abriu(pdf); }));
    EXPECT_FALSE(f->aguardandoEmissor());
    EXPECT_TRUE(f->btnVerPDF->isEnabled());

    msgs->esperar(Tipo::Erro, "Erro ao iniciar o ACBrMonitor");
    f->imprimirDanfe();
    ASSERT_TRUE(peer.esperarComandos(2, kGuardaEsperaMs));
    EXPECT_EQ(f->btnImprimir->text(), "Gerando...");
    EXPECT_FALSE(f->btnImprimir->isEnabled());
    EXPECT_FALSE(f->btnVerPDF->isEnabled());
    // Another command answers while the emitter holds the print.
    selecionar(*f, autorizada);
    EXPECT_EQ(f->edNumeroNF->text(), "42");
    msgs->esperar(Tipo::Informar, "Venda não localizada.");
    f->localizarVenda();
    msgs->verificarConsumidas();
    EXPECT_TRUE(f->aguardandoEmissor());

    f->reject();
    delete f;
    // Printing has no file to wait for, so its outcome comes from the answer text, repeated to the
    // operator after the window's own sentence.
    msgs->esperar(Tipo::Avisar, "O DANFE não foi impresso.\r\rERRO: Impressora indisponível");
    ASSERT_TRUE(gravarArquivoInteiro(p.emissor + kArquivoResposta, paraWindows1252("ERRO: Impressora indisponível\r\n")));
    ASSERT_TRUE(esperarAte([&] { return msgs->houve("O DANFE não foi impresso."); }));
    msgs->verificarConsumidas();
    EXPECT_EQ(comandos(), (QStringList{"NFe.ImprimirDANFEPDF", "NFE.ImprimirDanfe"}));
}

TEST_F(ExplorarNotas, MenuAbreCancelamentoCartaERelatorio)
{
    TformFiscalExplorarNotas f;
    ativarJanela(&f);
    selecionar(f, autorizada);
    // Starts as "x" so that the empty value found later must have come from the window and not
    // from a handler that did not run.
    QString chaveCancelamento, comercio = "x";
    // The handler is set before the menu command because the command does not return until the
    // modal window is closed.
    quandoAbrirModal<TformCancelarNF>([&](TformCancelarNF* c) {
        chaveCancelamento = c->chavenfe;
        comercio = c->comercioid;
    });
    f.cancelarNotaFiscal();
    EXPECT_EQ(chaveCancelamento, kChaveNFe);
    // No sale holds this key, so the cancellation opens for the document alone, without a sale to
    // follow it.
    EXPECT_TRUE(comercio.isEmpty());

    QString chaveCarta;
    bool somenteLeitura = false;
    quandoAbrirModal<TformCartaCorrecao>([&](TformCartaCorrecao* c) {
        chaveCarta = c->chNFe->text();
        somenteLeitura = c->chNFe->isReadOnly();
    });
    f.gerarCartaCorrecao();
    EXPECT_EQ(chaveCarta, kChaveNFe);
    EXPECT_TRUE(somenteLeitura);

    msgs->esperar(Tipo::Informar, "Inciando o processo no diretório");
    f.gerarRelatorio();
    msgs->verificarConsumidas();
    EXPECT_TRUE(abriu(pasta() + "relatorionotas.html"));
}

// Cancelled from the explorer against the emitter: the file reads "Cancelada" and the report
// marks it and leaves it out of its total; the window says the sale still stands and offers a
// new document for it (NFC-e: the operation is asked; given up, the sale stays among the pending
// invoices, never with the cancelled key alone) or the sale itself to cancel it (NF-e). The
// sale side's routine stands behind the hook as the program wires it: the window's cancellation,
// the sale unlinked and marked once it is confirmed.
TEST_F(ExplorarNotas, CanceladaMostraCanceladaForaDoTotalEOfereceNovaNotaOuAVenda)
{
    criarTabelasTeste(banco(), {"fiscaloperacoes"});
    verificarNumeracaoFiscal(banco());
    // Each sale is tied to one of the stored documents by its key, which is how the explorer finds
    // the sale to hand to the hook.
    for (const auto& [id, chave] : {std::pair{"venda1", kChaveNFe}, std::pair{"venda2", kChaveNFCe}}) {
        QString erro;
        ASSERT_FALSE(inserirLinha(banco(), "comercios", {{"id", id}, {"tipo", 0}, {"status", 1}, {"chavenfe", chave}}, &erro)
                         .isEmpty())
            << erro.toStdString();
    }
    QString aberta;
    // The hooks are global and these functions capture local variables by reference, hence the
    // clearing at the end of the test.
    ganchosFinanceiro().abrirVenda = [&](QWidget*, const QString& id) { aberta = id; };
    QStringList pedidas;
    ganchosFinanceiro().cancelarNotaDaVenda = [&](const QString& venda, const QString& chave) {
        pedidas << venda;
        TformCancelarNF c;
        c.comercioid = venda;
        c.chavenfe = chave;
        c.exec();
        // The sale is unlinked only after a confirmed cancellation. Positions 20 and 21 of the key
        // are the model: after 35, 2612 and the 14 digits of the CNPJ comes 55 for the NF-e or 65
        // for the NFC-e.
        return c.confirmado() && desvincularNotaCancelada(banco(), venda, chave.mid(20, 2).toInt());
    };
    TformFiscalExplorarNotas f;
    ativarJanela(&f);
    // Runs one whole cancellation. The handler works inside the modal window and waits there for
    // the confirmation, so the explorer goes on to its questions only after the emitter has
    // answered.
    auto cancelar = [&](const QString& caminho) {
        selecionar(f, caminho);
        quandoAbrirModal<TformCancelarNF>([](TformCancelarNF* c) {
            c->cancelamento().definirIntervaloMs(20);
            c->justificativa->setPlainText("CLIENTE DESISTIU DA COMPRA");
            c->cancelarNota();
            esperarAte([&] { return c->confirmado() && !c->cancelamento().consultando(); });
        });
        f.cancelarNotaFiscal();
        msgs->verificarConsumidas();
    };
    const QString continua = "A nota fiscal foi cancelada, mas a sua venda continua finalizada";

    // NF-e: no new document; the sale opens to be cancelled.
    msgs->esperar(Tipo::Informar, "Cancelamento da Nota Fiscal confirmado")
        .esperar(Tipo::Confirmar, continua, false)
        .esperar(Tipo::Confirmar, "Deseja abrir a venda para cancelá-la?", true);
    cancelar(autorizada);
    EXPECT_EQ(aberta, "venda1");
    EXPECT_EQ(f.edMotivo->text(), "Cancelada");
    EXPECT_TRUE(f.edMotivo->styleSheet().contains("red"));
    msgs->esperar(Tipo::Informar, "Inciando o processo no diretório");
    f.gerarRelatorio();
    QFile relatorio(pasta() + "relatorionotas.html");
    ASSERT_TRUE(relatorio.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(relatorio.readAll());
    EXPECT_TRUE(html.contains("<tr class=\"cancelada\">\n<td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("R$ 150,50 - CANCELADA")) << html.toStdString();
    // The open folder holds the two NF-e: the 150,50 is cancelled and left out, and the 10,00 of
    // the unsent one remains. The NFC-e is in another folder.
    EXPECT_TRUE(html.contains("Total Geral: R$ 10,00")) << html.toStdString(); // the one not sent, alone

    // NFC-e: a new document is wanted; the operator gives up at the operation, and the sale
    // waits among the pending invoices for its new document.
    aberta.clear();
    bool operacaoPerguntada = false;
    quandoAbrirModal<TformOperacoesFiscaisPesquisa>([&](TformOperacoesFiscaisPesquisa*) { operacaoPerguntada = true; });
    msgs->esperar(Tipo::Informar, "Cancelamento da Nota Fiscal confirmado")
        .esperar(Tipo::Confirmar, continua, true)
        .esperar(Tipo::Avisar, "você deve escolher pelo menos 1 operação fiscal");
    cancelar(consumidor);
    EXPECT_TRUE(operacaoPerguntada);
    EXPECT_TRUE(aberta.isEmpty());
    EXPECT_EQ(f.edMotivo->text(), "Cancelada");
    // The cancelled key is gone from the sale, while the model, 65, is kept so that the pending
    // document is known to be an NFC-e.
    EXPECT_EQ(linhaSQL(banco(), "comercios", "venda2").value("chavenfe").toString(), "");
    EXPECT_EQ(modeloNotaPendente(banco(), "venda2"), 65);
    EXPECT_EQ(pedidas, (QStringList{"venda1", "venda2"}));
    // The document shown cancelled offers no second cancellation, whatever asks for it.
    QAction* acao = nullptr;
    // The menu is found by its object name and the action by its text, so changing either in the
    // window breaks this search.
    for (QAction* a : f.findChild<QMenu*>("PopDirectory")->actions())
        if (a->text() == QStringLiteral("Cancelar Nota Fiscal...")) acao = a;
    ASSERT_NE(acao, nullptr);
    EXPECT_FALSE(acao->isEnabled());
    msgs->esperar(Tipo::Informar, "Esta nota fiscal já foi cancelada.");
    // Called directly, past the disabled action: the refusal must also be in the command itself.
    // The hook's count staying at 2 shows that it was not reached.
    f.cancelarNotaFiscal();
    msgs->verificarConsumidas();
    EXPECT_EQ(pedidas.size(), 2);
    ganchosFinanceiro().abrirVenda = {};
    ganchosFinanceiro().cancelarNotaDaVenda = {};
}

TEST_F(ExplorarNotas, SemEmitenteNemEmissorAvisaEFecha)
{
    // Undoes two things the fixtures prepared, the emitter's executable and the issuer's CNPJ, so
    // both warnings come in the same opening, the emitter's first.
    QFile::remove(p.emissor + kExecutavelEmissor);
    ASSERT_TRUE(gravarINIValores("Emitente", {{"CNPJCPF", ""}}, "emitente.ini"));
    TformFiscalExplorarNotas f;
    msgs->esperar(Tipo::Avisar, "O Emissor de Documentos Fiscais não está instalado")
        .esperar(Tipo::Avisar, "AVISO: Emitente não cadastrado ainda");
    ativarJanela(&f);
    ASSERT_TRUE(esperarAte([&] { return !f.isVisible(); }));
    msgs->verificarConsumidas();
}

TEST_F(ExplorarNotas, ExportacaoDoMesPelaJanela)
{
    TformFiscalSalvarXMLs f;
    f.CNPJ_EMITENTE = "12345678000195";
    ativarJanela(&f);
    EXPECT_EQ(f.edCNPJ->text(), "CNPJ: 12.345.678/0001-95");
    EXPECT_EQ(f.caminhoCNPJ, p.arquivos + "12345678000195/");
    EXPECT_EQ(f.edMes->currentIndex(), QDate::currentDate().month() - 2);
    // Three digits do not make a year, and the check comes before the deletion goes any further.
    // Only the expected warning may appear.
    f.edAno->setText("202");
    msgs->esperar(Tipo::Avisar, "Informe um ano válido!");
    f.btnExcluir->click();
    msgs->verificarConsumidas();

    f.edAno->setText("2026");
    // The month list counts from 0, so index 11 is December, written as 12 in the proposed name.
    f.edMes->setCurrentIndex(11);
    EXPECT_EQ(f.nomeProposto(), "Notas Fiscais XMLs - 2026-12 - Dezembro.zip");
    const QString zip = pasta() + f.nomeProposto();
    msgs->esperar(Tipo::Informar, "Confirmação");
    // The target path is passed directly, so no file dialog has to be answered.
    ASSERT_TRUE(f.exportarPara(zip));
    msgs->verificarConsumidas();
    // The document without a status goes to a subfolder of its own and is absent from the archive
    // list checked below.
    EXPECT_TRUE(QFileInfo::exists(pastaNFe + "/NAO_ENVIADAS/" + QString(kChaveNFe2) + "-nfe.xml"));
    QProcess unzip;
    // The archive is read by Python's zipfile, independently of the program's own code, so python3
    // must be on the path. The names and their order are both compared: NFe first, then NFCe.
    unzip.start("python3", {"-c", "import sys, zipfile\nprint('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))", zip});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).trimmed().split('\n'),
              (QStringList{"NFe/" + QString(kChaveNFe) + "-nfe.xml", "NFCe/" + QString(kChaveNFCe) + "-nfe.xml"}));

    // CNPJ_EMITENTE is left unset here, so the window warns on opening and closes by itself,
    // though an issuer is still registered in the settings.
    TformFiscalSalvarXMLs semEmitente;
    msgs->esperar(Tipo::Avisar, "Não existe Emitente cadastrado ainda.");
    ativarJanela(&semEmitente);
    ASSERT_TRUE(esperarAte([&] { return !semEmitente.isVisible(); }));
    msgs->verificarConsumidas();
}
}

#include "test_janelasEventos.moc"
