#pragma once
#include <QString>

// Copies origem to destino so that a power loss leaves either no destino or a whole one: the
// copy is written beside destino under a temporary name, flushed to disk with its folder, and
// only then renamed, and the rename is flushed too. Never replaces an existing destino.
// False with the reason in erro; no temporary file is left behind then.
bool copiarArquivoDuravel(const QString& origem, const QString& destino, QString* erro = nullptr);

// Flushes a folder's entries (a file created, renamed or removed in it) to disk.
bool sincronizarPasta(const QString& pasta);

// An exclusive lock on a file between processes, held by the kernel: it ends with the process
// that holds it, however that process ends, so a killed program never leaves it behind (a lock
// file with the holder's id inside can be left empty or name a reused id). The file is created
// when missing and left in place. Waits up to esperaMs for another holder (0: no wait).
class TravaArquivoProcessos
{
public:
    TravaArquivoProcessos(const QString& caminho, int esperaMs);
    ~TravaArquivoProcessos();
    TravaArquivoProcessos(const TravaArquivoProcessos&) = delete;
    TravaArquivoProcessos& operator=(const TravaArquivoProcessos&) = delete;
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
