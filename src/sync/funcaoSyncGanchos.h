#pragma once
#include <QStringList>

// Fills the hooks through which the core reaches the cloud sync: the background cycle's step and
// the companies pull at start-up. The programs call it once at start-up; the hooks of the upper
// areas that reach the sync (the search windows' "Atualizar Dados Online...", the per-sale
// refresh of the entries) are filled by the program beside it, over atualizarTabelasDaNuvem.
void registrarGanchosSync();

// Push every pending row, then pull the tables named; throws std::runtime_error with a message
// for the user when there is no cloud access or a table could not be pulled.
void atualizarTabelasDaNuvem(const QStringList& tabelas);
