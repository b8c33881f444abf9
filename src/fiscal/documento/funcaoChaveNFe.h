#pragma once
#include <QString>

// The modulus-11 rule of the invoices' access key and of its check.

enum class ModoModulo11 { Resto, Digito };

// Walks the digits right to left with the weights 2, 3, … up to pesoMaximo, then 2 again, and
// answers the sum modulo 11 (Resto) or the check digit: 0 for a remainder of 0 or 1, else
// 11 minus it (Digito). Empty for a text with anything but digits.
QString funcaoModulo11(const QString& digitos, int pesoMaximo = 9, ModoModulo11 modo = ModoModulo11::Digito);

// True when the 44-digit key's last digit is the check digit of the other 43. Any other text
// (another length, a character that is not a digit, 44 zeros) is false; it never raises.
bool funcaoValidarDVChaveNFe(const QString& chave);
