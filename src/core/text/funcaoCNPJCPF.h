#pragma once
#include <QString>

// Brazilian fiscal documents: the CPF of a person (11 digits) and the CNPJ of a company (14
// characters), each ending in two modulus-11 check digits. Every record with a CPF or CNPJ
// field checks and shows it through these, so a company and a person are held to the same rule.
//
// A CNPJ may be alphanumeric: its first 12 characters digits or capital letters, its two check
// digits always digits. Each character weighs its character code minus 48 ("0" is 0, "A" 17),
// so a numeric CNPJ is checked as it always was.

// A CNPJ: exactly 14 characters, no mask, 12 digits or capital letters then 2 digits, whose
// check digits are right and which is not one digit repeated (such numbers pass the arithmetic
// but are never issued).
bool validarCNPJ(const QString& texto);
// A CPF: exactly 11 ASCII digits, otherwise as above.
bool validarCPF(const QString& texto);

// The characters a CPF or CNPJ is made of: the digits and the ASCII letters of the text, the
// letters in capitals. What a document field stores.
QString caracteresDocumento(const QString& texto);

// For display: those characters as 99.999.999/9999-99 (12.ABC.345/01DE-35) when there are 14,
// as 999.999.999-99 when there are 11 digits, unmasked otherwise. Letters are never dropped. A
// masked text gives itself back.
QString formatarCNPJCPF(const QString& texto);

// What a typed document is: its characters checked as a CPF when they are 11 digits, as a CNPJ
// when there are 14. The mask's own characters (points, slash, hyphen, blanks) may be typed;
// any other character makes the text invalid rather than being dropped.
enum class TipoDocumento {
    Vazio,    // nothing but blanks
    CPF,
    CNPJ,
    Invalido, // wrong length, wrong check digits, a repeated digit or a stray character
};
TipoDocumento tipoDocumento(const QString& texto);
