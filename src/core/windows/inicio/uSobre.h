#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLabel;

// The about box: product name, version and build date. F11 pressed five times by the
// administrator switches the support logging on and shows the developer menu.
class TformSobre : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformSobre(QWidget* pai = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* lb_nome = nullptr;
    int contmododev = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
