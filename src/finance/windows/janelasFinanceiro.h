#pragma once

// Fills the hooks through which other modules reach the finance windows: the main menu's
// register list, entries list and the card-terminal settings, the permission editor's register
// lookup, the item's entry window and entries, a register's statement, the Stone and Mercado
// Pago screens of the payment buttons, the settlement of several entries, the prepaid balance
// (menu, person record, the sale's "Saldo" payment) and the credit-sale ledger.
// Called once by the desktop program at start-up.
void registrarJanelasFinanceiro();
