#pragma once

// Registers the schedule board, task, service-order, contract, project, ticket and appointment
// windows in ganchosMenu() for the main menu's "Quadros de Horários...", "Tarefas...",
// "Ordens de Serviço...", "Contratos...", "Projetos...", "Abrir Chamado...", "Consultar
// Chamados..." and "Agendamento...". Called once by the program at start-up.
void registrarJanelasServicos();
