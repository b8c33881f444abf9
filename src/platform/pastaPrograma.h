#pragma once
#include <QString>

// The program's folder: settings files, configs, logs, backups and the database files
// live here, and the three programs share it. Always ends with '/'.
QString pastaPrograma();
// Tests and tools point the program at another folder.
void definirPastaPrograma(const QString& pasta);
// Folder of the running executable (where the other programs and tools are installed).
QString pastaExecutaveis();
// Absolute path of a name inside the program's folder.
QString caminhoPrograma(const QString& nome);
