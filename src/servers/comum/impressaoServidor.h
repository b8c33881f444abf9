#pragma once
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/impressao/funcaoImpressoraCupom.h"

#include <QString>

#include <chrono>
#include <functional>

// The servers print with nobody at their screen. A request hands the print to a queue, which one
// thread of the program works through with a database connection of its own; an order's answer
// waits at most a short bound for its print's first try, so the waiter hears of this order's
// ticket failing and no printer holds a phone for longer. A print that fails (a printer stopped,
// out of paper, unreachable) is logged and tried again later; the order is already saved, and
// its lines keep impresso 0 until their ticket really went out, so nothing is lost or printed
// twice. Until then the queue tells why the sale's last try failed, for its tab's view.

// The production tickets of the sale's lines not printed yet, one per production place, on the
// printer chosen for that place in impressoracupom.ini (a place without one prints nothing and
// is no error; a shop without any returns at once, reading nothing). aviso, when given, is
// called once just before the first ticket goes out. False with the reason in erro when a
// printer refused, or when a ticket the queue took was not printed within
// kEsperaTrabalhoImpressaoMs (the printer switched off or unreachable): its lines stay unprinted
// (the counter's tab card tells so at once) and are not sent again, by this program or another
// of the shop, while a print system still holds that ticket: the database holds it with its
// lines (funcaoImpressoesProducao.h), and the next try of a program of the same print system
// asks what became of it and marks them once it printed. The lines of a ticket that printed are
// marked printed even when another place's failed.
inline constexpr int kEsperaTrabalhoImpressaoMs = 1500;
bool imprimirProducaoNovosServidor(const QString& comercioId, const std::function<void(const QString&)>& aviso = {},
                                   QString* erro = nullptr);

// The text options of a receipt or ticket of that kind on the printer of those settings.
OpcoesCupom opcoesCupomServidor(const ConfigImpressoraCupom& c, const QString& tipodeimpressao);

// A text of the receipts on a printer queue, as the desktop sends it: ESC/POS on a queue marked
// thermal, the page drawn in the font chosen for that origin otherwise (through the receipt
// printing, ganchosVendas().imprimirTextoPagina; a program without it cannot print pages).
// trabalho, when given, gets the job's number, of a raw ticket or a drawn page alike (0 from a
// page hook that keeps none).
bool enviarTextoImpressoraServidor(const QString& fila, const QString& origem, const QString& texto, int colunas,
                                   const QString& titulo, QString* erro = nullptr, int* trabalho = nullptr);

// What became of the print of one sale: asked and not tried yet (nor tried again since new lines
// were asked), and why its last try failed while it waits for the next one.
struct SituacaoImpressao
{
    bool aguardando = false;
    QString falha;
    // The places whose ticket is held, by name (nomearLocaisRetidos): each is named to the waiter.
    QStringList locais;
};

// The sale's places whose ticket is held (lines not printed at a place set to print), read only
// when the print failed or is still being tried: s.locais.
void nomearLocaisRetidos(SituacaoImpressao* s, const QString& comercioId);

// What the waiter reads of the print of the order just sent (recemEnviado) or, in the tab, of the
// tab's last order, naming every place whose ticket is held: empty when the print went out (or
// there was none to do).
QString avisoImpressaoPedido(const SituacaoImpressao& s, bool recemEnviado = true);

class FilaImpressaoServidor
{
public:
    // What one print does: its kind (the server's own), the sale, and whether the delivery
    // receipt follows. False with the reason in erro: tried again later.
    using Trabalho = std::function<bool(int tipo, const QString& comercioId, bool comEntrega, QString* erro)>;
    explicit FilaImpressaoServidor(Trabalho trabalho);
    virtual ~FilaImpressaoServidor();
    FilaImpressaoServidor(const FilaImpressaoServidor&) = delete;
    FilaImpressaoServidor& operator=(const FilaImpressaoServidor&) = delete;

    // Starts the worker once; pedir() starts it too.
    void iniciar();
    // Lets the worker finish the print in hand and end; what is still queued is dropped (the
    // lines stay unprinted for the next print of their sale).
    void parar();

    // Queues a print and returns at once. A print already queued for that sale and kind is
    // not queued twice.
    void pedir(int tipo, const QString& comercioId, bool comEntrega = false);

    // For the windows and the tests: prints waiting (also those waiting to be tried again).
    int pendentes() const;
    // Waits until nothing is queued and nothing is being printed, or the time ran out. Prints
    // waiting for a retry count as queued.
    bool aguardarVazia(std::chrono::milliseconds limite);
    // Prints that failed at least once and how many succeeded since the start.
    qint64 falhas() const;
    qint64 concluidas() const;
    // The print of that kind for that sale: waiting for its try, or failed and waiting for the
    // next one; nothing once it went out.
    SituacaoImpressao situacao(int tipo, const QString& comercioId) const;
    // Waits until the print of that kind asked last for that sale has been tried (it went out or
    // failed), at most the answers' bound (2 s; tests change it): what an order's answer tells
    // the waiter.
    SituacaoImpressao aguardarTentativa(int tipo, const QString& comercioId);
    void definirEsperaResposta(std::chrono::milliseconds limite);

    // The wait before the n-th retry of a print (2 s, doubling, at most 60 s); tests shorten it.
    void definirEsperaRepeticao(std::function<std::chrono::milliseconds(int tentativa)> espera);

private:
    struct Estado;
    Estado* d;
};
