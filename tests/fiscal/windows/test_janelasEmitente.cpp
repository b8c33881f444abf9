/*
 * Exercises the dialogs around the fiscal emitter: the issuer register, the certificate set-up,
 * the card brand choice, the reference key, the CPF on the note and the additional data. They run
 * against an embedded database and a temporary emitter folder, where a test program stands in for
 * the emitter when a case needs it installed. Input goes in through the widgets and shortcut keys,
 * and the outcome is read from the INI files, the rows and the window's visibility. Expected boxes
 * and handlers for modal dialogs are registered before the click that opens them, because that
 * click does not return until the dialog closes.
 */
#include "fiscal/emissor/configEmissor.h"
#include "platform/impressao/impressoras.h"
#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/certificadosTeste.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/certificadoDigital.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/emissor/windows/uACBRMonitorDownload.h"
#include "fiscal/emissor/windows/uCertificadoConfiguracao.h"
#include "fiscal/cadastros/windows/uEmitente.h"
#include "fiscal/documento/windows/uEscolherBandeira.h"
#include "fiscal/documento/windows/uFiscalCPFNaNota.h"
#include "fiscal/documento/windows/uFiscalChaveReferencia.h"
#include "fiscal/documento/windows/uFiscalDadosAdicionais.h"
#include "platform/processos/processos.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/tabelasDeTeste.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Runs the event loop until the condition holds or prazoMs has passed. The condition is tested
// before the deadline, so one that is already true succeeds without processing events. Timers,
// queued calls and finished tasks advance only through this processing, so a plain sleep would not
// do.
bool esperarAte(const std::function<bool()>& condicao, int prazoMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > prazoMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The emitter is not installed by default: tests that need it call instalarEmissor, and the others
// rely on its absence.
class JanelasEmitente : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"fiscaloperacoes", "fiscalregrascfops", "permissoes", "lancamentos"});
        // The user and the account's own id are the same, which makes the session the owner's. A
        // test gets an employee by changing usuarioId alone.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
    }
    void TearDown() override
    {
        // The windows can start the emitter as a process of its own, which would outlive the test
        // and keep the folder in use. It is ended before the base cleans up.
        encerrarProcessosDaPasta(pastasEmissor().emissor, {kExecutavelEmissor});
        BancoEmbutidoFixture::TearDown();
    }
    // Puts the test program in the emitter's folder under the emitter's file name, which is what
    // the windows look for. QFile::copy does not overwrite, so this is called once while the file
    // is there.
    void instalarEmissor()
    {
        const QString p = pastasEmissor().emissor;
        QDir().mkpath(p);
        ASSERT_TRUE(QFile::copy(caminhoBinario("quorvel-peer-emissor"), p + kExecutavelEmissor));
        ASSERT_TRUE(QFile::setPermissions(p + kExecutavelEmissor,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // The column name is placed in the text because SQL parameters stand for values only; the id
    // is bound. The marker returned for a missing row cannot be confused with an empty column.
    QString valor(const char* coluna, const QString& id)
    {
        QSqlQuery q(banco());
        q.prepare(QStringLiteral("SELECT \"%1\" FROM \"lancamentos\" WHERE \"id\" = ?").arg(coluna));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString() : QString("<nenhum>");
    }
    // Inserted as already synchronised (1), so a later 0 reveals that a window wrote to the row.
    void lancamento(const QString& id, const QString& detalhe)
    {
        QSqlQuery q(banco());
        q.prepare("INSERT INTO \"lancamentos\" (\"id\", \"detalhepagamento\", \"valor\", \"status\", \"sincronizado\") "
                  "VALUES (?, ?, 10, 1, 1)");
        q.addBindValue(id);
        q.addBindValue(detalhe);
        ASSERT_TRUE(q.exec());
    }
};

// Fills the register as an operator would. Municipality and state both matter, since the codes
// saved later are derived from them.
void preencherEmitente(TformEmitente& f, const QString& uf, const QString& municipio)
{
    const QList<QPair<QString, QString>> valores{
        {"CNPJCPF", "12345678000195"}, {"xNome", "PADARIA SAO JOAO LTDA"}, {"xFant", "PADARIA"}, {"Fone", "(71) 3333-4444"},
        {"IE", "12.345.678"},          {"xLgr", "RUA A"},                 {"nro", "10"},        {"xBairro", "CENTRO"},
        {"xMun", municipio},           {"UF", uf},                        {"CEP", "40000000"}};
    for (const auto& [campo, v] : valores) f.campo(campo)->setText(v);
    // setText does not emit editingFinished, so leaving the field is simulated for the three that
    // carry formatting or react to it.
    for (const char* c : {"IE", "Fone", "CEP"}) emit f.campo(c)->editingFinished();
}

// Follows one register from first opening to saving, with a refusal at each stage: invalid CNPJ,
// missing name, and the accountant that Bahia requires.
TEST_F(JanelasEmitente, EmitenteNovoEmHomologacaoComNumeroUmEBahiaExigeContador)
{
    TformEmitente f;
    ativarJanela(&f);
    // Index 1 is the test environment, saved further down as tpAmb 2.
    EXPECT_EQ(f.cbAmbiente->currentIndex(), 1);
    EXPECT_EQ(f.campo("SequenciaNF/cNF")->text(), "1");
    EXPECT_EQ(f.edProximaNFCe->text(), "1");
    EXPECT_TRUE(f.campo("SequenciaNF/cNF")->isReadOnly());
    // CNAE and cMunFG take typing like any box; the codes of municipality and state are the
    // IBGE list's, shown read-only with a tip that says so.
    for (const char* c : {"CNAE", "cMunFG", "IEST", "IM"}) EXPECT_FALSE(f.campo(c)->isReadOnly()) << c;
    for (const char* c : {"cMun", "cUF"}) {
        EXPECT_TRUE(f.campo(c)->isReadOnly()) << c;
        EXPECT_FALSE(f.campo(c)->toolTip().isEmpty()) << c;
    }
    EXPECT_FALSE(f.abas->isTabVisible(f.abas->indexOf(f.abaConfiguracoes)));
    // Opening the window is enough to create the working folder and the data file; nothing has
    // been saved yet.
    EXPECT_TRUE(QFileInfo::exists(pastasEmissor().trabalho + "nfini"));
    EXPECT_TRUE(QFileInfo::exists(pastasEmissor().trabalho + "nfdados.db"));

    msgs->esperar(Tipo::Avisar, "CNPJ Inválido");
    // The check digits for this root and branch are 81, so 00 is refused. The punctuation is
    // removed all the same, as the text checked next shows.
    f.campo("CNPJCPF")->setText("11.222.333/0001-00");
    emit f.campo("CNPJCPF")->editingFinished();
    EXPECT_EQ(f.campo("CNPJCPF")->text(), "11222333000100");
    msgs->esperar(Tipo::Avisar, "Informe o Razão Social");
    f.campo("CNPJCPF")->setText("");
    f.campo("CNPJCPF")->setText("12345678000195");
    // The CNPJ is accepted now and the save stops at the next missing field, with the window still
    // open.
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_TRUE(f.isVisible());

    preencherEmitente(f, "BA", "Salvador");
    // The box holds the last number used and the next one follows it: 41 gives 42, and 9 gives 10
    // for the NFC-e below.
    f.campo("SequenciaNF/nNF")->setText("41");
    EXPECT_EQ(f.campo("SequenciaNF/cNF")->text(), "42");
    f.campo("SequenciaNFC/numero")->setText("9");
    EXPECT_EQ(f.edProximaNFCe->text(), "10");
    msgs->esperar(Tipo::Avisar, "A SEFAZ do estado da Bahia, exige o CNPJ do Escritório de Contabilidade!");
    teclaJanela(&f, Qt::Key_F4);
    // A refused save brings forward the tab with the missing field and writes no file at all.
    EXPECT_EQ(f.abas->currentWidget(), f.abaResponsavel);
    EXPECT_FALSE(QFileInfo::exists(caminho("emitente.ini")));

    f.campo("autXML01")->setText("13937073000156");
    teclaJanela(&f, Qt::Key_F5);
    EXPECT_FALSE(f.isVisible());
    // Saved without punctuation: 12.345.678 becomes 12345678 and (71) 3333-4444 becomes
    // 7133334444.
    EXPECT_EQ(lerINIString("Emitente", "IE", "emitente.ini", ""), "12345678");
    EXPECT_EQ(lerINIString("Emitente", "Fone", "emitente.ini", ""), "7133334444");
    // Nobody typed these codes: they come from Salvador and BA. The municipality code begins with
    // the state's 29, and cMunFG takes the same value when left alone.
    EXPECT_EQ(lerINIString("Emitente", "cUF", "emitente.ini", ""), "29");
    EXPECT_EQ(lerINIString("Emitente", "cMun", "emitente.ini", ""), "2927408");
    EXPECT_EQ(lerINIString("Emitente", "cMunFG", "emitente.ini", ""), "2927408");
    EXPECT_EQ(lerINIString("Padroes", "tpAmb", "emitente.ini", ""), "2");
    // The two sequences are kept differently: here the next number, 42, and for the NFC-e the last
    // one used, 9.
    EXPECT_EQ(lerINIString("SequenciaNF", "cNF", "emitente.ini", ""), "42");
    EXPECT_EQ(lerINIString("SequenciaNFC", "numero", "emitente.ini", ""), "9");
    // Without the emitter its settings file is left alone.
    EXPECT_FALSE(QFileInfo::exists(caminhoIniACBrMonitor()));
}

// The same button leads to the installer while the emitter is absent and to the certificate once
// it is present.
TEST_F(JanelasEmitente, ConfiguracoesDoEmitenteLevamAoInstaladorOuAoCertificadoEAsOperacoesPadrao)
{
    TformEmitente f;
    ativarJanela(&f);
    preencherEmitente(f, "SP", "São Paulo");
    msgs->esperar(Tipo::Informar, "O Emissor Fiscal ainda não está instalado nesse computador.");
    bool abriuInstalador = false;
    // Registered before the click, which blocks inside the modal dialog until it is closed.
    quandoAbrirModal<TformACBRMonitorDownload>([&](TformACBRMonitorDownload*) { abriuInstalador = true; });
    f.btnConfigurarEmissor->click();
    EXPECT_TRUE(abriuInstalador);
    // Closing the dialog it opened leaves the issuer register open.
    EXPECT_TRUE(f.isVisible());
    // The register was saved before the installer opened, so closing that dialog loses nothing.
    EXPECT_EQ(lerINIString("Emitente", "cMun", "emitente.ini", ""), "3550308");

    instalarEmissor();
    // A second window, so that the installed emitter is met by a register read back from the file
    // saved above.
    TformEmitente g;
    ativarJanela(&g);
    bool abriuCertificado = false;
    // value(0) on an empty list gives an empty text instead of failing, and the comparison further
    // down then expects an empty printer.
    const QString impressora = listarImpressoras().value(0); // none without the tests' print server
    quandoAbrirModal<TformCertificadoConfiguracao>([&](TformCertificadoConfiguracao*) {
        abriuCertificado = true;
        // What the set-up saves: the CSC and the NFC-e printer.
        ConfigEmissor c = lerConfigEmissor();
        c.idCSC = "1";
        c.csc = "CSC-DA-LOJA";
        c.impressoraNFCe = impressora;
        QString erro;
        EXPECT_TRUE(gravarConfigEmissorCertificado(c, &erro)) << erro.toStdString();
    });
    g.btnConfigurarEmissor->click();
    EXPECT_TRUE(abriuCertificado);
    EXPECT_TRUE(g.isVisible());
    // "Salvar" after the set-up keeps what it saved.
    ASSERT_TRUE(g.salvar(false));
    EXPECT_EQ(abrirIniACBrMonitor()->lerString("NFCe", "Token", ""), "CSC-DA-LOJA");
    EXPECT_EQ(abrirIniACBrMonitor()->lerString("NFCe", "IdToken", ""), "1");
    EXPECT_EQ(abrirIniACBrMonitor()->lerString("NFCe", "ImpressoraPadrao", ""), impressora);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM \"fiscaloperacoes\"") && q.next());
    // The table started empty, so these rows are the standard operations created along the way.
    EXPECT_GT(q.value(0).toInt(), 0);
    // The issuer step wrote the emitter's settings, the emitter stopped first.
    EXPECT_EQ(abrirIniACBrMonitor()->lerString("WebService", "UF", ""), "SP");
    // The environment was not touched and sits at index 1. The emitter's file takes 1 for the
    // choice that emitente.ini keeps as tpAmb 2.
    EXPECT_EQ(abrirIniACBrMonitor()->lerString("WebService", "Ambiente", ""), "1");
}

