#pragma once

// Registers the fiscal windows the main menu opens.
void registrarJanelasFiscal();

// At start-up: the pending attempts are consulted on a task, so the window stays free while the
// emitter is waited for, and the outcome, when there is one to tell, is shown once it comes.
void concluirPendenciasFiscaisSemBloquear(int prazoConsultaMs = 20000);
