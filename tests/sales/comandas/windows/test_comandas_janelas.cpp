#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "sales/comercioDeTeste.h"
#include "sales/comandas/funcaoComandas.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "sales/comandas/windows/uComandasAtendimento.h"
#include "sales/comandas/windows/uComandasPesquisa.h"
#include "sales/entregas/windows/uEntregaPesquisa.h"
#include "sales/comandas/windows/uPedidosOnline.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class ComandasJanelas : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"comandas", "empresas"});
        SessaoGlobal.usuarioId = "U1"; // the account administrator: every right
    }
    void TearDown() override
    {
        limparGanchos();
        ComercioFixture::TearDown();
    }
    void venda(const QString& id, int comanda, const QString& ident = {}, int status = 0)
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\", \"identificacao\", "
                 "\"abertura\", \"total\") VALUES (?, 'E1', 0, ?, ?, ?, CURRENT_TIMESTAMP, 10)",
                 {id, status, comanda, ident});
    }
    // The screen shown, its cards read, with the sale window replaced by a record of what it
    // was asked to show.
    std::unique_ptr<TformComandasAtendimento> tela()
    {
        auto t = std::make_unique<TformComandasAtendimento>();
        t->abrirVenda = [this](const AberturaVenda& a) { aberturas << a; };
        ativarJanela(t.get());
        EXPECT_TRUE(t->atualizarAgora());
        return t;
    }
    QList<AberturaVenda> aberturas;
};
}

// The typed filter narrows the cards; Enter with one match opens that sale and clears the
// box; "cancel all" cancels the cards shown only, with their entries.
TEST_F(ComandasJanelas, FiltroEnterECancelarSoOsListados)
{
    venda("v1", 1, "JOÃO");
    venda("v2", 2, "MARIA");
    venda("v3", 3, "MARIANA");
    venda("online", 4, "WEB", kStatusComercioAguardando);
    lancamento("f2", "v2", 1, 10);
    auto t = tela();
    EXPECT_EQ(t->lbTotal->text(), "Total: 3");
    EXPECT_EQ(t->comerciosListados(), QStringList({"v1", "v2", "v3"}));
    EXPECT_TRUE(t->windowTitle().endsWith(": Vendas por Comandas - 3 comandas abertas ::.")) << t->windowTitle().toStdString();

    t->edPesquisa->setText("joao");
    EXPECT_EQ(t->lbTotal->text(), "Total: 1");
    teclaEnter(t->edPesquisa);
    ASSERT_EQ(aberturas.size(), 1);
    EXPECT_EQ(aberturas[0].id, "v1");
    EXPECT_TRUE(t->edPesquisa->text().isEmpty());
    ASSERT_TRUE(t->atualizarAgora());

    t->edPesquisa->setText("maria");
    teclaEnter(t->edPesquisa); // two matches: nothing opens
    EXPECT_EQ(aberturas.size(), 1);
    msgs->esperar(Tipo::Confirmar, "CANCELAR todas as vendas", true);
    msgs->esperar(Tipo::Informar, "foram CANCELADAS");
    t->cancelarTodas();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = 'v1'").toInt(), 0);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = 'v2'").toInt(), -1);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"lancamentos\" WHERE \"id\" = 'f2'").toInt(), -1);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = 'v3'").toInt(), -1);
    ASSERT_TRUE(t->atualizarAgora());
    EXPECT_EQ(t->lbTotal->text(), "Total: 0"); // the filter stays across the reload
    t->edPesquisa->clear();
    EXPECT_EQ(t->lbTotal->text(), "Total: 1");
}

namespace {
// A paint device that keeps the texts drawn on it, in order.
class TextosPintados final : public QPaintDevice
{
    class Motor final : public QPaintEngine
    {
    public:
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& t) override { textos << t.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList textos;
    };

public:
    QPaintEngine* paintEngine() const override { return &m_motor; }
    QStringList textos() const { return m_motor.textos; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 400;
        case PdmHeight: return 400;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        default: return 1;
        }
    }

private:
    mutable Motor m_motor;
};
}

