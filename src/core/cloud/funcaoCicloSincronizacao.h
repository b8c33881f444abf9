#pragma once

// The background cloud sync of the database-server PC: one pool task that runs a cycle, then
// waits ten minutes, until the program ends. At most one runs per process, whatever number of
// times the start-up asks for it (a rerun after an account change included).
//
// The cycle's work (pull the companies, pull every table, push every pending row) is the hook
// ganchosSincronizacao().passo, filled by the sync module; without it the task only waits.

// Starts the task unless one already runs. Answers true when this call started it.
bool iniciarCicloSincronizacao(int intervaloMs = 600000);
bool cicloSincronizacaoAtivo();
// Ends the task's wait and lets it finish (program exit).
void pararCicloSincronizacao();
