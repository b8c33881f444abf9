#pragma once

// Registers the windows of the registers in ganchos().menu under their names, with the presets
// the menu's commands give them, and fills the registers' shared pickers (ganchos().cadastros).
// Called once by the program at start-up.
void registrarJanelasCadastros();
