#pragma once

// Registers the sale windows in ganchosMenu() with the presets of the menu's commands, and
// fills the hooks through which other modules reach them. Called once by the program at
// start-up; the windows find each other through abridoresVendas.h, never through this.
void registrarJanelasVendas();

// Only the line dialog the sale screens reach through the hook, for a screen run on its own.
void registrarDialogoLinha();
