/*
 * Builds the cancellation dialog and leaves the sending and the following of the outcome to a
 * CancelamentoNFe object. showEvent checks the right and shows the key, so chavenfe has to be set
 * before the window is shown. cancelarNota hands the key and the justification to that object,
 * whose signals then fill the log and, at the end, run aoConfirmar and tell the outcome. done
 * stops the object before the dialog closes.
 */
#include "fiscal/eventos/windows/uCancelarNF.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "fiscal/emissor/arquivosEmissor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TformCancelarNF::TformCancelarNF(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formCancelarNF"), pai, Opcoes{.guardarPosicao = true, .pintarCampos = false})
    , m_cancelamento(new CancelamentoNFe(this))
{
    setWindowTitle(QStringLiteral(".:: Formulário de Cancelamento de NF-e / NFC-e ::."));
    lbchave = new QLabel(this);
    lbchave->setObjectName(QStringLiteral("lbchave"));
    lbchave->setTextInteractionFlags(Qt::TextSelectableByMouse);
    justificativa = new QPlainTextEdit(this);
    justificativa->setObjectName(QStringLiteral("justificativa"));
    log = new QPlainTextEdit(this);
    log->setObjectName(QStringLiteral("log"));
    log->setReadOnly(true);
    log->setPlainText(QStringLiteral("Resultado do Cancelamento"));
    liberarEdicaoAoClicar(log);
    btnSalvar = new QPushButton(QStringLiteral("Cancelar Nota Fiscal"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnFecharJanela = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnFecharJanela->setObjectName(QStringLiteral("btnFecharJanela"));

    auto* l = new QVBoxLayout(this);
    l->addWidget(lbchave);
    l->addWidget(new QLabel(QStringLiteral("Justificativa"), this));
    l->addWidget(justificativa);
    l->addWidget(new QLabel(QStringLiteral("Resposta da Receita Federal: "), this));
    l->addWidget(log, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnSalvar);
    botoes->addStretch();
    botoes->addWidget(btnFecharJanela);
    l->addLayout(botoes);
    resize(640, 480);

    // The justification is typed and kept in capitals.
    connect(justificativa, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = justificativa->toPlainText();
        // Text already in capitals is left alone: setPlainText resets the undo history and the
        // cursor, which should not happen on a keystroke that needs no change.
        if (t == t.toUpper()) return;
        QTextCursor c = justificativa->textCursor();
        const int pos = c.position();
        // setPlainText emits textChanged itself; blocked until the handler returns, it cannot call
        // this handler again from within.
        const QSignalBlocker b(justificativa);
        justificativa->setPlainText(t.toUpper());
        c = justificativa->textCursor();
        // The new text starts with the cursor at 0, so the old position is put back: typing "c"
        // after "AB" gives "ABC" with the cursor at 3 again. The minimum keeps the position inside
        // the new text.
        c.setPosition(qMin(pos, int(t.size())));
        justificativa->setTextCursor(c);
    });
    connect(btnSalvar, &QPushButton::clicked, this, &TformCancelarNF::cancelarNota);
    connect(btnFecharJanela, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cancelamento, &CancelamentoNFe::textoSubstituido, log, &QPlainTextEdit::setPlainText);
    connect(m_cancelamento, &CancelamentoNFe::linhaAcrescentada, log, &QPlainTextEdit::appendPlainText);
    // Results other than Confirmado go out as a warning. aoConfirmar may be unset, hence the test
    // before the call.
    connect(m_cancelamento, &CancelamentoNFe::concluido, this, [this](ResultadoCancelamento r, const QString& m) {
        if (r == ResultadoCancelamento::Confirmado && aoConfirmar) aoConfirmar();
        if (r == ResultadoCancelamento::Confirmado) mensagens().informar(m);
        else mensagens().avisar(m);
    });
}

void TformCancelarNF::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; it must not repeat the permission check or move the focus.
    if (e->spontaneous()) return;
    if (!exigirPermissao(Permissao::CancelarNegociacao, true, this)) return;
    cnpj = lerINIString(QStringLiteral("Emitente"), QStringLiteral("CNPJCPF"), QLatin1String(kArquivoEmitente), QString());
    lbchave->setText(QStringLiteral("Chave de Acesso: ") + chavenfe);
    justificativa->setFocus();
}

void TformCancelarNF::cancelarNota()
{
    QString erro;
    // The button is disabled after a send, but this method is public: a direct second call ends
    // here.
    if (m_cancelamento->enviado()) return;
    // A refused send returns with the reason in erro and the button still enabled, so the
    // justification can be corrected and sent again.
    if (!m_cancelamento->enviar(chavenfe, justificativa->toPlainText(), &erro)) {
        mensagens().avisar(erro);
        return;
    }
    // One window sends at most one cancellation.
    btnSalvar->setEnabled(false);
    log->appendPlainText(QStringLiteral("Cancelando, aguarde alguns segundos..."));
    log->appendPlainText(QString());
    log->appendPlainText(m_cancelamento->linhaCancelamento());
}

void TformCancelarNF::done(int resultado)
{
    // Accepting and rejecting a QDialog both pass through done, so ESC and the close button stop
    // the object too.
    m_cancelamento->parar();
    TformDialogoBase::done(resultado);
}
