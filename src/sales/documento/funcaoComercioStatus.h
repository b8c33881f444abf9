#pragma once
#include "core/data/statusComercio.h"
#include "core/text/formato/funcaoMoeda.h"
#include "sales/ganchosVendas.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The status and type changes of a sale document: finalising, cancelling, reopening and
// turning a quote or purchase request into a sale or purchase. Each change and the stock pass
// it drives are written in one transaction, after every check passed: a refused or failed
// change leaves the document and its stock movements as they were. The user is asked and told
// through mensagens(); the caller (the sale window, the point-of-sale screen, the servers)
// reloads the document afterwards.

enum class ResultadoComercio {
    Concluido,
    Ignorado,          // nothing to do for this document (wrong type or status)
    Recusado,          // no right, or the user answered "no"
    PagamentoPendente, // a sale or purchase with more than the tolerance still unpaid
    SemItens,          // neither lines nor entries
    TotalNegativo,     // a sale whose total is below zero
    SemImovel,         // no property, and none was picked
    PagoAcimaCartao,   // a sale that received more than its total, by card (excessoCartao)
    PagoAcima,         // a sale that received more than its total and the tolerance, beyond the change booked
    NotaRecusada,      // the assembly of the invoice the finish leads to refused the sale as the finish held it
    Falhou,            // not found or a database error (the user was told)
};

// The one check every status change of a document makes, inside the transaction that writes
// it: the document's row taken (tomarVenda) and read as it stands then, never a figure read
// before. A change the user was asked about goes on only while the row still holds what the
// question was about.
struct ComercioTomado
{
    bool existe = false;
    int tipo = 0;
    int status = 0;
    int comanda = 0;
    QString empresaid;
    QString imovelid;
    QString chavenfe;
};
// False with erro on a database error or a document another station holds
// (mensagemVendaOcupada()); a missing document is taken as existe = false.
bool tomarComercio(const QSqlDatabase& db, const QString& id, ComercioTomado* c, QString* erro = nullptr);
// What the question was about: the status the document had and its invoice key, each when given.
struct ComercioVisto
{
    std::optional<int> status;
    std::optional<QString> chavenfe;
};
// Empty while the document taken still stands as it was seen; else what became of it meanwhile,
// in the user's words ("foi finalizada por outra estação").
QString comercioMudouDesde(const ComercioTomado& agora, const ComercioVisto& visto);

struct OpcoesFinalizar
{
    // The property switcher, for a document without a property: answers the picked id
    // (empty: none picked). Without it a document without property is refused.
    std::function<QString()> escolherImovel;
    // The station's property, taken without asking by a document that has none (a screen with
    // no property box of its own, as a sale opened now would take it); empty: ask.
    QString imovelDaEstacao;
    // What may stay unpaid: the figure of the check that led here (the counter's buttons and
    // the invoice's checks take kToleranciaQuitacaoBalcao), so that nothing they passed is
    // refused by the finish.
    double tolerancia = kToleranciaQuitacaoDocumento;
    // The model of the invoice the finish leads to (kModeloNFCe, kModeloNFe), 0: none. Its
    // assembly is checked on the sale as the finish's transaction holds it, and its pending
    // mark is written in that commit.
    int modeloNota = 0;
};

// Finalises an open document, every check made by finalizarComercioConferido inside the
// transaction that finishes it: the property question, when asked, comes between two runs of
// it, so an order that landed while it was open is seen. The user is told why it was refused.
ResultadoComercio finalizarComercio(const QString& id, const OpcoesFinalizar& opcoes = {});

