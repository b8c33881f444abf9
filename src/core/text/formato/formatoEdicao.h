#pragma once
#include <QString>
#include <QVariant>

#include <optional>

// How a field of a record window shows its column and what it stores from what was typed.
enum class FormatoEdicao {
    Texto,      // as typed
    Maiusculas, // letters turned into capitals while typing
    Minusculas, // letters turned into small letters while typing (e-mail addresses)
    Inteiro,    // digits and a leading minus; empty stores 0
    Moeda,      // decimal comma, 2 places, rounded with arredondarDinheiro; empty stores 0
    Quantidade, // decimal comma, 3 places, rounded with arredondarQuantidade; empty stores 0
    Data,       // a date edit; its empty value stores NULL
    DataHora,   // a date-time edit; its empty value stores NULL
};

// The Brazilian masks of a text field: the field shows the digits in the mask while they are
// typed and stores the digits only.
enum class Mascara {
    Nenhuma,
    CPF,       // 999.999.999-99
    CNPJ,      // 99.999.999/9999-99
    CPFouCNPJ, // a CPF up to 11 digits, a CNPJ from the 12th
    CEP,       // 99999-999
    Telefone,  // (99) 9999-9999, or (99) 99999-9999 with 11 digits
};

// Most digits the mask takes (0 without a mask).
int digitosMascara(Mascara mascara);
// The digits of texto in the mask, as far as there are digits: "1234" as a CPF is "123.4";
// digits beyond the mask's are dropped. Without a mask, texto as it is.
QString aplicarMascara(Mascara mascara, const QString& texto);

// The text a field shows for a stored value (numbers in the regional format, without the
// thousands separator; NULL shows an empty text, also for numbers).
QString textoDoValor(FormatoEdicao formato, Mascara mascara, const QVariant& valor);
// The value stored for a typed text; nullopt when the text is not a number of that format.
// Masks store the digits only; Data and DataHora are not typed as text (an invalid QVariant).
std::optional<QVariant> valorDoTexto(FormatoEdicao formato, Mascara mascara, const QString& texto);