TEST_F(JanelasEmitente, EmitenteExigeODireito)
{
    // Differs from the account's own id, so the session is an employee's and permissions apply.
    SessaoGlobal.usuarioId = "func";
    // An unrelated right is granted to show that it does not open the register.
    ASSERT_TRUE(gravarPermissao("func", Permissao::FinalizarVenda, true));
    msgs->esperar(Tipo::Avisar, "Cadastrar Emitente - (Administrador)");
    TformEmitente f;
    f.show();
    // Two passes, so that a closing queued during the first can be delivered in the second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
}

// Three attempts in one window: wrong password, expired certificate, then a good one. The first
// two must leave no copy and no setting behind.
TEST_F(JanelasEmitente, CertificadoSenhaErradaNaoMudaNadaEOCertoPassaNoTeste107)
{
    instalarEmissor();
    const QString pendrive = pasta() + "pendrive/";
    // Ten days from its end: it warns and still serves.
    const QString pfx = criarCertificadoA1(pendrive, "loja", "segredo", 10);
    // Minus one day: already expired, with the correct password, so the date alone is the reason
    // for refusal.
    const QString vencido = criarCertificadoA1(pendrive, "vencido", "segredo", -1);
    ASSERT_FALSE(pfx.isEmpty());
    ASSERT_FALSE(vencido.isEmpty());

    TformCertificadoConfiguracao c;
    c.prazoTesteMs = 20000;
    ativarJanela(&c);
    // The NFC-e group and the save button appear only after the certificate has passed the test
    // with the service.
    EXPECT_FALSE(c.gbNFCe->isVisible());
    EXPECT_FALSE(c.btnSalvar->isVisible());
    EXPECT_EQ(c.edSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c.edCSC->echoMode(), QLineEdit::Password);

    c.edArquivoPFX->setText(pfx);
    c.edSenha->setText("errada");
    msgs->esperar(Tipo::Avisar, "a senha está incorreta");
    c.btnContinuar->click();
    EXPECT_TRUE(c.btnContinuar->isEnabled());
    // The file is opened with the password before it is copied, so a wrong one changes neither the
    // private folder nor the emitter's settings.
    EXPECT_FALSE(QFileInfo::exists(caminhoCertificadoPrivado()));
    EXPECT_TRUE(abrirIniACBrMonitor()->lerString("Certificado", "ArquivoPFX", "").isEmpty());

    c.edArquivoPFX->setText(vencido);
    c.edSenha->setText("segredo");
    msgs->esperar(Tipo::Avisar, "O certificado digital venceu em");
    c.btnContinuar->click();
    EXPECT_FALSE(QFileInfo::exists(caminhoCertificadoPrivado()));

    c.edArquivoPFX->setText(pfx);
    // Ten days left produce a warning, yet the set-up goes on to the success message.
    msgs->esperar(Tipo::Avisar, "vence em");
    msgs->esperar(Tipo::Informar, "O Certificado Digital A1 foi configurado com sucesso!");
    // Created before the click, otherwise a test that finishes quickly could signal before anyone
    // listens.
    QSignalSpy fim(&c.teste(), &QFutureWatcherBase::finished);
    c.btnContinuar->click();
    // The holder is shown as soon as the file is read, without waiting for the service's answer.
    EXPECT_TRUE(c.lbCertificado->text().contains("12.345.678/0001-95"));
    EXPECT_TRUE(c.lbCertificado->text().contains(kTitularCertificado));
    ASSERT_TRUE(fim.wait(30000));
    EXPECT_TRUE(c.gbNFCe->isVisible());
    EXPECT_TRUE(c.btnSalvar->isVisible());
    // The box now points to the private copy, so the original on the removable drive is no longer
    // needed.
    EXPECT_EQ(c.edArquivoPFX->text(), caminhoCertificadoPrivado());
    EXPECT_TRUE(lerCertificadoA1(caminhoCertificadoPrivado(), "segredo").valido());
    EXPECT_EQ(abrirIniACBrMonitor()->lerString("Certificado", "ArquivoPFX", ""), caminhoCertificadoPrivado());
    // The password is not written to the settings as typed.
    EXPECT_NE(abrirIniACBrMonitor()->lerString("Certificado", "Senha", ""), "segredo");

    // The blanks around the code are dropped on saving; inside the token they would make it a
    // different code.
    c.edCSC->setText(" CSC-SEGREDO ");
    c.edVersaoCSC->setText("1");
    c.edLargura->setText("");
    msgs->esperar(Tipo::Informar, "Configuração salvas com sucesso!");
    teclaJanela(&c, Qt::Key_F4);
    EXPECT_FALSE(c.isVisible());
    const auto ini = abrirIniACBrMonitor();
    EXPECT_EQ(ini->lerString("NFCe", "Token", ""), "CSC-SEGREDO");
    EXPECT_EQ(ini->lerString("NFCe", "IdToken", ""), "1");
    EXPECT_EQ(ini->lerString("WebService", "VersaoQRCode", ""), "2");
    // An empty width leaves the key out of the file instead of storing an empty value.
    EXPECT_FALSE(ini->existe("DANFCe", "LarguraBobina"));
    // The emitter runs again with what was written.
    EXPECT_TRUE(esperarAte([] { return verificarProcessoAberto(pastasEmissor().emissor, kExecutavelEmissor); }));
}

