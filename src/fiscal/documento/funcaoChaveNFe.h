#pragma once
#include <QString>

// The modulus-11 rule of the invoices' access key and of its check.
//
// Since the alphanumeric CNPJ, the issuer's part of a key (its 7th to 18th characters) may hold
// capital letters. Each character weighs its code minus 48 ("0" to "9" are 0 to 9, "A" is 17),
// so a key of digits only is checked as it always was; the check digits stay digits.

enum class ModoModulo11 { Resto, Digito };

// Walks the characters right to left with the weights 2, 3, … up to pesoMaximo, then 2 again,
// each worth its code minus 48, and answers the sum modulo 11 (Resto) or the check digit: 0 for
// a remainder of 0 or 1, else 11 minus it (Digito). Empty for a text with anything but digits
// and capital letters.
QString funcaoModulo11(const QString& digitos, int pesoMaximo = 9, ModoModulo11 modo = ModoModulo11::Digito);

// True when the 44-character key's last digit is the check digit of the other 43. Letters are
// taken only where the issuer's CNPJ root stands; any other text (another length, a stray
// character, 44 zeros) is false; it never raises.
bool funcaoValidarDVChaveNFe(const QString& chave);
