#include "core/text/codigos/funcaoUUID.h"
#include "finance/pagamentos/funcaoPix.h"
#include "core/data/funcaoConfiguracoes.h"
#include "core/ganchos.h"
#include "finance/pagamentosDeTeste.h"
#include "finance/tefDeTeste.h"
#include "finance/pagamentos/mercadopago/windows/uMercadoPagoPagamento.h"
#include "finance/pagamentos/stone/windows/uStonePagamento.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/pagamentos/windows/mostrarBotoesPagamentos.h"
#include "finance/pagamentos/windows/uConfigBotoesPagamentos.h"
#include "platform/areaTransferencia.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/documento/pagamento/windows/uComerciosFinanceiroDivisao.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "sales/documento/pagamento/windows/uComerciosLancamento.h"
#include "sales/documento/pagamento/windows/uPagamentosVenda.h"
#include "finance/pagamentos/tef/windows/uTefPagamento.h"
#include "support/esperarAte.h"
#include "support/janelasTeste.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// A sale of 80,00 on an open register, its window on the entries tab.
class PagamentosJanelas : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"caixas", "pessoasvinculos", "configuracoes"});
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES ('C1', 'E1', '1', "
                 "'CAIXA 1', 0)");
        SessaoGlobal.caixaId = "C1";
        produto("1");
        documento("v1", kTipoComercioVenda);
        linhaDoc("l1", "v1", "p1", 1, 80);
        janela = janelaComercios();
    }
    void TearDown() override
    {
        if (janela && janela->isVisible()) janela->reject();
        stone.parar();
        mercadoPago.parar();
        tef.parar();
        limparGanchos();
        limparEstadoTerminais();
        ComercioFixture::TearDown();
    }
    // The window open on the sale with 30,00 of it paid, the buttons of botoes bound to the
    // card terminal whose service runs on peer (ligar points the terminal at it).
    void abrirComMaquininha(const QList<QPair<QString, QString>>& botoes, PeerPagamentos& peer,
                            void (*ligar)(const PeerPagamentos&))
    {
        ASSERT_TRUE(gravarINIValores("formComerciosFormulario0_formaspagamento", botoes, "botoes.ini"));
        lancamento("pg", "v1", kOperacaoCredito, 30);
        SessaoGlobal.firebaseLocalId = "CONTA1";
        QString erro;
        ASSERT_TRUE(peer.iniciar(&erro)) << erro.toStdString();
        ligar(peer);
        abrir();
    }
    void abrir()
    {
        janela->id = "v1";
        janela->tipo = kTipoComercioVenda;
        ativarJanela(janela);
        janela->abas->setCurrentIndex(1);
    }
    QStringList entradas()
    {
        QSqlQuery q(banco());
        q.exec("SELECT \"operacao\", \"categoria\", \"valor\" FROM \"lancamentos\" WHERE \"comercioid\" = 'v1' "
               "AND \"status\" = 1 ORDER BY \"valor\" DESC");
        QStringList r;
        while (q.next())
            r << QString("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(),
                                                                QString::number(q.value(2).toDouble(), 'f', 2));
        return r;
    }
    TformComerciosFormulario* janela = nullptr;
    PeerPagamentos stone{"quorvel-peer-stone"};
    PeerPagamentos mercadoPago{"quorvel-peer-mercadopago"};
    TefDeTeste tef;
};

void clicar(QWidget* w)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}
}

// Cash with notes of 100 for 80: the dialog shows the change, writes the payment and the
// "TROCO" row, and the window lists both with nothing left to receive.
TEST_F(PagamentosJanelas, DinheiroComTroco)
{
    abrir();
    bool viu = false;
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) {
        viu = true;
        EXPECT_EQ(d->edValor->text(), "80");
        EXPECT_EQ(d->edCaixa->text(), "CAIXA 1");
        EXPECT_TRUE(d->edDescricao->toPlainText().startsWith("Pagamento via DINHEIRO do pedido #V1 no Desktop: "));
        EXPECT_FALSE(d->grupotroco->isHidden());
        EXPECT_TRUE(d->qrcodepix->isHidden());
        d->edNota->setText("100");
        EXPECT_EQ(d->edTroco->text(), floatParaMoeda(20));
        teclaEnter(d->edNota);
        EXPECT_FALSE(d->isVisible());
    });
    janela->pagamentos->btnDinheiro->click();
    EXPECT_TRUE(viu);
    EXPECT_EQ(entradas(), QStringList({"1 VENDAS DINHEIRO 100.00", "-1 TROCO 20.00"}));
    EXPECT_EQ(janela->ExibeFinanceiro->modelo()->linhas(), 2);
    EXPECT_EQ(janela->edTotalRestante->text(), floatParaMoeda(0));
}

