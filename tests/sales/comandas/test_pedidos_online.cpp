#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/comercioDeTeste.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "support/bancoTeste.h"

#include <QThread>

#include <atomic>

namespace {
class PedidosOnline : public ComercioFixture
{
protected:
    void TearDown() override
    {
        limparGanchos();
        ComercioFixture::TearDown();
    }
    void pedido(const QString& id, int status, const QString& empresa = "E1")
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"abertura\", \"sincronizado\") "
                 "VALUES (?, ?, 0, ?, CURRENT_TIMESTAMP, 1)",
                 {id, empresa, status});
    }
    // A requested line of price p<x> (produto), of a kind of line.
    void linha(const QString& id, const QString& doc, int impresso, const QString& preco = "pbar", int tipo = 0)
    {
        executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"status\", \"impresso\", \"precoid\", \"tipo\", "
                 "\"entrega\") VALUES (?, ?, 1, ?, ?, ?, 'SOLICITADO')",
                 {id, doc, impresso, preco, tipo});
    }
    // Items whose production is followed, one with a production place and one without.
    void itensDeProducao()
    {
        produto("bar");
        produto("semlocal");
        executar("UPDATE \"itens\" SET \"controlarentrega\" = 1");
        executar("UPDATE \"itens\" SET \"localid\" = 'BAR' WHERE \"id\" = 'ibar'");
    }
};

// Two workstations on the server deciding the same orders.
class PedidosOnlineServidor : public BancoServidorFixture
{
protected:
    void SetUp() override
    {
        BancoServidorFixture::SetUp();
        criarTabelasTeste(banco(), {"comercios", "pessoas"});
    }
};
}

// A decision changes only an order that still waits; the first decision stands.
TEST_F(PedidosOnline, DecidirSoEnquantoAguarda)
{
    pedido("p1", kStatusComercioAguardando, "E2");
    pedido("p2", kStatusComercioAguardando);
    pedido("aberto", 0);
    QString empresa;
    EXPECT_EQ(decidirPedidoOnline(banco(), "p1", 0, &empresa), DecisaoPedido::Gravada);
    EXPECT_EQ(empresa, "E2");
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"comercios\" WHERE \"id\" = 'p1'").toInt(), 0);
    EXPECT_EQ(decidirPedidoOnline(banco(), "p1", -1), DecisaoPedido::JaDecidido);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = 'p1'").toInt(), 0);
    EXPECT_EQ(decidirPedidoOnline(banco(), "p2", -1), DecisaoPedido::Gravada);
    EXPECT_EQ(decidirPedidoOnline(banco(), "p2", 0), DecisaoPedido::JaDecidido);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = 'p2'").toInt(), -1);
    EXPECT_EQ(decidirPedidoOnline(banco(), "aberto", -1), DecisaoPedido::JaDecidido);
    EXPECT_EQ(decidirPedidoOnline(banco(), "sumiu", 0), DecisaoPedido::JaDecidido);

    // Every company's waiting orders are listed, newest first.
    pedido("p3", kStatusComercioAguardando, "E9");
    QSqlQuery q(banco());
    const ConsultaSQL c = consultaPedidosAguardando();
    q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    ASSERT_TRUE(q.exec());
    QStringList ids;
    while (q.next()) ids << q.value("id").toString();
    EXPECT_EQ(ids, QStringList({"p3"}));
}

