#pragma once
#include <QString>

#include <optional>

// The amounts a person types on an open document (discount, addition, freight and, when the
// fee box is theirs, the fee), stored with the subtotal, fee and total they make with the
// stored lines, in one transaction (gravarTotaisComercio): a window never stores a total it
// added up from its own grid, which may miss a line a phone or another station wrote since.
struct AjustesComercio
{
    std::optional<double> desconto, acrescimo, frete, servico; // none: as stored
    // The fee by the settings as they stand (the fee box is the program's); false: as stored
    // or as given in servico.
    bool taxaAutomatica = false;
};

// On the thread's main connection. False with erro (a document no longer open: the message
// of mensagemComercioFechado).
bool gravarAjustesComercio(const QString& comercioId, const AjustesComercio& a, QString* erro = nullptr);
