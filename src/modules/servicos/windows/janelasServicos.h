#pragma once

// Registers the task and service-order searches in ganchos().menu for the main menu's
// "Tarefas..." and "Ordens de Serviço...". Called once by the program at start-up.
void registrarJanelasServicos();
