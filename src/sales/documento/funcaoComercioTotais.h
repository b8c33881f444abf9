#pragma once
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/statusComercio.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

#include <optional>

// The money of a sale document ("comercios"): the subtotal of its active lines, the discount,
// addition, freight and service fee on top, the total, and the amount its entries settled.
// The sale window, the point-of-sale screen and the order-tab server all add up here, so a
// document shows and stores the same amounts wherever it was closed.
//
// Rounding: line totals are stored rounded; the subtotal is their sum and the total that sum
// minus the discount plus the rest, each rounded once when stored. The automatic fee is
// rounded when it is put into the row, so the stored amounts add up to the stored total.

// The document statuses (kStatusComercioAberto ...) live beside the document kinds, in the
// stock's header, where the invoices read them too.

// Kinds of financial entries ("lancamentos"."operacao") that settle a document: credits and
// debits (kOperacaoCredito, kOperacaoDebito) and the term entries.
inline constexpr int kOperacaoContasPagar = kOperacaoPagar;
inline constexpr int kOperacaoContasReceber = kOperacaoReceber;


// The title of a document type ("Venda", "Compra", ...); "Venda" for an unknown type.
QString tituloComercio(int tipo);

// One financial entry of a document, as the settled amount reads it.
struct LancamentoComercio
{
    int operacao = 0;
    int status = 0;
    QString quitacaoid;
    double valor = 0;
};

// Amount settled: confirmed entries (status 1) that settle nothing else (no quitacaoid).
// Sales and quotes add receipts and subtract payments, purchases and purchase requests the
// reverse; other types settle nothing. Transfers, closings and balance credits never count.
double comercioTotalLancado(int tipo, const QList<LancamentoComercio>& lancamentos);

// The automatic service fee for the session's cover charge (taxaServicoCouvert): "fixo" and
// "porcentagem" on any document, "fixocomandas" and "porcentagemcomandas" only on an order tab
// (comanda > 0); anything else is no fee. The cover comes off the base when it is not larger
// than the subtotal. Rounded to the cent on the decimal figures, half up as the rest of the
// money (10 % of 225,75 is 22,58), not on the binary product.
double calcularTaxaServico(const QString& tipo, int comanda, double valor, double subtotal);
// The same with the cover charge given.
double calcularTaxaServico(const QString& tipo, int comanda, double valor, double subtotal, double couvert);

// The automatic fee's rule: its kind, value and cover charge (the session's, or the settings as
// they stand when a server stores a sale's totals).
struct RegraTaxaServico
{
    QString tipo;
    double valor = 0; // 0: no automatic fee; the stored one stays
    double couvert = 0;
};

// A line as the totals read it.
struct LinhaTotalComercio
{
    double vendatotal = 0;
    double compratotal = 0;
};

// The amounts of a document, as typed or stored, and its active lines.
struct EntradaTotaisComercio
{
    int tipo = 0;
    int comanda = 0;
    double desconto = 0;
    double acrescimo = 0;
    double frete = 0;
    double servico = 0;
    // The fee comes from calcularTaxaServico with the session's settings (the sale window
    // when its fee box is automatic); otherwise servico stays as given.
    bool taxaAutomatica = false;
    QList<LinhaTotalComercio> linhas;
    // With taxaAutomatica, the rule to apply; none: the session's.
    std::optional<RegraTaxaServico> regraTaxa;
    // The subtotal the document had stored when it was read (lerTotaisComercio and
    // lerTotaisComercioAcrescido fill it): what its stored fee was computed on.
    std::optional<double> subtotalGravado;
};

// Whether the fee stored with the document follows the rule: it is what the rule gives on the
// subtotal stored with it (a cent either way), or nothing was stored yet (no subtotal, or
// neither subtotal nor fee). A fee typed at the counter (0 on a delivery, or any other) does
// not, and stays as typed.
bool taxaSegueRegra(const EntradaTotaisComercio& e, const RegraTaxaServico& regra);

// The fee of every channel that writes an order tab's lines or payments (the order servers,
// the online orders' acceptance): the sale's automatic fee, computed from its lines by the
// settings as they stand now in the database, so a fee set at the counter counts from the next
// order on every server without a restart; a fee typed by hand (taxaSegueRegra false) stays.
// False with erro on a database error.
// lida: the rule as it stands now, read by the caller in this transaction; none: read here.
bool aplicarTaxaServicoAtual(const QSqlDatabase& db, EntradaTotaisComercio* e, QString* erro = nullptr,
                             const RegraTaxaServico* lida = nullptr);

struct TotaisComercio
{
    double subtotal = 0; // unrounded sum of the lines
    double servico = 0;  // the fee stored (rounded)
    double total = 0;    // unrounded
};

// Sales and quotes add the lines' sale totals, every other type their purchase totals.
TotaisComercio calcularTotaisComercio(const EntradaTotaisComercio& e);

