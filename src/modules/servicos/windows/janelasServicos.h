#pragma once

// Registers the task, service-order, contract, project, ticket and appointment windows in
// ganchos().menu for the main menu's "Tarefas...", "Ordens de Serviço...", "Contratos...",
// "Projetos...", "Abrir Chamado...", "Consultar Chamados..." and "Agendamento...". Called
// once by the program at start-up.
void registrarJanelasServicos();
