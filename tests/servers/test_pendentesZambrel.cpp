// Online orders waiting for the counter: which are listed, and a status change that never
// overwrites what another station or the cloud did first.
#include "servers/zambrel/pedidos/pendentesZambrel.h"
#include "zambrelFixture.h"

class PendentesZambrel : public ZambrelFixture
{
protected:
    QString pedido(const QDateTime& abertura, const QString& empresa = kEmpresa, int tipo = 0, int status = kStatusComercioAguardando)
    {
        return linha("comercios", {{"empresaid", empresa}, {"tipo", tipo}, {"status", status}, {"abertura", abertura},
                                   {"identificacao", "CLIENTE"}});
    }
    int status(const QString& id)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"status\", \"sincronizado\" FROM \"comercios\" WHERE \"id\" = ?");
        q.addBindValue(id);
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0).toInt();
    }
};

TEST_F(PendentesZambrel, OnlyThisCompanysWaitingSalesNewestFirst)
{
    const QDateTime base(QDate(2026, 5, 1), QTime(12, 0));
    pedido(base, kOutraEmpresa);
    pedido(base, kEmpresa, 1);
    pedido(base, kEmpresa, 0, 0);
    QString erro;
    EXPECT_FALSE(existePedidoPendente(&erro));
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();

    QStringList esperados;
    for (int i = 0; i < 11; ++i) esperados.prepend(pedido(base.addSecs(60 * i)));
    EXPECT_TRUE(existePedidoPendente(&erro));
    QList<PedidoPendente> lista;
    ASSERT_TRUE(listarPedidosPendentes(&lista, 10, &erro)) << erro.toStdString();
    ASSERT_EQ(lista.size(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lista[i].id, esperados[i]);
    EXPECT_EQ(tituloPedidoPendente(1, lista[0]), "1° Pedido #" + esperados[0].left(5).toUpper() + " | 01/05/2026 12:10:00 | CLIENTE");

    // Once one is handled, the eleventh comes into the list.
    ASSERT_EQ(alterarStatusPedidoPendente(esperados[0], 0, &erro), ResultadoPedidoPendente::Alterado);
    ASSERT_TRUE(listarPedidosPendentes(&lista, 10, &erro));
    ASSERT_EQ(lista.size(), 10);
    EXPECT_EQ(lista.last().id, esperados[10]);
}

TEST_F(PendentesZambrel, AStatusChangeOnlyWhileTheOrderStillWaits)
{
    const QString id = pedido(QDateTime::currentDateTime());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("UPDATE \"comercios\" SET \"sincronizado\" = 1"));
    QString erro;
    ASSERT_EQ(alterarStatusPedidoPendente(id, 0, &erro), ResultadoPedidoPendente::Alterado) << erro.toStdString();
    EXPECT_EQ(status(id), 0);
    ASSERT_TRUE(q.exec("SELECT \"sincronizado\" FROM \"comercios\" WHERE \"id\" = '" + id + "'") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0); // goes up with the next upload

    // A refusal clicked after it was accepted (here or elsewhere) keeps the newer status.
    EXPECT_EQ(alterarStatusPedidoPendente(id, -1, &erro), ResultadoPedidoPendente::JaTratado);
    EXPECT_EQ(status(id), 0);
    EXPECT_EQ(alterarStatusPedidoPendente("naoexiste", 0, &erro), ResultadoPedidoPendente::JaTratado);
}
