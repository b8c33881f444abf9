#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLabel;

// What the card-terminal payment windows share: the amount and message labels on top, no
// close button on the title bar and every way out (Esc, the window manager) through the
// window's own fechar, preparar run once the window is on screen, and the refusals before
// any request, which close the window once their message was read.
class TformPagamentoTerminal : public TformDialogoBase
{
    Q_OBJECT
public:
    QLabel* lbTotal;
    QLabel* lbMsg;

    // Leaves, asking first when a payment may still be under way.
    virtual void fechar() = 0;
    void reject() override { fechar(); }

protected:
    TformPagamentoTerminal(const QString& nome, QWidget* pai);
    virtual void preparar() = 0;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Tells why the payment cannot start and closes the window.
    void recusar(const QString& mensagem);
    // Closes without asking.
    void encerrar(int resultado);

private:
    bool m_encerrando = false;
};