// Cash typed above what the sale owes, without the calculator: the sale takes what it owes, the
// change goes back as its own row and the cashier is told how much to hand back. A PIX above it
// is refused with what is still owed and the dialog stays for another amount.
TEST_F(PagamentosJanelas, AcimaDoDevidoDinheiroDaTrocoEPixERecusado)
{
    abrir();
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) {
        d->edValor->setText("100");
        d->edNota->clear();
        msgs->esperar(Tipo::Informar, "Troco: " + floatParaMoeda(20));
        d->btnConfirmarClick();
        EXPECT_FALSE(d->isVisible());
    });
    janela->pagamentos->btnDinheiro->click();
    msgs->verificarConsumidas();
    EXPECT_EQ(entradas(), QStringList({"1 VENDAS DINHEIRO 100.00", "-1 TROCO 20.00"}));
    EXPECT_EQ(janela->edTotalRestante->text(), floatParaMoeda(0));
}

TEST_F(PagamentosJanelas, PixAcimaDoDevidoERecusadoComOQueFalta)
{
    abrir();
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) {
        d->edValor->setText("90");
        msgs->esperar(Tipo::Erro, "O valor restante é " + floatParaMoeda(80));
        d->btnConfirmarClick();
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    janela->pagamentos->btnPix->click();
    msgs->verificarConsumidas();
    EXPECT_TRUE(entradas().isEmpty());
}

// A sale whose NF-e charges ST (5,60 on the 80,00) is received for the invoice's total: the
// window shows it beside the sale's and offers what is left of it.
TEST_F(PagamentosJanelas, NFeComSTRecebidaPeloTotalDaNota)
{
    ganchosVendas().totalNotaFiscal = [](const QString& id, int) { return id == "v1" ? 85.6 : 0.0; };
    abrir();
    QString oferecido;
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) {
        oferecido = d->edValor->text();
        d->edNota->setText(oferecido);
        d->btnConfirmarClick();
    });
    janela->pagamentos->btnDinheiro->click();
    EXPECT_EQ(oferecido, "85,6");
    EXPECT_EQ(entradas(), QStringList({"1 VENDAS DINHEIRO 85.60"}));
    EXPECT_FALSE(janela->lbTotalNFe->isHidden());
    EXPECT_EQ(janela->lbTotalNFe->text(), "Total da NF-e (com " + floatParaMoeda(5.6) + " de ICMS-ST): " + floatParaMoeda(85.6));
    EXPECT_EQ(janela->edTotalRestante->text(), floatParaMoeda(0));
}

// A failing write keeps the dialog open, says so, and leaves neither row.
TEST_F(PagamentosJanelas, FalhaAoGravarMantemODialogo)
{
    executar("CREATE EXCEPTION troco_recusado 'troco recusado'");
    executar("CREATE TRIGGER recusar_troco FOR \"lancamentos\" BEFORE INSERT AS BEGIN "
             "IF (NEW.\"categoria\" = 'TROCO') THEN EXCEPTION troco_recusado; END");
    abrir();
    msgs->esperar(Tipo::Erro, "nada foi gravado");
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) {
        d->edNota->setText("100");
        d->btnConfirmarClick();
        EXPECT_TRUE(d->isVisible());
    });
    janela->pagamentos->btnDinheiro->click();
    msgs->verificarConsumidas();
    EXPECT_TRUE(entradas().isEmpty());
}

