#pragma once
#include <QString>

// Brazilian fiscal documents: the CPF of a person (11 digits) and the CNPJ of a company (14),
// each ending in two modulus-11 check digits. Every record with a CPF or CNPJ field checks and
// shows it through these, so a company and a person are held to the same rule.

// A CNPJ: exactly 14 ASCII digits, no mask, whose check digits are right and which is not one
// digit repeated (such numbers pass the arithmetic but are never issued).
bool validarCNPJ(const QString& texto);
// A CPF: the same for exactly 11 digits.
bool validarCPF(const QString& texto);

// For display: the digits of the text as 99.999.999/9999-99 when there are 14, as
// 999.999.999-99 when there are 11, the bare digits otherwise. A masked text gives itself back.
QString formatarCNPJCPF(const QString& texto);

// What a typed document is: its digits checked as a CPF when there are 11, as a CNPJ when
// there are 14. The mask's own characters (points, slash, hyphen, blanks) may be typed; any
// other character makes the text invalid rather than being dropped.
enum class TipoDocumento {
    Vazio,    // nothing but blanks
    CPF,
    CNPJ,
    Invalido, // wrong length, wrong check digits, a repeated digit or a stray character
};
TipoDocumento tipoDocumento(const QString& texto);
