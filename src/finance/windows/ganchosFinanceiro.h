#pragma once

// Fills the hooks through which other modules reach the finance windows (the permission
// editor's register lookup). Called once by the desktop program at start-up.
void registrarJanelasFinanceiro();
