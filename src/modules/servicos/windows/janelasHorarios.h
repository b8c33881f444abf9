#pragma once

// Registers the schedule boards' search in ganchos().menu for the main menu's "Quadros de
// Horários...". Called once by the program at start-up.
void registrarJanelasHorarios();
