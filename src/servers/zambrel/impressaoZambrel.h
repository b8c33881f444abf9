#pragma once
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// Zambrel prints with nobody at its screen: the production tickets of new order lines, the
// receipt of a delivery order and the receipt of a sale closed by its payment. A request never
// waits for a printer: it hands the print to the queue below, which one thread of the program
// works through with a database connection of its own. A print that fails (a printer stopped,
// out of paper, unreachable) is logged and tried again later; the order is already saved, and
// its lines keep impresso 0 until their ticket really went out, so nothing is lost or printed
// twice.
//
// The switches are the server window's boxes, kept in config-local.ini [ConfigsCheckboxs]:
//   checkPedidosOnlineImpressaoAutomatica   "Imprimir Novos Pedidos?"       production tickets
//   checkPedidosOnlineImprimirCupomEntrega  "Imprimir Cupom p/ Entregas?"   receipt of orders without tab
//   checkPedidosOnlineImprimirCupom         "Imprimir Cupom ao Finalizar?"  receipt of a closed sale
// The printers are those chosen for each origin in impressoracupom.ini (a production place's id,
// "Entrega", "CupomNaoFiscal0"); an origin without a printer prints nothing and is no error.
// The unattended server speaks to receipt printers only: every job is the text as ESC/POS.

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

class FilaImpressaoZambrel
{
public:
    static FilaImpressaoZambrel& instancia();

    // Starts the worker once; pedir() starts it too.
    void iniciar();
    // Lets the worker finish the print in hand and end; what is still queued is dropped (the
    // print finder of the sync cycle picks unprinted lines again at the next start).
    void parar();

    // Queues a print and returns at once. A print already queued for that sale and kind is
    // not queued twice.
    void pedir(TipoImpressaoZambrel tipo, const QString& comercioId, bool comEntrega = false);

    // For the window and the tests: prints waiting (also those waiting to be tried again), and
    // whether the worker is idle with nothing to do before the next retry.
    int pendentes() const;
    // Waits until nothing is queued and nothing is being printed, or the time ran out. Prints
    // waiting for a retry count as queued.
    bool aguardarVazia(std::chrono::milliseconds limite);
    // Prints that failed at least once and how many succeeded since the start.
    qint64 falhas() const;
    qint64 concluidas() const;

    // The wait before the n-th retry of a print (2 s, doubling, at most 60 s); tests shorten it.
    void definirEsperaRepeticao(std::function<std::chrono::milliseconds(int tentativa)> espera);

    FilaImpressaoZambrel(const FilaImpressaoZambrel&) = delete;
    FilaImpressaoZambrel& operator=(const FilaImpressaoZambrel&) = delete;
    ~FilaImpressaoZambrel();

private:
    FilaImpressaoZambrel();
    struct Estado;
    Estado* d;
};
