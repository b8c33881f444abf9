// Unattended printing through the print server of scripts/test: the production ticket of a
// posted order reaches its place's printer without the request waiting for it, and a printer
// that fails leaves the order saved and its lines to print again.
#include "pedidoFixture.h"
#include "sales/ganchosVendas.h"
#include "core/settings/funcaoConfigINI.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "registers/imoveis/funcaoComodos.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "support/peers/peerImpressora.h"
#include <QJsonDocument>
#include "support/esperarAte.h"
#include "servers/comum/logServidor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QThread>

class ImpressaoZambrel : public PedidoFixture
{
protected:
    void SetUp() override
    {
        if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
        PedidoFixture::SetUp();
        if (HasFatalFailure()) return;
        FilaImpressaoZambrel::instancia().definirEsperaRepeticao([](int) { return std::chrono::milliseconds(50); });
        ASSERT_TRUE(gravarOpcoesImpressaoZambrel({true, false, false}));
    }
    void TearDown() override
    {
        FilaImpressaoZambrel::instancia().parar();
        FilaImpressaoZambrel::instancia().definirEsperaRepeticao([](int n) {
            return std::chrono::milliseconds(std::min(60000, 2000 << std::min(n - 1, 5)));
        });
        PedidoFixture::TearDown();
    }
    // An item of its own place, whose printer is that queue (marked thermal unless said);
    // answers its price.
    QString itemNaFila(const QString& nome, const QString& fila, bool termica = true)
    {
        const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA " + nome}, {"entrega", 1}, {"status", 1}});
        EXPECT_TRUE(gravarImpressoraLocal(local, 7, fila));
        ConfigFilaTermica c;
        c.escPos = termica;
        EXPECT_TRUE(gravarFilaTermica(fila, c));
        const QString i = linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", pizzas}, {"nome", nome}, {"status", 1},
                                          {"controlarentrega", 1}, {"localid", local}});
        return preco(i, "", 30);
    }
    int impressos(const QString& venda)
    {
        return contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"impresso\" = 1 AND \"tipo\" = 0", {venda});
    }
};

TEST_F(ImpressaoZambrel, TicketReachesThePlacesPrinterAndMarksTheLines)
{
    // The print sound is asked for just before new tickets go out, and only then.
    QMutex trava;
    QStringList avisos;
    definirAvisoImpressaoZambrel([&](const QString& id) {
        QMutexLocker l(&trava);
        avisos << id;
    });
    const QString marcador = "PIZZA T" + novoId().left(8).toUpper();
    const QString venda =
        postar("/set_pedido", pedido(0, {linhaPost("p1", itemNaFila(marcador, "termica-cozinha"), 2)}), garcom).value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    EXPECT_TRUE(esperarTrabalhoImpressao("termica-cozinha", marcador).contains(marcador));
    EXPECT_EQ(impressos(venda), 1);
    EXPECT_TRUE(imprimirProducaoPedidoZambrel(venda)); // nothing new to print
    definirAvisoImpressaoZambrel({});
    EXPECT_EQ(avisos, QStringList{venda});
}

// What the kitchen reads: a paid extra without a place of its own under its burger, on the
// burger's ticket, and marked printed with it; lines another waiter ordered earlier (left
// unprinted) go out under that waiter's name beside the one who sent the new order.
TEST_F(ImpressaoZambrel, EveryChoiceAndEveryWaiterIsOnTheTicket)
{
    const QString marcador = "X-BURGER " + novoId().left(6).toUpper();
    const QString burger = itemNaFila(marcador, "termica-cozinha");
    const QString bacon = preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", pizzas}, {"nome", "BACON EXTRA"}, {"tipo", 1},
                                                {"status", 1}, {"controlarentrega", 0}}),
                                "", 4);
    linha("complementos", {{"categoriaid", pizzas}, {"precoid", bacon}, {"preconovo", 0}, {"status", 1}});
    const QString mariaId = pessoa("MARIA GARCOM", "maria@loja.com", "maria123");
    ASSERT_TRUE(gravarPermissao(mariaId, "Enviar Pedido do Móvel", true));

    ASSERT_TRUE(gravarOpcoesImpressaoZambrel({false, false, false}));
    const QString venda = postar("/set_pedido", pedido(7, {linhaPost("b1", burger, 1), linhaPost("b2", bacon, 1, "b1")}), garcom)
                              .value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    ASSERT_TRUE(gravarOpcoesImpressaoZambrel({true, false, false}));
    EXPECT_EQ(postar("/set_pedido", pedido(7, {linhaPost(novoId(), burger, 2)}), tokenDe("maria@loja.com", "maria123"))
                  .value("comercioid").toString(),
              venda);
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    // Blanks fill the columns and a long name wraps: the words in their order.
    const QString t = esperarTrabalhoImpressao("termica-cozinha", marcador).simplified();
    EXPECT_TRUE(t.contains("1 " + marcador + " + BACON EXTRA 2 " + marcador)) << t.toStdString();
    EXPECT_TRUE(t.contains("rio: JOAO GARCOM, MARIA GARCOM")) << t.toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"impresso\" = 0 AND \"tipo\" <> 3", {venda}), 0);
}

