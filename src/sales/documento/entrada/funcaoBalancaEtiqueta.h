#pragma once
#include <QString>

#include <optional>

// The EAN-13 labels printed by shop scales: a prefix marks the label, then the product's code,
// then (positions 8 to 12) a five-digit value, the price in cents or the weight in grams, and
// the check digit, which is not verified. The rules are balancas.ini, section [Etiqueta]
// (Prefixo, Digitos, Tipo), beside the program; the sale window loads them when it is shown.
//
// The last label read is kept process-wide for the line dialog, which takes the quantity and
// sets it back to 0. GUI thread only.

inline constexpr int kEtiquetaPreco = 0;
inline constexpr int kEtiquetaPeso = 1;

struct EtiquetaBalanca
{
    QString etiquetaPrefixo = QStringLiteral("2");
    int etiquetaDigitos = 6;
    int etiquetaTipo = kEtiquetaPreco;
    int etiquetaTamanhoPrefixo = 1;
    bool etiquetaLida = false;
    QString etiquetaCodigo;
    double etiquetaPreco = 0;
    // The weight of a weight label, or price ÷ unit price of a price label (set by the price
    // lookup); the line dialog consumes it.
    double etiquetaQuantidade = 0;
};

EtiquetaBalanca& etiquetaBalanca();

// Reads [Etiqueta] into the rules (defaults "2", 6, price).
void balancaEtiquetaCarregar();
// Writes the three rules back. False when the file could not be written.
bool balancaEtiquetaSalvar();

// Decodes a code: a 13-character code that starts with the prefix is a label (etiquetaLida,
// etiquetaCodigo and the price or the weight set; the other value keeps what it held); any
// other code clears the label values. Throws ErroConversao when a label's value field is not
// five digits.
void balancaEtiquetaInterpretar(const QString& codigo);


// What the label just read brings to the line it adds: its weight, rounded to the gram, and,
// for a price label, the price printed on it, which is the line's total whatever the weight's
// rounding (the customer pays what the label says; the weight only moves the stock). Taking
// it sets etiquetaQuantidade back to 0, so one label serves one line. Nothing when no label
// with a quantity is waiting.
struct LinhaEtiqueta
{
    double quantidade = 0;
    std::optional<double> total;
};
std::optional<LinhaEtiqueta> balancaEtiquetaConsumir();
// The same for a line that is one unit when no label waits.
LinhaEtiqueta balancaEtiquetaConsumirOuUma();
