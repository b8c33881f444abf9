/*
 * Takes an A1 certificate into the emitter in two stages. continuar opens the PFX, stops the
 * emitter, stores a private copy with its password, starts the emitter again and asks for the
 * service status on a worker thread. The watcher's finished signal then calls julgarTeste, which
 * reveals the CSC and printing groups on a good answer. salvar writes all the fields through
 * aplicarConfiguracoes, again with the emitter stopped during the write. m_teste is the guard they
 * share: while it runs, a second continuar and reject do nothing.
 */
#include "fiscal/emissor/windows/uCertificadoConfiguracao.h"

#include "core/mensagens.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/configEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/emissor/windows/impressorasEmissor.h"
#include "platform/processos/processos.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtConcurrent>

TformCertificadoConfiguracao::TformCertificadoConfiguracao(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formCertificadoConfiguracao"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configuração do Certificado Digital A1 :: Emissão Fiscal ::."));
    auto* f = new QFormLayout;
    auto* linhaPFX = new QHBoxLayout;
    edArquivoPFX = new QLineEdit(this);
    edArquivoPFX->setObjectName(QStringLiteral("edArquivoPFX"));
    auto* btnPFX = new QPushButton(QStringLiteral(".."), this);
    btnPFX->setObjectName(QStringLiteral("btnArquivoPFX"));
    linhaPFX->addWidget(edArquivoPFX, 1);
    linhaPFX->addWidget(btnPFX);
    f->addRow(QStringLiteral("Arquivo PFX (Certificado A1):"), linhaPFX);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setPlaceholderText(QStringLiteral("Senha do Certificado..."));
    f->addRow(QStringLiteral("Senha do Certificado Digital"), edSenha);
    lbCertificado = new QLabel(this);
    lbCertificado->setObjectName(QStringLiteral("lbCertificado"));
    f->addRow(lbCertificado);

    btnContinuar = new QPushButton(QStringLiteral("Continuar..."), this);
    btnContinuar->setObjectName(QStringLiteral("btnContinuar"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 turns the bar into a busy indicator, since the status query reports its
    // end but no progress.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->hide();
    btnDesinstalar = new QPushButton(QStringLiteral("Desinstalar Emissor Fiscal"), this);
    btnDesinstalar->setObjectName(QStringLiteral("btnDesinstalar"));
    btnDesinstalar->setFlat(true);

    gbNFCe = new QGroupBox(QStringLiteral("Emissão de Cupom / NFCe (Nota Fiscal do Consumidor Eletrônica)"), this);
    gbNFCe->setObjectName(QStringLiteral("gbNFCe"));
    auto* fn = new QFormLayout(gbNFCe);
    edCSC = new QLineEdit(gbNFCe);
    edCSC->setObjectName(QStringLiteral("edCSC"));
    edCSC->setEchoMode(QLineEdit::Password); // the security code is a secret like the password
    fn->addRow(QStringLiteral("Código CSC:"), edCSC);
    edVersaoCSC = new QLineEdit(gbNFCe);
    edVersaoCSC->setObjectName(QStringLiteral("edVersaoCSC"));
    // Typing is held to at most two digits: "01" fits, a third digit is refused, and an empty
    // field is accepted. setText in showEvent is not filtered by the validator, so a longer stored
    // value would still appear.
    edVersaoCSC->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), edVersaoCSC));
    fn->addRow(QStringLiteral("Versão CSC"), edVersaoCSC);

    gbImpressao = new QGroupBox(QStringLiteral("Configuração da Impressão"), this);
    gbImpressao->setObjectName(QStringLiteral("gbImpressao"));
    auto* fi = new QFormLayout(gbImpressao);
    cbImpressoraNFCe = new QComboBox(gbImpressao);
    cbImpressoraNFCe->setObjectName(QStringLiteral("cbImpressoraNFCe"));
    auto* lbImpressora = new RotuloClicavel(QStringLiteral("Impressora NFCe"), gbImpressao);
    fi->addRow(lbImpressora, cbImpressoraNFCe);
    edLargura = new QLineEdit(gbImpressao);
    edLargura->setObjectName(QStringLiteral("edLargura"));
    fi->addRow(QStringLiteral("Largura"), edLargura);
    cbImpressoraNFe = new QComboBox(gbImpressao);
    cbImpressoraNFe->setObjectName(QStringLiteral("cbImpressoraNFe"));
    fi->addRow(QStringLiteral("Impressora NFe"), cbImpressoraNFe);

    btnSalvar = new QPushButton(QStringLiteral("Salvar [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addWidget(btnContinuar);
    layout->addWidget(ProgressBar1);
    layout->addWidget(btnDesinstalar);
    layout->addWidget(gbNFCe);
    layout->addWidget(gbImpressao);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
    // Must come after both groups and btnSalvar exist, because it touches all three.
    mostrarConfiguracoes(false);

    connect(btnPFX, &QPushButton::clicked, this, [this] {
        const QString c = QFileDialog::getOpenFileName(this, QStringLiteral("Certificado A1"), QString(),
                                                       QStringLiteral("Arquivos PFX (*.pfx)"));
        // A cancelled file dialog returns an empty string, which must not wipe the path already
        // there.
        if (!c.isEmpty()) edArquivoPFX->setText(c);
    });
    // Clicking the label refills both printer lists. The current texts are passed where showEvent
    // passes the stored names, so a choice not yet saved is what the refill works from.
    connect(lbImpressora, &RotuloClicavel::clicado, this, [this] {
        preencherImpressorasEmissor(cbImpressoraNFCe, cbImpressoraNFe, cbImpressoraNFCe->currentText(),
                                    cbImpressoraNFe->currentText());
    });
    connect(btnContinuar, &QPushButton::clicked, this, &TformCertificadoConfiguracao::continuar);
    connect(btnSalvar, &QPushButton::clicked, this, &TformCertificadoConfiguracao::salvar);
    connect(btnFechar, &QPushButton::clicked, this, &TformCertificadoConfiguracao::reject);
    connect(btnDesinstalar, &QPushButton::clicked, this, &TformCertificadoConfiguracao::desinstalar);
    // The watcher lives in the dialog's thread, so julgarTeste runs there and may touch widgets,
    // although the query itself ran on a worker.
    connect(&m_teste, &QFutureWatcherBase::finished, this, &TformCertificadoConfiguracao::julgarTeste);
    // The shortcut does not depend on the button, so the visibility check is what keeps F4 from
    // saving before a certificate has passed the test.
    atalho(QKeySequence(Qt::Key_F4), [this] {
        if (btnSalvar->isVisible()) salvar();
    });
}

void TformCertificadoConfiguracao::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Reloading then would overwrite what the user has typed but not saved.
    if (e->spontaneous()) return;
    const ConfigEmissor c = lerConfigEmissor();
    preencherImpressorasEmissor(cbImpressoraNFCe, cbImpressoraNFe, c.impressoraNFCe, c.impressoraNFe);
    edLargura->setText(c.largura);
    edArquivoPFX->setText(c.arquivoPFX);
    edSenha->setText(c.senhaCertificado);
    // The CSC version is read straight from the emitter's INI, key IdToken of section NFCe, and
    // not from the ConfigEmissor used for the other fields.
    edVersaoCSC->setText(abrirIniACBrMonitor()->lerString(QStringLiteral("NFCe"), QStringLiteral("IdToken"), {}));
    edCSC->setText(c.csc);
}

