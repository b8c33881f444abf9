#pragma once
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "core/text/formato/funcaoMoeda.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The sequences of a sale document ("comercios" and its "comerciositens"), one way for every
// channel that writes one: the sale window, the point of sale, self-service, quick sale, the
// tabs, both order servers, lodging and the purchase import. Each step runs inside the
// caller's transaction on db (the channel decides what goes with it: a payment, a stock pass),
// and a channel's own difference is an option here, never a second copy of the step.
//
// The header of a new document is built here alone, from the named origins below, its opening
// time from the database server's clock (agoraDoBanco): stations whose clocks disagree would
// otherwise order sales before the counts and closings they came after.

// Where a document was opened ("comercios"."origem"): stored texts that reports and the other
// programs read as they stand.
inline constexpr const char* kOrigemDocumentoDesktop = "DESKTOP";         // sale window, tabs, import
inline constexpr const char* kOrigemDocumentoVendaRapida = "COMPUTADOR";  // quick sale
inline constexpr const char* kOrigemDocumentoAutoAtendimento = "AUTO";    // self-service station
inline constexpr const char* kOrigemDocumentoPDV = "DESKTOP-PDV";         // point of sale
inline constexpr const char* kOrigemDocumentoMovel = "MOVEL";             // Zambrel and Velmora

// What a channel gives for a new document. Every other column of the header is the one rule:
// subtipo 0, zero amounts, open, no delivery, the selected company and property, the logged
// employee, opened now by the server's clock.
struct AberturaDocumento
{
    QString id; // empty: a new one
    const char* origem = kOrigemDocumentoDesktop;
    int tipo = kTipoComercioVenda;
    int subtipo = 0;
    QString identificacao;
    int comanda = 0;
    QString pessoaId;
    int entregaTipo = 0;
    std::optional<QString> funcionarioId; // absent: the logged employee
    std::optional<QString> empresaId;     // absent: the selected company
    std::optional<QString> imovelId;      // absent: the selected property
    QDateTime abertura;                   // not valid: now, by the server's clock
    // Opened only to take its lines and set waiting (a customer's order for the counter to
    // accept) before its transaction ends: no one sees it open, so it holds no tab.
    bool aguardaAceite = false;
    // Columns a channel fills beyond the header (a quick sale stored finished, the invoice key
    // of an imported purchase); they replace the header's own.
    QVariantMap outras;
};

// The header row of a new document, not written: for a record window that posts it itself.
QVariantMap cabecalhoDocumento(const QSqlDatabase& db, const AberturaDocumento& a);

// A tab holds one open sale of its company. Every write that makes an open sale on a tab
// number (a new one, one moved onto the tab) first takes the tab's own row ("comandastravas")
// in the caller's transaction, so that a second one on that tab at once, on any station or
// server, waits for this one's end and runs again, and then looks at the tab there: outra is
// another open sale on that tab (not alemDe), empty when the tab is free. False with erro on a
// database error or a row held for the whole wait.
bool outraVendaNaComanda(const QSqlDatabase& db, const QString& empresaId, int comanda, const QString& alemDe,
                         QString* outra, QString* erro = nullptr);
QString mensagemComandaComVenda(int comanda);

// Inserts the header, inside the caller's transaction. Its id; empty with erro. An open sale
// on a tab that already has one is not inserted (outraVendaNaComanda): erro is
// mensagemComandaComVenda and abertaNaComanda the sale already there.
QString abrirDocumento(const QSqlDatabase& db, const AberturaDocumento& a, QString* erro = nullptr,
                       QString* abertaNaComanda = nullptr);

// How lines already built (montarLinhaComercio) go into an open document.
struct OpcoesLinhasDocumento
{
    // The employee of the ingredient lines; empty: the logged one.
    QString funcionarioId;
    // The ingredients of every price, read once for the whole order (lerIngredientesPrecos).
    const IngredientesLidos* ingredientes = nullptr;
    // False when the document's stock pass is the caller's next step anyway (a quick sale stored
    // finished): the reopened-document pass would write the same movements twice.
    bool acompanharEstoqueReaberto = true;
    // The amounts the document's totals start from, read by the caller in this transaction under
    // the tab's lock (an order server, whose tabs gather thousands of lines): the totals stored
    // are that base plus the new lines. None: they are read from the stored lines.
    std::optional<BaseTotaisComercio> base;
    // The automatic fee by the settings as they stand now instead of the stored one (an order
    // tab's writer: gravarTotaisComercio).
    bool taxaAtual = false;
};

// A product line and what comes with it.
struct LinhaDocumento
{
    QVariantMap campos;          // the row, as montarLinhaComercio builds it
    bool comInsumos = true;      // false: its ingredients are already taken off (a quick sale's line)
    QStringList insumosMantidos; // with somenteMantidos, only these ingredient prices
    bool somenteMantidos = false;
    // Whether its item keeps stock, when the writer read it with the price; none: taken as yes.
    std::optional<bool> controlaEstoque;
    // The employee of its ingredient lines when not the options' (lines of several people's
    // orders written together).
    QString funcionarioInsumos;
    // The quantity its ingredients are consumed for, when not the line's own (the header of a
    // unit divided between flavours holds none).
    std::optional<double> quantidadeInsumos;
};

