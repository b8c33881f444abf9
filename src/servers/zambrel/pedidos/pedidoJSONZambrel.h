#pragma once
#include <httplib.h>

#include <QString>
#include <QVariant>

// One sale with everything that belongs to it, as one JSON object of plain column values (not
// row documents), so that the web app shows and prints an order with one request:
//   {"comercio", "endereco", "comerciositens", "lancamentos", "cliente", "entregador", "funcionario"}
// Members of a row keep the table's column order. The text is ASCII: every character below 32
// or above 126 is a \u escape. No row carries "senha".

// The column value as JSON text: null, a string, an integer, true/false, a number with a point,
// a date "yyyy-mm-dd" or a date-time "yyyy-mm-dd hh:mm:ss.zzz".
QByteArray campoParaJSON(const QVariant& valor);
// A JSON string of the text, ASCII only.
QByteArray textoJSON(const QString& texto);

// The order of a sale of the selected company: "{}" for a blank id; null and empty arrays when
// no sale with that id is there (or, with condicaoExtra, none the login may see). Throws on a
// database error. condicaoExtra is a condition on alias c with its values.
QByteArray funcaoObterPedidoJSON(const QString& comercioId, const QString& condicaoExtra = {},
                                 const QVariantList& valoresExtra = {});

// GET /obterPedido?comercioid=: the order, for a login that may see the sale.
void obterPedidoZambrel(const httplib::Request& req, httplib::Response& res);
