/*
 * Asks for the amount of one payment and refuses what would exceed the remainder beyond the
 * tolerance. The caller sets restante and the preset, runs the dialog and reads valorDigitado when
 * it was accepted. Enter, the button and the shortcuts all meet in confirmar, which keeps the
 * dialog open until the amount passes.
 */
#include "finance/pagamentos/tef/windows/uTefValor.h"

#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "finance/pagamentos/tef/funcaoTEF.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformTefValor::TformTefValor(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formTefValor"), pai)
{
    setWindowTitle(QStringLiteral(".:: TEF Pagamento - Digite o Valor ::."));
    lbformapagamento = new QLabel(this);
    lbformapagamento->setObjectName(QStringLiteral("lbformapagamento"));
    lbformapagamento->setAlignment(Qt::AlignCenter);
    edValor = new CampoMoeda(this);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->setPlaceholderText(QStringLiteral("Valor "));
    edValor->setAlignment(Qt::AlignCenter);
    connect(edValor, &QLineEdit::returnPressed, this, [this] { confirmar(); });
    btnConfirmar = botaoJanela(this, QStringLiteral("btnConfirmar"), QStringLiteral("Confirmar [F5]"));
    btnCancelar = botaoJanela(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar [ESC]"));
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { cancelar(); });
    atalho(Qt::Key_Escape, [this] { cancelar(); });
    // F4 confirms as well, although the button's caption names F5.
    atalho(Qt::Key_F4, [this] { confirmar(); });
    atalho(Qt::Key_F5, [this] { confirmar(); });

    auto* l = new QVBoxLayout(this);
    l->addWidget(lbformapagamento);
    l->addWidget(edValor);
    auto* b = new QHBoxLayout;
    b->addWidget(btnCancelar);
    b->addWidget(btnConfirmar);
    l->addLayout(b);
    edValor->setFocus();
}

void TformTefValor::confirmar()
{
    const QString texto = edValor->text().trimmed();
    if (texto.isEmpty()) {
        mensagens().avisar(QStringLiteral("Digite um valor válido."));
        edValor->setFocus();
        return;
    }
    const std::optional<double> v = edValor->valor();
    // Text that does not read as an amount is quoted back, so the operator sees what was refused.
    if (!v) {
        mensagens().avisar(QStringLiteral("Digite um valor válido\r\r") + texto);
        edValor->setFocus();
        return;
    }
    // Stored before the limit test, so a refused amount stays here until the next attempt; callers
    // must check for Accepted first.
    valorDigitado = *v;
    const double limite = arredondarDinheiro(restante + kToleranciaQuitacaoDocumento);
    // The limit itself is refused too. If the tolerance were 0.05 with 10.00 left, 10.00 would
    // pass and 10.05 would not. Zero is not stopped here; the card payment turns it away.
    if (valorDigitado > limite || dinheiroIgual(valorDigitado, limite)) {
        mensagens().avisar(QStringLiteral("O valor restante é ") + floatParaMoeda(restante));
        edValor->setFocus();
        return;
    }
    accept();
}

void TformTefValor::cancelar()
{
    // Cleared so that an amount refused earlier does not survive a cancel.
    valorDigitado = 0;
    reject();
}