// A card button bound to a terminal opens that terminal's window for what remains of the sale
// with the button's method, and the order reaches the service with both. A sale closed
// meanwhile (here by another workstation) charges nothing; with no terminal registered the
// terminal's window says so and sends nothing.
TEST_F(PagamentosJanelas, MaquininhaSoEmVendaAberta)
{
    ASSERT_NO_FATAL_FAILURE(abrirComMaquininha({{"credito", "0"}, {"stoneCredito", "1"}}, stone, ligarStoneAoPeer));
    ASSERT_TRUE(gravarMaquinasStone({{"Balcão", "SN1"}}));
    EXPECT_EQ(tagBotaoPagamento(janela->pagamentos->btnCartaoCredito), kTagPagamentoStone);
    bool abriu = false;
    quandoAbrirModal<TformStonePagamento>([&](TformStonePagamento* f) {
        abriu = true;
        ASSERT_TRUE(esperarAte([] { return !StoneVariaveis.StoneOrderId.isEmpty(); }));
        // Left unpaid: the order is cancelled on the way out.
        msgs->esperar(Tipo::Confirmar, "Deseja realmente cancelar o pagamento?", true);
        msgs->esperar(Tipo::Informar, "Pagamento cancelado com sucesso.");
        teclaJanela(f, Qt::Key_Escape);
    });
    janela->pagamentos->btnCartaoCredito->click();
    ASSERT_TRUE(abriu);
    msgs->verificarConsumidas();
    const QJsonArray pedidos = stone.requisicoes("/relay/iniciarPagamento");
    ASSERT_EQ(pedidos.size(), 1);
    const QJsonObject pedido = corpoRequisicao(pedidos[0])["stone"].toObject();
    EXPECT_EQ(pedido["code"].toString(), "v1");
    EXPECT_EQ(pedido["items"].toArray()[0].toObject()["amount"].toInt(), 5000);
    const QJsonObject setup = pedido["poi_payment_settings"].toObject()["payment_setup"].toObject();
    EXPECT_EQ(setup["type"].toString(), "credit");
    EXPECT_EQ(setup["installments"].toInt(), 1);

    executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'v1'");
    msgs->esperar(Tipo::Avisar, "negociação que esteja aberta");
    janela->pagamentos->btnCartaoCredito->click();
    msgs->verificarConsumidas();

    executar("UPDATE \"comercios\" SET \"status\" = 0 WHERE \"id\" = 'v1'");
    ASSERT_TRUE(gravarMaquinasStone({}));
    msgs->esperar(Tipo::Avisar, "Você ainda não tem nenhuma Maquininha Stone cadastrada");
    janela->pagamentos->btnCartaoCredito->click();
    msgs->verificarConsumidas();
    EXPECT_EQ(stone.requisicoes("/relay/iniciarPagamento").size(), 1);
    EXPECT_EQ(entradas(), QStringList({"1  30.00"}));
}

// The Mercado Pago terminal the same way, to the end: the order for what remains by the
// button's method; paid on the terminal and confirmed, the payment is an entry of this sale
// on the working register and nothing remains.
TEST_F(PagamentosJanelas, MaquininhaMercadoPagoGravaOPagamentoNaVenda)
{
    ASSERT_NO_FATAL_FAILURE(
        abrirComMaquininha({{"debito", "0"}, {"mercadoDebito", "1"}}, mercadoPago, ligarMercadoPagoAoPeer));
    bool pago = false;
    quandoAbrirModal<TformMercadoPagoPagamento>([&](TformMercadoPagoPagamento* f) {
        ASSERT_TRUE(esperarAte([f] { return f->btnConfirmar->isEnabled(); }));
        ASSERT_TRUE(mercadoPago.controle("pagar", {{"orderId", MercadoPagoVariaveis.orderId},
                                                   {"formadepagamento", QStringLiteral("CARTÃO DE DÉBITO")}}));
        f->btnConfirmar->click();
        pago = f->result() == QDialog::Accepted;
    });
    janela->pagamentos->btnCartaoDebito->click();
    EXPECT_TRUE(pago);
    const QJsonArray pedidos = mercadoPago.requisicoes("/v1/orders");
    ASSERT_EQ(pedidos.size(), 1);
    const QJsonObject pedido = corpoRequisicao(pedidos[0]);
    EXPECT_EQ(pedido["external_reference"].toString(), "v1");
    EXPECT_EQ(pedido["transactions"]["payments"][0]["amount"].toString(), "50.00");
    EXPECT_EQ(pedido["config"]["payment_method"]["default_type"].toString(), "debit_card");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = 'v1' AND \"caixaid\" = 'C1' "
                    "AND \"status\" = 1 AND \"valor\" = 50")
                  .toInt(),
              1);
    EXPECT_EQ(janela->edTotalRestante->text(), floatParaMoeda(0));
}

