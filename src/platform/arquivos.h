#pragma once
#include <QString>

// Copies origem to destino so that a power loss leaves either no destino or a whole one: the
// copy is written beside destino under a temporary name, flushed to disk with its folder, and
// only then renamed, and the rename is flushed too. Never replaces an existing destino.
// False with the reason in erro; no temporary file is left behind then.
bool copiarArquivoDuravel(const QString& origem, const QString& destino, QString* erro = nullptr);

// Flushes a folder's entries (a file created, renamed or removed in it) to disk.
bool sincronizarPasta(const QString& pasta);
