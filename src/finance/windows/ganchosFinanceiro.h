#pragma once

// Fills the hooks through which other modules reach the finance windows: the main menu's
// register list, the permission editor's register lookup, the item's entry window.
// Called once by the desktop program at start-up.
void registrarJanelasFinanceiro();