// An overpaid sale: the change button suggests the surplus and writes one debit, without the
// change calculator.
TEST_F(PagamentosJanelas, TrocoDeVendaPagaAMais)
{
    lancamento("pg", "v1", kOperacaoCredito, 100);
    abrir();
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) {
        EXPECT_EQ(d->edValor->text(), "20");
        EXPECT_TRUE(d->grupotroco->isHidden());
        EXPECT_EQ(d->categoria, "TROCO");
        d->btnConfirmarClick();
    });
    janela->pagamentos->btnTroco->click();
    EXPECT_EQ(entradas(), QStringList({"1  100.00", "-1 TROCO 20.00"}));
    EXPECT_EQ(janela->edTotalRestante->text(), floatParaMoeda(0));
}

// PIX with the receiver configured: the dialog shows the code for the amount and copies it on
// a click; without a key no code is shown, the dialog says where the key is set, and the
// payment still goes through.
TEST_F(PagamentosJanelas, PixComQRCode)
{
    ASSERT_TRUE(gravarConfiguracao("formCarneschavepix", "loja@exemplo.com", "*"));
    ASSERT_TRUE(gravarConfiguracao("formCarnesNome", "Padaria São João", "*"));
    ASSERT_TRUE(gravarConfiguracao("formCarnesCidade", "Maceió", "*"));
    abrir();
    msgs->esperar(Tipo::Informar, "copiado para àrea de transferência");
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) {
        EXPECT_FALSE(d->qrcodepix->isHidden());
        EXPECT_TRUE(d->PayloadPix.contains("540580.00")) << d->PayloadPix.toStdString();
        EXPECT_TRUE(d->PayloadPix.contains("5916Padaria Sao Joao6006Maceio")) << d->PayloadPix.toStdString();
        EXPECT_TRUE(d->PayloadPix.contains("62060502V1")) << d->PayloadPix.toStdString();
        // The message the payer's bank shows is the order code.
        EXPECT_TRUE(d->PayloadPix.contains("0210Pedido #V1")) << d->PayloadPix.toStdString();
        ASSERT_FALSE(d->Image1->pixmap().isNull());
        EXPECT_EQ(d->Image1->pixmap().width() % 4, 3); // 21 + 4n modules and a one-module border each side
        clicar(d->Image1);
        EXPECT_EQ(lerTextoAreaTransferencia(), d->PayloadPix);
        d->edValor->setText("30,5");
        EXPECT_TRUE(d->PayloadPix.contains("540530.50"));
        d->edValor->setText("0");
        EXPECT_TRUE(d->qrcodepix->isHidden());
        d->edValor->setText("30,5");
        d->btnConfirmarClick();
    });
    janela->pagamentos->btnPix->click();
    msgs->verificarConsumidas();

    ASSERT_TRUE(gravarConfiguracao("formCarneschavepix", "", "*"));
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) {
        EXPECT_TRUE(d->qrcodepix->isHidden());
        EXPECT_TRUE(d->PayloadPix.isEmpty());
        EXPECT_EQ(d->lbformapagamento->text(), mensagemPixSemChave());
        d->btnConfirmarClick();
    });
    janela->pagamentos->btnPix->click();
    EXPECT_EQ(entradas(), QStringList({"1 VENDAS PIX 49.50", "1 VENDAS PIX 30.50"}));
}

