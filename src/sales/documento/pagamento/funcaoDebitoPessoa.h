#pragma once
#include <QString>

// What a customer still owes on open receivables, and the customer's credit limit.
//
// A receivable is an active entry (status 1) of "Contas a Receber" (operacao 2); its paid part
// is what the active entries that settle it (their quitacaoid) add up to, never more than its
// own value. Receivables of every company count.
struct DebitoPessoa
{
    double debito = 0;
    double limite = 0; // "pessoas"."limite"
};

// Both 0 for no person or on a database error; never fails.
DebitoPessoa calcularDebitoPessoa(const QString& pessoaId);

// The notice on a sale's header for its customer. The notice never blocks the sale.
struct AvisoLimiteCredito
{
    enum class Destaque {
        Nenhum,
        AbaixoDoLimite, // owes less than the limit: dark red
        AcimaDoLimite,  // owes the limit or more, or has no limit: red
    };
    bool aplicavel = false; // only sales get a notice
    QString legenda;        // the header's caption
    Destaque destaque = Destaque::Nenhum;
};

// For a document of tipo with that customer (empty: none).
AvisoLimiteCredito verificarLimiteCredito(int tipo, const QString& pessoaId);
