/*
 * Asks for the 44-character access key of an earlier invoice and closes as accepted only when the
 * key passes its checks. The button, F4 and F5 all run confirmar(), which cleans the text in the
 * edit itself, so the opener reads the cleaned key from chaveReferencia afterwards.
 */
#include "fiscal/documento/windows/uFiscalChaveReferencia.h"

#include "core/mensagens.h"
#include "core/text/funcaoCNPJCPF.h"
#include "fiscal/documento/funcaoChaveNFe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TformFiscalChaveReferencia::TformFiscalChaveReferencia(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalChaveReferencia"), pai,
                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral(".:: INFORME A CHAVE DA NOTA QUE ESTÁ DEVOLVENDO ::."));
    chaveReferencia = new QLineEdit(this);
    chaveReferencia->setObjectName(QStringLiteral("chaveReferencia"));
    chaveReferencia->setPlaceholderText(QStringLiteral("Digite a chave da nota original emitida..."));
    btnSalvar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Chave Referência da Nota Original"), this));
    l->addWidget(chaveReferencia);
    l->addWidget(btnSalvar);
    connect(btnSalvar, &QPushButton::clicked, this, &TformFiscalChaveReferencia::confirmar);
    for (const auto tecla : {Qt::Key_F4, Qt::Key_F5}) atalho(QKeySequence(tecla), [this] { confirmar(); });
}

void TformFiscalChaveReferencia::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Only a show made by the program sets the focus; a restore by the window system leaves it
    // where it was.
    if (!e->spontaneous()) chaveReferencia->setFocus();
}

void TformFiscalChaveReferencia::confirmar()
{
    // Blanks and points of a key copied from a printed receipt are dropped; the letters of an
    // alphanumeric CNPJ stay.
    chaveReferencia->setText(caracteresDocumento(chaveReferencia->text()));
    const QString chave = chaveReferencia->text();
    QString problema;
    // The order matters: the check digit is computed only for a text of exactly 44 characters, and
    // a 43-character key gets the length message instead.
    if (chave.isEmpty()) problema = QStringLiteral("Informe a chave de referência da nota que está sendo devolvida");
    else if (chave.size() != 44) problema = QStringLiteral("A chave de referência deve ter 44 dígitos.");
    else if (!funcaoValidarDVChaveNFe(chave)) problema = QStringLiteral("Dígito verificador da chave de referência inválido.");
    if (problema.isEmpty()) {
        accept();
        return;
    }
    // The dialog stays open with the cleaned text, ready to be corrected.
    mensagens().avisar(problema);
    chaveReferencia->setFocus();
}
