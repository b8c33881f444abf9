/*
 * Builds the data that order and payment tests start from, and the JSON they post. SetUp writes
 * the rows in order of dependence, category, item, then price, because each row stores the id of
 * the one before. Tests combine linhaPost and pedido into a body, send it with postar under one of
 * the tokens, and check the stored rows with um and contar. The posted bodies carry false prices
 * and totals on purpose, so a server that believed them would show it in the stored values.
 */
#pragma once
// A small menu for the order and payment routes: a pizza category that allows halves, two
// flavours in one size, a complement offered at its own price, a drink whose price consumes an
// ingredient, a waiter with the right to post orders and a register open for payments.
#include "core/text/codigos/funcaoUUID.h"
#include "zambrelFixture.h"

#include <QSqlRecord>

class PedidoFixture : public ZambrelFixture
{
protected:
    void SetUp() override
    {
        ZambrelFixture::SetUp();
        // A fatal failure in the base SetUp does not stop this one by itself; without the return,
        // the rows below would be written on a half-made setup.
        if (HasFatalFailure()) return;
        // The session is global, so service charges left by another test would otherwise change
        // the totals here.
        SessaoGlobal.taxaServicoValor = 0;
        SessaoGlobal.taxaServicoTipo.clear();
        SessaoGlobal.taxaServicoCouvert = 0;
        admin = tokenDe(kEmailConta, "Conta#Forte");
        garcomId = pessoa("JOAO GARCOM", "garcom@loja.com", "mesa123");
        ASSERT_TRUE(gravarPermissao(garcomId, "Enviar Pedido do Móvel", true));
        garcom = tokenDe("garcom@loja.com", "mesa123");
        // Minimum and maximum are both 2, so a pizza in halves takes exactly two flavours.
        pizzas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "PIZZAS"}, {"status", 1},
                                      {"meiominimo", 2}, {"meiomaximo", 2}});
        calabresa = preco(item(pizzas, "CALABRESA"), "GRANDE", 42);
        mussarela = preco(item(pizzas, "MUSSARELA"), "GRANDE", 45);
        borda = preco(item(pizzas, "BORDA CATUPIRY", 1), "", 9);
        // The complement's own price, 7, differs from the item's 9, so a test can tell which of
        // the two was charged.
        linha("complementos", {{"categoriaid", pizzas}, {"precoid", borda}, {"preconovo", 7}, {"status", 1}});
        // The one item here created with stock control on; it serves as the ingredient of the
        // drink below.
        const QString limao = preco(item(pizzas, "LIMAO", 2, 1), "", 0.5);
        const QString bebidas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "BEBIDAS"}, {"status", 1}});
        refri = preco(item(bebidas, "CAIPIRINHA"), "COPO", 12);
        // Two units of the ingredient go with one of the drink: an order for 3 drinks stands for 6
        // LIMAO.
        linha("itensinsumos", {{"precoid", refri}, {"insumoid", limao}, {"quantidade", 2}, {"status", 1}});
        // An open register (status 0) with its opening an hour ago.
        caixa = linha("caixas", {{"empresaid", kEmpresa}, {"nome", "CAIXA 1"}, {"tipo", "1"}, {"status", 0}});
        linha("lancamentos", {{"empresaid", kEmpresa}, {"caixaid", caixa}, {"operacao", 3}, {"valor", 0}, {"status", 1},
                              {"categoria", "ABERTURA DE CAIXA"}, {"emissao", QDateTime::currentDateTime().addSecs(-3600)}});
    }

    // Answers the item's id, which preco() needs; an item is ordered through a price, not
    // directly.
    QString item(const QString& categoria, const QString& nome, int tipo = 0, int controlarEstoque = 0)
    {
        return linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", categoria}, {"nome", nome}, {"tipo", tipo}, {"status", 1},
                               {"controlarentrega", 1}, {"controlarestoque", controlarEstoque}});
    }
    // The cost is a third of the sale price, so 42 is stored with a cost of 14 and 45 with 15.
    QString preco(const QString& itemId, const QString& nome, double venda)
    {
        return linha("itensprecos", {{"itemid", itemId}, {"nome", nome}, {"venda", venda}, {"compra", venda / 3}, {"status", 1}});
    }

    // A line as the web app posts it (extra columns included: the server must ignore them).
    static QJsonObject linhaPost(const QString& ref, const QString& precoId, double quantidade, const QString& agrupamento = {},
                                 const QStringList& sabores = {})
    {
        // Only the reference, price id, quantity, grouping and flavours are meant to count; the
        // price of 0.01, the description and the flags are the false part. Without a grouping the
        // line uses its own ref, and so stands alone.
        QJsonObject f{{"id", QJsonObject{{"stringValue", ref}}},
                      {"precoid", QJsonObject{{"stringValue", precoId}}},
                      {"quantidade", QJsonObject{{"doubleValue", quantidade}}},
                      {"agrupamento", QJsonObject{{"stringValue", agrupamento.isEmpty() ? ref : agrupamento}}},
                      {"vendaunitario", QJsonObject{{"doubleValue", 0.01}}},
                      {"vendatotal", QJsonObject{{"doubleValue", 0.01}}},
                      {"descricao", QJsonObject{{"stringValue", "GRATIS"}}},
                      {"status", QJsonObject{{"integerValue", "1"}}},
                      {"impresso", QJsonObject{{"integerValue", "1"}}}};
        // The field is left out altogether when there are no flavours, rather than sent as an
        // empty list.
        if (!sabores.isEmpty()) {
            QJsonArray v;
            for (const QString& s : sabores) v.append(QJsonObject{{"stringValue", s}});
            f.insert("sabores", QJsonObject{{"arrayValue", QJsonObject{{"values", v}}}});
        }
        return QJsonObject{{"document", QJsonObject{{"fields", f}}}};
    }
    static QJsonObject pedido(int comanda, const QJsonArray& linhas, const QString& id = {}, const QString& identificacao = {})
    {
        // The total of 0.01, the discount of 500 and the other company's id are false values. An
        // empty id is still sent, as an empty text.
        return QJsonObject{{"comercio", QJsonObject{{"id", QJsonObject{{"stringValue", id}}},
                                                    {"comanda", QJsonObject{{"integerValue", QString::number(comanda)}}},
                                                    {"identificacao", QJsonObject{{"stringValue", identificacao}}},
                                                    {"total", QJsonObject{{"doubleValue", 0.01}}},
                                                    {"desconto", QJsonObject{{"doubleValue", 500}}},
                                                    {"status", QJsonObject{{"integerValue", "1"}}},
                                                    {"empresaid", QJsonObject{{"stringValue", kOutraEmpresa}}}}},
                           {"comerciositens", linhas}};
    }
    QJsonObject postar(const char* rota, const QJsonObject& corpo, const QString& token, int status = 200)
    {
        // The expected status may be an error one, for tests of refusals; the body is then
        // answered just the same. With no answer at all, the test fails and gets an empty object.
        auto r = post(rota, QJsonDocument(corpo).toJson(QJsonDocument::Compact).toStdString(), token);
        EXPECT_TRUE(r) << rota;
        if (!r) return {};
        EXPECT_EQ(r->status, status) << rota << " " << r->body;
        return objeto(r);
    }

    // One row of a query, by column name.
    QVariantMap um(const QString& sql, const QVariantList& valores = {}) { return primeiraLinha(banco(), sql, valores); }
    // The query must give a row with a single column: the map is ordered by column name, not by
    // position in the SELECT, and first() needs a map that is not empty.
    int contar(const QString& sql, const QVariantList& valores = {}) { return um(sql, valores).first().toInt(); }

    // admin and garcom are session tokens, while garcomId is the person's id. calabresa,
    // mussarela, borda and refri are price ids, the ones linhaPost takes, not item ids.
    QString admin, garcom, garcomId, pizzas, calabresa, mussarela, borda, refri, caixa;
};
