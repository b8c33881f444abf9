#pragma once
#include "core/data/statusComercio.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Online orders waiting for the counter: sales (tipo 0) of the selected company with status
// 10, which the web app or the cloud wrote. The counter accepts one (it becomes an open sale,
// status 0) or refuses it (cancelled, -1).
//
// A status is changed only while the order still waits: the write compares and sets, so an
// order that another station, the cloud or a second click already handled keeps its newer
// status and the click reports that instead of overwriting it.

struct PedidoPendente
{
    QString id;
    QDateTime abertura;
    QString identificacao;
};

// Whether any order waits (one indexed lookup). False with erro on a read error.
bool existePedidoPendente(QString* erro = nullptr);
// The newest orders first, at most limite. False with erro on a read error.
bool listarPedidosPendentes(QList<PedidoPendente>* pedidos, int limite = 10, QString* erro = nullptr);

// A slot's caption: "<k>° Pedido #<first five of the id, upper case> | <abertura> | <identificacao>".
QString tituloPedidoPendente(int posicao, const PedidoPendente& p);

enum class ResultadoPedidoPendente {
    Alterado,  // the order had status 10 and now has the new one
    JaTratado, // no order waits with that id any more (handled elsewhere, or removed)
    Erro,
};
// Sets status 0 (accept) or -1 (refuse, with its reason), stamped for upload, only while it is
// still 10, as the desktop's monitor decides (decidirPedidoOnline: an accepted table order joins
// its tab's open sale). vendaAceita: the sale whose new lines are to be printed.
ResultadoPedidoPendente alterarStatusPedidoPendente(const QString& comercioId, int statusNovo, QString* erro = nullptr,
                                                    const QString& motivo = {}, QString* vendaAceita = nullptr);

// Refuses, with one reason, every order still waiting on the tab of that waiting order (a
// photographed QR filling a table with orders is cleared in one step); an order without a tab
// is refused alone. Each is decided as alterarStatusPedidoPendente decides one: an order handled
// elsewhere meanwhile keeps its status. recusados: how many this call refused. False with erro
// on a database error (those refused before it stay refused).
bool recusarPedidosDaComanda(const QString& comercioId, const QString& motivo, int* recusados, int* comanda = nullptr,
                             QString* erro = nullptr);
