/*
 * Collects an optional CPF or CNPJ in a modal dialog whose answer is the text left in edCPFNOTA.
 * The button and the shortcut keys lead to confirmar(), which accepts only when conferir() passes.
 * The event filter runs the same check whenever the edit loses focus, so the message in lbcpf can
 * change before anything is confirmed. A timer answers for the operator while the edit is blank.
 */
#include "fiscal/documento/windows/uFiscalCPFNaNota.h"

#include "core/text/funcaoCNPJCPF.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TformFiscalCPFNaNota::TformFiscalCPFNaNota(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalCPFNaNota"), pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral(".:: Cliente deseja informar o CPF na nota? ::."));
    lbcpf = new QLabel(QStringLiteral("Deseja informar o CPF/CNPJ na Nota?"), this);
    lbcpf->setObjectName(QStringLiteral("lbcpf"));
    edCPFNOTA = new QLineEdit(this);
    edCPFNOTA->setObjectName(QStringLiteral("edCPFNOTA"));
    // A fully masked CNPJ takes 18 characters (00.000.000/0000-00), so 20 leaves room for it.
    edCPFNOTA->setMaxLength(20);
    edCPFNOTA->setPlaceholderText(QStringLiteral("CPF ou CNPJ"));
    // Digits, and the capitals of an alphanumeric CNPJ, with the mask's own characters.
    edCPFNOTA->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z./ -]*")), edCPFNOTA));
    edCPFNOTA->installEventFilter(this);
    btnSalvar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(lbcpf);
    l->addWidget(new QLabel(QStringLiteral("TECLE ENTER PARA CONFIRMAR. DEIXE EM BRANCO SE NÃO QUISER INFORMAR"), this));
    l->addWidget(edCPFNOTA);
    l->addWidget(btnSalvar);
    AutoClose = new QTimer(this);
    AutoClose->setInterval(60000);
    // The timer repeats: a tick that finds text does nothing, and an edit cleared later is
    // accepted at the next tick.
    connect(AutoClose, &QTimer::timeout, this, [this] {
        if (edCPFNOTA->text().trimmed().isEmpty()) done(QDialog::Accepted);
    });
    connect(btnSalvar, &QPushButton::clicked, this, &TformFiscalCPFNaNota::confirmar);
    for (const auto tecla : {Qt::Key_F4, Qt::Key_F5, Qt::Key_Escape})
        atalho(QKeySequence(tecla), [this] { confirmar(); });
    for (const auto tecla : {Qt::Key_Return, Qt::Key_Enter})
        atalho(QKeySequence(tecla), [this] {
            // Moving the focus first fires the FocusOut check, which queues the way back to the
            // edit when the number is bad.
            btnSalvar->setFocus();
            confirmar();
        });
    AutoClose->start();
}

void TformFiscalCPFNaNota::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore, and must not move the
    // focus.
    if (e->spontaneous()) return;
    raise();
    edCPFNOTA->setFocus();
}

// Leaving the edit with an incomplete or invalid document takes the focus back to it: a rule of
// this window, not of the standard fields.
bool TformFiscalCPFNaNota::eventFilter(QObject* o, QEvent* e)
{
    if (o == edCPFNOTA && e->type() == QEvent::FocusOut && !conferir()) {
        // Back into the edit once the focus change has finished.
        QTimer::singleShot(0, edCPFNOTA, [this] { edCPFNOTA->setFocus(); });
    }
    return TformDialogoBase::eventFilter(o, e);
}

bool TformFiscalCPFNaNota::conferir()
{
    // The length is judged after reduction, because a masked CPF (000.000.000-00) has 14
    // characters, just like a bare CNPJ.
    const QString t = caracteresDocumento(edCPFNOTA->text());
    if (t != edCPFNOTA->text()) edCPFNOTA->setText(t);
    if (t.isEmpty()) return true;
    if (t.size() != 11 && t.size() != 14) {
        lbcpf->setText(QStringLiteral("CPF/CNPJ Incompleto."));
        return false;
    }
    if (!(t.size() == 11 ? validarCPF(t) : validarCNPJ(t))) {
        lbcpf->setText(QStringLiteral("CPF/CNPJ Inválido"));
        return false;
    }
    return true;
}

void TformFiscalCPFNaNota::confirmar()
{
    if (conferir()) accept();
}
