// The counter and a server send tickets of the same sale, each on its own connection: a line's
// ticket belongs to the row that reserved it, whichever program read the sale first, and the row
// follows its line when the line is removed or moved to another sale.
#include "../filaDesligada.h"
#include "../impressaoZambrelFixture.h"
#include "../retencaoImpressaoZambrel.h"
#include "sales/comandas/funcaoComandasAtendimento.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioMesclar.h"
#include "sales/ganchosVendas.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "sales/windows/janelasVendas.h"
#include "support/esperarAte.h"

namespace {
int trabalhosPendentes(const QString& fila)
{
    return int(trabalhosAtivosFila(fila).size());
}

class ImpressaoBalcaoZambrel : public ImpressaoZambrel
{
protected:
    void SetUp() override
    {
        ImpressaoZambrel::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registrarJanelasVendas();
    }
    void TearDown() override
    {
        ganchosVendas().limpar();
        ImpressaoZambrel::TearDown();
    }
    // The counter's tab cards: whether each open sale says its print did not go out.
    QHash<QString, int> naoImpressos()
    {
        QHash<QString, int> r;
        QSqlQuery q(banco());
        const ConsultaSQL cartoes = consultaComandasAbertas(kEmpresa, OrdemComandas::Comanda);
        q.prepare(cartoes.texto);
        for (const QVariant& v : cartoes.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        while (q.next()) r.insert(q.value("id").toString(), q.value("naoimpresso").toInt());
        return r;
    }
    int retidas(const QString& venda)
    {
        return contar("SELECT COUNT(*) FROM \"impressoesproducao\" WHERE \"comercioid\" = ? AND \"trabalho\" > 0", {venda});
    }
    QString linhaDaVenda(const QString& venda)
    {
        return valorSQL(banco(), "SELECT \"id\" FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"tipo\" = 0", {venda}).toString();
    }
};
}

// The counter's window read the sale while Zambrel's print was about to send it; Zambrel then
// reserved the line and its ticket waits in the queue of a switched-off printer. The counter's
// "Enviar Pedido" leaves that line to it: the kitchen gets one ticket, once the printer answers.
TEST_F(ImpressaoBalcaoZambrel, TheCounterLeavesALineAServerReservedAfterTheCounterReadTheSale)
{
    FilaDesligada fila;
    const QString marcador = "PORCAO B" + novoId().left(8).toUpper();
    const QString item = itemNaFila(marcador, fila.nome);
    TformComerciosCupom cupom;
    QString venda;
    {
        RetencaoImpressaoZambrel retencao; // Zambrel's print stops just before it reserves
        venda = postar("/set_pedido", pedido(18, {linhaPost("b1", item, 1)}), garcom).value("comercioid").toString();
        ASSERT_FALSE(venda.isEmpty());
        cupom.comercioid = venda;
        cupom.tipodeimpressao = kImpressaoEntregaNovos;
        cupom.aoMostrar();
        ASSERT_EQ(cupom.locais().size(), 1);
        retencao.soltar();
        ASSERT_TRUE(esperarAte([&] { return retidas(venda) == 1; }));
    }
    ASSERT_EQ(trabalhosPendentes(fila.nome), 1);

    EXPECT_TRUE(cupom.btnImprimirProducaoAutomaticoClick()) << cupom.ultimoErro().toStdString();
    EXPECT_TRUE(cupom.itensImpressos().isEmpty());
    EXPECT_EQ(trabalhosPendentes(fila.nome), 1);
    EXPECT_EQ(impressos(venda), 0);
    EXPECT_EQ(retidas(venda), 1);

    fila.ligar();
    ASSERT_TRUE(esperarAte([&] { return trabalhosPendentes(fila.nome) == 0; }));
    // The next try of a server asks what became of the ticket and marks the line.
    EXPECT_TRUE(imprimirProducaoPedidoZambrel(venda));
    EXPECT_EQ(impressos(venda), 1);
    ASSERT_TRUE(esperarAte([&] { return !trabalhosImpressao(fila.pasta.path()).isEmpty(); }));
    const QStringList recebidos = trabalhosImpressao(fila.pasta.path());
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_TRUE(textoTrabalhoImpressao(recebidos.first()).contains(marcador));
}

// The other way round: a line the counter reserved and sent is not sent again by a server that
// read the sale before, and a failed counter ticket is the database's fact, which the card shows.
TEST_F(ImpressaoBalcaoZambrel, AServerLeavesALineTheCounterSentAfterTheServerReadTheSale)
{
    const QString marcador = "PORCAO C" + novoId().left(8).toUpper();
    const QString item = itemNaFila(marcador, "termica-cozinha");
    QString venda;
    {
        RetencaoImpressaoZambrel retencao;
        venda = postar("/set_pedido", pedido(19, {linhaPost("c1", item, 1)}), garcom).value("comercioid").toString();
        ASSERT_FALSE(venda.isEmpty());
        QString erro;
        ASSERT_TRUE(ganchosVendas().imprimirProducaoAutomatica(venda, &erro)) << erro.toStdString();
        EXPECT_EQ(impressos(venda), 1);
        retencao.soltar();
        ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    }
    EXPECT_EQ(esperarTrabalhosImpressao("termica-cozinha", marcador, 2).size(), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"impressoesproducao\" WHERE \"comercioid\" = ?", {venda}), 0);
}

// A ticket held by a switched-off printer keeps the tab's card saying it did not print. Its line
// removed at the counter, the card no longer says so; moved with its sale into another tab, the
// ticket goes with the line, and that tab's card says so instead.
TEST_F(ImpressaoBalcaoZambrel, AHeldTicketFollowsItsLineRemovedOrMoved)
{
    FilaDesligada fila;
    const QString item = itemNaFila("PORCAO R" + novoId().left(8).toUpper(), fila.nome);
    const QString removida = postar("/set_pedido", pedido(20, {linhaPost("r1", item, 1)}), garcom).value("comercioid").toString();
    const QString movida = postar("/set_pedido", pedido(21, {linhaPost("m1", item, 1)}), garcom).value("comercioid").toString();
    const QString destino = postar("/set_pedido", pedido(22, {linhaPost("d1", refri, 1)}), garcom).value("comercioid").toString();
    ASSERT_FALSE(removida.isEmpty() || movida.isEmpty() || destino.isEmpty());
    ASSERT_TRUE(esperarAte([&] { return retidas(removida) == 1 && retidas(movida) == 1; }));
    FilaImpressaoZambrel::instancia().parar();
    ASSERT_TRUE(esperarAte([&] { return naoImpressos().value(removida) == 1 && naoImpressos().value(movida) == 1; }));
    EXPECT_EQ(naoImpressos().value(destino), 0);

    QString erro;
    gravarSessao(&TSessaoGlobal::usuarioId, idAdministrador(kContaUid)); // the counter's operator: the owner
    ASSERT_EQ(removerLinhaComercio(removida, linhaDaVenda(removida), &erro), ResultadoLinha::Gravada) << erro.toStdString();
    EXPECT_EQ(naoImpressos().value(removida), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"impressoesproducao\" WHERE \"comercioid\" = ?", {removida}), 0);

    const QString linha = linhaDaVenda(movida);
    ASSERT_TRUE(comercioMesclar(movida, destino, &erro)) << erro.toStdString();
    EXPECT_EQ(valorSQL(banco(), "SELECT \"comercioid\" FROM \"impressoesproducao\" WHERE \"id\" = ?", {linha}).toString(), destino);
    EXPECT_EQ(naoImpressos().value(destino), 1);
    EXPECT_FALSE(naoImpressos().contains(movida));
}
