/*
 * Checks the fields of a range of skipped numbers, sends one command to the emitter and shows its
 * answer. confirmar does the checks, queues the command and waits for the answer file on a pool
 * thread; the continuation shows the text and starts Timer1, whose ticks reread the file while the
 * window is open. All windows share that file, so g_inutilizacoesAguardadas holds back a second
 * command and the clearing on show until the awaited answer has come or its wait has ended.
 */
#include "fiscal/eventos/windows/uFiscalInutilizarNFe.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/eventos/inutilizacaoNFe.h"

#include <QApplication>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The window opens at the first height and grows to the second once the checks have passed and the
// answer's box appears.
constexpr int kAlturaRecolhida = 359;
constexpr int kAlturaExpandida = 600;

// An empty result means no answer, whether the file is absent or cannot be read. A file that is
// there but empty gives one blank, so callers testing isEmpty() still take it as an answer.
QString textoResposta(const QString& pasta)
{
    const QString sai = procurarArquivo(pasta, QLatin1String(kArquivoResposta));
    QString t;
    if (sai.isEmpty() || !lerTextoEmissor(sai, &t)) return {};
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

// The voidings whose answer is awaited now, in any window: the answer file is theirs until it
// comes (or its wait ends).
int g_inutilizacoesAguardadas = 0;
}

TformFiscalInutilizarNFe::TformFiscalInutilizarNFe(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalInutilizarNFe"), pai, Opcoes{.guardarPosicao = false, .pintarCampos = false})
{
    setWindowTitle(QStringLiteral(".:: Inutilizar NFe ::."));
    // Digits only, and the empty text passes as well, so missing fields are left to
    // verificarInutilizacao. The validator applies to typing; setText, which fills the CNPJ and
    // the year, is not held back by it.
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    auto edicao = [&](const char* nome, const QString& dica) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setValidator(digitos);
        e->setPlaceholderText(dica);
        return e;
    };
    edCNPJ = edicao("edCNPJ", {});
    edCNPJ->setReadOnly(true);
    edCNPJ->setFocusPolicy(Qt::NoFocus);
    edAno = edicao("edAno", {});
    edSerie = edicao("edSerie", QStringLiteral("Ex.: 001"));
    edNumeroInicial = edicao("edNumeroInicial", QStringLiteral("Onde começa.."));
    edNumeroFinal = edicao("edNumeroFinal", QStringLiteral("Onde termina..."));
    GrupoModelo = new QGroupBox(QStringLiteral("Modelo"), this);
    GrupoModelo->setObjectName(QStringLiteral("GrupoModelo"));
    // Radio buttons with the same parent exclude each other. Neither is checked at the start, so
    // the model can still be unchosen when confirmar runs.
    modelo55 = new QRadioButton(QStringLiteral("55 - NFe"), GrupoModelo);
    modelo65 = new QRadioButton(QStringLiteral("65 - NFCe"), GrupoModelo);
    auto* lm = new QHBoxLayout(GrupoModelo);
    lm->addWidget(modelo55);
    lm->addWidget(modelo65);
    edJustificativa = new QPlainTextEdit(this);
    edJustificativa->setObjectName(QStringLiteral("edJustificativa"));
    edComando = new QPlainTextEdit(this);
    edComando->setObjectName(QStringLiteral("edComando"));
    edComando->setVisible(false);
    GrupoRetorno = new QGroupBox(QStringLiteral("Mensagem de Retorno"), this);
    GrupoRetorno->setObjectName(QStringLiteral("GrupoRetorno"));
    edRetorno = new QPlainTextEdit(QStringLiteral("Aguardando comando..."), GrupoRetorno);
    edRetorno->setObjectName(QStringLiteral("edRetorno"));
    edRetorno->setReadOnly(true);
    liberarEdicaoAoClicar(edRetorno);
    (new QVBoxLayout(GrupoRetorno))->addWidget(edRetorno);
    GrupoRetorno->setVisible(false);
    btnSalvar = new QPushButton(QStringLiteral("Confirmar Inutilização [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setFocusPolicy(Qt::NoFocus);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("CNPJ"), edCNPJ);
    form->addRow(QStringLiteral("Ano"), edAno);
    form->addRow(GrupoModelo);
    form->addRow(QStringLiteral("Série"), edSerie);
    form->addRow(QStringLiteral("Número Inicial"), edNumeroInicial);
    form->addRow(QStringLiteral("Número Final"), edNumeroFinal);
    form->addRow(QStringLiteral("Justificativa"), edJustificativa);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnSalvar);
    botoes->addStretch();
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(edComando);
    l->addWidget(GrupoRetorno, 1);
    l->addLayout(botoes);
    resize(520, kAlturaRecolhida);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TformFiscalInutilizarNFe::mostrarResposta);
    connect(btnSalvar, &QPushButton::clicked, this, &TformFiscalInutilizarNFe::confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The shortcut calls confirmar directly, past the disabled state of btnSalvar; the test of
    // m_aguardandoResposta is what stops F4 during a wait.
    atalho(QKeySequence(Qt::Key_F4), [this] { confirmar(); });
}

void TformFiscalInutilizarNFe::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Restoring a minimised window must not reset a year already edited or clear an answer, so the
    // window system's own show events end here.
    if (e->spontaneous()) return;
    if (!exigirPermissao(Permissao::EmitirEventosFiscais, true, this)) return;
    edCNPJ->setText(lerINIString(QStringLiteral("Emitente"), QStringLiteral("CNPJCPF"), QLatin1String(kArquivoEmitente),
                                 QString()));
    // A preset with four digits that the operator can change, for instance for numbers skipped in
    // the year before.
    edAno->setText(QString::number(QDate::currentDate().year()));
    // Opened while a voiding sent before is still awaited: its answer is left for it.
    if (g_inutilizacoesAguardadas == 0) apagarArquivo(pastasEmissor().emissor, QLatin1String(kArquivoResposta));
}

