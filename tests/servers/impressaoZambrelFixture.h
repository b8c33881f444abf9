/*
 * Adds printing to the order fixture. SetUp shortens the queue's retry wait and saves the printing
 * options; TearDown stops the queue and sets its hook and waits again, because the instance
 * outlives each test. The helpers tie a new item to a printer queue, then read the outcome from
 * the database or from the waiter's route.
 */
#pragma once
// Zambrel's unattended printing against the print server of scripts/test.
#include "pedidoFixture.h"
#include "registers/imoveis/funcaoComodos.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "support/peers/peerImpressora.h"

#include <QJsonArray>

#include <utility>

class ImpressaoZambrel : public PedidoFixture
{
protected:
    void SetUp() override
    {
        // GoogleTest calls TearDown even after this skip, so TearDown has to work without the base
        // SetUp having run.
        if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
        PedidoFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it must be checked
        // here before going on.
        if (HasFatalFailure()) return;
        FilaImpressaoZambrel::instancia().definirEsperaRepeticao([](int) { return std::chrono::milliseconds(50); });
        ASSERT_TRUE(gravarOpcoesImpressaoZambrel({true, false, false}));
    }
    void TearDown() override
    {
        FilaImpressaoZambrel::instancia().parar();
        definirAvisoImpressaoZambrel({});
        // The wait doubles with each attempt up to a minute: n = 1 gives 2000 ms, n = 5 gives
        // 32000, and n = 6 would give 64000 but is cut to 60000. The inner min keeps the shift at
        // 5 or less.
        FilaImpressaoZambrel::instancia().definirEsperaRepeticao([](int n) {
            return std::chrono::milliseconds(std::min(60000, 2000 << std::min(n - 1, 5)));
        });
        FilaImpressaoZambrel::instancia().definirEsperaResposta(std::chrono::seconds(2));
        PedidoFixture::TearDown();
    }
    // An item of its own place, whose printer is that queue (marked thermal unless said);
    // answers its price.
    QString itemNaFila(const QString& nome, const QString& fila, bool termica = true, QString* localId = nullptr)
    {
        // The place is new for each item, so setting its printer does not redirect other items.
        const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA " + nome}, {"entrega", 1}, {"status", 1}});
        if (localId) *localId = local;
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
    // What the waiter's view of the tab says of its print: the warning and whether it is still tried.
    std::pair<QString, int> impressaoNaComanda(const QString& venda)
    {
        auto r = get("/tbl_comercios?comercioid=" + venda.toStdString(), garcom);
        EXPECT_TRUE(r && r->status == 200);
        if (!r) return {};
        const QJsonArray l = lista(r);
        EXPECT_EQ(l.size(), 1) << r->body;
        // Each field is wrapped in an object naming its type; a missing one reads as an empty text
        // or 0. Going through QVariant accepts the integer as a number or as text.
        const QJsonObject f = l.first().toObject().value("document").toObject().value("fields").toObject();
        return {f.value("avisoimpressao").toObject().value("stringValue").toString(),
                f.value("imprimindo").toObject().value("integerValue").toVariant().toInt()};
    }
};
