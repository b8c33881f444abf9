#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLineEdit;
class QPushButton;

// Asks the access key of the invoice a return of goods refers to.
class TformFiscalChaveReferencia : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalChaveReferencia(QWidget* pai = nullptr);

    QLineEdit* chaveReferencia;
    QPushButton* btnSalvar;

    // Keeps the key's digits and closes when they make a valid key; otherwise tells why.
    void confirmar();

protected:
    void showEvent(QShowEvent* e) override;
};