void TformCertificadoConfiguracao::reject()
{
    // The test ends on its own within its deadline; the window waits for it.
    if (m_teste.isRunning()) return;
    TformDialogoBase::reject();
}

// Switches the second stage as one unit. btnSalvar goes with the groups, and hiding it also
// disarms F4.
void TformCertificadoConfiguracao::mostrarConfiguracoes(bool visiveis)
{
    gbNFCe->setVisible(visiveis);
    gbImpressao->setVisible(visiveis);
    btnSalvar->setVisible(visiveis);
}

// Undoes the busy state set by continuar. Any new early return after that point must call it too,
// or the button stays disabled and the bar keeps moving.
void TformCertificadoConfiguracao::terminarTeste()
{
    ProgressBar1->hide();
    btnContinuar->setEnabled(true);
}

// The steps run from harmless to lasting: read the certificate, stop the emitter, copy the file,
// write the settings, restart, test. Each failure reports itself and ends the attempt before the
// next step.
void TformCertificadoConfiguracao::continuar()
{
    if (m_teste.isRunning()) return;
    const PastasEmissor p = pastasEmissor();
    // Removes an answer left by an earlier command, so that it is not lying there when the status
    // is asked.
    apagarArquivo(p.emissor, QLatin1String(kArquivoResposta));
    ProgressBar1->show();
    btnContinuar->setEnabled(false);
    // After an earlier success the second stage is open. It closes again here, so another
    // certificate has to pass the test before anything can be saved.
    mostrarConfiguracoes(false);

    // The certificate is opened first, so a wrong password or an expired certificate is told
    // plainly and changes nothing.
    const QString origem = edArquivoPFX->text().trimmed();
    const InfoCertificado info = lerCertificadoA1(origem, edSenha->text());
    // Filled before the validity check, so the label describes a refused certificate as well.
    lbCertificado->setText(resumoCertificado(info));
    if (!info.valido()) {
        terminarTeste();
        mensagens().avisar(comDetalheTecnico(mensagemCertificado(info), info.detalhe));
        return;
    }
    // A certificate close to its expiry is still valid: the user is warned and the setup goes on.
    if (info.venceEmBreve()) mensagens().avisar(mensagemCertificado(info));
    QString erro;
    if (!pararACBrMonitor(&erro)) {
        terminarTeste();
        mensagens().erro(QStringLiteral("Ocorreu uma falha ao tentar finalizar o ACBr."));
        return;
    }
    if (!copiarCertificadoPrivado(origem, &erro)) {
        terminarTeste();
        mensagens().erro(erro);
        return;
    }
    // The field now shows the private copy, and aplicarConfiguracoes later takes the path from
    // this field. Without this line saving would put the user's original path back into the
    // settings.
    edArquivoPFX->setText(caminhoCertificadoPrivado());
    if (!gravarCertificadoEmissor(caminhoCertificadoPrivado(), edSenha->text(), &erro)) {
        terminarTeste();
        mensagens().erro(erro);
        return;
    }
    if (emissorInstalado()) iniciarACBrMonitor();
    // The deadline is copied into a local, so the worker's lambda captures a plain number and
    // never reads the dialog from another thread.
    const int prazo = prazoTesteMs;
    m_teste.setFuture(QtConcurrent::run([prazo] { return consultarStatusServico(prazo); }));
}

