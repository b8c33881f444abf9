#pragma once
#include <QString>
#include <QVariantList>

// Finding the item of a code typed or scanned at the counter: the item's own barcode, one of
// its prices' barcodes, or (for a scale label) the price the label names. Only active items
// with active prices of the selected company or shared by every company (empresaid empty or
// NULL) are found; the first row by the item's barcode wins. Each kind of match is one indexed
// lookup, so a register of any size answers at once.

struct ItemPorCodigo
{
    QString itemId;
    QString nome;
    QString unidade;
    // The price that matched (its barcode or the label's price); empty when the item's own
    // barcode matched, and the line dialog picks the price.
    QString precoId;
    QString precoDaLinha; // the price of the row found, whatever matched
    double venda = 0;     // of that price
    bool encontrado() const { return !itemId.isEmpty(); }
};

// The lookup statement (one row): by item barcode, by price barcode and, with porPreco, by
// price id; and its values in order.
QString sqlItemPorCodigo(bool porPreco);
QVariantList valoresItemPorCodigo(const QString& codigo, const QString& precoId);

// The lookup on the thread's main connection. ok false (erro set) on a database error.
ItemPorCodigo itemPorCodigo(const QString& codigo, const QString& precoId = QString(), bool* ok = nullptr,
                            QString* erro = nullptr);

// The price of the label's product: active items and prices of the selected company or shared
// (no company), whose item or price barcode is the code, the first by the item's barcode.
// Empty when none is found or on a database error. For a price label it also sets
// etiquetaQuantidade = label price ÷ the unit price; a price of 0 is told and leaves the
// quantity as it was.
QString balancaEtiquetaBuscarPreco(const QString& codigoProduto);

// "3*7891234567890": the quantity text before a single "*" (when not empty) and the code after
// it. Without "*" the quantity is "1" and the code the text; with more than one "*" the text
// stays whole (and will not be found).
struct QuantidadeECodigo
{
    QString quantidade = QStringLiteral("1");
    QString codigo;
};
QuantidadeECodigo separarQuantidadeCodigo(const QString& texto);

// What a code typed into the barcode box of a sale comes to: the item found (or not), the
// quantity text for the line dialog and whether the dialog may confirm the line by itself
// ("Incluir Automaticamente" ticked and the item not weighed, or its weight read from a label).
struct EntradaCodigo
{
    ItemPorCodigo item;
    QString codigo;     // the box's text once the quantity was taken off
    QString quantidade; // the quantity text
    bool etiqueta = false;
    bool confirmarSozinho = false;
    QString erro; // a label that could not be read or a database error
};
EntradaCodigo interpretarEntradaCodigo(const QString& texto, bool incluirAutomaticamente);
