/*
 * Runs one card payment on the terminal, from sending the order to recording or cancelling it.
 * preparar() checks the sale and may send at once, enviar() creates the order, and puxar() asks
 * the relay for the payment and sets confirmado when it was recorded. Confirming and closing both
 * go through puxar(), so a payment is recorded whichever way the operator leaves. The order id,
 * terminal and salt live in the shared MercadoPagoVariaveis, while confirmado and m_pedidoEnviado
 * belong to the one window.
 */
#include "finance/pagamentos/mercadopago/windows/uMercadoPagoPagamento.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"

#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/pagamentos/mercadopago/funcaoMercadoPago.h"
#include "finance/pagamentos/stone/windows/uStonePagamento.h"
#include "platform/areaTransferencia.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TformMercadoPagoPagamento::TformMercadoPagoPagamento(QWidget* pai)
    : TformPagamentoTerminal(QStringLiteral("formMercadoPagoPagamento"), pai)
{
    aoDuploClique(lbMsg, [this] { copiarTextoAreaTransferencia(lbMsg->text()); return false; });

    btnCartaoCredito = botaoJanela(this, QString(), QStringLiteral("Cartão de Crédito [F3]"));
    btnCartaoDebito = botaoJanela(this, QString(), QStringLiteral("Cartão de Débito [F4]"));
    btnCancelar = botaoJanela(this, QString(), QStringLiteral("Cancelar [ESC]"));
    btnConfirmar = botaoJanela(this, QString(), QStringLiteral("Confirmar Pagamento [F4]"));
    // Stays off until an order was sent, since before that there is no payment to ask for.
    btnConfirmar->setEnabled(false);
    connect(btnCartaoCredito, &QPushButton::clicked, this,
            [this] { enviar(btnCartaoCredito, QStringLiteral("credit_card")); });
    connect(btnCartaoDebito, &QPushButton::clicked, this,
            [this] { enviar(btnCartaoDebito, QStringLiteral("debit_card")); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { fechar(); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    atalho(Qt::Key_Escape, [this] { fechar(); });

    auto* tipos = new QHBoxLayout;
    tipos->addWidget(btnCartaoCredito);
    tipos->addWidget(btnCartaoDebito);
    corpo()->addLayout(tipos);
    adicionarRodape(btnCancelar, btnConfirmar);
    resize(640, 320);
}

void TformMercadoPagoPagamento::preparar()
{
    // The addresses are read again even when the token and terminal are already loaded, so edits
    // to the local configuration apply from the next payment window.
    if (!MercadoPagoVariaveis.carregado) mercadoPagoCarregarConfiguracoes();
    else mercadoPagoCarregarEnderecos();
    // While this is 1, fechar() ends the window without a question, a pull or a cancellation. The
    // checks below run in that state, and it goes back to 0 once they have passed.
    confirmado = 1;
    // The idempotency key is made from sale id, amount and this salt. Within one window the same
    // sale and amount give the same key; a new window gives another.
    MercadoPagoVariaveis.sal = novoId();
    // 0.50 is refused and 1.00 passes. The second test lets through a sum that is stored slightly
    // under 1.0 but counts as equal to it.
    if (valor < 1.0 && !dinheiroIgual(valor, 1.0))
        return recusar(QStringLiteral("O valor deve ser superior à R$ 1,00 para conseguir usar este Recurso"));
    if (comercioid.trimmed().isEmpty()) return recusar(QStringLiteral("Não foi informado o N° do pedido #comercioid."));
    if (MercadoPagoVariaveis.TerminalId.trimmed().isEmpty())
        return recusar(QStringLiteral("O serial da maquininha não foi informado."));
    setWindowTitle(QStringLiteral(".:: MercadoPago | Terminal: ") + MercadoPagoVariaveis.TerminalId +
                   QStringLiteral(" | Pedido: #") + comercioid.toUpper().left(5) + QStringLiteral(" | Valor: ") +
                   floatParaMoeda(valor) + QStringLiteral(" ::."));
    lbTotal->setText(floatParaMoeda(valor));
    confirmado = 0;
    // A sale screen that already chose the card type gets its order sent without a click. With
    // another value the window waits for one of the two buttons.
    if (formaPagamento == QLatin1String("credit_card")) enviar(btnCartaoCredito, formaPagamento);
    else if (formaPagamento == QLatin1String("debit_card")) enviar(btnCartaoDebito, formaPagamento);
}

void TformMercadoPagoPagamento::enviar(QPushButton* botao, const QString& tipo)
{
    if (!botao->isEnabled()) return;
    QFont f = lbMsg->font();
    oferecerAssumirCobrancas(comercioid);
    try {
        funcaoMercadoPagoEnviarPedido(MercadoPagoVariaveis.TerminalId, comercioid, tipo, valor);
    } catch (const ErroPagamento& e) {
        // Error texts can be long, so they get a small font; the short success text below uses
        // size 20. Returning here leaves the buttons as they were, and the operator can try again.
        f.setPointSize(10);
        lbMsg->setFont(f);
        lbMsg->setText(e.mensagem());
        return;
    }
    m_pedidoEnviado = true;
    cobrancaEnviada(kCanalCobrancaMercadoPago, comercioid);
    f.setPointSize(20);
    lbMsg->setFont(f);
    lbMsg->setText(QStringLiteral("Pedido enviado à Maquininha MercadoPago"));
    // Both are disabled first and then the one used is enabled again, so the order can be repeated
    // with the same card type but not switched to the other.
    btnCartaoCredito->setEnabled(false);
    btnCartaoDebito->setEnabled(false);
    botao->setEnabled(true);
    btnConfirmar->setEnabled(true);
}

// False means either not paid yet or a failure. mostrarPendente silences only the first: errors
// are shown on the quiet pulls of fechar() too.
bool TformMercadoPagoPagamento::puxar(bool mostrarPendente)
{
    try {
        if (funcaoMercadoPagoVerificarPagamento(MercadoPagoVariaveis.orderId, comercioid)) {
            confirmado = 1;
            // The relay enters what the terminal took: a sale paid meanwhile is told, to be refunded.
            if (const std::optional<QString> aviso = avisoExcessoCartao(comercioid)) mensagens().avisar(*aviso);
            return true;
        }
        if (mostrarPendente) mensagens().avisar(QStringLiteral("Pagamento ainda não confirmado!"));
    } catch (const ErroPagamento& e) {
        mensagens().erro(e.mensagem());
    }
    return false;
}

void TformMercadoPagoPagamento::confirmar()
{
    if (!btnConfirmar->isEnabled()) return;
    if (puxar(true)) encerrar(QDialog::Accepted);
}

void TformMercadoPagoPagamento::fechar()
{
    if (confirmado == 1) return encerrar(QDialog::Accepted);
    if (!mensagens().confirmar(QStringLiteral("Tem certeza que deseja cancelar o pagamento?"))) return;
    // A payment made meanwhile is still recorded.
    if (puxar(false)) return encerrar(QDialog::Accepted);
    // The order id is shared state and can still hold the order of an earlier window, so this
    // window's own flag decides whether there is something to cancel.
    if (m_pedidoEnviado) {
        QString erro;
        if (!mercadoPagoCancelarPedido(MercadoPagoVariaveis.orderId, &erro)) {
            // Refused: the customer may be paying right now; look once more.
            if (puxar(false)) return encerrar(QDialog::Accepted);
            // Answering no keeps the window open with the order still pending, so the payment can
            // be confirmed later.
            if (!mensagens().confirmar(QStringLiteral("Não foi possível cancelar o pedido na maquininha:\r\n") + erro +
                                       QStringLiteral("\r\n\r\nFechar mesmo assim? Um pagamento feito depois na "
                                                      "maquininha não será registrado por esta janela.")))
                return;
        }
    }
    encerrar(QDialog::Rejected);
}

void funcaoMercadoPagoChamarPagamento(QWidget* pai, const QString& comercioid, int comanda,
                                      const QString& formaPagamento, int parcelas, const QString& nomeCliente,
                                      double valor)
{
    Q_UNUSED(comanda);
    Q_UNUSED(parcelas);
    Q_UNUSED(nomeCliente);
    if (!garantirCaixaPagamento(pai)) return;
    // The dialog's result and confirmado are gone when this returns; what remains of a payment is
    // the entries written for the sale.
    TformMercadoPagoPagamento f(pai);
    f.comercioid = comercioid;
    f.valor = valor;
    f.formaPagamento = formaPagamento;
    f.exec();
}
