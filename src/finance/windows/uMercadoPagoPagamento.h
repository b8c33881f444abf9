#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QLabel;
class QPushButton;

// The Mercado Pago Point payment of a sale: the order goes to the configured terminal, and
// "Confirmar Pagamento" fetches the payment's entries from the relay and writes them. Leaving
// without a confirmed payment fetches once more and then cancels the terminal's order, so no
// payment can be taken there after the window is gone.
class TformMercadoPagoPagamento : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformMercadoPagoPagamento(QWidget* pai = nullptr);

    QString comercioid;
    double valor = 0;
    QString formaPagamento; // "credit_card", "debit_card", anything else: the operator chooses
    int confirmado = 0;

    QLabel* lbTotal;
    QLabel* lbMsg;
    QPushButton* btnCartaoCredito;
    QPushButton* btnCartaoDebito;
    QPushButton* btnCancelar;
    QPushButton* btnConfirmar;

    void enviar(QPushButton* botao, const QString& tipo);
    void confirmar();
    void fechar();

    void reject() override { fechar(); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void preparar();
    void recusar(const QString& mensagem);
    void encerrar(int resultado);
    // The pull of the relay's entries; true when the payment is recorded.
    bool puxar(bool mostrarPendente);
    bool m_encerrando = false;
    bool m_pedidoEnviado = false;
};

// The launcher of the sale screens (the same arguments as the Stone one; the tab, the
// instalments and the customer are not used). It makes sure there is a working cash register,
// since the entries are written on it.
void funcaoMercadoPagoChamarPagamento(QWidget* pai, const QString& comercioid, int comanda,
                                      const QString& formaPagamento, int parcelas, const QString& nomeCliente,
                                      double valor);
