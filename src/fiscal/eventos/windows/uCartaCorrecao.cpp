/*
 * Turns the letter's text and fields into an event file, has the emitter send it and polls for the
 * answer once a second. enviarCarta starts Timer1; verificarResposta takes the answer and, for a
 * registered event, calls pedirPDF, which waits on a pool thread and then lets the polling go on.
 * The letter and the PDF are answered in the same file, so that file is deleted before either
 * command is queued, Timer1 rests during the PDF wait and m_aguardandoPDF holds back further
 * commands.
 */
#include "fiscal/eventos/windows/uCartaCorrecao.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/eventos/cartaCorrecao.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

TformCartaCorrecao::TformCartaCorrecao(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formCartaCorrecao"), pai)
{
    setWindowTitle(QStringLiteral(".:: Carta de Correção ::."));
    paginas = new QTabWidget(this);
    paginaCarta = new QWidget(paginas);
    paginaResultado = new QWidget(paginas);
    paginas->addTab(paginaCarta, QStringLiteral("Carta de Correção NFe"));
    paginas->addTab(paginaResultado, QStringLiteral("Resultado do Envio"));

    xCorrecao = new QPlainTextEdit(paginaCarta);
    xCorrecao->setObjectName(QStringLiteral("xCorrecao"));
    auto* grupo = new QGroupBox(QStringLiteral("Informações da NFe:"), paginaCarta);
    auto* form = new QFormLayout(grupo);
    // Takes the member pointer by reference, so the new field is stored in the member itself and
    // added to the form in one step. Being read-only stops typing but not setText, by which
    // showEvent fills several of these fields.
    auto edicao = [&](QLineEdit*& e, const char* nome, const char* rotulo, const QString& valor, bool editavel) {
        e = new QLineEdit(valor, grupo);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(!editavel);
        form->addRow(QString::fromUtf8(rotulo), e);
    };
    edicao(idLote, "idLote", "Lote", QStringLiteral("1"), false);
    edicao(cOrgao, "cOrgao", "cUF", QString(), false);
    edicao(CNPJ, "CNPJ", "CNPJ", QString(), false);
    edicao(chNFe, "chNFe", "Chave da NFe", QString(), true);
    edicao(dhEvento, "dhEvento", "Data e Hora do Evento", QString(), false);
    edicao(tpEvento, "tpEvento", "Tipo", QLatin1String(kTipoEventoCartaCorrecao), false);
    edicao(nSeqEvento, "nSeqEvento", "Seq", QStringLiteral("1"), false);
    edicao(versaoEvento, "versaoEvento", "Versão", QStringLiteral("1.00"), false);
    // cOrgao, CNPJ and tpEvento are not in this list: the first two come from the issuer's INI
    // file on show, the third from a constant.
    for (QLineEdit* e : {idLote, chNFe, dhEvento, nSeqEvento, versaoEvento}) liberarEdicaoAoClicar(e);
    auto* l1 = new QVBoxLayout(paginaCarta);
    l1->addWidget(new QLabel(QStringLiteral("Texto da Carta de Correção:"), paginaCarta));
    l1->addWidget(xCorrecao, 1);
    l1->addWidget(grupo);

    Resultado = new QPlainTextEdit(QStringLiteral("Carta não enviada..."), paginaResultado);
    Resultado->setObjectName(QStringLiteral("Resultado"));
    Resultado->setReadOnly(true);
    // The "#" is a placeholder that makes the label emit linkActivated; the real address is
    // fetched in consultarPortal.
    lbPortal = new QLabel(QStringLiteral("<a href=\"#\">Consultar no Portal da Nota Fiscal Eletrônica...</a>"), paginaResultado);
    lbPortal->setObjectName(QStringLiteral("lbPortal"));
    btnImprimirEvento = new QPushButton(QStringLiteral("Imprimir Evento (PDF)"), paginaResultado);
    btnImprimirEvento->setObjectName(QStringLiteral("btnImprimirEvento"));
    ENTRADA = new QPlainTextEdit(paginaResultado);
    ENTRADA->setObjectName(QStringLiteral("ENTRADA"));
    ENTRADA->setVisible(false);
    auto* l2 = new QVBoxLayout(paginaResultado);
    l2->addWidget(Resultado, 1);
    l2->addWidget(lbPortal);
    l2->addWidget(btnImprimirEvento);
    l2->addWidget(ENTRADA);

    btnSalvar = new QPushButton(QStringLiteral("Enviar Carta para SEFAZ"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnFecharJanela = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnFecharJanela->setObjectName(QStringLiteral("btnFecharJanela"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnSalvar);
    botoes->addStretch();
    botoes->addWidget(btnFecharJanela);
    auto* l = new QVBoxLayout(this);
    l->addWidget(paginas, 1);
    l->addLayout(botoes);
    resize(640, 560);

    Timer1 = new QTimer(this);
    // The timer is set up but not started: polling begins with a sent letter.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TformCartaCorrecao::verificarResposta);
    connect(btnSalvar, &QPushButton::clicked, this, &TformCartaCorrecao::enviarCarta);
    connect(btnImprimirEvento, &QPushButton::clicked, this, [this] { imprimirEvento(); });
    connect(lbPortal, &QLabel::linkActivated, this, [this] { consultarPortal(); });
    connect(btnFecharJanela, &QPushButton::clicked, this, &QDialog::reject);
}

void TformCartaCorrecao::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Restoring a minimised window also brings a show event, a spontaneous one. Going on would
    // switch back to the letter's page and overwrite the event's time.
    if (e->spontaneous()) return;
    if (!exigirPermissao(Permissao::EmitirEventosFiscais, true, this)) return;
    paginas->setCurrentWidget(paginaCarta);
    // A key preset by the caller is locked; an empty one can still be typed. If the same window is
    // shown again, a key typed before is locked too.
    if (!chNFe->text().isEmpty()) chNFe->setReadOnly(true);
    const QString arquivo = QLatin1String(kArquivoEmitente);
    cOrgao->setText(lerINIString(QStringLiteral("Emitente"), QStringLiteral("cUF"), arquivo, QString()));
    CNPJ->setText(lerINIString(QStringLiteral("Emitente"), QStringLiteral("CNPJCPF"), arquivo, QString()));
    // The time is that of showing the window; enviarCarta reads this field, not the clock.
    dhEvento->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    xCorrecao->setFocus();
}

// Order matters here: the fields are checked, the old answer is deleted, the event file is
// written, and then the command naming that file is queued and the polling started. A failure
// before the queueing returns with nothing sent.
void TformCartaCorrecao::enviarCarta()
{
    // The buttons are disabled during the PDF wait; this test also covers direct calls of this
    // public method.
    if (m_aguardandoPDF) return;
    // Asked here too, not only on show: whoever sends the letter needs the right.
    if (!verificarPermissao(Permissao::EmitirEventosFiscais, true)) return;
    paginas->setCurrentWidget(paginaCarta);
    DadosCartaCorrecao d;
    d.idLote = idLote->text();
    d.cOrgao = cOrgao->text();
    d.cnpj = CNPJ->text();
    d.chNFe = chNFe->text();
    d.dhEvento = dhEvento->text();
    d.tpEvento = tpEvento->text();
    d.nSeqEvento = nSeqEvento->text();
    d.versaoEvento = versaoEvento->text();
    d.xCorrecao = xCorrecao->toPlainText();
    // An empty message means that the fields passed; campo matters when there is a message.
    const ProblemaCartaCorrecao p = verificarCartaCorrecao(d);
    if (!p.mensagem.isEmpty()) {
        mensagens().avisar(p.mensagem);
        // Problems in other fields move no focus; the message alone tells them.
        if (p.campo == CampoCartaCorrecao::Chave) chNFe->setFocus();
        else if (p.campo == CampoCartaCorrecao::Correcao) xCorrecao->setFocus();
        else if (p.campo == CampoCartaCorrecao::Lote) idLote->setFocus();
        return;
    }
    const QString pasta = pastasEmissor().emissor;
    // An answer left by an earlier command would be taken by the first tick for the answer to this
    // letter.
    apagarArquivo(pasta, QLatin1String(kArquivoResposta));
    QString erro;
    // Also fills caminhoCorrecao, which the command below needs.
    if (!gravarEventoCartaCorrecao(d, &caminhoCorrecao, &erro)) {
        mensagens().erro(QStringLiteral("Não foi possível gravar o arquivo do evento: ") + erro);
        return;
    }
    Resultado->setPlainText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                            QStringLiteral(" - Enviando Carta..."));
    const ComandoEmissor c = comandoEnviarEvento(caminhoCorrecao);
    ENTRADA->setPlainText(c.linha);
    filaEmissor().enviar(c);
    paginas->setCurrentWidget(paginaResultado);
    // On a timer already running from an earlier letter, start() begins the interval anew, so the
    // first look comes a full second after this send.
    Timer1->start();
}

void TformCartaCorrecao::verificarResposta()
{
    // Stopped while the answer is handled, so that no further tick comes in even if a message runs
    // its own event loop.
    Timer1->stop();
    const RespostaEventoEmissor r = lerRespostaEvento();
    if (r.chegou) {
        Resultado->setPlainText(r.texto);
        // With cStat "135" the reason is told as information and the PDF is requested; with
        // another code it is told as a warning and the polling resumes at the end.
        const bool registrado = r.cStat == QLatin1String(kCStatEventoRegistrado);
        if (!r.xMotivo.trimmed().isEmpty()) {
            if (registrado) mensagens().informar(r.xMotivo.trimmed());
            else mensagens().avisar(r.xMotivo.trimmed());
        }
        // Without this the next tick would find the same answer and tell it again.
        apagarArquivo(pastasEmissor().emissor, QLatin1String(kArquivoResposta));
        // The polling goes on once the PDF's answer is in (or its wait ended) and cleared.
        if (registrado) {
            // Returns without restarting Timer1: pedirPDF does that when its wait is over. Started
            // here, the timer could take the PDF's answer for the letter's.
            pedirPDF(true);
            return;
        }
    }
    // Reached when no answer has come yet and also after an answer other than a registration, so a
    // later answer is still shown.
    Timer1->start();
}

// Passing false leaves Timer1 stopped after the wait: a print asked for by hand does not resume
// the polling, which starts again with the next letter sent.
void TformCartaCorrecao::imprimirEvento() { pedirPDF(false); }

void TformCartaCorrecao::pedirPDF(bool retomarConsulta)
{
    if (m_aguardandoPDF) return;
    // From here until the wait ends the answer file belongs to the PDF's command; a tick would
    // read and delete it.
    Timer1->stop();
    const QString pasta = pastasEmissor().emissor;
    apagarArquivo(pasta, QLatin1String(kArquivoResposta));
    const ComandoEmissor c = comandoImprimirEventoPDF(arquivoPedidoEvento());
    ENTRADA->setPlainText(c.linha);
    filaEmissor().enviar(c);
    marcarAguardandoPDF(true);
    // Folder and wait are copied to locals for the task, which runs on another thread and must not
    // touch the window: it may be destroyed in the meantime.
    const int espera = esperaPDFMs;
    QtConcurrent::run([pasta, espera] {
        // An empty path means that the wait ended without an answer. That, an unreadable answer,
        // an answer without a PDF path and a path that is no existing file all give an empty
        // result, told below as one warning.
        const QString sai = esperarRespostaEmissor(pasta, {QLatin1String(kArquivoResposta)}, espera);
        QString texto;
        const QString pdf = !sai.isEmpty() && lerTextoEmissor(sai, &texto) ? caminhoPDFdaResposta(texto) : QString();
        return !pdf.isEmpty() && QFileInfo(pdf).isFile() ? pdf : QString();
    }).then(qApp, [janela = QPointer<TformCartaCorrecao>(this), pasta, retomarConsulta](const QString& pdf) {
        // The PDF opens, or its absence is told, also when the window was closed meanwhile.
        if (!pdf.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
        else mensagens().avisar(QStringLiteral("PDF do evento não localizado no retorno do ACBrMonitor."));
        // The QPointer turns null when the window is destroyed. The continuation runs in the
        // thread of qApp, so widgets may be used here.
        if (!janela) return;
        // Done before the visibility test: a window closed but not destroyed gets its buttons back
        // and can be used again.
        janela->marcarAguardandoPDF(false);
        // done has already stopped Timer1 for a closed window; starting it here would poll with
        // nobody looking.
        if (!retomarConsulta || !janela->isVisible()) return;
        // The PDF's answer has to go before the polling resumes, or verificarResposta would show
        // it as an answer to the letter.
        apagarArquivo(pasta, QLatin1String(kArquivoResposta));
        janela->Timer1->start();
    });
}

// Flag and buttons change together: the flag stops calls made in code, the buttons show the
// operator that he has to wait.
void TformCartaCorrecao::marcarAguardandoPDF(bool aguardando)
{
    m_aguardandoPDF = aguardando;
    for (QPushButton* b : {btnSalvar, btnImprimirEvento}) b->setEnabled(!aguardando);
}

void TformCartaCorrecao::consultarPortal()
{
    // The key goes to the clipboard so that it can be pasted into the portal's page.
    QApplication::clipboard()->setText(chNFe->text());
    QDesktopServices::openUrl(QUrl(enderecoConsultaPortalNFe()));
}

void TformCartaCorrecao::done(int resultado)
{
    // Ends the polling only. A PDF wait under way runs to its end, and its continuation finds the
    // window hidden or gone.
    Timer1->stop();
    TformDialogoBase::done(resultado);
}