// Two ways for the test to fail with a good file: nobody answers, or the service refuses the
// certificate.
TEST_F(JanelasEmitente, CertificadoRecusadoPeloServicoOuEmissorAusente)
{
    const QString pfx = criarCertificadoA1(pasta() + "pendrive/", "loja", "segredo");
    ASSERT_FALSE(pfx.isEmpty());
    {
        // No emitter answers: the test ends at its deadline.
        TformCertificadoConfiguracao c;
        c.prazoTesteMs = 300;
        ativarJanela(&c);
        c.edArquivoPFX->setText(pfx);
        c.edSenha->setText("segredo");
        msgs->esperar(Tipo::Erro, "Falha ao validar certificado, verifique se o ACBRMonitor está instalado e em execução.");
        // The spy is in place before the click, and its 10 s allowance is well above the 300 ms
        // deadline, so a timeout of the window ends the wait.
        QSignalSpy fim(&c.teste(), &QFutureWatcherBase::finished);
        c.btnContinuar->click();
        ASSERT_TRUE(fim.wait(10000));
        EXPECT_FALSE(c.gbNFCe->isVisible());
        EXPECT_TRUE(c.btnContinuar->isEnabled());
        c.reject();
    }
    // The command nobody took is not left for the emitter installed next.
    ASSERT_TRUE(apagarArquivo(pastasEmissor().emissor, kArquivoComando));
    instalarEmissor();
    // The script is in the folder before the click, so the status request finds the refusal ready.
    QFile roteiro(pastasEmissor().emissor + "roteiro.json");
    ASSERT_TRUE(roteiro.open(QIODevice::WriteOnly));
    roteiro.write(R"([{"comando": "NFE.StatusServico", "cStat": "280", "xMotivo": "Rejeicao: Certificado Transmissor invalido"}])");
    roteiro.close();
    TformCertificadoConfiguracao c;
    c.prazoTesteMs = 20000;
    ativarJanela(&c);
    // The failed service test did not undo the set-up: a new window starts with the private copy
    // and the password. This differs from a wrong password, which stores nothing.
    EXPECT_EQ(c.edArquivoPFX->text(), caminhoCertificadoPrivado());
    EXPECT_EQ(c.edSenha->text(), "segredo");
    // The box carries the emitter's answer after the general text, so the operator sees the code
    // of the refusal.
    msgs->esperar(Tipo::Erro, "O certificado ou senha escolhido não é válido\r\r[Status]\r\nCStat=280");
    QSignalSpy fim(&c.teste(), &QFutureWatcherBase::finished);
    c.btnContinuar->click();
    ASSERT_TRUE(fim.wait(30000));
    EXPECT_FALSE(c.btnSalvar->isVisible());
    c.reject();
}