void TformCertificadoConfiguracao::julgarTeste()
{
    terminarTeste();
    // The future has finished, so result() does not block. No answer at all and an answer that is
    // not ok are told apart: the first points at the emitter, the second at the certificate and
    // quotes the reply. Both leave the second stage hidden.
    const ResultadoStatusServico r = m_teste.result();
    if (!r.respondeu) {
        mensagens().erro(QStringLiteral("Falha ao validar certificado, verifique se o ACBRMonitor está instalado e em execução."));
        return;
    }
    if (!r.ok()) {
        mensagens().erro(QStringLiteral("O certificado ou senha escolhido não é válido\r\r") + r.resposta);
        return;
    }
    mostrarConfiguracoes(true);
    mensagens().informar(QStringLiteral("O Certificado Digital A1 foi configurado com sucesso!"));
}

// Stops the emitter, writes every field and starts it again. If it cannot be stopped, nothing is
// written.
bool TformCertificadoConfiguracao::aplicarConfiguracoes()
{
    QString erro;
    if (!pararACBrMonitor(&erro)) {
        mensagens().erro(QStringLiteral("Ocorreu uma falha ao tentar finalizar o ACBr."));
        return false;
    }
    ConfigEmissor c;
    c.impressoraNFe = cbImpressoraNFe->currentText();
    c.impressoraNFCe = cbImpressoraNFCe->currentText();
    c.largura = edLargura->text();
    c.arquivoPFX = edArquivoPFX->text().trimmed();
    // The password is taken as typed while its neighbours are trimmed, since a blank can be part
    // of a password.
    c.senhaCertificado = edSenha->text();
    c.idCSC = edVersaoCSC->text().trimmed();
    c.csc = edCSC->text().trimmed();
    const bool ok = gravarConfigEmissorCertificado(c, &erro);
    if (!ok) mensagens().erro(erro);
    // Runs after a failed write too, so an error in saving does not leave an installed emitter
    // stopped.
    if (emissorInstalado()) iniciarACBrMonitor();
    return ok;
}

void TformCertificadoConfiguracao::salvar()
{
    // The failure has already been told by aplicarConfiguracoes. The dialog stays open with its
    // fields, so the user can correct them and try again.
    if (!aplicarConfiguracoes()) return;
    mensagens().informar(QStringLiteral("Configuração salvas com sucesso!"));
    accept();
}

void TformCertificadoConfiguracao::desinstalar()
{
    if (!mensagens().confirmar(QStringLiteral("Tem certeza que deseja desinstalar o Emissor Fiscal deste computador?"))) return;
    const QString pasta = pastasEmissor().emissor;
    // Only the emitter's own uninstaller, from its own folder.
    for (const char* nome : {"unins000", "unins001"}) {
        const QString c = procurarArquivo(pasta, QLatin1String(nome));
        if (c.isEmpty() || !QFileInfo(c).isFile()) continue;
        if (!iniciarProcessoDesanexado(c, {}, pasta)) mensagens().erro(QStringLiteral("Não foi possível executar ") + c);
        // The first uninstaller found ends the search, even when it could not be started. Deleting
        // the executable below is the fallback for when none was found.
        return;
    }
    mensagens().informar(QStringLiteral("Nenhum desinstalador do ACBr Monitor foi encontrado."));
    const QString exe = caminhoExecutavelEmissor();
    if (exe.isEmpty()) return;
    // Windows does not delete an executable that is still running, so the emitter is stopped
    // first.
    pararACBrMonitor();
    QFile::remove(exe);
}
