/*
 * Drives the Stone and Mercado Pago payment and settings windows through key presses and clicks,
 * while a test peer records the requests they send and can be told to mark an order as paid.
 * Expected message boxes are scripted before the action that raises them, and verificarConsumidas
 * then checks the script was used up. The windows leave the current order's id in the globals
 * StoneVariaveis and MercadoPagoVariaveis, which the tests read to pay that order or find its
 * cancel request. Outcomes are judged by the dialog result, the recorded requests and the stored
 * rows.
 */
#include "finance/pagamentosDeTeste.h"
#include "finance/ganchosFinanceiro.h"
#include "finance/windows/janelasFinanceiro.h"
#include "finance/pagamentos/mercadopago/windows/uMercadoPagoConfig.h"
#include "finance/pagamentos/mercadopago/windows/uMercadoPagoPagamento.h"
#include "finance/pagamentos/stone/windows/uStoneConfig.h"
#include "finance/pagamentos/stone/windows/uStonePagamento.h"
#include "support/janelasTeste.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class StoneJanelas : public StoneFixture
{
protected:
    // The permission and one registered machine must exist before a payment window opens. Serial
    // SN1 is the one the window title is checked for later. A failed ASSERT here keeps the test
    // body from running with no machine registered.
    void SetUp() override
    {
        StoneFixture::SetUp();
        concederMaquininhas();
        ASSERT_TRUE(gravarMaquinasStone({{"Balcão", "SN1"}}));
    }
};

// Adds no setup of its own. Tests that depend on the permission to configure terminals delete or
// grant it themselves.
class MercadoPagoJanelas : public MercadoPagoFixture
{
};
}

TEST_F(StoneJanelas, PixEnviadoPendenteDepoisPagoConfirmaEPuxaOsLancamentos)
{
    QStringList puxados;
    // The hook records the sale ids it is asked to pull, so the comparison at the end covers both
    // how many pulls happened and for which sale.
    ganchosFinanceiro().atualizarLancamentosComercio = [&](const QString& id) {
        puxados << id;
        return true;
    };
    TformStonePagamento f;
    f.comercioid = "abcdef0123";
    f.comanda = 3;
    f.valor = 25.9;
    f.formaPagamento = "pix";
    ativarJanela(&f);
    // Sending the order happens in events that run after the window is shown, so they must be
    // processed before the order id is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.windowTitle().contains("S/N: SN1"));
    ASSERT_FALSE(StoneVariaveis.StoneOrderId.isEmpty());
    EXPECT_FALSE(f.btnCartaoCredito->isEnabled());
    EXPECT_EQ(f.nomeCliente, QStringLiteral("Consumidor Não Identificado"));
    EXPECT_FALSE(f.btnVerificar->isEnabled());
    // The verify button becomes enabled some time after the order is sent. qWaitFor keeps the
    // event loop running meanwhile and returns as soon as the condition holds, so 30 seconds is a
    // ceiling and not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.btnVerificar->isEnabled(); }, 30000));

    // The same key is pressed twice. While the order is unpaid, F6 warns and leaves the window
    // open; once the peer marks it paid, F6 accepts and closes.
    msgs->esperar(Tipo::Avisar, "Pagamento ainda PENDENTE");
    teclaJanela(&f, Qt::Key_F6);
    EXPECT_TRUE(f.isVisible());
    ASSERT_TRUE(peer.controle("pagar", {{"orderId", StoneVariaveis.StoneOrderId}}));
    teclaJanela(&f, Qt::Key_F6);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // A list of exactly one id shows that the pending attempt pulled nothing and the paid one
    // pulled once.
    EXPECT_EQ(puxados, QStringList{"abcdef0123"});
    const QJsonObject pedido = corpo(peer.requisicoes("/relay/iniciarPagamento")[0])["stone"].toObject();
    EXPECT_EQ(pedido["poi_payment_settings"].toObject()["payment_setup"].toObject()["type"].toString(), "pix");
    msgs->verificarConsumidas();
}

