#pragma once

// Registers the lodging windows in ganchosMenu() for the main menu's "Ocupações (Check-in e
// Check-out)", "Histórico de Ocupações..." and "FNRH - Ficha Nacional de Registro de
// Hóspedes...". Called once by the program at start-up.
void registrarJanelasHospedagem();
