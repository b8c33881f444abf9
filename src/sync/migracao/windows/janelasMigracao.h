#pragma once

// The migration window for the main menu and for the setup wizard's button.
void registrarJanelasMigracao();
