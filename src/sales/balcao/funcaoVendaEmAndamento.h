#pragma once
#include <QString>

// The sale a screen of this workstation is working on, kept in config-local.ini beside the
// program from the moment the sale is stored until the screen finishes it, cancels it or
// closes normally. A screen that died (a crash, a kill, a power cut) leaves it behind, and its
// next opening offers that sale, paid or not, to finish or cancel: a sale paid at the counter
// is never left open with its stock unmoved without anybody being told.

inline constexpr const char* kTelaPDV = "PDV";             // the point-of-sale screen
inline constexpr const char* kTelaComercios = "Comercios"; // the sale window

void guardarVendaEmAndamento(const QString& tela, const QString& comercioId);
// Forgets the screen's sale; with comercioId only when it is that sale.
void esquecerVendaEmAndamento(const QString& tela, const QString& comercioId = QString());
// The sale the screen left in progress when it is still open in the database; empty (and
// forgotten) otherwise.
QString vendaEmAndamento(const QString& tela);

// At the screen's opening: the sale it left open, offered to the user. Yes answers its id, to
// be loaded and finished; No cancels it (the cancel routine asks and checks its right). Either
// way the mark is forgotten. Empty when there is none or it was not taken up.
QString oferecerVendaEmAndamento(const QString& tela);
