#include "core/data/conexao/transacaoBanco.h"
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/balcao/windows/uComercioSemCadastro.h"
#include "sales/documento/windows/uComerciosDivisao.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class ItensJanela : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"itensinsumos"});
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        etiquetaBalanca() = EtiquetaBalanca{};
        produto("pz");
        executar("UPDATE \"itens\" SET \"barras\" = '7891000' WHERE \"id\" = 'ipz'");
        produto("far");
        executar("INSERT INTO \"itensinsumos\" (\"id\", \"precoid\", \"insumoid\", \"quantidade\", \"status\") "
                 "VALUES ('r1', 'ppz', 'pfar', 0.15, 1)");
        SessaoGlobal.usuarioNome = "MARIA";
        janela = janelaComercios();
    }
    void TearDown() override
    {
        if (janela && janela->isVisible()) janela->reject();
        limparGanchos();
        ComercioFixture::TearDown();
    }
    void abrir(const QString& id)
    {
        janela->id = id;
        janela->tipo = kTipoComercioVenda;
        ativarJanela(janela);
    }
    void ler(const QString& codigo)
    {
        janela->edBarras->setText(codigo);
        teclaEnter(janela->edBarras);
    }
    int ativas(const QString& doc, int tipo = 0)
    {
        return valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"status\" = 1 AND \"tipo\" = ?",
                     {doc, tipo})
            .toInt();
    }
    // A phone's order on the sale, written by the engine in its own transaction as the order
    // servers write one: the line and the sale's totals.
    void pedidoDoCelular(const QString& venda, double valor)
    {
        ValoresLinhaComercio v;
        v.comercioId = venda;
        v.precoId = "pfar";
        v.descricao = "PEDIDO DO CELULAR";
        v.vendaUnitario = valor;
        v.entrega = kEntregaSolicitado;
        QString erro;
        ASSERT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* e) {
            return adicionarLinhasDocumento(t, venda, {LinhaDocumento{montarLinhaComercio(t, v)}}, {}, e);
        }, &erro)) << erro.toStdString();
    }
    double somaLinhas(const QString& venda)
    {
        return valor("SELECT SUM(\"vendatotal\") FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"status\" = 1 "
                     "AND \"tipo\" <> 3",
                     {venda})
            .toDouble();
    }
    TformComerciosFormulario* janela = nullptr;
};
}

// The window stores no amount it added up itself: a phone's order that lands while the window
// is open stays in the stored totals when it closes, a typed discount is stored by the engine
// over every stored line, and a tab number typed before the phone's order is stored beside
// the phone's totals, without a message.
TEST_F(ItensJanela, TotaisSaoOsDoMotorEOutraEstacaoNaoEhSobrescrita)
{
    const struct
    {
        const char* caso;
        const char* comandaDigitada; // typed in the window, not stored yet; empty: nothing
        const char* desconto;        // typed after the phone's order; empty: nothing
        double total;
        int comanda; // stored afterwards
    } casos[] = {
        {"comanda do celular, Esc", "", "", 35, 7},
        {"desconto digitado depois", "", "2", 33, 7},
        {"comanda digitada antes do pedido do celular", "9", "", 35, 9},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString id = "v" + QString::number(++n);
        documento(id, kTipoComercioVenda);
        if (!*c.comandaDigitada) executar("UPDATE \"comercios\" SET \"comanda\" = 7 WHERE \"id\" = ?", {id});
        abrir(id);
        if (*c.comandaDigitada) {
            janela->edComanda->setText(c.comandaDigitada);
            emit janela->edComanda->editingFinished();
        }
        ler("7891000");
        ASSERT_EQ(janela->GridItens->modelo()->linhas(), 1);
        pedidoDoCelular(id, 30);
        EXPECT_DOUBLE_EQ(doc(id)["subtotal"].toDouble(), 35);
        if (*c.desconto) {
            janela->edDesconto->setText(c.desconto);
            emit janela->edDesconto->editingFinished();
            EXPECT_EQ(janela->edTotal->text(), "R$ 33,00");
        }
        janela->reject();
        msgs->verificarConsumidas();
        const QVariantMap d = doc(id);
        EXPECT_DOUBLE_EQ(d["subtotal"].toDouble(), 35);
        EXPECT_DOUBLE_EQ(d["total"].toDouble(), c.total);
        EXPECT_DOUBLE_EQ(somaLinhas(id), 35);
        EXPECT_EQ(d["comanda"].toInt(), c.comanda);
    }
}

