#pragma once
#include <QString>
#include <QStringList>

// The blocks of the catalogue page. Each reads only active rows of the selected company or of
// no company; the catalogue's categories are those of kind 'produtos' that are online. Names
// are written as the register holds them (accents and hyphens too), escaped like every other
// value. A block
// whose reading fails is built without the rows and the failure goes to the server log.

// The categories block: the category cards, their note boxes, product lists and
// half-and-half choosers.
QString movelCategorias();

// The note boxes of a category's observation: its pieces split on , # . | and line ends;
// fewer than two pieces give nothing.
QString movelOBS(const QString& observacao);

// The hidden product forms (one per item, one card per active price) and the hidden
// half-and-half containers of the prices of half-and-half categories.
struct FormulariosProdutos
{
    QString produtos;
    QString divisoes;
};
FormulariosProdutos movelProdutosEditar();

// The complements block with its script obterComplemento; empty when there is none.
QString funcaoMovelGerar();