// The payment-button editor of the window: the meal voucher ticked as the window shows it; a
// hidden button does nothing, also when its handler is called; applying shows it at once.
TEST_F(PagamentosJanelas, EditorDosBotoes)
{
    ASSERT_TRUE(gravarINIValores("formComerciosFormulario0_formaspagamento", {{"dinheiro", "0"}}, "botoes.ini"));
    abrir();
    EXPECT_TRUE(janela->pagamentos->btnDinheiro->isHidden());
    EXPECT_FALSE(janela->pagamentos->btnValeRefeicao->isHidden());
    janela->pagamentos->btnDinheiroClick(); // no dialog opens: a modal one would block here
    msgs->esperar(Tipo::Informar, "Configurações Salvas com Sucesso!");
    quandoAbrirModal<TformConfigBotoesPagamentos>([&](TformConfigBotoesPagamentos* e) {
        EXPECT_EQ(e->formulario, "formComerciosFormulario");
        EXPECT_TRUE(e->caixa("valerefeicao")->isChecked());
        EXPECT_FALSE(e->caixa("dinheiro")->isChecked());
        EXPECT_FALSE(e->caixa("mercadoPix")->isEnabled());
        e->caixa("dinheiro")->click();
        e->btnAplicar->click();
        EXPECT_FALSE(e->isVisible());
    });
    janela->ConfigurarFormasdePagamentos1Click();
    msgs->verificarConsumidas();
    EXPECT_FALSE(janela->pagamentos->btnDinheiro->isHidden());
    EXPECT_FALSE(janela->pagamentos->btnValeRefeicao->isHidden());
    EXPECT_TRUE(lerINIBoolean("formComerciosFormulario0_formaspagamento", "valerefeicao", "botoes.ini", false));
}

// The bill split through the sale window: three people, one marks his line and pays by PIX
// through the sale window's own button; the line is paid, its production state untouched.
TEST_F(PagamentosJanelas, DivisaoDaConta)
{
    executar("DELETE FROM \"comerciositens\"");
    linhaDoc("a", "v1", "p1", 1, 30);
    linhaDoc("b", "v1", "p1", 1, 50);
    linhaDoc("c", "v1", "p1", 1, 20);
    executar("UPDATE \"comerciositens\" SET \"entrega\" = 'SOLICITADO'");
    abrir();
    bool viu = false;
    quandoAbrirModal<TformComerciosFinanceiroDivisao>([&](TformComerciosFinanceiroDivisao* d) {
        viu = true;
        EXPECT_EQ(d->gradeItens->modelo()->linhas(), 3);
        EXPECT_EQ(d->lbTotal->text(), floatParaMoeda(100));
        d->edPessoas->setValue(3);
        EXPECT_EQ(doc("v1")["totalpessoas"].toInt(), 3);
        EXPECT_EQ(d->lbVrPessoa->text(), floatParaMoeda(33.33));
        EXPECT_EQ(d->lbVrItens->text(), "Dê um clique duplo para selecionar itens.");
        d->gradeItens->definirLinhaAtual(d->gradeItens->modelo()->localizar("id", "a"));
        d->alternarLinha();
        EXPECT_EQ(d->lbVrItens->text(), "Itens Selecionados: " + floatParaMoeda(30));
        quandoAbrirModal<TformComerciosLancamento>([](TformComerciosLancamento* l) {
            EXPECT_EQ(l->edValor->text(), "100");
            l->edValor->setText("30");
            l->btnConfirmarClick();
        });
        d->btnPix->click();
        EXPECT_EQ(d->lbRecebido->text(), floatParaMoeda(30));
        EXPECT_FALSE(d->lbRestanteDividido->isHidden());
        EXPECT_TRUE(d->lbRestanteDividido->text().endsWith(floatParaMoeda(23.33)));
        EXPECT_EQ(d->lbVrItens->text(), "Dê um clique duplo para selecionar itens.");
    });
    janela->MenuDivisaoContaClick();
    EXPECT_TRUE(viu);
    EXPECT_EQ(valor("SELECT \"divisao\" || ':' || \"entrega\" FROM \"comerciositens\" WHERE \"id\" = 'a'").toString(),
              "PAGO:SOLICITADO");
    EXPECT_EQ(entradas(), QStringList({"1 VENDAS PIX 30.00"}));
}