// A tab holds one open sale. The tab screen opens the window on a new sale for an empty tab;
// another station opens that tab's sale before this window's first write: the first code read
// meets it and the window goes on with that sale, and a number typed onto a tab that has its
// sale is not stored. Either way, one open sale on the tab, and the user is told.
TEST_F(ItensJanela, ComandaComUmaSoVendaContraOutraEstacao)
{
    const auto abertasNa7 = [&] {
        return valor("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 7 AND \"status\" = 0").toInt();
    };
    executar("INSERT INTO \"empresas\" (\"id\", \"nome\") VALUES ('E1', 'LOJA')");
    janela->comanda = "7";
    abrir(novoId());
    AberturaDocumento a;
    a.comanda = 7;
    QString erro;
    const QString outra = abrirDocumento(banco(), a, &erro);
    ASSERT_FALSE(outra.isEmpty()) << erro.toStdString();
    msgs->esperar(Tipo::Avisar, "A comanda 7 já tem uma venda aberta, iniciada em outra estação: a janela foi aberta nela.");
    ler("7891000");
    msgs->verificarConsumidas();
    EXPECT_EQ(janela->id, outra);
    EXPECT_EQ(abertasNa7(), 1);
    ler("7891000");
    EXPECT_EQ(ativas(outra), 1);
    janela->reject();

    documento("v0", kTipoComercioVenda);
    janela->comanda.clear();
    abrir("v0");
    janela->edComanda->setText("7");
    emit janela->edComanda->editingFinished();
    msgs->esperar(Tipo::Avisar, "A comanda 7 já tem uma venda aberta. O número digitado não foi gravado.");
    ler("7891000");
    janela->reject();
    msgs->verificarConsumidas();
    EXPECT_EQ(doc("v0")["comanda"].toInt(), 0);
    EXPECT_EQ(abertasNa7(), 1);
}

// A code read into the box becomes a line at once (no line dialog in this installation), with
// the quantity before "*"; the totals follow. A new sale is stored before its first line.
TEST_F(ItensJanela, CodigoLidoViraLinha)
{
    const QString id = novoId();
    abrir(id);
    ler("3*7891000");
    EXPECT_EQ(doc(id)["status"].toInt(), 0);
    ASSERT_EQ(janela->GridItens->modelo()->linhas(), 1);
    EXPECT_DOUBLE_EQ(janela->GridItens->valorAtual("quantidade").toDouble(), 3);
    EXPECT_EQ(janela->edTotal->text(), "R$ 15,00");
    EXPECT_TRUE(janela->edBarras->text().isEmpty());
    EXPECT_EQ(ativas(id, 3), 1);

    // A quantity and nothing scanned finds nothing, not a price stored with an empty barcode.
    executar("UPDATE \"itensprecos\" SET \"barras\" = '' WHERE \"id\" = 'pfar'");
    for (const char* vazio : {"3*", "*"}) {
        ler(vazio);
        EXPECT_EQ(janela->edBarras->text(), "NÃO LOCALIZADO") << vazio;
        EXPECT_EQ(janela->GridItens->modelo()->linhas(), 1) << vazio;
    }
    ler("0000");
    EXPECT_EQ(janela->edBarras->text(), "NÃO LOCALIZADO");
    EXPECT_EQ(janela->edBarras->selectedText(), "NÃO LOCALIZADO");
    ler("");
    EXPECT_EQ(janela->GridItens->modelo()->linhas(), 1);
    // A price label: 2.50 of an item sold at 5.00 is half a unit.
    executar("UPDATE \"itensprecos\" SET \"barras\" = '000321' WHERE \"id\" = 'pfar'");
    ler("2000321002500");
    ASSERT_EQ(janela->GridItens->modelo()->linhas(), 2);
    EXPECT_EQ(janela->edTotal->text(), "R$ 17,50");
    janela->reject();
    EXPECT_DOUBLE_EQ(doc(id)["total"].toDouble(), 17.5);
}