// A tab's card shows its total as money is written everywhere: symbol, thousands and cents; and
// a card whose phone order did not reach the kitchen's printer says so.
TEST_F(ComandasJanelas, CartaoMostraOTotalEmReais)
{
    venda("v1", 7, "MESA 7");
    executar("UPDATE \"comercios\" SET \"total\" = 1294 WHERE \"id\" = 'v1'");
    // A phone's line for the kitchen, not printed two minutes later: its card says so, in red.
    venda("v2", 8, "MESA 8");
    produto("chapa");
    executar("UPDATE \"itens\" SET \"controlarentrega\" = 1, \"localid\" = 'CHAPA' WHERE \"id\" = 'ichapa'");
    executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"status\", \"impresso\", \"precoid\", \"tipo\", \"entrega\", "
             "\"origem\", \"datainclusao\") VALUES ('l2', 'v2', 1, 0, 'pchapa', 0, 'SOLICITADO', 'MOVEL', ?)",
             {QDateTime::currentDateTime().addSecs(-120)});
    auto t = tela();
    ASSERT_EQ(t->comerciosListados(), QStringList({"v1", "v2"}));
    const auto pintar = [&](int linha) {
        TextosPintados d;
        QPainter p(&d);
        QStyleOptionViewItem o;
        o.initFrom(t->cartoes);
        o.rect = QRect(0, 0, 190, 170);
        o.font = t->cartoes->font();
        t->cartoes->itemDelegate()->paint(&p, o, t->cartoes->model()->index(linha, 0));
        p.end();
        return d.textos();
    };
    const QStringList v1 = pintar(0);
    EXPECT_TRUE(v1.contains("R$ 1.294,00")) << v1.join(" | ").toStdString();
    EXPECT_TRUE(v1.contains("7")) << v1.join(" | ").toStdString();
    EXPECT_FALSE(v1.contains("Não impresso na produção")) << v1.join(" | ").toStdString();
    const QStringList v2 = pintar(1);
    EXPECT_TRUE(v2.contains("Não impresso na produção")) << v2.join(" | ").toStdString();
}

// A picked card opens its open sale unchanged, or a new one on its number; no pick starts
// nothing. Queue numbers are asked once and counted whether or not the sale is kept.
TEST_F(ComandasJanelas, NovoPedidoPeloCartaoESenhas)
{
    executar("INSERT INTO \"comandas\" (\"id\", \"empresaid\", \"numero\", \"status\") VALUES ('k5', 'E1', 5, 1)");
    executar("INSERT INTO \"comandas\" (\"id\", \"empresaid\", \"numero\", \"status\") VALUES ('k6', 'E1', 6, 1)");
    venda("v5", 5, "MESA");
    auto t = tela();
    QString escolhido;
    t->escolherComanda = [&] { return escolhido; };
    t->novoPedido();
    EXPECT_TRUE(aberturas.isEmpty());
    escolhido = "k5";
    t->novoPedido();
    escolhido = "k6";
    t->novoPedido();
    ASSERT_EQ(aberturas.size(), 2);
    EXPECT_EQ(aberturas[0].id, "v5");
    EXPECT_EQ(aberturas[0].comanda, "5");
    EXPECT_EQ(aberturas[1].comanda, "6");
    EXPECT_EQ(aberturas[1].id.size(), 32);

    aberturas.clear();
    SessaoGlobal.proximaSenha = 0;
    int perguntas = 0;
    t->perguntarPrimeiraSenha = [&](int* n) {
        ++perguntas;
        *n = 10;
        return true;
    };
    for (int i = 0; i < 4; ++i) t->vendaPorSenha();
    EXPECT_EQ(perguntas, 1);
    ASSERT_EQ(aberturas.size(), 4);
    EXPECT_EQ(aberturas[3].comanda, "13");
    EXPECT_EQ(aberturas[3].identificacao, "Senha: 13");
    SessaoGlobal.proximaSenha = 0;
}

// The monitor shows no message of its own when shown; accepting takes the current order and
// prints the company's waiting lines, also those of the accepted order's company.
TEST_F(ComandasJanelas, MonitorDePedidos)
{
    executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"abertura\") "
             "VALUES ('w1', 'E2', 0, 10, CURRENT_TIMESTAMP)");
    // A requested line of an item made at a production place.
    produto("bar");
    executar("UPDATE \"itens\" SET \"controlarentrega\" = 1, \"localid\" = 'BAR'");
    executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"status\", \"impresso\", \"precoid\", \"entrega\") "
             "VALUES ('i1', 'w1', 1, 0, 'pbar', 'SOLICITADO')");
    QStringList impressos;
    ganchosVendas().imprimirProducaoAutomatica = [&](const QString& id, QString*) {
        impressos << id;
        return true;
    };
    TformPedidosOnline m;
    ativarJanela(&m);
    EXPECT_FALSE(m.btnCarregarOnline->isEnabled());
    EXPECT_EQ(m.modelo()->linhas(), 1);
    m.aceitar();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = 'w1'").toInt(), 0);
    EXPECT_EQ(m.modelo()->linhas(), 0);
    EXPECT_EQ(impressos, QStringList({"w1"}));
    m.reject();
}

