#pragma once

// Registers the task, service-order, contract and project searches in ganchos().menu for the
// main menu's "Tarefas...", "Ordens de Serviço...", "Contratos..." and "Projetos...". Called
// once by the program at start-up.
void registrarJanelasServicos();
