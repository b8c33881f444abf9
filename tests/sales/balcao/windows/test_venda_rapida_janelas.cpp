#include "core/ganchos.h"
#include "core/records/modeloConsulta.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/balcao/windows/uComercioRapidoQtd.h"
#include "sales/balcao/windows/uComerciosRapido.h"
#include "support/janelasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// A category with two products of 5,00 (the second also by barcode) and an open register.
class VendaRapidaJanela : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"caixas", "itensinsumos", "configuracoes"});
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES ('C1', 'E1', '1', "
                 "'CAIXA 1', 0)");
        SessaoGlobal.caixaId = "C1";
        categoria("CAT");
        produto("1");
        produto("2");
        executar("UPDATE \"itens\" SET \"barras\" = '7892' WHERE \"id\" = 'i2'");
        janela = new TformComerciosRapido;
        ativarJanela(janela);
    }
    void TearDown() override
    {
        delete janela;
        limparGanchos();
        ComercioFixture::TearDown();
    }
    TformComerciosRapido* janela = nullptr;
};
}

// Picked and scanned products fill the cart (nothing in the database yet); a unit comes off
// with Backspace; cash of 20 for 10 confirms the sale: the finished sale with its lines and
// the change, and the next sale starts empty.
TEST_F(VendaRapidaJanela, MontaConfirmaEComecaOutra)
{
    EXPECT_TRUE(janela->windowTitle().contains("CAIXA 1"));
    ASSERT_EQ(janela->gridProdutos->modelo()->linhas(), 2);
    janela->gridProdutos->definirLinhaAtual(0);
    teclaEnter(janela->gridProdutos);
    teclaEnter(janela->gridProdutos);
    janela->edBarras->setText("7892");
    teclaEnter(janela->edBarras);
    EXPECT_TRUE(janela->edBarras->text().isEmpty());
    janela->edBarras->setText("000");
    teclaEnter(janela->edBarras);
    EXPECT_EQ(janela->edBarras->text(), QString::fromUtf8("Não Localizado"));
    ASSERT_EQ(janela->gridPedido->rowCount(), 2);
    EXPECT_EQ(janela->edTotal->text(), floatParaMoeda(15));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comercios\"").toInt(), 0);

    janela->gridPedido->selectRow(0);
    janela->gridPedido->setCurrentCell(0, 0);
    teclaEvento(janela->gridPedido, Qt::Key_Backspace);
    EXPECT_EQ(janela->edTotal->text(), floatParaMoeda(10));

    const QString venda = janela->comercioid;
    janela->edValorRecebido->setText("20");
    janela->confirmarVenda();
    EXPECT_EQ(doc(venda)["status"].toInt(), 1);
    EXPECT_DOUBLE_EQ(doc(venda)["total"].toDouble(), 10);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}).toInt(), 2);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(\"operacao\" * \"valor\") FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda})
                         .toDouble(),
                     10);
    EXPECT_TRUE(janela->lbMensagem->text().contains(codigoPedido(venda)));
    EXPECT_NE(janela->comercioid, venda);
    EXPECT_EQ(janela->gridPedido->rowCount(), 0);
    EXPECT_EQ(janela->edTotal->text(), "#");
}

// Too little received, or nothing in the cart: told, nothing written.
TEST_F(VendaRapidaJanela, ConfirmacaoRecusada)
{
    janela->edValorRecebido->setText("0");
    msgs->esperar(Tipo::Avisar, "Nenhum item adicionado");
    janela->confirmarVenda();
    janela->gridProdutos->definirLinhaAtual(0);
    teclaEnter(janela->gridProdutos);
    janela->edValorRecebido->setText("4,89");
    msgs->esperar(Tipo::Avisar, "igual ou maior que o valor da venda");
    janela->confirmarVenda();
    msgs->verificarConsumidas();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comercios\"").toInt(), 0);
    EXPECT_EQ(janela->gridPedido->rowCount(), 1);
}

// With the quantity asked for, the dialog's quantity is the line's; a text that is no number is
// told there and the dialog stays open to be mended.
TEST_F(VendaRapidaJanela, QuantidadePerguntada)
{
    janela->checkEditarQuantidade->setChecked(true);
    bool aberto = false;
    quandoAbrirModal<TformComercioRapidoQtd>([&](TformComercioRapidoQtd* d) {
        // Typed key by key: each text stays whole in the box and is refused there.
        aberto = true;
        for (const char* lixo : {"-", "abc", "1e20", "100000000000000000000", "-0"}) {
            d->qtd->clear();
            QTest::keyClicks(d->qtd, QString::fromLatin1(lixo));
            EXPECT_EQ(d->qtd->text(), QString::fromLatin1(lixo));
            msgs->esperar(Tipo::Avisar, "O valor de \"Quantidade\" não é um número válido.");
            d->btnConfirmarClick();
            msgs->verificarConsumidas();
            aberto = aberto && d->isVisible();
        }
        d->qtd->setText("1,5");
        d->btnConfirmarClick();
    });
    janela->gridProdutos->definirLinhaAtual(0);
    teclaEnter(janela->gridProdutos);
    EXPECT_TRUE(aberto);
    ASSERT_EQ(janela->gridPedido->rowCount(), 1);
    EXPECT_EQ(janela->edTotal->text(), floatParaMoeda(7.5));
}
