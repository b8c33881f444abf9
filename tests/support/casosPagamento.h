#pragma once
// The one table every channel that books a payment onto a sale is tried with: the sale window's
// dialog (and the point of sale, which opens the same dialog), the quick sale, Zambrel's
// "/set_lancamento", Velmora's "/pagamentoconfirmar" and the card clients' booking. Cash above
// what is owed is what is owed plus its change; any other form above it is refused with what is
// still owed, nothing written.
#include <optional>

struct CasoPagamento
{
    const char* nome;
    const char* forma;
    double devido;       // what the sale owes
    double pago;         // what was typed as received
    bool aceito;         // booked (else refused, nothing written)
    double entrada = 0;  // the payment row's amount (the notes handed over, for cash)
    double troco = 0;    // the "TROCO" row handed back
    bool parcial = false; // leaves the sale owing: the quick sale, which takes it whole, skips it
};

inline constexpr CasoPagamento kCasosPagamento[] = {
    {"dinheiro acima da comanda: o devido e o troco", "DINHEIRO", 111.98, 120.00, true, 120.00, 8.02},
    {"dinheiro acima da conta do bar", "DINHEIRO", 151.14, 160.00, true, 160.00, 8.86},
    {"uma nota de cem numa conta de cinquenta", "DINHEIRO", 50.00, 100.00, true, 100.00, 50.00},
    {"dinheiro exato", "DINHEIRO", 50.00, 50.00, true, 50.00, 0},
    {"dinheiro abaixo: uma parte", "DINHEIRO", 50.00, 20.00, true, 20.00, 0, true},
    {"PIX acima: recusado", "PIX", 50.00, 60.00, false},
    {"PIX exato", "PIX", 50.00, 50.00, true, 50.00, 0},
    {"cartão de crédito acima: recusado", "CARTÃO DE CRÉDITO", 50.00, 50.30, false},
    {"cartão de débito abaixo: uma parte", "CARTÃO DE DÉBITO", 50.00, 30.00, true, 30.00, 0, true},
    {"outra forma acima: recusada", "OUTRO", 50.00, 55.00, false},
};