// Accepting on one connection while another refuses the same order, each in its own
// transaction: exactly one decision is stored and the other is told it came second.
TEST_F(PedidosOnlineServidor, AceitarERecusarDeDuasConexoes)
{
    for (int i = 0; i < 5; ++i)
        executarSQL(banco(),
                    "INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\") VALUES (?, 'E1', 0, 10)",
                    {QString("p%1").arg(i)});
    for (int i = 0; i < 5; ++i) {
        const QString id = QString("p%1").arg(i);
        QSqlDatabase db = banco();
        ASSERT_TRUE(db.transaction());
        ASSERT_EQ(decidirPedidoOnline(db, id, 0), DecisaoPedido::Gravada);
        // The other workstation decides while the first one's change is not committed yet.
        std::atomic<int> outra{-1};
        QThread* t = QThread::create([&] {
            outra = int(decidirPedidoOnline(formBanco().Banco(), id, -1));
        });
        t->start();
        QThread::msleep(300);
        ASSERT_TRUE(db.commit());
        ASSERT_TRUE(t->wait(20000));
        delete t;
        EXPECT_EQ(outra.load(), int(DecisaoPedido::JaDecidido)) << id.toStdString();
        EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {id}).toInt(), 0);
    }
}

// The production pass covers the open sales of the companies given (the selected one and
// those whose orders were accepted), one call each, and tells what failed.
TEST_F(PedidosOnline, ImpressaoDosPendentesPorEmpresa)
{
    itensDeProducao();
    pedido("e1", 0);
    linha("a", "e1", 0);
    linha("b", "e1", 0);
    pedido("e2", 0, "E2");
    linha("c", "e2", 0);
    pedido("e3", 0, "E3");
    linha("d", "e3", 0);
    pedido("impresso", 0);
    linha("e", "impresso", 1);
    // A complement without a place of its own, added to a line already printed, goes out on
    // that line's ticket: its sale waits too.
    produto("extra");
    pedido("e4", 0);
    linha("l4", "e4", 1);
    linha("c4", "e4", 0, "pextra", 1);
    executar("UPDATE \"comerciositens\" SET \"linhaorigemid\" = 'l4' WHERE \"id\" = 'c4'");
    pedido("fechado", 1);
    linha("f", "fechado", 0);
    pedido("aguardando", kStatusComercioAguardando);
    linha("g", "aguardando", 0);
    // Lines no ticket prints never keep a sale waiting: an ingredient's, one of an item without a
    // production place, one handed over already, one of an item whose delivery is not followed.
    pedido("nada", 0);
    linha("h", "nada", 0, "pbar", kTipoLinhaInsumo);
    linha("i", "nada", 0, "psemlocal");
    linha("j", "nada", 0);
    executar("UPDATE \"comerciositens\" SET \"entrega\" = 'ENTREGUE' WHERE \"id\" = 'j'");
    produto("sempre");
    executar("UPDATE \"itens\" SET \"localid\" = 'BAR', \"controlarentrega\" = 0 WHERE \"id\" = 'isempre'");
    linha("k", "nada", 0, "psempre");
    QStringList chamados;
    ganchosVendas().imprimirProducaoAutomatica = [&](const QString& id, QString* erro) {
        chamados << id;
        if (id == "e2") *erro = "sem papel";
        return id != "e2";
    };
    QStringList log;
    EXPECT_FALSE(imprimirProducaoPendente(banco(), {"E1", "E2", "E1"}, false, [&](const QString& l) { log << l; }));
    chamados.sort();
    EXPECT_EQ(chamados, QStringList({"e1", "e2", "e4"}));
    EXPECT_TRUE(log.join('\n').contains("Acionando a impressão do pedido #e1"));
    EXPECT_TRUE(log.join('\n').contains("Erro ao Imprimir: sem papel"));

    log.clear();
    EXPECT_TRUE(imprimirProducaoPendente(banco(), {"E9"}, true, [&](const QString& l) { log << l; }));
    EXPECT_EQ(log, QStringList({" - Modo DEV - Sem pedidos para impressão no momento!"}));
}

TEST_F(PedidosOnline, IntervaloDeRecebimento)
{
    const struct
    {
        int digitado;
        bool producao;
        int segundos;
    } casos[] = {{3, false, 5}, {3, true, 60}, {30, false, 30}, {30, true, 60}, {120, true, 120}, {0, false, 5}};
    for (const auto& c : casos) EXPECT_EQ(intervaloRecebimentoSegundos(c.digitado, c.producao), c.segundos);
}