// The monitor opened from the tab screen while that screen runs modally is one of its windows,
// which the modal loop lets through (a window of its own would take no click until the screen
// closed); one left open from before is taken over.
TEST_F(ComandasJanelas, MonitorAbertoSobreATelaModalRecebeOsCliques)
{
    TformComandasAtendimento tela;
    QPointer<QWidget> monitor;
    bool modal = false, liberado = false;
    QTimer::singleShot(0, &tela, [&] {
        modal = QApplication::activeModalWidget() == &tela;
        tela.btnPedidosOnline->click();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TformPedidosOnline*>(w) && w->isVisible()) monitor = w;
        // What the modal loop lets through: the modal window and the windows it is an ancestor
        // of, transient ones included.
        liberado = monitor && tela.windowHandle()->isAncestorOf(monitor->windowHandle(), QWindow::IncludeTransients);
        tela.reject();
    });
    tela.exec();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(liberado);
}

// Refusing asks for the reason and stores it with the order, which leaves the list; a refusal
// whose question is cancelled changes nothing.
TEST_F(ComandasJanelas, RecusarGuardaOMotivo)
{
    executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"abertura\") "
             "VALUES ('w1', 'E1', 0, 10, CURRENT_TIMESTAMP)");
    TformPedidosOnline m;
    ativarJanela(&m);
    ASSERT_EQ(m.modelo()->linhas(), 1);
    msgs->esperar(Tipo::PerguntarTexto, "Motivo da recusa do pedido #W1", false);
    m.btnCancelar->click();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = 'w1'").toInt(), 10);
    EXPECT_EQ(m.modelo()->linhas(), 1);

    msgs->esperar(Tipo::PerguntarTexto, "Motivo da recusa do pedido #W1", true, "  Sem entregador para o bairro ");
    m.btnCancelar->click();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = 'w1'").toInt(), kStatusComercioCancelado);
    EXPECT_EQ(valor("SELECT \"obs\" FROM \"comercios\" WHERE \"id\" = 'w1'").toString(), "Recusado: Sem entregador para o bairro");
    EXPECT_EQ(m.modelo()->linhas(), 0);
    m.reject();
}

// The card picker: a number typed and Enter picks the one card listed; a removed card is
// never offered.
TEST_F(ComandasJanelas, SeletorDeCartoesPorNumero)
{
    ASSERT_TRUE(gerarComandas(banco(), {"E1", 1, 12, "000"}));
    executar("UPDATE \"comandas\" SET \"status\" = -1 WHERE \"numero\" = 11");
    TformComandasPesquisa p;
    p.modoPesquisa = 1;
    ativarJanela(&p);
    EXPECT_EQ(p.modelo()->linhas(), 11);
    p.edPesquisa->setText("11");
    teclaEnter(p.edPesquisa);
    EXPECT_TRUE(p.itemSelecionado.isEmpty());
    EXPECT_TRUE(p.isVisible());
    p.edPesquisa->setText("012");
    teclaEnter(p.edPesquisa);
    EXPECT_EQ(p.itemSelecionado, idComandaGerada(12, "E1"));
}

// Delivery list: a sale without an address opens in the sale window when its map link is
// asked for; done deliveries open the sale after the status is stored.
TEST_F(ComandasJanelas, EntregasMapaEStatus)
{
    venda("semlink", 0);
    venda("comanda", 7);
    TformEntregaPesquisa e;
    QStringList abertas;
    e.abrirVenda = [&](const QString& id, bool) { abertas << id; };
    ativarJanela(&e);
    EXPECT_EQ(e.comerciosListados(), QStringList({"semlink"}));
    e.checkIncluirComandas->click();
    EXPECT_EQ(e.comerciosListados().size(), 2);
    e.checkIncluirComandas->click();
    msgs->esperar(Tipo::Avisar, "Não existe link do Google Maps");
    e.abrirMapa();
    EXPECT_EQ(abertas, QStringList({"semlink"}));
    e.definirStatus(3);
    EXPECT_EQ(valor("SELECT \"entregastatus\" FROM \"comercios\" WHERE \"id\" = 'semlink'").toInt(), 3);
    EXPECT_EQ(abertas, QStringList({"semlink", "semlink"}));
    e.rbStatus[2]->click(); // in transit: none
    EXPECT_TRUE(e.comerciosListados().isEmpty());
    EXPECT_EQ(e.lbTotal->text(), "Total: 0");
    e.reject();
}
