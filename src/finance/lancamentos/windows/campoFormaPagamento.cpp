/*
 * Builds the editable payment-method combo box and keeps its typed text in upper case.
 */
#include "finance/lancamentos/windows/campoFormaPagamento.h"

#include "finance/lancamentos/funcaoLancamentos.h"

#include <QComboBox>
#include <QLineEdit>

QComboBox* campoFormaPagamento(QWidget* pai, const QString& nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(true);
    c->addItems(formasPagamentoPadrao());
    c->setCurrentText(QStringLiteral("DINHEIRO"));
    QLineEdit* e = c->lineEdit();
    e->setMaxLength(50);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // setText does not emit textEdited, so this cannot call itself; skipping unchanged text
        // leaves the cursor where it is.
        if (t != t.toUpper()) e->setText(t.toUpper());
    });
    return c;
}