// The entries list: a pending entry is confirmed by a double click; cancelling it keeps it
// listed as cancelled, and removing a cancelled one takes it off the list.
TEST_F(PagamentosJanelas, ListaDeLancamentos)
{
    lancamento("pg", "v1", kOperacaoCredito, 80, kStatusLancamentoPendente);
    executar("UPDATE \"lancamentos\" SET \"formadepagamento\" = 'PIX'");
    abrir();
    ASSERT_EQ(janela->ExibeFinanceiro->modelo()->linhas(), 1);
    janela->pagamentos->PopLancamentosPopup();
    EXPECT_TRUE(janela->pagamentos->MenuConfirmarLancamento->isVisible());
    EXPECT_EQ(janela->edTotalRestante->text(), floatParaMoeda(80));
    msgs->esperar(Tipo::Confirmar, "Deseja Confirmar o Lançamento no valor de " + floatParaMoeda(80) + " em PIX?");
    janela->pagamentos->ExibeFinanceiroDblClick();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"lancamentos\"").toInt(), 1);
    EXPECT_EQ(janela->edTotalRestante->text(), floatParaMoeda(0));

    janela->pagamentos->PopLancamentosPopup();
    EXPECT_FALSE(janela->pagamentos->MenuConfirmarLancamento->isVisible());
    EXPECT_EQ(janela->pagamentos->MenuExcluirLancamento->text(), "Cancelar Lançamento...");
    msgs->esperar(Tipo::Confirmar, "Excluir Lançamento");
    janela->pagamentos->MenuExcluirLancamentoClick();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"lancamentos\"").toInt(), -1);
    ASSERT_EQ(janela->ExibeFinanceiro->modelo()->linhas(), 1);
    janela->pagamentos->PopLancamentosPopup();
    EXPECT_EQ(janela->pagamentos->MenuExcluirLancamento->text(), "Excluir Lançamento...");
    msgs->esperar(Tipo::Confirmar, "Remover Lançamento");
    janela->pagamentos->MenuExcluirLancamentoClick();
    msgs->verificarConsumidas();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"lancamentos\"").toInt(), -2);
    EXPECT_EQ(janela->ExibeFinanceiro->modelo()->linhas(), 0);
}

// An approved TEF payment: the TEF client is asked for the sale's amount by the button's
// method, the TEF side writes the entry, and the window then issues the default document
// through its command, or only finalises when "Nenhum" is the choice (and closes).
TEST_F(PagamentosJanelas, TEFAprovadoSegueParaODocumentoPadrao)
{
    ASSERT_TRUE(gravarINIValores("formComerciosFormulario0_formaspagamento", {{"pix", "0"}, {"tefpix", "1"}},
                                 "botoes.ini"));
    QString erro;
    ASSERT_TRUE(tef.iniciar(&erro)) << erro.toStdString();
    ASSERT_TRUE(tef.peer.roteiro(QJsonArray{QJsonObject{{"nsu", "930001"}}, QJsonObject{{"nsu", "930002"}}}));
    QStringList documentos;
    ganchosVendas().documentoAposTEF = [&](QWidget*, const QString& d) { documentos << d; };
    // The amount dialog offers what remains; the cashier takes it.
    const auto aceitarRestante = [] {
        quandoAbrirModal<TformTefValor>([](TformTefValor* d) {
            EXPECT_DOUBLE_EQ(d->restante, 80);
            d->confirmar();
        });
    };
    abrir();
    aceitarRestante();
    janela->pagamentos->btnPix->click();
    const QList<QJsonObject> crt = tef.peer.requisicoes("CRT");
    ASSERT_EQ(crt.size(), 1);
    EXPECT_EQ(crt[0]["003-000"].toString(), "8000");
    EXPECT_EQ(crt[0]["749-000"].toString(), "8"); // the PIX wallet
    EXPECT_EQ(valor("SELECT \"valor\" FROM \"lancamentos\" WHERE \"comercioid\" = 'v1' AND \"caixaid\" = 'C1' "
                    "AND \"status\" = 1 AND \"documento\" = '930001'")
                  .toDouble(),
              80);
    EXPECT_EQ(documentos, QStringList({"NFCe"}));
    EXPECT_TRUE(janela->isVisible());

    executar("DELETE FROM \"lancamentos\"");
    gravarINIBoolean("ConfigsMenusCheckeds", "formComerciosFormulario_TefPadraoNFCe", false, "config-local.ini");
    gravarINIBoolean("ConfigsMenusCheckeds", "formComerciosFormulario_TefPadraoNenhum", true, "config-local.ini");
    aceitarRestante();
    janela->pagamentos->btnPix->click();
    EXPECT_EQ(tef.peer.estado("confirmadas"), (QStringList{"930001", "930002"}));
    EXPECT_EQ(documentos.size(), 1);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(doc("v1")["status"].toInt(), kStatusComercioFinalizado);
}