// With the line dialog, the code opens it with what the dialog needs.
TEST_F(ItensJanela, CodigoAbreDialogoDaLinha)
{
    documento("c1", kTipoComercioVenda);
    PedidoLinhaComercio visto;
    int vezes = 0;
    ganchosVendas().abrirDialogoLinha = [&](QWidget*, const PedidoLinhaComercio& p) {
        visto = p;
        ++vezes;
    };
    abrir("c1");
    janela->checkIncluirAutomaticamente->setChecked(true);
    ler("2*7891000");
    ASSERT_EQ(vezes, 1);
    EXPECT_EQ(visto.comercioid, "c1");
    EXPECT_EQ(visto.itemid, "ipz");
    EXPECT_EQ(visto.barras, "7891000");
    EXPECT_EQ(visto.quantidade, "2");
    EXPECT_TRUE(visto.confirmarSozinho);
    EXPECT_TRUE(visto.quantidadeSomenteLeitura);
    EXPECT_EQ(visto.id.size(), 32);
    EXPECT_EQ(ativas("c1"), 0); // the dialog writes the line, not the window
}

// Removing asks first and needs the right; the ingredient lines go with the line.
TEST_F(ItensJanela, RemoverItem)
{
    documento("c1", kTipoComercioVenda);
    LinhaProdutoComercio l{"l1", "c1", "ipz", {}, {}, 2};
    ASSERT_EQ(comercioIncluirLinha(l), ResultadoLinha::Gravada);
    abrir("c1");
    EXPECT_EQ(janela->edTotal->text(), "R$ 10,00");
    msgs->esperar(Tipo::Confirmar, "Você tem certeza que deseja remover o item #ITEM PZ?", false);
    janela->MenuRemoverItem->trigger();
    EXPECT_EQ(ativas("c1"), 1);

    SessaoGlobal.usuarioId = "FUNC";
    msgs->esperar(Tipo::Confirmar, "remover o item", true).esperar(Tipo::Avisar, "Remover Item Adicionado");
    janela->btnRemoverItem->click();
    EXPECT_EQ(ativas("c1"), 1);
    EXPECT_EQ(ativas("c1", 3), 1);

    SessaoGlobal.usuarioId = "U1";
    msgs->esperar(Tipo::Confirmar, "remover o item", true);
    janela->btnRemoverItem->click();
    msgs->verificarConsumidas();
    EXPECT_EQ(ativas("c1"), 0);
    EXPECT_EQ(ativas("c1", 3), 0);
    EXPECT_FALSE(janela->GridItens->temLinhas());
    EXPECT_EQ(janela->edTotal->text(), "R$ 0,00");
    EXPECT_DOUBLE_EQ(doc("c1")["total"].toDouble(), 0);
    EXPECT_TRUE(janela->edBarras->hasFocus());
}

// A finalised document's lines are neither removed nor edited from the popup.
TEST_F(ItensJanela, DocumentoFinalizadoProtegeLinhas)
{
    documento("c1", kTipoComercioVenda, kStatusComercioFinalizado);
    linhaDoc("l1", "c1", "ppz", 1, 5);
    abrir("c1");
    EXPECT_FALSE(janela->PanelAdicionar->isVisible());
    EXPECT_FALSE(janela->MenuAddSemCadastro->isVisible());
    msgs->esperar(Tipo::Avisar, "Reabrir Negociação");
    janela->MenuRemoverItem->trigger();
    msgs->esperar(Tipo::Avisar, "Reabrir Negociação");
    janela->MenuEditarItem->trigger();
    msgs->verificarConsumidas();
    EXPECT_EQ(linhaSQL(banco(), "comerciositens", "l1")["status"].toInt(), 1);
    msgs->esperar(Tipo::Avisar, "Você só pode adicionar itens em uma negociação que esteja aberta!");
    janela->btnAdicionarClick();
}

