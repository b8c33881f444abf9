#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QList>
#include <QString>

// The lines of the sale documents of a period (items sold, bought, quoted, requested, issued
// or produced), with the names of the document's person and the line's employee. Every typed
// text and every id reaches the database as a bound value.

struct FiltroItensNegociados
{
    QDate inicio;
    QDate fim;
    // The document type; -1: the types of tiposPermitidos.
    int tipo = 0;
    // The types the user may search, for the list of every type; empty lists nothing.
    QList<int> tiposPermitidos;
    QString empresaId; // empty: every company; else that company's documents and those of none
    QString imovelid, pessoaid, funcionarioid, precoid;
    QString descricao; // part of the line's description, as typed
    bool incluirPendentes = false; // open documents too
    bool somenteExcluidos = false; // removed lines instead of active ones
};

// pessoanome, funcionarionome, every column of the line, then every column of the document
// (and its type and subtype again as comerciotipo and comerciosubtipo, which the line's own
// columns would hide);
// ingredient consumption lines never; the latest changed line first.
ConsultaSQL consultaItensNegociados(const FiltroItensNegociados& f);

// The search right of each document type: "Pesquisar Vendas" ... "Pesquisar Produções de Itens".
QString permissaoPesquisarTipo(int tipo);
// The plural title of a document type ("Vendas", "Compras", ...).
QString tituloPluralComercio(int tipo);

// The totals under the printed rows: quantity to three places, purchase, sale and commission
// as money, right-aligned.
QString rodapeItensNegociados(double quantidade, double compra, double venda, double comissao);
