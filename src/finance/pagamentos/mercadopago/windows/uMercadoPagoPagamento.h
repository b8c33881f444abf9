#pragma once
#include "finance/pagamentos/windows/uPagamentoTerminal.h"

#include <QString>

class QPushButton;

// The Mercado Pago Point payment of a sale: the order goes to the configured terminal, and
// "Confirmar Pagamento" fetches the payment's entries from the relay and writes them. Leaving
// without a confirmed payment fetches once more and then cancels the terminal's order, so no
// payment can be taken there after the window is gone.
class TformMercadoPagoPagamento : public TformPagamentoTerminal
{
    Q_OBJECT
public:
    explicit TformMercadoPagoPagamento(QWidget* pai = nullptr);

    QString comercioid;
    double valor = 0;
    QString formaPagamento; // "credit_card", "debit_card", anything else: the operator chooses
    int confirmado = 0;

    QPushButton* btnCartaoCredito;
    QPushButton* btnCartaoDebito;
    QPushButton* btnCancelar;
    QPushButton* btnConfirmar;

    void enviar(QPushButton* botao, const QString& tipo);
    void confirmar();
    void fechar() override;

protected:
    void preparar() override;

private:
    // The pull of the relay's entries; true when the payment is recorded.
    bool puxar(bool mostrarPendente);
    bool m_pedidoEnviado = false;
};

// The launcher of the sale screens (the same arguments as the Stone one; the tab, the
// instalments and the customer are not used). It makes sure there is a working cash register,
// since the entries are written on it.
void funcaoMercadoPagoChamarPagamento(QWidget* pai, const QString& comercioid, int comanda,
                                      const QString& formaPagamento, int parcelas, const QString& nomeCliente,
                                      double valor);
