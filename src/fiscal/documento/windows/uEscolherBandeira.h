#pragma once
#include "core/windows/base/uDialogoBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

// Asks the card brand of a card payment. A brand the payment's detail already names is taken
// at once, without the operator; the choice closes by itself after 30 s as it stands.
class TformEscolherBandeira : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformEscolherBandeira(QWidget* pai = nullptr);

    double valor = 0;            // the payment's amount, shown only
    QString bandeira;            // the payment's detail text as the caller found it
    QString lancamentoId;        // the entry (lancamentos) the payment is
    bool bandeiraEncontrada = false;

    QLineEdit* edValor;
    QComboBox* tBand;
    QPushButton* btnSalvar;
    QTimer* Timer1;
    QTimer* AutoClose;

    void confirmar();

protected:
    void showEvent(QShowEvent* e) override;
};
