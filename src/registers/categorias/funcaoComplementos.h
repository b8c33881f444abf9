#pragma once
#include "core/data/filtroSQL.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Complements are items of kind 1 sold with a product through links in "complementos": a
// link with a precoid makes that complement price an option of a group of complements or of a
// product category (its own name, price and quantity may replace the complement's); a link
// with a produtoprecoid offers a whole group to a product price. The price search lists one
// row per active price of an active item and is the picker of complements and ingredients.

// Filters of the price search.
struct FiltroPrecos
{
    QList<int> tipos;  // item kinds listed; none: every kind
    QString texto;     // part of the item's or price's name or barcode, or of the category's name
    QString empresaId; // the company's items and the shared ones; empty: every company
};
// Rows: "id" (the item), "precoid", "precobarras", "itemid", "itembarras", "preconome",
// "itemnome", "categorianome", "localnome", then the price's "barras", "compra", "venda" and
// the item's "unidade", "tipo"; ordered by item and price name.
ConsultaSQL consultaPrecos(const FiltroPrecos& filtro);

// The id of a complement's single price: derived from the item's id, so opening the record of
// a complement without a price twice (or on two PCs) gives the same price.
QString idPrecoComplemento(const QString& itemId);

// The price a complement record edits: the given one, or the item's first, or none (then
// idPrecoComplemento). Empty answer with erro set on a database error.
QString precoDoComplemento(const QSqlDatabase& db, const QString& itemId, const QString& precoId, QString* erro = nullptr);

// What the link window shows of a complement price.
struct DetalhesComplemento
{
    QString itemNome;
    QString categoriaNome;
    double venda = 0;
};
std::optional<DetalhesComplemento> detalhesComplemento(const QSqlDatabase& db, const QString& precoId,
                                                       QString* erro = nullptr);

// An active link of the category to that price exists (the one being edited counts too).
bool complementoJaVinculado(const QSqlDatabase& db, const QString& categoriaId, const QString& precoId);

// "preconovo" of a link: 0 the complement's own price, above 0 that price, below 0 free,
// written -1.
inline constexpr double kPrecoNovoGratuito = -1;
// The price a link charges for its complement.
double precoDoVinculo(double precoNovo, double vendaDoComplemento);

// The links written for a category whose record was closed without saving it (no row has
// its id): they would belong to nothing. Rows never uploaded are deleted; the others are
// marked removed (-2), stamped, so the removal travels. Nothing happens when the category
// exists. False with erro on a database error.
bool descartarVinculosSemCategoria(const QSqlDatabase& db, const QString& categoriaId, QString* erro = nullptr);
