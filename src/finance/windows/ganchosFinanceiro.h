#pragma once

// Fills the hooks through which other modules reach the finance windows: the main menu's
// register list and entries list, the permission editor's register lookup, the item's entry
// window and entries, a register's statement.
// Called once by the desktop program at start-up.
void registrarJanelasFinanceiro();