TEST_F(StoneJanelas, FecharComPedidoEnviadoPerguntaECancelaNaStone)
{
    TformStonePagamento f;
    f.comercioid = "abcdef0123";
    f.valor = 10;
    f.formaPagamento = "debit";
    ativarJanela(&f);
    QCoreApplication::processEvents();
    // Copied so that the request lookup after closing does not depend on a global shared with the
    // window.
    const QString id = StoneVariaveis.StoneOrderId;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(f.btnFecharJanela->isVisible());

    // The last argument is the answer given to the question. Answering no leaves the window open
    // with its order; the second Escape answers yes and goes on to cancel.
    msgs->esperar(Tipo::Confirmar, "Deseja realmente cancelar o pagamento?", false);
    teclaJanela(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    msgs->esperar(Tipo::Confirmar, "OrderId: " + id, true);
    msgs->esperar(Tipo::Informar, "Pagamento cancelado com sucesso.");
    teclaJanela(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    // One request across both Escapes means the declined one sent nothing to close the order.
    ASSERT_EQ(peer.requisicoes("/core/v5/orders/" + id + "/closed").size(), 1);
    msgs->verificarConsumidas();
}

TEST_F(StoneJanelas, RecusasAntesDeQualquerPedido)
{
    // Each row breaks one condition and keeps the others valid. The second uses a single space
    // instead of an empty string, so a blank id must be refused too.
    const struct { double valor; const char* comercio; bool semMaquinas; const char* mensagem; } casos[] = {
        {0, "abc", false, "O valor à pagar deve ser maior que zero."},
        {10, " ", false, "Não foi informado o N° do pedido"},
        {10, "abc", true, "Você ainda não tem nenhuma Maquininha Stone cadastrada."},
    };
    for (const auto& c : casos) {
        // Rewritten on every pass because the last case needs an empty list. Both branches name
        // the QList type, since a bare braced list cannot be an operand of the conditional
        // operator.
        ASSERT_TRUE(gravarMaquinasStone(c.semMaquinas ? QList<TStoneMaquina>{} : QList<TStoneMaquina>{{"", "SN1"}}));
        TformStonePagamento f;
        f.comercioid = c.comercio;
        f.valor = c.valor;
        msgs->esperar(Tipo::Avisar, QString::fromUtf8(c.mensagem));
        ativarJanela(&f);
        QCoreApplication::processEvents();
        // A second pass lets work queued during the first run before visibility is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.isVisible()) << c.mensagem;
    }
    EXPECT_TRUE(peer.requisicoes().isEmpty());
    msgs->verificarConsumidas();
}

TEST_F(StoneJanelas, AsChamadasDosBotoesAbremAsJanelasComOsValoresDaVenda)
{
    bool abriu = false;
    // The checks live inside a callback that would be skipped silently if no window opened; the
    // flag is what makes that case fail.
    quandoAbrirModal<TformStonePagamento>([&](TformStonePagamento* f) {
        abriu = true;
        EXPECT_EQ(f->comanda, 12);
        EXPECT_EQ(f->parcelas, 1);
        EXPECT_EQ(f->nomeCliente, "ANA");
        EXPECT_DOUBLE_EQ(f->valor, 30);
    });
    stoneChamarPagamento(nullptr, "abcdef0123", 12, "", 1, "ANA", 30);
    EXPECT_TRUE(abriu);

    // Reset so that the Stone window's run cannot satisfy the check for the Mercado Pago one.
    abriu = false;
    quandoAbrirModal<TformMercadoPagoPagamento>([&](TformMercadoPagoPagamento* f) {
        abriu = true;
        EXPECT_EQ(f->comercioid, "abcdef0123");
        EXPECT_EQ(f->confirmado, 0);
        f->confirmado = 1; // leave without the question
    });
    // This test runs on the Stone fixture, so the Mercado Pago terminal and its loaded flag are
    // filled in by hand.
    MercadoPagoVariaveis.TerminalId = "T1";
    MercadoPagoVariaveis.carregado = true;
    funcaoMercadoPagoChamarPagamento(nullptr, "abcdef0123", 12, "", 1, "ANA", 30);
    EXPECT_TRUE(abriu);
}

TEST_F(MercadoPagoJanelas, ValorMinimoDeUmReal)
{
    // Tests both sides of the limit: 0.99 is refused, while exactly 1.00 opens normally. The inner
    // scope destroys the refused window before the next is created.
    msgs->esperar(Tipo::Avisar, "superior à R$ 1,00");
    {
        TformMercadoPagoPagamento f;
        f.comercioid = "abcdef0123";
        f.valor = 0.99;
        ativarJanela(&f);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
    }
    TformMercadoPagoPagamento f;
    f.comercioid = "abcdef0123";
    f.valor = 1.0;
    ativarJanela(&f);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    // The order label is the first five characters of the sale id in capitals, so "abcdef0123"
    // gives #ABCDE, and 1.0 is shown as R$ 1,00.
    EXPECT_EQ(f.windowTitle(), QStringLiteral(".:: MercadoPago | Terminal: PAX_A910__SMARTPOS1234567890 | Pedido: #ABCDE | "
                                              "Valor: R$ 1,00 ::."));
    // With confirmado set, Escape closes without asking, which is why no question is scripted
    // here.
    f.confirmado = 1;
    teclaJanela(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    msgs->verificarConsumidas();
}

TEST_F(MercadoPagoJanelas, PagoNaMaquininhaConfirmaEGravaOLancamento)
{
    TformMercadoPagoPagamento f;
    f.comercioid = "abcdef0123";
    f.valor = 18.4;
    f.formaPagamento = "debit_card";
    ativarJanela(&f);
    QCoreApplication::processEvents();
    // A payment form set beforehand sends the order on opening, leaving confirm enabled and the
    // other card type disabled.
    ASSERT_TRUE(f.btnConfirmar->isEnabled());
    EXPECT_FALSE(f.btnCartaoCredito->isEnabled());
    EXPECT_TRUE(f.btnCartaoDebito->isEnabled());
    EXPECT_EQ(f.lbMsg->text(), "Pedido enviado à Maquininha MercadoPago");

    msgs->esperar(Tipo::Avisar, "Pagamento ainda não confirmado!");
    f.btnConfirmar->click();
    EXPECT_TRUE(f.isVisible());
    ASSERT_TRUE(peer.controle("pagar", {{"orderId", MercadoPagoVariaveis.orderId}, {"formadepagamento", QStringLiteral("CARTÃO DE DÉBITO")}}));
    f.btnConfirmar->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Counting exactly one row also shows that the earlier click, made while unpaid, recorded
    // nothing.
    EXPECT_EQ(contar("\"comercioid\" = 'abcdef0123' AND \"caixaid\" = 'C1'"), 1);
    EXPECT_TRUE(peer.requisicoes("/v1/orders/" + MercadoPagoVariaveis.orderId + "/cancel").isEmpty());
    msgs->verificarConsumidas();
}

TEST_F(MercadoPagoJanelas, FecharSemPagamentoCancelaAOrdemNaMaquininha)
{
    TformMercadoPagoPagamento f;
    f.comercioid = "abcdef0123";
    f.valor = 18.4;
    ativarJanela(&f);
    QCoreApplication::processEvents();
    // No payment form was set, so confirm starts disabled and the order comes from clicking the
    // credit button.
    EXPECT_FALSE(f.btnConfirmar->isEnabled());
    f.btnCartaoCredito->click();
    const QString ordem = MercadoPagoVariaveis.orderId;
    ASSERT_FALSE(ordem.isEmpty());

    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja cancelar o pagamento?", true);
    teclaJanela(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(peer.requisicoes("/v1/orders/" + ordem + "/cancel").size(), 1);
    EXPECT_EQ(peer.requisicoes("/relay/pagamentos/").size(), 1); // looked once more first
    // The condition matches any row, so zero means no entry was written at all.
    EXPECT_EQ(contar("1 = 1"), 0);
    msgs->verificarConsumidas();
}

TEST_F(MercadoPagoJanelas, PagoEnquantoFechavaERegistradoNaoCancelado)
{
    TformMercadoPagoPagamento f;
    f.comercioid = "abcdef0123";
    f.valor = 18.4;
    f.formaPagamento = "credit_card";
    ativarJanela(&f);
    QCoreApplication::processEvents();
    // The peer marks the order paid without the window being told. Although the user then confirms
    // the cancellation, the payment wins: the dialog is accepted and one entry is stored.
    ASSERT_TRUE(peer.controle("pagar", {{"orderId", MercadoPagoVariaveis.orderId}}));
    msgs->esperar(Tipo::Confirmar, "Tem certeza", true);
    teclaJanela(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(contar("\"comercioid\" = 'abcdef0123'"), 1);
    EXPECT_TRUE(peer.requisicoes("/v1/orders/" + MercadoPagoVariaveis.orderId + "/cancel").isEmpty());
    msgs->verificarConsumidas();
}

// The settings windows of the terminals: without "Configurar Maquininhas de Cartão" they close
// at once and write nothing; with it the stored key never reaches the box, so unmasking shows
// only a key just typed, and saving with the box left empty keeps the stored key.
TEST_F(StoneJanelas, ConfiguracaoSoComODireitoESemMostrarAChave)
{
    executar("DELETE FROM \"permissoes\"");
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Configurar Maquininhas de Cartão\"");
    {
        TformStoneConfig f;
        ativarJanela(&f);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(f.edSecretKey->text().isEmpty());
        // Saving anyway writes nothing.
        f.edSecretKey->setText("sk_outra");
        f.edQtdMaxParcelas->setText("2");
        // Scripted a second time because salvar checks the permission itself and does not rely on
        // the window having closed.
        msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Configurar Maquininhas de Cartão\"");
        f.salvar();
    }
    EXPECT_NE(lerConfiguracoesStone().secretKey, "sk_outra");
    msgs->verificarConsumidas();

    concederMaquininhas();
    ConfiguracoesStone c;
    c.secretKey = "sk_guardada";
    c.qtdMaxParcelas = 3;
    ASSERT_TRUE(gravarConfiguracoesStone(c));
    TformStoneConfig f;
    ativarJanela(&f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.edSecretKey->text().isEmpty());
    EXPECT_FALSE(f.edSecretKey->placeholderText().isEmpty());
    f.alternarMascara();
    EXPECT_FALSE(f.edSecretKey->text().contains("sk_guardada"));
    // Messages raised by saving are not under test from here on, so they are accepted unscripted
    // and the script is not verified again.
    msgs->tolerarTudo();
    f.salvar();
    EXPECT_EQ(lerConfiguracoesStone().secretKey, "sk_guardada");
}

TEST_F(MercadoPagoJanelas, ConfiguracaoSoComODireitoESemMostrarOToken)
{
    executar("DELETE FROM \"permissoes\"");
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Configurar Maquininhas de Cartão\"");
    {
        TformMercadoPagoConfig f;
        ativarJanela(&f);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(f.edAccessToken->text().isEmpty());
    }
    msgs->verificarConsumidas();

    concederMaquininhas();
    TformMercadoPagoConfig f;
    ativarJanela(&f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.edAccessToken->text().isEmpty());
    EXPECT_EQ(f.tokenInformado(), MercadoPagoVariaveis.AccessToken); // the stored one, never shown
    // Typed text takes precedence over the stored token, which is used when the box is empty.
    f.edAccessToken->setText("APP_USR-nova");
    EXPECT_EQ(f.tokenInformado(), "APP_USR-nova");
}

// The terminal's approval is entered by the relay, so it cannot be refused here: a sale paid in
// cash while the customer was at the terminal ends above its total by card, and that is told.
TEST_F(MercadoPagoJanelas, PagoNaMaquininhaDepoisDeQuitadaEmDinheiroAvisaOExcesso)
{
    TformMercadoPagoPagamento f;
    f.comercioid = "abcdef0123";
    f.valor = 18.4;
    f.formaPagamento = "debit_card";
    ativarJanela(&f);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.btnConfirmar->isEnabled());
    // Inserted after the order has gone to the terminal, to reproduce cash arriving in the middle
    // of a card payment. The 1000 in cash dwarfs the 18.4 on the card, so the approval takes the
    // sale past its total.
    executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"valor\", \"formadepagamento\", "
             "\"caixaid\", \"comercioid\", \"status\") VALUES ('din1', 'E1', 1, 1000, 'DINHEIRO', 'C1', 'abcdef0123', 1)");
    ASSERT_TRUE(peer.controle("pagar", {{"orderId", MercadoPagoVariaveis.orderId}, {"formadepagamento", QStringLiteral("CARTÃO DE DÉBITO")}}));
    msgs->esperar(Tipo::Avisar, "acima do total");
    f.btnConfirmar->click();
    // The excess raises a warning but does not block: the dialog is still accepted.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    msgs->verificarConsumidas();
}
