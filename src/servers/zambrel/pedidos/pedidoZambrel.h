#pragma once
#include "servers/comum/impressaoServidor.h"
#include "servers/comum/tokensServidor.h"
#include "servers/comum/travasChave.h"

#include <httplib.h>

#include <QJsonObject>
#include <QString>

// POST /set_pedido: an order from the web app (a waiter's phone, a table's QR login, a
// customer's delivery order) written into the open sale of its tab, or into a sale of its own.
//
// The server prices it: of what is posted only these members are read
//   comercio      id, comanda, identificacao, pessoaid, entregatipo (0 delivery, 1 pickup, 2 eat-in)
//   comerciositens, per line: id (the line's reference inside the post), precoid, quantidade,
//                 agrupamento (a complement names its product's line id), sabores (arrayValue of
//                 the price ids of a unit shared between flavours), funcionarioid
//   endereco      nome, logradouro, numero, complemento, bairro, cep, pais, uf, municipio
// and every price, description, total, status, stamp and id of the rows written comes from the
// database and the sale engine: the line builder with its complement and ingredient lines, the
// totals and the automatic service fee. A customer orders for itself and a table's QR login
// for its own tab, whatever the body says; an employee needs "Enviar Pedido do Móvel".
//
// One order is one transaction: the answer says 200 "sucesso" only after the sale, every line
// with its complements and ingredients, the address and the totals were committed; otherwise
// nothing was written and the message says which part failed. Orders for one tab (or one sale)
// are written one after the other, so two phones posting to tab 12 at the same moment both land
// in the same open sale and its total is always the sum of its lines.
//
// The posted line ids (32 hexadecimal digits, as the web app makes them) name the rows: when an
// answer was lost and the phone sends the cart again, the lines already written are not written
// again, and a post whose lines are all there answers "sucesso" with the sale they are in. A
// cart that names its token (comercio.pedidotoken, 16 hexadecimal digits that begin each of its
// product line ids) is one order as a whole: a resend lacking a line an earlier send of it wrote
// is refused (409) and writes nothing.
//
// A customer's order (a person's login or a table's QR code) is written as an online order
// waiting for the counter (status 10, a sale of its own, on the table's tab number): it is
// neither printed nor added to the tab until the pending-orders window accepts it
// (decidirPedidoOnline). An employee's order goes straight into the tab's open sale, and after
// the commit its production tickets are handed to the print queue (impressaoZambrel.h) when
// "Imprimir Novos Pedidos?" is ticked; the answer waits a short bound for their first try and
// says when the kitchen did not get them (or their try had not ended by then).

struct RespostaPedido
{
    int status = 200; // HTTP status
    int code = 200;   // the web app's code
    QString mensagem;
    QString comercioid;
    // The order waits for the counter's approval (a customer's or a table's): the web app says so.
    bool aguardando = false;
    // The kitchen's print of this order when it did not go out: failed (the order is saved, not
    // printed) or not tried to the end within the answer's bound.
    SituacaoImpressao impressao;
};

RespostaPedido gravarPedidoZambrel(const QJsonObject& corpo, const DadosToken& quem);

void uSetPedido(const httplib::Request& req, httplib::Response& res);

// GET /pedido_chegou?pedidotoken=…: whether the order of that cart token arrived, for the web app
// whose send was cut before it lets the cart be edited (conferirChegadaPedido, funcaoPedidoComanda.h):
// {"code": 200, "chegou": bool, "comercioid": the sale, "comanda": n}, with "escrevendo": true while
// a send of it is still being written (asked again then); "chegou": false only once the token
// can no longer be written. Where it went is told to the staff and to the token's own person
// (a customer's sale, a table login's own orders); anyone else gets 403.
void uPedidoChegou(const httplib::Request& req, httplib::Response& res);

// Writes on one sale are serialised by this lock, held while it lives: the tab's number for a
// sale on a tab (so the search for the tab's open sale and its writes are one step), else the
// sale's id. Two tabs never share a lock.
class TravaVendaZambrel
{
public:
    TravaVendaZambrel(int comanda, const QString& comercioId);

private:
    TravasPorChave::Guarda m_guarda;
};
