#pragma once

// Registers the windows of the registers in ganchosMenu() under their names, with the presets
// the menu's commands give them, and fills the registers' shared pickers (ganchosCadastros()).
// Called once by the program at start-up.
void registrarJanelasCadastros();
