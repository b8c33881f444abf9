#pragma once
#include "finance/pagamentos/windows/uPagamentoTerminal.h"

#include <QString>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

// The Stone terminal payment of a sale: the operator picks the kind of payment (or the caller
// preset it), the order goes to the terminal through the relay, and "Confirmar Pagamento"
// asks the relay whether it was paid and then pulls the sale's entries. Closing with an
// order sent and not paid asks, and cancels the order.
class TformStonePagamento : public TformPagamentoTerminal
{
    Q_OBJECT
public:
    explicit TformStonePagamento(QWidget* pai = nullptr);

    QString comercioid;
    int comanda = 0;
    double valor = 0;
    QString nomeCliente;
    int parcelas = 1;
    QString formaPagamento; // "credit", "debit", "pix", "voucher" or empty
    int podeFechar = 0;

    QGroupBox* GrupoParcelamento;
    QLineEdit* edQtdParcelas;
    QRadioButton* rbLojista;
    QRadioButton* rbEmissor;
    QPushButton* btnPix;
    QPushButton* btnCartaoCredito;
    QPushButton* btnCartaoDebito;
    QPushButton* btnValeRefeicao;
    QPlainTextEdit* memoDebug;
    QPushButton* btnFecharJanela;
    QPushButton* btnVerificar;
    QTimer* Timer1;

    void escolherPix() { escolher(btnPix, QStringLiteral("pix")); }
    void escolherDebito() { escolher(btnCartaoDebito, QStringLiteral("debit")); }
    void escolherValeRefeicao() { escolher(btnValeRefeicao, QStringLiteral("voucher")); }
    void escolherCredito();
    void confirmar();
    void fechar() override;
    void modoDebug();

protected:
    void preparar() override;

private:
    void escolher(QPushButton* botao, const QString& tipo);
    void desativarOutros(QPushButton* escolhido);
    void enviarPedido();
    void concluirPago();
};

// The launcher of the sale screens: makes sure there is a working cash register, then shows
// the payment window.
void stoneChamarPagamento(QWidget* pai, const QString& comercioid, int comanda, const QString& formaPagamento,
                          int parcelas, const QString& nomeCliente, double valor);

// The session's working register for a terminal payment: the chooser in booking mode when
// there is none (the entries of the payment are written on it). False, after telling why,
// when none was chosen.
bool garantirCaixaPagamento(QWidget* pai);
