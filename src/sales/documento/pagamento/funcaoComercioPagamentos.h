#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The payments of a sale document: what the sale window's payment buttons hand to the payment
// dialog, the change the delivery driver takes along, the rows one payment writes (through the
// entry rules of funcaoLancamentos), and the bill split of a sale among its customers.

// Payment forms the sale windows write into "formadepagamento".
inline constexpr const char* kFormaDinheiro = "DINHEIRO";
inline constexpr const char* kFormaPix = "PIX";
inline constexpr const char* kFormaCartaoCredito = "CARTÃO DE CRÉDITO";
inline constexpr const char* kFormaCartaoDebito = "CARTÃO DE DÉBITO";
inline constexpr const char* kFormaAPrazo = "A PRAZO";
// The category of the cash handed back (or handed to the driver) as change.
inline constexpr const char* kCategoriaTroco = "TROCO";

// A number as a person types it into an amount box: decimal comma, no thousands separator,
// no trailing zeros ("80", "80,5", "0").
QString textoValorDigitado(double valor);

// The documents the sale window issues after an approved TEF payment, in order, as the
// "Cupom Padrão..." menu stores them (config-local.ini): "NFCe" (the default), "NFe",
// "NaoFiscal", "Nenhum" (only finalise).
QStringList documentosAposTEF();

// The order code: the first five characters of the document id in upper case.
QString codigoPedido(const QString& comercioId);

// The message of every payment refused because the document is not open.
QString mensagemDocumentoNaoAberto();

// Category and operation of a payment, by document type: sales and quotes receive ("VENDAS "
// + form, a credit, a receivable for "A PRAZO"), purchases and purchase requests pay
// ("COMPRAS " + form, a debit, a payable). Other types get nothing (definida false): the dialog
// keeps its own defaults.
struct PredefinicaoPagamento
{
    bool definida = false;
    QString categoria;
    int operacao = 0;
};
PredefinicaoPagamento predefinicaoPagamento(int tipoComercio, const QString& forma);
// "Outros": "VENDAS OUTROS" (credit) or "COMPRAS OUTROS" (debit) by the same rule.
PredefinicaoPagamento predefinicaoOutros(int tipoComercio);

// The descriptions of the entries, naming the order and the workstation.
QString descricaoPagamento(const QString& forma, const QString& comercioId, const QString& computador);
QString descricaoOutros(const QString& comercioId, const QString& computador);
QString descricaoParcelas(const QString& comercioId, const QString& computador);
QString descricaoTroco(const QString& comercioId, const QString& computador);

// The change the driver takes for a delivery with restante still to receive: what rounds the
// payment up to the next note the customer is likely to use (10 for under 10, 50 for over 10
// and under 50, 100 for over 50 and under 100). A sale already overpaid owes its surplus, so
// that is the change. Nothing for an amount of exactly 10 or 50, of 100 or more, or for a
// paid sale.
std::optional<double> trocoSugerido(double restante);

// The commission of a received payment (credit or receivable): percentual % of the amount,
// not rounded (the entry rounds it when stored). Nothing for other operations: the field
// keeps what it holds.
std::optional<double> comissaoPagamento(int operacao, double valor, double percentual);

// The register a payment goes to: the given one, or else the session's working register when
// it is open; kept only when it exists, is not removed, is not a withdrawal register and
// belongs to the selected company (or to none). Empty otherwise: the dialog asks for one.
QString caixaDestinoPagamento(const QString& caixaId, const QString& caixaSessao);

