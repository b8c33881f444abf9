#pragma once
// The menu the Zambrel order benchmarks post against: two pizzas that share a half-and-half
// line with a paid border as its complement, a drink whose price consumes an ingredient, and
// two plain drinks.
#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "schema/funcaoCriarIndices.h"
#include "support/tabelasDeTeste.h"
#include "bancoDoPrograma.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace cardapio_zambrel {
inline const QString kEmpresa = QStringLiteral("e0000000000000000000000000000001");

struct Cardapio
{
    QString calabresa, mussarela, borda, caipirinha, agua, suco;
};

inline QString inserir(const QSqlDatabase& db, const QString& tabela, const QVariantMap& campos)
{
    QString erro;
    const QString id = inserirLinha(db, tabela, campos, &erro);
    if (id.isEmpty()) std::fprintf(stderr, "%s: %s\n", qPrintable(tabela), qPrintable(erro));
    return id;
}

inline Cardapio montarCardapio(const QSqlDatabase& db)
{
    const auto categoria = [&](const char* nome) {
        return inserir(db, "categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", nome}, {"status", 1}});
    };
    const auto preco = [&](const QString& cat, const QString& nome, double venda, int estoque = 0) {
        const QString item = inserir(db, "itens", {{"empresaid", kEmpresa}, {"categoriaid", cat}, {"nome", nome}, {"tipo", 0},
                                                   {"status", 1}, {"controlarentrega", 1}, {"controlarestoque", estoque}});
        return inserir(db, "itensprecos", {{"itemid", item}, {"nome", ""}, {"venda", venda}, {"compra", venda / 3}, {"status", 1}});
    };
    const QString pizzas = categoria("PIZZAS");
    const QString bebidas = categoria("BEBIDAS");
    Cardapio c;
    c.calabresa = preco(pizzas, "CALABRESA", 42);
    c.mussarela = preco(pizzas, "MUSSARELA", 45);
    c.borda = preco(pizzas, "BORDA", 9);
    inserir(db, "complementos", {{"categoriaid", pizzas}, {"precoid", c.borda}, {"preconovo", 7}, {"status", 1}});
    const QString limao = preco(bebidas, "LIMAO", 0.5, 1);
    c.caipirinha = preco(bebidas, "CAIPIRINHA", 12);
    inserir(db, "itensinsumos", {{"precoid", c.caipirinha}, {"insumoid", limao}, {"quantidade", 2}, {"status", 1}});
    c.agua = preco(bebidas, "AGUA", 4);
    c.suco = preco(bebidas, "SUCO", 8.5);
    return c;
}

// The shop as the server runs it: the program's database as its start makes it, the company and
// account selected, production mode (no diagnostic files), the menu.
inline Cardapio prepararLoja(const QSqlDatabase& db)
{
    criarBancoDoPrograma(db);
    SessaoGlobal.empresaId = kEmpresa;
    SessaoGlobal.firebaseLocalId = QStringLiteral("contaBench");
    SessaoGlobal.modoProducao = 1;
    return montarCardapio(db);
}

inline int contar(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// The sales in these states (an SQL list, "0" or "0, 1") whose stored total is not their lines'.
inline int comandasComTotalErrado(const QSqlDatabase& db, const QString& estados)
{
    return contar(db, "SELECT COUNT(*) FROM \"comercios\" c WHERE c.\"status\" IN (" + estados
                          + ") AND c.\"total\" <> (SELECT COALESCE(SUM(i.\"vendatotal\"), 0) FROM \"comerciositens\" i "
                            "WHERE i.\"comercioid\" = c.\"id\" AND i.\"status\" = 1 AND i.\"tipo\" <> 3)");
}

// A line of the order as the web app posts it: a row document; a complement names its
// product's line in agrupamento. Extra fields (the sale, the waiter) go in as text.
inline QJsonObject linha(const QString& ref, const QString& preco, double quantidade, const QString& de = {},
                         const QStringList& sabores = {}, const QVariantMap& extras = {})
{
    QJsonObject f{{"id", QJsonObject{{"stringValue", ref}}},
                  {"precoid", QJsonObject{{"stringValue", preco}}},
                  {"quantidade", QJsonObject{{"doubleValue", quantidade}}},
                  {"agrupamento", QJsonObject{{"stringValue", de.isEmpty() ? ref : de}}}};
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) f.insert(it.key(), QJsonObject{{"stringValue", it.value().toString()}});
    if (!sabores.isEmpty()) {
        QJsonArray v;
        for (const QString& s : sabores) v.append(QJsonObject{{"stringValue", s}});
        f.insert("sabores", QJsonObject{{"arrayValue", QJsonObject{{"values", v}}}});
    }
    return QJsonObject{{"document", QJsonObject{{"fields", f}}}};
}
}
