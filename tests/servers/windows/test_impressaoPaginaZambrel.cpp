// A kitchen printer that is not a thermal one prints the ticket as a page, drawn by the program
// (the servers' programs draw pages): its job is kept and followed as a raw ticket's is.
#include "../filaDesligada.h"
#include "../impressaoZambrelFixture.h"
#include "sales/ganchosVendas.h"
#include "sales/windows/janelasVendas.h"
#include "support/esperarAte.h"

#include <QJsonDocument>

// The printer switched off: the waiter is told in Portuguese, the lines stay unprinted while
// the print system holds the page, and once the printer answers it prints once and the lines are
// marked. When the answer leaves, the print system may have said already that it holds the page
// or not yet (a busy machine): either is told, and what follows is the same.
TEST_F(ImpressaoZambrel, APageQueueSwitchedOffIsToldAndPrintsOnceWhenBack)
{
    registrarJanelasVendas();
    FilaDesligada fila;
    const QString marcador = "PORCAO " + novoId().left(8).toUpper();
    const QString item = itemNaFila(marcador, fila.nome, false);
    const QJsonObject r = postar("/set_pedido", pedido(17, {linhaPost("g1", item, 1)}), garcom);
    const QString venda = r.value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    const QString aviso = r.value("avisoimpressao").toString();
    // Either answer the print system may honestly give when the order's answer leaves: the page
    // refused by now, or still being tried; the place is named in both.
    EXPECT_TRUE(aviso.startsWith("Pedido enviado, mas a impressão não saiu no local COZINHA " + marcador)
                || aviso.startsWith("Pedido enviado, mas a impressão no local COZINHA " + marcador + " ainda não saiu"))
        << QJsonDocument(r).toJson().toStdString();
    EXPECT_TRUE(aviso.contains("O pedido está gravado")) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains("printer", Qt::CaseInsensitive)) << aviso.toStdString();
    EXPECT_EQ(impressos(venda), 0);

    fila.ligar();
    EXPECT_TRUE(esperarAte([&] { return impressos(venda) == 1; }));
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    EXPECT_EQ(trabalhosImpressao(fila.pasta.path()).size(), 1);
    ganchosVendas().limpar();
}
