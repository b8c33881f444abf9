#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Asks the customer's CPF or CNPJ for an NFC-e. Empty is an answer (no document on the
// receipt); a number that is incomplete or fails its check digits keeps the dialog open, also
// on Esc. Left empty it closes by itself every 60 s.
class TformFiscalCPFNaNota : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalCPFNaNota(QWidget* pai = nullptr);

    QLabel* lbcpf;
    QLineEdit* edCPFNOTA;
    QPushButton* btnSalvar;
    QTimer* AutoClose;

    void confirmar();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The edit's text reduced to a document's characters; false (with the reason in lbcpf)
    // when it is neither empty nor a valid CPF or CNPJ.
    bool conferir();
};