// The one writer of a document's lines: the lines with their ingredient lines, and the
// document's totals, inside the caller's transaction, so that whatever channel wrote them the
// stored total is the sum of the lines it committed with. The lines go in as few statements as
// the server takes (the ingredients are read first). A reopened document (its lines already
// moved stock) has its movements written again from its lines, so a line added to it moves its
// stock at once, whichever channel added it; lines that move no stock (their items and
// ingredients keep none, as far as the writer told and the ingredients read say) leave the
// movements as they are, without the read of the document's lines that asks whether it was
// reopened. A document that is not open keeps the amounts its channel stored with it. False
// with erro; the caller rolls back.
bool adicionarLinhasDocumento(QSqlDatabase& db, const QString& comercioId, const QList<LinhaDocumento>& linhas,
                              const OpcoesLinhasDocumento& opcoes = {}, QString* erro = nullptr);

// The invoice models a sale is finished with.
inline constexpr int kModeloNFCe = 65;
inline constexpr int kModeloNFe = 55;

// What the finish a sale's invoice leads to lets go unpaid (finalizarComercio with
// OpcoesFinalizar::tolerancia): the counter's ten cents, wider than the invoice's own check
// (to the cent), so a sale that check passes is never refused by the finish.
inline constexpr double kToleranciaNotaFiscal = kToleranciaQuitacaoBalcao;

// The checks before a sale's invoice, the same for the sale window and the counter, on the sale
// as stored: it has lines; a sale's payments reach what its invoice charges to the cent (the
// assembly's rule against vNF), and (until it holds its access key) nothing was paid above it.
struct SituacaoNotaFiscal
{
    int tipo = kTipoComercioVenda;
    int linhas = 0; // active lines, ingredient consumption left out
    double total = 0;
    // What the invoice charges (vNF) when it is more than the sale (an NF-e's ST); 0: the total.
    double totalNota = 0;
    double totallancado = 0;
    QString chavenfe;
    int status = kStatusComercioAberto;
    bool existe = false; // read from the database
};
enum class RecusaNotaFiscal { Nenhuma, SemItens, PagamentoIncompleto, PagamentoExcedente };
RecusaNotaFiscal conferirNotaFiscal(const SituacaoNotaFiscal& s, QString* mensagem = nullptr);
// The stored sale as conferirNotaFiscal reads it; false with erro when it is missing or unreadable.
bool lerSituacaoNotaFiscal(const QSqlDatabase& db, const QString& comercioId, SituacaoNotaFiscal* s, QString* erro = nullptr);

// How a channel finishes a sale with its invoice.
struct FinalizacaoComNota
{
    int modelo = kModeloNFCe;
    // The channel's finish of an open sale, with its own questions and messages (the window's
    // form, the counter's finalizarComercio), given the model to pass on as
    // OpcoesFinalizar::modeloNota: the finish checks the invoice's assembly on the sale as its
    // transaction holds it and marks the invoice pending in its commit. False stops before the
    // emission. Empty: an open sale is not finished here (a return invoice).
    std::function<bool(int modeloNota)> finalizar;
    // After the fiscal checks ran, passed or not: they store the sale's operation on it, which a
    // window showing the sale reads again.
    std::function<void()> aposVerificacoes;
    // The sale's checks refused it (the user was told): the window shows what to complete.
    std::function<void(RecusaNotaFiscal)> recusada;
};
enum class ResultadoNotaFiscal {
    Emitida,    // the emission authorised the invoice
    NaoEmitida, // the emission ran and did not: the sale stays finished, its invoice pending
    Parada,     // nothing was sent: no fiscal documents, the sale missing, a check or the finish refused
};

// Finishes the sale and issues its invoice, in that order, one way for the sale window and the
// counter: the sale's checks (conferirNotaFiscal, on the stored sale) and the fiscal checks
// (ganchosVendas().prepararNotaFiscal) before anything changes, so a sale they refuse stays
// open; then the channel's finish of an open sale, which checks the invoice's assembly
// without a number (ganchosVendas().conferirMontagemNotaFiscal) on the sale as its own
// transaction holds it and commits the pending mark with the finish; then the emission
// (ganchosVendas().emitirNotaFiscal). A finished sale is never opened again by a failed
// emission: paid and with its stock moved, it waits with its invoice pending. A sale that holds
// its access key already only goes to the emission again (its checks ran when it was issued,
// and they would rewrite its operation). The sale is stamped afterwards, so the invoice's data
// travels with the next upload. Without the fiscal documents in this installation the user is
// told and nothing changes.
class QWidget;
ResultadoNotaFiscal finalizarComNotaFiscal(QWidget* pai, const QString& comercioId, const FinalizacaoComNota& f);