// The one checked finish of every channel (the sale window and the counter through
// finalizarComercio, the quick sale, the order servers' payments through
// fecharVendaPagaNaTransacao), inside the caller's transaction, on what it reads there (the
// sale's row taken first, tomarComercio): the totals stored again from the lines (with the fee
// by the rule as it stands when taxaAtual), then a sale below zero refused, then sales and purchases paid within tolerancia,
// then lines or entries, then the property. Only when every check passed: status 1,
// fechamento by the database server's clock and the stock movements of its lines made active.
// A refusal stores nothing but the totals. False with erro on a database error (the caller
// rolls back); *resultado is Concluido, Ignorado (not open), TotalNegativo,
// PagamentoPendente, PagoAcimaCartao (a sale paid beyond its total and the tolerance with a
// card among its entries: the card's excess is undone first), PagoAcima (paid beyond it in
// cash with no change booked for it: a line removed after the payment), SemItens, SemImovel
// or NotaRecusada (with modeloNota: the invoice's assembly refused the sale, last of all).
// With modeloNota the invoice is marked pending (ganchosVendas().marcarNotaPendente) in the
// same transaction as the finish.
struct DetalheFinalizar
{
    double total = 0;   // the sale's total as stored by the finish
    double lancado = 0; // its entries, the change taken off
    QString recusaNota; // the assembly's refusal
};
struct ConferenciaFinalizar
{
    double tolerancia = kToleranciaQuitacaoDocumento;
    // The cents left unpaid within the tolerance booked as the document's discount (its totals
    // stored again), so that its total is what came in and the register balances.
    bool abaterFalta = false;
    bool taxaAtual = false;
    // A document without property takes this one; none either: refused when exigirImovel.
    QString imovelId;
    bool exigirImovel = true;
    int modeloNota = 0;
    DetalheFinalizar* detalhe = nullptr; // filled when given
};
// The message of a sale paid above its total with no change booked for the excess.
QString mensagemPagoAcima(const DetalheFinalizar& d);
bool finalizarComercioConferido(QSqlDatabase& db, const QString& id, const ConferenciaFinalizar& c,
                                ResultadoComercio* resultado, QString* erro);

// Asks first; after "Sim" the document becomes cancelled (-1) with every stock movement of it
// cancelled, in one transaction. A sale with an issued invoice goes through the invoice
// cancellation first (ganchosVendas().cancelarNotaFiscal) and is cancelled as soon as the tax
// authority confirmed it, while that window is still open; otherwise it stays as it was
// (Recusado). A mark written before the invoice's cancellation is sent (table
// "fiscalcancelamentos") is removed with the sale's cancellation, so that a program ended in
// between leaves it for concluirCancelamentosComNota. A sale whose invoice is known cancelled
// already is cancelled without a second cancellation of it. Runs again on a cancelled
// document. Each transaction takes the sale's row and goes on only while it still has the status
// and invoice key the question was asked on: a sale finished, invoiced or cancelled by another
// station meanwhile is left as it is, and the user told how it changed (Recusado).
// With comLancamentos the document's entries are cancelled in the same transaction (a list
// cancelling a sale for good); the sale window leaves them, since reopening takes them back.
ResultadoComercio cancelarComercio(const QString& id, bool comLancamentos = false);
// The lines a cancellation adds when the sale's confirmed entries stay: their total, that they
// still count in the register and where they are cancelled; empty without entries.
QString avisoLancamentosMantidos(const QSqlDatabase& db, const QString& id);

// What a sale becomes once its invoice's cancellation is confirmed: cancelled itself (the sale
// window), or kept finished (its stock and cash stand) without the cancelled document and
// marked for a new one (the invoices' explorer).
enum class DestinoNotaCancelada { CancelarVenda = 0, NovaNota = 1 };

// The one cancellation of a sale's invoice, whichever window asks for it: the mark first (table
// "fiscalcancelamentos", with what the sale becomes), then the invoice's cancellation through
// ganchosVendas().cancelarNotaFiscal; the moment the authority confirmed it the sale follows, in
// one transaction with the mark's removal (*seguiu). Refused or never sent (Autorizada), the
// mark goes; unanswered (Incerta), or confirmed with the sale's part failed, it stays for
// concluirCancelamentosComNota, which settles it by the invoice's situation. Nothing is sent
// when the mark could not be written (Autorizada, the reason in erro). Tells nobody. NovaNota
// keeps for a new document only a sale finished with that key, as it stands when the
// cancellation is confirmed (*novaNota); any other only loses the mark.
// With visto (what the caller's question saw of the sale), the mark is written, and the sale
// follows, only while the sale taken in each of those transactions still stands so: otherwise
// *recusa says how it changed (comercioMudouDesde), nothing is sent when the mark was refused
// (Autorizada), and a sale changed while the authority cancelled its document only loses the mark.
// The sale follows a confirmed cancellation only while it holds that key, in any case.
SituacaoNotaVenda cancelarNotaFiscalDaVenda(const QString& id, const QString& chave, DestinoNotaCancelada destino,
                                            bool comLancamentos, bool* seguiu, QString* erro = nullptr,
                                            bool* novaNota = nullptr,
                                            const std::optional<ComercioVisto>& visto = std::nullopt,
                                            QString* recusa = nullptr);