// A document opened for a customer (a service order's or a stay's sale, not stored yet) shows
// the customer in "Cliente [F9]" and hands it to the payment's "Pessoa [F9]"; stored, it
// carries the customer.
TEST_F(PagamentosJanelas, DocumentoAbertoParaUmClienteOMostra)
{
    pessoa("P1");
    const QString id = novoId();
    janela->id = id;
    janela->tipo = kTipoComercioVenda;
    janela->pessoaid = "P1";
    ativarJanela(janela);
    EXPECT_EQ(janela->edPessoa->text(), "PESSOA P1");
    linhaDoc("l2", id, "p1", 1, 50);
    janela->abas->setCurrentIndex(1);
    QString pessoaDoPagamento;
    quandoAbrirModal<TformComerciosLancamento>([&](TformComerciosLancamento* d) { pessoaDoPagamento = d->edPessoa->text(); });
    janela->pagamentos->btnDinheiro->click();
    EXPECT_EQ(pessoaDoPagamento, "PESSOA P1");
    janela->reject();
    EXPECT_EQ(valorSQL(banco(), "SELECT \"pessoaid\" FROM \"comercios\" WHERE \"id\" = ?", {id}).toString(), "P1");
}

// The TEF screen's cash button is the sale window's own: with "Dinheiro" hidden there it opens
// no cash entry; shown, it opens the one the sale window would.
TEST_F(PagamentosJanelas, DinheiroDaTelaTEFSoComOBotaoDaVenda)
{
    QString erro;
    ASSERT_TRUE(tef.iniciar(&erro)) << erro.toStdString();
    int entradasDeDinheiro = 0;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TformComerciosLancamento*>(QApplication::activeModalWidget())) {
            ++entradasDeDinheiro;
            d->reject();
        }
    });
    vigia.start();
    for (const bool dinheiroVisivel : {false, true}) {
        SCOPED_TRACE(dinheiroVisivel);
        ASSERT_TRUE(gravarINIValores("formComerciosFormulario0_formaspagamento",
                                     {{"dinheiro", dinheiroVisivel ? "1" : "0"}, {"tef", "1"}}, "botoes.ini"));
        abrir();
        ASSERT_EQ(janela->pagamentos->btnDinheiro->isHidden(), !dinheiroVisivel);
        const int antes = entradasDeDinheiro;
        bool abriuTEF = false;
        quandoAbrirModal<TformTefPagamento>([&](TformTefPagamento* t) {
            abriuTEF = true;
            t->btnDinheiro->click();
        });
        janela->pagamentos->btnTEF->click();
        EXPECT_TRUE(abriuTEF);
        EXPECT_EQ(entradasDeDinheiro - antes, dinheiroVisivel ? 1 : 0);
        janela->reject();
    }
    EXPECT_TRUE(entradas().isEmpty());
}

// A card request of this sale that may still be approved (the program stopped while the
// customer was at the PIN pad) is shown when the sale opens, with the choice of giving it up;
// another sale's is not.
TEST_F(PagamentosJanelas, PagamentoComCartaoSemRespostaMostradoAoAbrirAVenda)
{
    ASSERT_TRUE(gravarINIValores("1234567890", {{"Cabecalho", "CRT"}, {"ComercioId", "v1"}, {"Valor", "50.00"},
                                                {"DataHora", "2026-12-25T10:30:00"}, {"Entregue", "1"}},
                                 kArquivoEnviadasTEF));
    ASSERT_TRUE(gravarINIValores("1234567891", {{"Cabecalho", "CRT"}, {"ComercioId", "outra"}, {"Valor", "9.00"},
                                                {"Entregue", "1"}},
                                 kArquivoEnviadasTEF));
    msgs->esperar(Tipo::Confirmar, "Valor: R$ 50,00\rEnviado em: 25/12/2026 10:30", true);
    abrir();
    ASSERT_TRUE(esperarAte([&] { return tefRequisicoesIncertas("v1").isEmpty(); }));
    msgs->verificarConsumidas();
    EXPECT_EQ(tefRequisicoesIncertas().size(), 1);
    // Given up, it is kept for an answer that may still come.
    EXPECT_EQ(tefLerEnviadas().size(), 2);
}