// Covers the three outcomes of the same button: declined, uninstaller present, and no uninstaller.
TEST_F(JanelasEmitente, DesinstalarSoPeloDesinstaladorDoEmissorAposConfirmar)
{
    instalarEmissor();
    TformCertificadoConfiguracao c;
    ativarJanela(&c);
    // The operator answers no, so the program must still be there afterwards.
    msgs->esperar(Tipo::Confirmar, "desinstalar o Emissor Fiscal", false);
    c.btnDesinstalar->click();
    EXPECT_TRUE(emissorInstalado());

    // Its own uninstaller, from its folder.
    const QString marca = pasta() + "desinstalou";
    const QString unins = pastasEmissor().emissor + "unins000";
    QFile s(unins);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // A harmless script stands in for the uninstaller: it creates a marker file, the proof that it
    // ran.
    s.write(("#!/bin/sh\ntouch '" + marca + "'\n").toUtf8());
    s.close();
    ASSERT_TRUE(QFile::setPermissions(unins, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    msgs->esperar(Tipo::Confirmar, "desinstalar o Emissor Fiscal", true);
    c.btnDesinstalar->click();
    // The uninstaller is a process of its own, so its effect is awaited rather than checked right
    // after the click.
    EXPECT_TRUE(esperarAte([&] { return QFileInfo::exists(marca); }));

    // Without one, the program file goes after the notice.
    QFile::remove(unins);
    msgs->esperar(Tipo::Confirmar, "desinstalar o Emissor Fiscal", true);
    msgs->esperar(Tipo::Informar, "Nenhum desinstalador do ACBr Monitor foi encontrado.");
    c.btnDesinstalar->click();
    // The script above removed nothing, so the program was still installed until this third click.
    EXPECT_FALSE(emissorInstalado());
    c.reject();
}

// A recognised brand needs no operator. A choice is written only where the entry has no detail
// yet, so text that came with the payment is kept.
TEST_F(JanelasEmitente, BandeiraReconhecidaFechaSozinhaEEscolhaGravaSoNoDetalheVazio)
{
    lancamento("visa", "VISA D");
    {
        TformEscolherBandeira b;
        b.valor = 12.5;
        b.bandeira = "VISA D";
        b.lancamentoId = "visa";
        // exec returns only when the dialog closes. Should the window not close by itself, this
        // ends it after five seconds and the check of bandeiraEncontrada still decides.
        QTimer::singleShot(5000, &b, &QDialog::reject);
        b.exec();
        EXPECT_TRUE(b.bandeiraEncontrada);
        EXPECT_EQ(b.tBand->currentText(), "01 - Visa");
        // The detail already named the brand, so the row is untouched and keeps its synchronised
        // mark.
        EXPECT_EQ(valor("detalhepagamento", "visa"), "VISA D");
        EXPECT_EQ(valor("sincronizado", "visa"), "1");
    }
    lancamento("vazio", "");
    {
        TformEscolherBandeira b;
        b.lancamentoId = "vazio";
        ativarJanela(&b);
        EXPECT_EQ(b.edValor->text(), "R$ 0,00");
        // With no brand given, the first one is preselected but the window stays open for the
        // choice.
        EXPECT_EQ(b.tBand->currentText(), "01 - Visa");
        b.tBand->setCurrentIndex(b.tBand->findText("06 - Elo"));
        teclaJanela(&b, Qt::Key_Return);
        EXPECT_FALSE(b.isVisible());
        // Stores the name without its code: 06 - Elo becomes Elo. The write also resets the
        // synchronised mark to 0.
        EXPECT_EQ(valor("detalhepagamento", "vazio"), "Elo");
        EXPECT_EQ(valor("sincronizado", "vazio"), "0");
    }
    lancamento("outro", "CARTAO XYZ");
    {
        TformEscolherBandeira b;
        b.bandeira = "CARTAO XYZ";
        b.lancamentoId = "outro";
        ativarJanela(&b);
        EXPECT_FALSE(b.bandeiraEncontrada);
        EXPECT_EQ(b.tBand->currentText(), "99 - Outros");
        // Gives a window that closes by itself the chance to do so before it is checked to be
        // open.
        QCoreApplication::processEvents();
        EXPECT_TRUE(b.isVisible());
        teclaJanela(&b, Qt::Key_F4);
        // The choice was confirmed, but the entry had a text already and keeps it.
        EXPECT_EQ(valor("detalhepagamento", "outro"), "CARTAO XYZ");
    }
    {
        // Left alone it closes as it stands, writing nothing.
        TformEscolherBandeira b;
        b.lancamentoId = "nenhum";
        EXPECT_EQ(b.AutoClose->interval(), 30000);
        EXPECT_TRUE(b.AutoClose->isActive());
        ativarJanela(&b);
        // start with a number replaces the interval, so the 30 seconds checked above pass in 10
        // ms.
        b.AutoClose->start(10);
        EXPECT_TRUE(esperarAte([&] { return !b.isVisible(); }));
        EXPECT_EQ(b.tBand->currentText(), "01 - Visa");
    }
}

TEST_F(JanelasEmitente, ChaveDeReferenciaConfereTamanhoEDigito)
{
    // 44 digits, the last being the check digit. With weights 2 to 9 repeated from the right, the
    // first 43 add up to 514; 514 mod 11 is 8, and 11 - 8 gives 3.
    const QString chave = "35261212345678000195550010000000421000100423";
    TformFiscalChaveReferencia d;
    ativarJanela(&d);
    // Ordered by the checks they reach: empty, one digit short, and full length with a 4 where the
    // check digit is 3.
    const struct
    {
        QString digitado;
        const char* mensagem;
    } recusadas[] = {
        {"", "Informe a chave de referência da nota que está sendo devolvida"},
        {chave.left(43), "A chave de referência deve ter 44 dígitos."},
        {chave.left(43) + "4", "Dígito verificador da chave de referência inválido."},
    };
    // The same dialog takes all three, so a refusal must leave it open and usable.
    for (const auto& r : recusadas) {
        d.chaveReferencia->setText(r.digitado);
        msgs->esperar(Tipo::Avisar, r.mensagem);
        teclaJanela(&d, Qt::Key_F4);
        EXPECT_TRUE(d.isVisible());
    }
    // Blanks and points of a printed key are accepted.
    d.chaveReferencia->setText("3526 1212.3456 7800 0195 5500 1000 0000 4210 0010 0423");
    teclaJanela(&d, Qt::Key_F5);
    EXPECT_FALSE(d.isVisible());
    // The box itself is left with the bare 44 digits, for the caller to read.
    EXPECT_EQ(d.chaveReferencia->text(), chave);
    // The key of an alphanumeric CNPJ keeps its letters, typed in either case.
    TformFiscalChaveReferencia alfa;
    ativarJanela(&alfa);
    alfa.chaveReferencia->setText("3526 1212ab c34501de35 6500 1000 0000 4310 0010 0431");
    teclaJanela(&alfa, Qt::Key_F4);
    EXPECT_FALSE(alfa.isVisible());
    // Letters are raised to capitals before the key is checked and kept.
    EXPECT_EQ(alfa.chaveReferencia->text(), "35261212ABC34501DE35650010000000431000100431");
}

// The dialog cannot be left with a doubtful number, even by Escape. It closes with an empty box or
// with a valid CPF or CNPJ.
TEST_F(JanelasEmitente, CPFNaNotaSoFechaVazioOuValido)
{
    TformFiscalCPFNaNota d;
    EXPECT_EQ(d.AutoClose->interval(), 60000);
    ativarJanela(&d);
    // Too few digits, a CPF ending in 24 where 25 is right, and a CNPJ of repeated digits.
    const struct
    {
        const char* digitado;
        const char* rotulo; // empty: it closes
    } casos[] = {
        {"529.982", "CPF/CNPJ Incompleto."},
        {"529.982.247-24", "CPF/CNPJ Inválido"},
        {"11.111.111/1111-11", "CPF/CNPJ Inválido"},
    };
    for (const auto& c : casos) {
        d.edCPFNOTA->setText(c.digitado);
        teclaJanela(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible()) << c.digitado;
        EXPECT_EQ(d.lbcpf->text(), c.rotulo) << c.digitado;
    }
    // A tick with a number typed waits for the next one.
    QSignalSpy tique(d.AutoClose, &QTimer::timeout);
    d.AutoClose->start(10);
    ASSERT_TRUE(tique.wait(5000));
    EXPECT_TRUE(d.isVisible());
    d.edCPFNOTA->setText("529.982.247-25");
    teclaJanela(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    // The caller reads the number without points and dash.
    EXPECT_EQ(d.edCPFNOTA->text(), "52998224725");

    // The alphanumeric CNPJ is a CNPJ; an empty edit closes at the timer's tick.
    TformFiscalCPFNaNota a;
    ativarJanela(&a);
    a.edCPFNOTA->setText("12.abc.345/01de-35");
    teclaJanela(&a, Qt::Key_F4);
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(a.edCPFNOTA->text(), "12ABC34501DE35");
    TformFiscalCPFNaNota v;
    ativarJanela(&v);
    // Nothing typed counts as no number on the note: the tick closes the window and the box stays
    // empty.
    v.AutoClose->start(10);
    EXPECT_TRUE(esperarAte([&] { return !v.isVisible(); }));
    EXPECT_TRUE(v.edCPFNOTA->text().isEmpty());
}

// Tells three endings apart: confirming takes the texts, closing keeps the earlier ones, and the
// delete button alone marks the emission as cancelled.
TEST_F(JanelasEmitente, DadosAdicionaisEmUmaLinhaECancelarParaAEmissao)
{
    const QString ini = pasta() + "nfini/venda.ini";
    QDir().mkpath(pasta() + "nfini");
    // A key stored beforehand, which the reference dialog must show when it opens.
    ASSERT_TRUE(gravarINIString("NFRef001", "refNFe", "123", ini));
    {
        TformFiscalDadosAdicionais d;
        d.arquivoIni = ini;
        d.informacoesComplementares = "antes";
        // Each line break becomes a semicolon and a blank, including the last, so the two lines
        // end as "Linha A; Linha B; ".
        d.ed_InfoCpl->setPlainText("Linha A\nLinha B\n");
        d.edInfAdFisco->setPlainText("Fisco");
        ativarJanela(&d);
        EXPECT_EQ(d.paginas->currentIndex(), 0);
        quandoAbrirModal<TformFiscalChaveReferencia>([](TformFiscalChaveReferencia* c) {
            EXPECT_EQ(c->windowTitle(), ".:: Informe a chave de referência da Nota ::.");
            EXPECT_EQ(c->chaveReferencia->text(), "123");
            // Clears the box and leaves by reject: the empty text is what ends up in the file,
            // even without a confirmation.
            c->chaveReferencia->clear();
            c->reject();
        });
        d.editarChaveReferencia();
        // The default x would come back if the entry were missing, so an empty result shows that
        // it is there with no value.
        EXPECT_EQ(lerINIString("NFRef001", "refNFe", ini, "x"), "");
        teclaJanela(&d, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.cancelado);
        EXPECT_EQ(d.informacoesComplementares, "Linha A; Linha B; ");
        EXPECT_EQ(d.informacoesFisco, "Fisco");
    }
    {
        TformFiscalDadosAdicionais d;
        d.informacoesComplementares = "antes";
        ativarJanela(&d);
        d.ed_InfoCpl->setPlainText("depois");
        // Drops what was typed and lets the emission go on with the earlier text.
        d.reject();
        EXPECT_FALSE(d.cancelado);
        EXPECT_EQ(d.informacoesComplementares, "antes");
    }
    TformFiscalDadosAdicionais d;
    ativarJanela(&d);
    d.btnExcluir->click();
    EXPECT_TRUE(d.cancelado);
    EXPECT_FALSE(d.isVisible());
}
}
