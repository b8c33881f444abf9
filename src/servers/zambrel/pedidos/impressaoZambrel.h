#pragma once
#include "servers/comum/impressaoServidor.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// Zambrel prints with nobody at its screen: the production tickets of new order lines, the
// receipt of a delivery order and the receipt of a sale closed by its payment, through its print
// queue (the servers' queue, impressaoServidor.h): an order's answer waits for its print's first
// try only up to the queue's bound.
//
// The switches are the server window's boxes, kept in config-local.ini [ConfigsCheckboxs]:
//   checkPedidosOnlineImpressaoAutomatica   "Imprimir Novos Pedidos?"       production tickets
//   checkPedidosOnlineImprimirCupomEntrega  "Imprimir Cupom p/ Entregas?"   receipt of orders without tab
//   checkPedidosOnlineImprimirCupom         "Imprimir Cupom ao Finalizar?"  receipt of a closed sale
// The printers are those chosen for each origin in impressoracupom.ini (a production place's id,
// "Entrega", "CupomNaoFiscal0"); an origin without a printer prints nothing and is no error.
// Each job goes out as the desktop sends it: ESC/POS on a queue marked thermal, the drawn page
// otherwise.

struct OpcoesImpressaoZambrel
{
    bool imprimirNovosPedidos = false;
    bool imprimirCupomEntregas = false;
    bool imprimirCupomFinalizar = false;
};
OpcoesImpressaoZambrel lerOpcoesImpressaoZambrel();
bool gravarOpcoesImpressaoZambrel(const OpcoesImpressaoZambrel& o);

// One print, done on the calling thread (the queue's worker calls these). False with the
// reason in erro when a printer refused; what went out is kept (lines of a ticket that printed
// are marked printed even when another place's failed).
bool imprimirProducaoPedidoZambrel(const QString& comercioId, QString* erro = nullptr);
// The customer's receipt on the printer of that origin. True without printing when the origin
// has no printer chosen or the sale has neither lines nor entries.
bool imprimirCupomZambrel(const QString& comercioId, const QString& origem, QString* erro = nullptr);

// The receipt text of a sale as the printer of that origin lays it out (what the pending-orders
// window shows); empty when the sale has neither lines nor entries, or on a read error (erro).
QString textoCupomZambrel(const QString& comercioId, const QString& origem, QString* erro = nullptr);

// Called on the printing thread just before the tickets of a sale that has new lines for a
// production place go out (the server window plays its sound there). Set once at start.
void definirAvisoImpressaoZambrel(std::function<void(const QString& comercioId)> aviso);

enum class TipoImpressaoZambrel {
    Producao,      // the tickets of the sale's new lines, then (with comEntrega) the delivery receipt
    CupomFinalizar // the receipt of a closed sale on "CupomNaoFiscal0"
};

// Zambrel's queue (impressaoServidor.h): the production tickets and receipts above.
class FilaImpressaoZambrel : public FilaImpressaoServidor
{
public:
    static FilaImpressaoZambrel& instancia();
    void pedir(TipoImpressaoZambrel tipo, const QString& comercioId, bool comEntrega = false);

private:
    FilaImpressaoZambrel();
};