// Reads the open document's amounts and its active lines (not ingredient consumption), the
// lines as one entry holding their sums. False when there is no open document with that id
// (erro empty) or on a database error (erro set).
bool lerTotaisComercio(const QSqlDatabase& db, const QString& id, EntradaTotaisComercio* e, QString* erro = nullptr);

// The amounts of an open document its totals start from, as a writer that adds lines read
// them from its row (the columns of colunasBaseTotaisComercio, in that order): the stored
// subtotal stands for the lines the document already held (the store that put them there
// stored it). Nothing in subtotal: never stored.
struct BaseTotaisComercio
{
    int tipo = kTipoComercioVenda;
    int comanda = 0;
    double desconto = 0;
    double acrescimo = 0;
    double frete = 0;
    double servico = 0;
    std::optional<double> subtotal;
};
// The columns, each after prefixo (an alias with its dot, or nothing), joined by commas.
QString colunasBaseTotaisComercio(const QString& prefixo = {});
inline constexpr int kColunasBaseTotaisComercio = 7;
// The base from the row q stands on, its columns from primeira on.
BaseTotaisComercio lerBaseTotaisComercio(const ConsultaPreparada& q, int primeira);
// The base of a sale the writer opens for the tab in its transaction: no lines, nothing on top.
BaseTotaisComercio baseTotaisVendaNova(int comanda);

// What lerTotaisComercio reads once the lines novas were added to the document, without reading
// its lines: the base plus novas. For writers that only add lines and store the totals in the
// same transaction (the order servers, whose tabs gather thousands of lines). base: as the
// writer read it in this transaction (its snapshot is the one the totals are stored in); none:
// read here, one row. A document whose subtotal was never stored has its lines read. False as
// lerTotaisComercio.
bool lerTotaisComercioAcrescido(const QSqlDatabase& db, const QString& id, const QList<LinhaTotalComercio>& novas,
                                EntradaTotaisComercio* e, QString* erro = nullptr,
                                const std::optional<BaseTotaisComercio>& base = std::nullopt);

// How gravarTotaisComercio reaches the amounts it stores.
struct GravacaoTotaisComercio
{
    // The amounts the totals start from, as the writer read them in this transaction under the
    // tab's lock, and the lines it added since: the totals are their sum (lerTotaisComercioAcrescido),
    // without reading the document's lines. None: the stored lines are read.
    std::optional<BaseTotaisComercio> base;
    QList<LinhaTotalComercio> novas;
    // The automatic fee by the settings as they stand now (aplicarTaxaServicoAtual) instead of
    // the stored one, unless that was typed by hand, also on a document that has no fee yet.
    // Without it a stored fee that follows the rule follows it still; no fee or a typed one stays.
    bool taxaAtual = false;
    // With taxaAtual, the rule as it stands now when the writer already read it in this
    // transaction (with the stock of its lines: comercioAtualizarEstoqueLinhas); none: read here.
    std::optional<RegraTaxaServico> regraLida;
    // The fee by this rule whatever is stored: the rule changed, for a document whose fee
    // followed the rule before.
    std::optional<RegraTaxaServico> regraNova;
};

// Stores an open document's subtotal, fee and total from its lines, inside the caller's
// transaction, so that the stored total never stands apart from the lines it was written
// with: every writer of lines calls it in the transaction of its lines (adicionarLinhasDocumento,
// a line's removal, a merge, an accepted order). A document that is not open keeps its amounts
// (true, *aberto false). total, when given, gets the unrounded total stored. False with erro on a
// database error; the caller rolls back.
bool gravarTotaisComercio(const QSqlDatabase& db, const QString& id, const GravacaoTotaisComercio& g = {},
                          QString* erro = nullptr, double* total = nullptr, bool* aberto = nullptr);

// What a station is told when another one holds the sale's row past kEsperaLinhaOcupadaMs (a
// station stopped in the middle of a write keeps it until its connection goes): every write of
// the sale's row meets the bound in its own transaction, and gravarTotaisComercio says this.
QString mensagemVendaOcupada();
// Takes the sale's row in the caller's transaction before a decision on it (tomarLinha): what
// the transaction reads of the sale next stays so until it ends. Another station's hold is
// waited for kEsperaLinhaOcupadaMs at most, then false with erro = mensagemVendaOcupada(); a
// sale changed by a station that ended after the transaction began fails as a conflict, for the
// Transacao to run again; false with the database's error otherwise. A writer whose next
// statement writes the sale's row anyway needs no call: that write waits the same.
bool tomarVenda(const QSqlDatabase& db, const QString& id, QString* erro = nullptr);
// The active lines of a document that count in its totals (not ingredient consumption).
QList<LinhaTotalComercio> lerLinhasTotaisComercio(const QSqlDatabase& db, const QString& id, bool* ok = nullptr,
                                                 QString* erro = nullptr);

// The confirmed entries of a document (status 1), for comercioTotalLancado.
QList<LancamentoComercio> lerLancamentosComercio(const QSqlDatabase& db, const QString& id, bool* ok = nullptr);