// The free-text line: a description is required; quantity and prices may stay empty. Editing
// a line keeps what the editor does not show.
TEST_F(ItensJanela, ItemSemCadastroEEdicao)
{
    documento("c1", kTipoComercioVenda);
    abrir("c1");
    quandoAbrirModal<TformComercioSemCadastro>([this](TformComercioSemCadastro* d) {
        msgs->esperar(Tipo::Avisar, "Informe a descrição do item que você está adicionando!");
        teclaJanela(d, Qt::Key_F5);
        EXPECT_TRUE(d->isVisible());
        d->edDescricao->setFocus();
        digitarTexto(d->edDescricao, "taxa de entrega");
        teclaJanela(d, Qt::Key_F5);
    });
    janela->MenuAddSemCadastro->trigger();
    msgs->verificarConsumidas();
    const QString nova = valor("SELECT \"id\" FROM \"comerciositens\" WHERE \"comercioid\" = 'c1'").toString();
    QVariantMap l = linhaSQL(banco(), "comerciositens", nova);
    EXPECT_EQ(l["descricao"].toString(), "TAXA DE ENTREGA");
    EXPECT_TRUE(l["quantidade"].isNull());
    EXPECT_DOUBLE_EQ(l["vendatotal"].toDouble(), 0);
    EXPECT_EQ(l["entrega"].toString(), "ENTREGUE");
    EXPECT_EQ(l["funcionarioid"].toString(), "U1");
    EXPECT_TRUE(l["datainclusao"].isNull());

    linhaDoc("l1", "c1", "ppz", 1, 5);
    executar("UPDATE \"comerciositens\" SET \"entrega\" = 'SOLICITADO' WHERE \"id\" = 'l1'");
    janela->btnCalcularTotaisClick();
    for (int i = 0; i < janela->GridItens->modelo()->linhas(); ++i)
        if (janela->GridItens->modelo()->valor(i, "id") == "l1") janela->GridItens->definirLinhaAtual(i);
    quandoAbrirModal<TformComercioSemCadastro>([](TformComercioSemCadastro* d) {
        EXPECT_EQ(d->edDescricao->text(), "LINHA l1");
        d->edQuantidade->setText("1,23456");
        d->edVendaUnitario->setText("10");
        d->calcularTotais();
        EXPECT_EQ(d->edVendaTotal->text(), "R$ 12,35");
        d->btnConfirmar->click();
    });
    janela->MenuEditarItem->trigger();
    l = linhaSQL(banco(), "comerciositens", "l1");
    EXPECT_DOUBLE_EQ(l["quantidade"].toDouble(), 1.235);
    EXPECT_DOUBLE_EQ(l["vendatotal"].toDouble(), 12.35);
    EXPECT_EQ(l["entrega"].toString(), "SOLICITADO");
    EXPECT_EQ(l["precoid"].toString(), "ppz");
    EXPECT_EQ(l["tipo"].toInt(), 0);
    EXPECT_EQ(janela->edTotal->text(), "R$ 12,35");
}

// The fraction window: candidates of the variant, the limits told, the shares shown.
TEST_F(ItensJanela, DivisaoMeioAMeio)
{
    for (const char* x : {"a", "b", "c"}) {
        produto(x, "E1", 1, 1, "PIZ");
        executar("UPDATE \"itensprecos\" SET \"nome\" = 'GRANDE', \"venda\" = 60 WHERE \"id\" = ?", {QString("p") + x});
    }
    DivisaoItens trabalho;
    ASSERT_TRUE(trabalho.abrir());
    TformComerciosDivisao d;
    d.divisao = &trabalho;
    d.comercioid = "c1";
    d.categoriaid = "PIZ";
    d.primeiroprecoid = "pa";
    d.primeiropreconome = "GRANDE";
    ativarJanela(&d);
    EXPECT_EQ(d.lbvariacao->text(), "GRANDE");
    ASSERT_EQ(d.GridDisponiveis->rowCount(), 3);
    msgs->esperar(Tipo::Avisar, "Você deve escolher pelo menos 2 itens!");
    teclaJanela(&d, Qt::Key_F4);
    EXPECT_TRUE(d.isVisible());
    for (int i = 0; i < 3; ++i) {
        d.GridDisponiveis->selectRow(0);
        teclaJanela(&d, Qt::Key_F2);
    }
    EXPECT_EQ(d.GridDisponiveis->rowCount(), 0);
    ASSERT_EQ(d.GridDivisao->rowCount(), 3);
    EXPECT_EQ(d.GridDivisao->item(0, 0)->text(), "1/3");
    EXPECT_EQ(d.GridDivisao->item(0, 2)->text(), "R$ 19,98");
    EXPECT_EQ(d.GridDivisao->item(2, 2)->text(), "R$ 20,04");
    teclaJanela(&d, Qt::Key_F4);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(trabalho.quantidadeFracoes(), 3); // for the line dialog
}
