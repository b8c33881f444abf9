#pragma once
#include "core/data/filtroSQL.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>

#include <optional>
#include <QString>

// A customer's credit sales (fiado): each purchase on the tab is an open receivable
// (operacao 2, "VENDAS RECEBIMENTO"), and a payment is spread over the customer's open
// receivables, oldest due date first (equal due dates: oldest issue first).
//
// Scope: the ledger, its totals, the debt and the payment all cover the person's receivables of
// every company, so a payment never turns into a surplus credit while a receivable it shows
// stays open.
//
// A payment larger than what is open leaves its surplus as one credit whose quitacaoid is
// "credito-fiados": money received, kept as the customer's credit. That credit is used up by
// the next purchases on the tab and by the next payment, before any new money: the credit row
// is pointed at the receivable it pays (split in two when it pays only part of it), so the
// money stays in the register and on the day it was received.

inline constexpr const char* kCategoriaCompraFiado = "VENDAS RECEBIMENTO";
inline constexpr const char* kCategoriaRecebimentoPrazo = "RECEBIMENTO A PRAZO";
inline constexpr const char* kPermissaoModuloFiados = "Módulo de Fiados";
// The description that switches the ledger's panel to a payment.
inline constexpr const char* kDescricaoPagamentoFiado = "PAGAMENTO";

// What the person owes on receivables of every company.
struct TotaisFiados
{
    double debito = 0; // sum of the active receivables
    double pago = 0;   // their settled part, each counted up to its own value
    double limite = 0; // "pessoas"."limite"
    double saldoDevedor() const;
};
// Zeros for no person or on a database error.
TotaisFiados totaisFiadosPessoa(const QString& pessoaId);

// The ledger's list: the person's active receivables (and credits with mostrarCreditos), with
// valorquitado (the sum of the active entries settling each); without mostrarQuitadas only
// those still open. Newest due date first.
ConsultaSQL consultaFiados(const QString& pessoaId, bool mostrarCreditos, bool mostrarQuitadas);

// The person's surplus credit not used yet.
double creditoFiadosDisponivel(const QString& pessoaId);

// The ledger's save checks, in its order. Payment mode: the description is "PAGAMENTO".
enum class CampoFiado { Nenhum, Descricao, Quantidade, ValorUnitario, Credito };
struct EntradaFiado
{
    QString descricao;
    QString quantidade;
    QString valorUnitario;
    QString credito;
};
struct FalhaFiado
{
    CampoFiado campo = CampoFiado::Nenhum;
    QString mensagem;
    explicit operator bool() const { return campo != CampoFiado::Nenhum; }
};
bool modoPagamentoFiado(const QString& descricao);
FalhaFiado validarFiado(const EntradaFiado& e);
// Quantity x unit price of the panel, to the cent; nothing when either does not parse.
std::optional<double> totalFiado(const QString& quantidade, const QString& valorUnitario);
// The question asked before a payment above the debt (saldo = debt - paid).
QString textoPagamentoSuperior(double saldo, double valor);

// Writes the purchase on the tab on the working register, then uses the person's surplus
// credit on it, in one transaction. Answers the receivable's id; empty with erro.
QString gravarCompraFiado(const QString& pessoaId, const EntradaFiado& e, QString* erro = nullptr);

// Spreads valor (rounded to the cent) over the person's open receivables on the working
// register: first the person's surplus credit, then one "RECEBIMENTO A PRAZO" credit per
// receivable it reaches, and what is left as one surplus credit. tipo is not read (callers
// pass 2); a non-empty origemId replaces the origemid of the settling rows; an invalid
// emissao means now. All in one transaction: false with erro and nothing written.
bool quitarFiadosPessoa(const QString& pessoaId, int tipo, const QString& origemId, double valor,
                        const QDateTime& emissao = {}, QString* erro = nullptr);

// Inside the caller's transaction on db: uses the person's surplus credit on the open
// receivables, oldest first, with the person's row taken (tomarContasDaPessoa). False with erro
// on a database error or when another station holds that row.
bool aplicarCreditoFiados(const QSqlDatabase& db, const QString& pessoaId, QString* erro = nullptr);

// One open term entry as the allocations read it.
struct TermoAberto
{
    QVariantMap lancamento;
    qint64 abertoCentavos = 0;
};
// The person's open entries of that operation (2 or -2), every company, in the allocation order.
std::optional<QList<TermoAberto>> termosAbertosPessoa(const QSqlDatabase& db, const QString& pessoaId, int operacao,
                                                      QString* erro = nullptr);
