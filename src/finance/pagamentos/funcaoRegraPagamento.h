#pragma once
#include <QString>

#include <optional>

// The one rule of every payment a sale receives, on every channel (the sale window's dialog,
// the point of sale, the quick sale, both order servers, the card clients): cash handed over
// above what the sale owes is booked as what it owes plus its change, handed back (a "TROCO"
// row of the opposite operation, the payment's row holding the notes handed over); any other
// form above what is owed is refused before anything is written, naming what is still owed.
// What is owed is read by the caller in the transaction that writes, on the sale's row taken.

// Whether the form is cash ("DINHEIRO"), the only one that gives change.
bool formaDinheiro(const QString& forma);

struct DecisaoPagamento
{
    // Refused: nothing is to be written; the words for whoever took the payment.
    std::optional<QString> recusa;
    // What the sale takes of it.
    double valor = 0;
    // The cash handed over when it is more than valor: the payment's row holds it, and the
    // difference goes back as change.
    std::optional<double> notas;
    double troco() const;
};

// A payment of valor in forma onto a sale that owes falta (to the cent, as it stands now).
// notas: cash the customer handed over when the operator typed it apart from the amount (the
// change calculator): what came in, so the sale takes at most that; ignored for other forms. A sale that owes nothing takes nothing. Other
// forms go up to what is owed within the paid-sale tolerance (kToleranciaQuitacaoDocumento),
// as the card channels always did.
DecisaoPagamento decidirPagamento(const QString& forma, double valor, double falta,
                                  std::optional<double> notas = std::nullopt);

// "Troco: R$ 8,02", the change as whoever hands it back is told.
QString textoTroco(double troco);
// The refusal of a form other than cash above what is owed.
QString mensagemAcimaDoDevido(const QString& forma, double falta);