// The invoices' explorer's cancellation of a sale's document: the same, the sale kept for a new
// document; true once the authority confirmed and the sale, finished with that key, was marked
// for a new one. A document known cancelled already is not sent again (the operator is told);
// a sale not finished with it gets no mark and no new document. Tells the operator what is
// left otherwise.
bool cancelarNotaFiscalMantendoVenda(const QString& id, const QString& chave);

// The sales whose invoice's cancellation was sent and whose own cancellation did not follow
// (the program ended, or the authority had not answered): each invoice's situation is asked
// (ganchosVendas().situacaoNotaFiscal, consulting the authority), a cancelled one's sale follows
// as its mark says (cancelled as cancelarComercio would, or marked for a new document), a
// standing one's mark removed, an unknown one's kept.
// Of one sale when comercioid is given. Blocks while the emitter is asked; tells nobody.
struct ResumoCancelamentosComNota
{
    int concluidos = 0; // sales cancelled now
    int novasNotas = 0; // sales kept and marked for a new document now (the explorer's)
    int pendentes = 0;  // still waiting on their invoice's situation
    QString erro;
};
ResumoCancelamentosComNota concluirCancelamentosComNota(const QString& comercioid = {});
// Whether the sale has such a mark, without asking anybody (false also on a database without
// the marks).
bool cancelamentoComNotaPendente(const QString& comercioid);
// What the operator is told of it; empty when there is nothing to tell.
QString textoCancelamentosComNota(const ResumoCancelamentosComNota& r);

// Inside the caller's transaction: every entry of the document that is not cancelled yet
// becomes cancelled (-1), stamped for upload.
bool cancelarLancamentosDoComercio(QSqlDatabase& db, const QString& comercioId, QString* erro);

// The number of the sale's invoice attempt that is not settled yet (pending: sent or refused,
// not known authorised), 0 when none (also on a database without the attempts).
int numeroNotaSemResposta(const QSqlDatabase& db, const QString& comercioid);

// Asks, then reopens a finalised or cancelled document: status 0 and its lines' stock
// movements active again, together, only while the row taken in that transaction still has the
// status and key the question was asked on (Recusado, the user told, otherwise). A sale with an invoice attempt not settled is asked about
// with the reason: an authorisation that comes later does not land on the reopened sale. A sale
// finished with an authorised document (its key, not known cancelled) is never reopened under
// it: the operator is told so (mensagemVendaSobNota) and offered the document's cancellation
// (cancelarNotaFiscalMantendoVenda), after which the sale, kept for a new document, reopens.
ResultadoComercio reabrirComercio(const QString& id);
// The reopening itself, inside the caller's transaction, for a caller that asked and checked
// already (the sale window after its question, the stay's check-out putting its lodging charge
// into the stay's sale). It decides on the sale's row taken here: only a sale still in
// statusVisto (the status the caller saw) and not under an authorised document reopens; false
// with erro saying why otherwise. A sale on a tab reopens only while the tab has no other open
// sale (outraVendaNaComanda): false with mensagemComandaComVenda, outraNaComanda that sale.
bool reabrirComercioNaTransacao(QSqlDatabase& db, const QString& id, QString* erro, QString* outraNaComanda = nullptr,
                                int statusVisto = kStatusComercioFinalizado);
// What a sale under its authorised document says to whoever would change it.
QString mensagemVendaSobNota(const QString& chave, int numero);

// Asks, then turns an open quote into a sale or an open purchase request into a purchase;
// lines, entries and amounts stay, and the new document is finished as any other (its right,
// payment and checks). The employee must hold "Iniciar " + the new document's title first. A
// closed document is refused with the message to reopen it, also when another station closed
// it after it was read (checked on the row held in the conversion's transaction). Answers the
// new type, or -1 when nothing changed.
int converterComercio(const QString& id);

// Stamps the document (dataupdate, sincronizado = 0) so what happened to it in a window goes
// to the cloud with the next upload. Errors are swallowed.
void marcarComercioParaEnvio(const QString& id);

// Whether financial entries may be written: the administrator and a session with a working
// cash register pass; otherwise the register chooser (ganchosVendas().escolherCaixa) is
// shown, and a chosen register becomes the session's. None chosen: the user is told, false.
bool verificarCaixaSelecionado();
// The same without the administrator's pass, with the caller's chooser (it answers a
// register's id, or nothing).
bool exigirCaixaDaSessao(const std::function<QString()>& escolherCaixa);