// One confirmation of the payment dialog.
struct PagamentoComercio
{
    QString comercioid, pessoaid, contratoid, projetoid;
    QString categoria, formadepagamento, descricao, documento, caixaid;
    int operacao = 0;
    double valor = 0;    // the amount due
    double comissao = 0;
    QDate vencimento;    // today when not set
    // The cash handed over, when the change is recorded: the payment's row then holds it, and
    // what exceeds the amount is handed back as a "TROCO" row of the opposite operation.
    std::optional<double> notas;
    // What was left to pay when the payment was offered (the dialog's suggested amount): read
    // again in the payment's transaction, a sale whose total changed meanwhile (a line removed
    // by another station) is not paid beyond what it owes now.
    std::optional<double> restanteVisto;
    // The sale's service fee when the payment was offered: a refusal because the total changed
    // names the fee when it is the fee that changed (another station changed the fee's rule).
    std::optional<double> servicoVisto;
    // What the invoice charges beyond the sale's total when it was offered (an NF-e's ST, paid by
    // the buyer): it counts in what is owed now as it did in what was offered.
    double acrescimoNota = 0;
    // The payment row's id when the channel chose it (a phone's retry books once), and the
    // person who took it when that is not the session's user (a phone's login).
    QString id, funcionarioid;
};
// The rows the confirmation writes: the payment, then the change row when there is change.
QList<QVariantMap> linhasPagamento(const PagamentoComercio& p);

// What a document owes now, inside db's transaction: its row taken (a station holding it past
// the bounded wait is told), its totals stored from its lines (the service fee by the settings
// as they stand with taxaAtual), plus acrescimo, less what its confirmed entries received.
struct DevidoComercio
{
    bool aberto = false; // open (a closed, cancelled or missing one owes nothing here)
    int tipo = 0;
    double falta = 0;
};
std::optional<DevidoComercio> lerDevidoComercio(QSqlDatabase& db, const QString& comercioId, bool taxaAtual = false,
                                                double acrescimo = 0, QString* erro = nullptr);

// The payment written as the one rule of every channel decides it (funcaoRegraPagamento.h) on
// what the document owes as d holds it: a receipt of a sale or quote in cash above what is
// owed books what is owed with its change, in another form it is refused; other entries (a
// purchase's payment, change handed out by hand, an entry of a document that is not open) are
// written as given. A refusal writes
// nothing and comes back in recusa; a database failure is false with erro.
struct PagamentoLancado
{
    std::optional<QString> recusa;
    double valor = 0; // what the document took
    double troco = 0; // the change handed back
};
bool lancarPagamento(QSqlDatabase& db, const PagamentoComercio& p, const DevidoComercio& d, PagamentoLancado* r,
                     QString* erro = nullptr);

// The dialog's confirmation in one transaction (a failure or refusal leaves nothing, the reason
// in erro): what the document owes read as above, an amount above it refused when that is not
// what was offered (restanteVisto: another station changed the document meanwhile), then
// lancarPagamento. troco: the change to hand back.
bool gravarPagamento(const PagamentoComercio& p, QString* erro = nullptr, double* troco = nullptr);

// The stored status of the document; nothing when it is not stored (or cannot be read: erro).
std::optional<int> statusComercioGravado(const QString& comercioId, QString* erro = nullptr);
// The stored service fee of the document, as a payment offered now sees it (servicoVisto).
std::optional<double> servicoComercioGravado(const QString& comercioId);

// Bill split. The lines a customer is paying now and those paid in a split carry a mark of
// their own ("divisao"), apart from the production state ("entrega"), so marking a line never
// takes it off the kitchen's tickets.
inline constexpr const char* kDivisaoPagando = "PAGANDO";
inline constexpr const char* kDivisaoPago = "PAGO";

// The lines to split: active, without the ingredient consumption lines, in order of entry.
ConsultaSQL consultaLinhasDivisao(const QString& comercioId);
// Marks the line as being paid now, or takes its mark off when it has one. False with erro.
bool alternarLinhaDivisao(const QString& linhaId, QString* erro = nullptr);
// When the amount settled covers every marked line (paying and paid, less the tolerance), the
// lines being paid become paid, in one transaction. Answers how many changed; -1 on error.
int quitarLinhasDivisao(const QString& comercioId, double totalLancado, QString* erro = nullptr);
// The number of people of the split, at least 1, stored in the sale. False with erro.
bool gravarPessoasDivisao(const QString& comercioId, int pessoas, QString* erro = nullptr);

struct FigurasDivisao
{
    double porPessoa = 0;
    // Shown only once something was paid.
    std::optional<double> restantePorPessoa;
};
FigurasDivisao calcularFigurasDivisao(double total, double pago, int pessoas);