void TformFiscalInutilizarNFe::confirmar()
{
    // This window's own wait ends the call silently; a wait begun in another window is told below,
    // since nothing in this one shows it.
    if (m_aguardandoResposta) return;
    // Asked here too, not only on show: whoever runs the invalidation needs the right.
    if (!verificarPermissao(Permissao::EmitirEventosFiscais, true)) return;
    if (g_inutilizacoesAguardadas > 0) {
        // Its answer would be taken for the one awaited, and clearing the file would lose that.
        mensagens().avisar(QStringLiteral("Aguarde a resposta do Emissor Fiscal à inutilização enviada antes."));
        return;
    }
    edRetorno->setPlainText(QStringLiteral("Processando comando..."));
    const QString pasta = pastasEmissor().emissor;
    // An answer from an earlier command would end the new wait at once and be shown as this one's.
    // It is cleared before the checks, so it is gone even when a field is refused.
    apagarArquivo(pasta, QLatin1String(kArquivoResposta));
    DadosInutilizacao d;
    d.cnpj = edCNPJ->text();
    d.ano = edAno->text();
    // With neither button checked the model stays empty, which the check has to tell.
    d.modelo = modelo55->isChecked() ? QStringLiteral("55") : modelo65->isChecked() ? QStringLiteral("65") : QString();
    d.serie = edSerie->text();
    d.numeroInicial = edNumeroInicial->text();
    d.numeroFinal = edNumeroFinal->text();
    d.justificativa = edJustificativa->toPlainText();
    const ProblemaInutilizacao p = verificarInutilizacao(d);
    if (!p.mensagem.isEmpty()) {
        mensagens().avisar(p.mensagem);
        using C = CampoInutilizacao;
        // The casts give the branches the common type QWidget*. A problem of the model puts the
        // focus on the first radio button, and whatever is not listed falls to the justification.
        QWidget* foco = p.campo == C::CNPJ            ? static_cast<QWidget*>(edCNPJ)
                        : p.campo == C::Ano           ? edAno
                        : p.campo == C::Modelo        ? static_cast<QWidget*>(modelo55)
                        : p.campo == C::Serie         ? edSerie
                        : p.campo == C::NumeroInicial ? edNumeroInicial
                        : p.campo == C::NumeroFinal   ? edNumeroFinal
                                                      : static_cast<QWidget*>(edJustificativa);
        foco->setFocus();
        return;
    }
    GrupoRetorno->setVisible(true);
    resize(width(), kAlturaExpandida);
    // Cleaned after the checks and before the command is built, because the text has to stay one
    // bare argument: "Salto, (erro)" becomes "Salto erro". The field then shows the text that is
    // sent.
    d.justificativa = limparJustificativaInutilizacao(d.justificativa);
    edJustificativa->setPlainText(d.justificativa);
    const ComandoEmissor c = comandoInutilizacao(d);
    edComando->setPlainText(c.linha);
    filaEmissor().enviar(c);
    // The flag blocks this window, the counter the others. Both are set before the task starts, so
    // the continuation always undoes something already done.
    marcarAguardandoResposta(true);
    ++g_inutilizacoesAguardadas;
    const int espera = esperaRespostaMs;
    // The task works on copies of the folder and the wait and leaves the window alone. A wait that
    // runs out gives an empty text, which the continuation does not tell.
    QtConcurrent::run([pasta, espera] {
        // Read where it is found: nothing else keeps the authority's answer.
        return esperarRespostaEmissor(pasta, {QLatin1String(kArquivoResposta)}, espera).isEmpty() ? QString()
                                                                                                   : textoResposta(pasta);
    }).then(qApp, [janela = QPointer<TformFiscalInutilizarNFe>(this)](const QString& t) {
        // Lowered before the window is looked at: even if it was destroyed, the other windows are
        // free to send again. The counter is a plain int because it is changed in the GUI thread
        // alone, here and in confirmar.
        --g_inutilizacoesAguardadas;
        if (janela) {
            janela->marcarAguardandoResposta(false);
            // After a timeout "Processando comando..." stays until the first tick of Timer1
            // replaces it.
            if (!t.isEmpty()) janela->edRetorno->setPlainText(t);
            // Not answered in time: the open window goes on looking for the answer.
            if (janela->isVisible()) janela->Timer1->start();
        }
        // The authority's answer reaches the operator also when the window was closed meanwhile.
        if (!t.isEmpty()) mensagens().informar(t);
    });
}

void TformFiscalInutilizarNFe::marcarAguardandoResposta(bool aguardando)
{
    // Set with the button, so that the state seen by the operator and the one tested in confirmar
    // agree.
    m_aguardandoResposta = aguardando;
    btnSalvar->setEnabled(!aguardando);
}

void TformFiscalInutilizarNFe::mostrarResposta()
{
    // The file is read but not deleted, so each tick shows the same answer again until another
    // command or a newly shown window clears it. The ticks tell no message; that is left to the
    // continuation in confirmar.
    const QString t = textoResposta(pastasEmissor().emissor);
    edRetorno->setPlainText(t.isEmpty() ? QStringLiteral("Sem resposta ainda...") : t);
}

void TformFiscalInutilizarNFe::done(int resultado)
{
    // Stops the rereading only; a wait under way goes on and still lowers the counter when it
    // ends.
    Timer1->stop();
    TformDialogoBase::done(resultado);
}
