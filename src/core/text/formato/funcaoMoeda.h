#pragma once
#include <QString>

#include <optional>

// Money and number texts, in the shop's regional format (localeBR()).
//
// Rounding everywhere works on the exact value of the double and takes a value exactly
// halfway away from zero: 0.125 -> 0.13, while 2.675 (stored just below 2.675) -> 2.67. What a
// person typed is rounded on the digits typed instead (moedaDigitada): "2,675" -> 2,68.

// The currency symbol ("R$"); empty when longer than 5 characters.
QString simboloMoeda();
// "R$ 1234,50": symbol, one blank, two decimals, no thousands separator. The value is first
// cut to 15 significant digits, which drops floating-point noise (0.30000000000000004).
// Throws ErroConversao for a value with no money text: not finite, or past the largest
// double once cut (the largest double itself).
QString floatParaMoeda(double valor);
// floatParaMoeda for a label or a grid cell: semTexto where the value has no money text.
QString moedaParaExibir(double valor, const QString& semTexto = QStringLiteral("-"));
// Reads a money text or a number typed by a user: "R$ 12.50", "12,50", "r$12.5", and every
// text the money displays write, with or without thousands separators ("R$ 1234,50",
// "R$ 1.234,50", "1.234,50", the regional currency text "-R$ 3,00" with its no-break blank).
// Points before a comma group thousands (three digits each); with no comma, points each
// followed by exactly three digits group thousands ("2.500" is 2500,00, "1.234.567"
// 1234567,00) and any other single point is the decimal comma ("2.50", "0.500"). The symbol (or
// a lone "R" or "$") stands before or after the amount, a sign before it ("-R$5"); no exponent.
// An empty text is 0. The value as typed, not rounded. Throws ErroConversao for any other text
// ("12r50", "1e5", "1.23,4", "12,5.0") and for one that is not a finite number.
double moedaParaFloat(const QString& texto);
// The reader of money a person typed into a box, used by every box and routine that takes
// one: the texts moedaParaFloat takes, rounded to the cent on the digits typed, half away from
// zero ("2,675" is 2,68 and "1,005" 1,01, though the doubles nearest them lie below the half).
// Nothing for a text that is not an amount, and for a signed zero ("-0", "-0,00"), a slip
// rather than a zero. How large an amount may be is the column's to say
// (problemaValorColuna); a box with no column of its own holds at most what a money column,
// decimal(15,2), holds: below kMaiorDinheiroDigitado, or for a quantity, decimal(15,3), below
// kMaiorQuantidadeDigitada.
inline constexpr double kMaiorDinheiroDigitado = 1e13;
inline constexpr double kMaiorQuantidadeDigitada = 1e12;
std::optional<double> moedaDigitada(const QString& texto);
// The texts moedaDigitada takes, kept as typed, not rounded: a number typed in the money's
// form that is no amount of its own, a unit price the line's total rounds ("1,125" a unit) or
// a percentage.
std::optional<double> numeroDigitado(const QString& texto);
// moedaParaFloat for a quantity: a single point is always the decimal one ("1.500" kg is 1,5),
// several group thousands.
double quantidadeParaFloat(const QString& texto);
// The reader of a quantity a person typed (kilos, litres, units, metres): the texts
// quantidadeParaFloat takes, rounded to the thousandth on the digits typed; nothing as
// moedaDigitada.
std::optional<double> quantidadeDigitada(const QString& texto);
// The reader of a number a browser sent from a form field: the point is the decimal separator
// and nothing groups thousands ("2.500" is 2,5; a comma typed in a text field is read as the
// point); sign and digits only, no symbol, no exponent. Rounded to casas places on the digits
// sent, half away from zero. Nothing for an empty text or any other.
std::optional<double> numeroDeFormulario(const QString& texto, int casas);
// The number for SQL text: "." as decimal separator, up to 15 significant digits, no
// trailing zeros (1234.5, 10, 0.125); scientific form below 0.00001 or from 1E15 on (1E-6).
QString floatParaTextoSQL(double valor);
// The value rounded to casas decimals (0 to 20; others are clamped).
double floatLimitarCasas(int casas, double valor);
// floatLimitarCasas written as floatParaTextoSQL.
QString floatLimitarCasasTexto(int casas, double valor);
// The project's rounding for stored and compared values: money to 2 places, quantities to 3.
//
// Where rounding happens: each value that is stored (a price, a line total, a discount, a
// quantity) is rounded once, with these helpers, when it is computed; a sum adds values that
// were already rounded and is not rounded again to hide a difference; and two amounts are
// compared only through the tests below, never with == on the raw doubles.
double arredondarDinheiro(double valor);
double arredondarQuantidade(double valor);

// Equal to the cent: both amounts rounded to 2 places are the same (0.1 + 0.2 equals 0.30;
// 0.124 does not equal 0.125, which rounds to 0.13). NaN equals nothing.
bool dinheiroIgual(double a, double b);
// Rounds to R$ 0,00 (-0.004 and 0.004 are zero, 0.005 is not).
bool dinheiroZero(double valor);
// The amount in whole cents, rounded to 2 places first: sums and shares that must come out
// exact are counted in cents.
qint64 centavos(double valor);

// How far a payment may fall short of its total and still count as paid. The counter (the
// point-of-sale screen, the quick sale, the sale window's receipt and its split payments) lets
// ten cents go; finalising a document and the TEF payment five.
inline constexpr double kToleranciaQuitacaoBalcao = 0.10;
inline constexpr double kToleranciaQuitacaoDocumento = 0.05;
// The difference is within the tolerance: below it, or equal to it to the cent.
bool dentroDaTolerancia(double diferenca, double tolerancia);
// The same two tests to the thousandth, for quantities.
bool quantidadeIgual(double a, double b);
bool quantidadeZero(double valor);
