#pragma once
#include "servers/velmora/paginaMovel.h"

#include <httplib.h>

#include "servers/comum/impressaoServidor.h"
#include "servers/comum/travasChave.h"

#include <QString>

// POST /salvarpedido: the cart of the catalogue page saved into the open sale of its tab.
//
// The form carries the tab number, the identification and, per cart line, "produtoid[]",
// "precoid[]", "descricao[]", "quantidade[]" and "agrupamento[]" (read by name). The orders of
// one company's tab are written by one writer at a time, in the order they came, under the
// tab's lock, so two phones sending for the same tab at once end in one sale: the open sale
// found or created, one line per cart line with the price's values and its ingredient lines,
// and the totals. The orders queued when a writer takes its turn share its transaction; when
// one of them is refused, each is written in a transaction of its own, so the refusal stays
// that order's. Nothing is written for an order without a tab number (0 is no tab), with an
// unknown price or a quantity out of range; the waiter is told why. Once the order is committed
// the new lines' production tickets are handed to Velmora's print queue, and the answer waits a
// short bound for their first try: a ticket that failed (or whose try had not ended by then) is
// said in Zambrel's words.
//
// Each cart page carries a one-time order token (campoTokenPedido): a double tap or a resend
// after a lost answer posts the same cart with the same token. Each line's id is worked from
// the token, the waiter and the line itself, so the lines an earlier send wrote are known by
// their own ids and only the others are written (the drink added before sending again goes to
// the kitchen; the rest is not written twice); a cart whose lines are all written answers as
// the first send did. A token whose lines went to another tab is refused with a message, and so
// is a resend that lacks a line an earlier send of it wrote (the cart rule, funcaoPedidoComanda.h).
// The check holds across restarts and needs no list.
// The session's person is read with the order, in its transaction (conferirAcessoMovel with
// pessoaNaGravacao before it): a person no longer active, or whose password changed since the
// login, writes nothing, and encerrada gets the message with which the caller ends the session.
QString uMovelSalvarPedido(const httplib::Request& req, const UsuarioMovel& usuario, const QString& enderecoCliente,
                           QString* encerrada);

// Whether the order of that token (the waiter's) arrived, for the page whose send was cut
// before it lets the cart be edited (conferirChegadaPedido, funcaoPedidoComanda.h): {"chegou":
// bool, "comanda": n, "venda": id} as JSON, with "escrevendo": true while a send of it is still
// being written; "chegou": false only once the token can no longer be written. An unreadable
// database is {"erro": text}.
QByteArray movelPedidoChegou(const QString& tokenPedido, const UsuarioMovel& usuario);

// The orders of a company's tab being written or waiting to be, now. The orders of one tab go
// in the order they came; kEscritoresPedidosMovel writers at most write at a time, and those
// waiting when a writer takes its turn, of its tab or of tabs no other writer holds, are written
// with it in one transaction.
int pedidosNaComandaMovel(const QString& empresa, int comanda);
inline constexpr int kEscritoresPedidosMovel = 4;

// Velmora's print queue (impressaoServidor.h): the production tickets of each order's new lines,
// read and printed on its own thread, as Zambrel's.
FilaImpressaoServidor& filaImpressaoMovel();

// The cart form's hidden field with a new order token.
QString campoTokenPedido();
inline constexpr const char* kCampoTokenPedido = "pedidotoken";

// The lock of a company's tab, held while it lives: the order saving and the payment of the
// tab's sale take it, so a payment never closes a sale while an order for it is being written.
class TravaComandaMovel
{
public:
    TravaComandaMovel(const QString& empresa, int comanda);

private:
    TravasPorChave::Guarda m_guarda;
};