// A queue not marked thermal gets the drawn page, as the desktop sends it, never raw ESC/POS;
// and each ticket holds only the lines new since the last one.
TEST_F(ImpressaoZambrel, AnUnmarkedQueueGetsThePageWithTheNewLinesOnly)
{
    QMutex trava;
    QStringList paginas;
    ganchosVendas().imprimirTextoPagina = [&](const QString& fila, const QString&, const QString& texto, const QString&, QString*) {
        QMutexLocker l(&trava);
        paginas << fila + "|" + texto;
        return true;
    };
    const QString nome = "PIZZA A" + novoId().left(8).toUpper();
    const QString pa = itemNaFila(nome, "termica-bar", false);
    const QString venda = postar("/set_pedido", pedido(21, {linhaPost(novoId(), pa, 1)}), garcom).value("comercioid").toString();
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::minutes(2)));
    EXPECT_EQ(postar("/set_pedido", pedido(21, {linhaPost(novoId(), pa, 3)}), garcom).value("comercioid").toString(), venda);
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::minutes(2)));
    ganchosVendas().imprimirTextoPagina = {};
    QMutexLocker l(&trava);
    ASSERT_EQ(paginas.size(), 2) << paginas.join("\n").toStdString();
    EXPECT_TRUE(paginas[0].startsWith("termica-bar|") && paginas[0].contains(nome));
    EXPECT_EQ(paginas[1].count(nome), 1) << paginas[1].toStdString();
    EXPECT_TRUE(paginas[1].contains("3 " + nome));
    EXPECT_EQ(impressos(venda), 2);
}

TEST_F(ImpressaoZambrel, AStoppedPrinterKeepsTheOrderAndTriesAgain)
{
    const qint64 antes = FilaImpressaoZambrel::instancia().falhas();
    const QString venda = postar("/set_pedido", pedido(0, {linhaPost("p1", itemNaFila("PIZZA PARADA", "termica-parada"), 1)}), garcom)
                              .value("comercioid")
                              .toString();
    ASSERT_FALSE(venda.isEmpty());
    // The failure is counted once and the print stays queued for its next try.
    QElapsedTimer guarda;
    guarda.start();
    while (FilaImpressaoZambrel::instancia().falhas() == antes && guarda.elapsed() < kGuardaEsperaMs) QThread::msleep(10);
    EXPECT_EQ(FilaImpressaoZambrel::instancia().falhas(), antes + 1);
    EXPECT_GE(FilaImpressaoZambrel::instancia().pendentes(), 1);
    EXPECT_FALSE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(300)));
    EXPECT_EQ(impressos(venda), 0);
    EXPECT_EQ(um("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).value("status").toInt(), 0);
}

// A kitchen printer that is not there (the print server down): the order is saved, its lines
// stay to print, the server's log says why, and the next phone's answer warns that the kitchen
// did not get it.
TEST_F(ImpressaoZambrel, AnOrderThatCannotBePrintedIsSaidSo)
{
    QMutex trava;
    QStringList log;
    definirSaidaLogServidor([&](const QString& l) {
        QMutexLocker m(&trava);
        log << l;
    });
    const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA SUMIDA"}, {"entrega", 1}, {"status", 1}});
    ASSERT_TRUE(gravarImpressoraLocal(local, 7, "fila-que-sumiu"));
    const QString lanche = preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", pizzas}, {"nome", "LANCHE"}, {"status", 1},
                                                 {"controlarentrega", 1}, {"localid", local}}),
                                 "", 20);
    const qint64 antes = FilaImpressaoZambrel::instancia().falhas();
    const QJsonObject primeiro = postar("/set_pedido", pedido(0, {linhaPost(novoId(), lanche, 1)}), garcom);
    ASSERT_FALSE(primeiro.value("comercioid").toString().isEmpty());
    EXPECT_TRUE(esperarAte([&] { return FilaImpressaoZambrel::instancia().falhas() > antes; }));
    const QJsonObject segundo = postar("/set_pedido", pedido(0, {linhaPost(novoId(), lanche, 1)}), garcom);
    EXPECT_TRUE(segundo.value("falhaimpressao").toString().contains("fila-que-sumiu")) << QJsonDocument(segundo).toJson().toStdString();
    FilaImpressaoZambrel::instancia().parar();
    definirSaidaLogServidor({});
    QMutexLocker m(&trava);
    EXPECT_FALSE(log.filter("Erro ao imprimir o pedido #").filter("COZINHA SUMIDA").isEmpty()) << log.join("\n").toStdString();
    EXPECT_EQ(impressos(primeiro.value("comercioid").toString()), 0);
}

// The switches are read after every order: a change another program writes to the file, however
// soon after the last read, is what the next read answers; so is the file going away.
class OpcoesImpressaoZambrelArquivo : public PastaTesteFixture
{
};

TEST_F(OpcoesImpressaoZambrelArquivo, EveryChangeOfTheFileIsSeenAtTheNextRead)
{
    EXPECT_FALSE(lerOpcoesImpressaoZambrel().imprimirNovosPedidos);
    for (const bool novos : {true, false, true, true, false}) {
        ASSERT_TRUE(gravarINIBoolean("ConfigsCheckboxs", "checkPedidosOnlineImpressaoAutomatica", novos, kArquivoConfigLocal));
        const OpcoesImpressaoZambrel o = lerOpcoesImpressaoZambrel();
        EXPECT_EQ(o.imprimirNovosPedidos, novos);
        EXPECT_EQ(lerOpcoesImpressaoZambrel().imprimirNovosPedidos, novos);
        EXPECT_FALSE(o.imprimirCupomEntregas);
    }
    ASSERT_TRUE(gravarINIValores("ConfigsCheckboxs",
                                 {{"checkPedidosOnlineImprimirCupomEntrega", "1"}, {"checkPedidosOnlineImprimirCupom", "1"}},
                                 kArquivoConfigLocal));
    const OpcoesImpressaoZambrel o = lerOpcoesImpressaoZambrel();
    EXPECT_TRUE(o.imprimirCupomEntregas);
    EXPECT_TRUE(o.imprimirCupomFinalizar);
    ASSERT_TRUE(QFile::remove(caminhoArquivoINI(kArquivoConfigLocal)));
    EXPECT_FALSE(lerOpcoesImpressaoZambrel().imprimirCupomEntregas);
}
