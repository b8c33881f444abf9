#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLabel;
class QString;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The payment screens' two labels on top: the amount in large bold type (pontos points), and
// the message line, which starts by asking for the form of payment.
QLabel* rotuloTotalPagamento(QWidget* pai, int pontos, const QString& texto = {});
QLabel* rotuloMensagemPagamento(QWidget* pai);

// Before a card charge of the sale leaves this station: another station's hold on it older than
// kIdadeCobrancaAbandonadaS (a PC that died with its request out) is shown with its station and
// age, and the operator may take the sale over (assumirCobrancasAbandonadas). A late answer of
// that request is still booked only while the sale owes it, and undone otherwise.
void oferecerAssumirCobrancas(const QString& comercioId);
// At the start no terminal window of this station is open: every Stone and Mercado Pago hold of
// this station was left by a window that died (a crash, a power cut) and nobody else would end
// it. Each is released and named to the operator (sale, amount, since when), to look at the
// terminal: an order paid there still comes in through the service and is booked as before.
void liberarCobrancasDeTerminaisAoIniciar();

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
    // The window's column, the two labels on top; the window adds its controls below them.
    QVBoxLayout* corpo() const { return m_corpo; }
    // The last line: the way out on the left, the confirmation on the right.
    void adicionarRodape(QPushButton* sair, QPushButton* confirmar);
    virtual void preparar() = 0;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Tells why the payment cannot start and closes the window.
    void recusar(const QString& mensagem);
    // Closes without asking; the card charge the window sent no longer holds the sale.
    void encerrar(int resultado);
    // The card charge sent from this window (its channel and identification), held against
    // other stations' charges of the sale until the window ends it.
    void cobrancaEnviada(const QString& canal, const QString& identificacao);

private:
    QString m_canalCobranca;
    QString m_idCobranca;
    bool m_encerrando = false;
    QVBoxLayout* m_corpo;
};
