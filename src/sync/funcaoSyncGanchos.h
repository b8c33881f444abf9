#pragma once
#include <QStringList>

// Fills the hooks through which the core and the modules reach the cloud sync: the background
// cycle's step, the companies pull at start-up, the search windows' "Atualizar Dados Online..."
// (push, then the pull of their tables) and the per-sale refresh of the entries. The programs
// call it once at start-up.
void registrarGanchosSync();

// Push every pending row, then pull the tables named; throws std::runtime_error with a message
// for the user when there is no cloud access or a table could not be pulled.
void atualizarTabelasDaNuvem(const QStringList& tabelas);
