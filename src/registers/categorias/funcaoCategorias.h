#pragma once
#include "core/data/filtroSQL.h"

#include <QString>
#include <QVariantMap>

// Categories of every kind live in one table, "categorias", told apart by "tipo" ("produtos",
// "complementos", "gruposdecomplementos", "pessoascategorias", "formasdepagamentos" ...).

// Filters of the category search.
struct FiltroCategorias
{
    QString empresaId; // selected company: its rows and the shared ones; empty: every company
    QString tipo;      // kind listed; empty: every kind
    int status = 1;    // 1 active, 0 inactive
    QString texto;     // part of the name or the description
};

// The rows of the search: "statusnome" ("Ativo", "Inativo" or a blank) and every column,
// never a removed row (-2), ordered by "ordem" then "nome". With a text, the trigrams the
// database keeps beside the table (funcaoBuscaTexto) narrow the rows read, when they are built.
ConsultaSQL consultaCategorias(const FiltroCategorias& filtro);
// A query of one number: how many rows that query reads and sorts before its first one comes,
// counted up to one past limite; empty when the trigrams do not narrow them.
ConsultaSQL custoConsultaCategorias(const FiltroCategorias& filtro, int limite);

// Columns of a new category: its kind and company, order 0, online 1, active, and the
// complement and half-and-half numbers at 0.
QVariantMap valoresNovaCategoria(const QString& tipo, const QString& empresaId);

// The complements linked to a category (links, prices and items all active), with the item's
// name as "itemnome", the price's name as "preconome" and its sale price as "venda", ordered by
// item and price name. Links that offer a group to a product price (no "precoid") are not
// among them.
ConsultaSQL consultaComplementosCategoria(const QString& categoriaId);

// Tabs and options of the record window by kind: products have all three tabs, groups of
// complements the complements tab, every other kind only the basic data.
struct AbasCategoria
{
    bool complementos = false;
    bool meioAMeio = false;
    bool online = false;
};
AbasCategoria abasCategoria(const QString& tipo);
