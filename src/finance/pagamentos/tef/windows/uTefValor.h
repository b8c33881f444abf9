#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

class QLabel;
class QPushButton;

// The amount of one TEF payment: preset with what is left; more than that plus the tolerance
// is refused, so one payment never overpays the sale.
class TformTefValor : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformTefValor(QWidget* pai = nullptr);

    double valorDigitado = 0;
    double restante = 0;

    QLabel* lbformapagamento;
    CampoMoeda* edValor;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

    void confirmar();
    void cancelar();
};
