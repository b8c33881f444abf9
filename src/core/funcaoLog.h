#pragma once
#include <QString>

// Writes a diagnostic log file while the log switch (logAtivo) is 1; otherwise does nothing.
// The file is <program folder>/logs/[subpasta/]<nome>_idLog_<new id>.txt, UTF-8, every line
// ended by CR LF. subpasta "\\" or "/" (or empty) means the logs folder itself. Each call
// writes a file of its own, so any thread may call it. Every error is swallowed.
void gravarLog(const QString& texto, const QString& nome, const QString& subpasta);
