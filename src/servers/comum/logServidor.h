#pragma once
#include <QString>

#include <functional>

// The log of a server: lines that start with the workstation's date and time and " - ". Any
// thread may add a line. Until a window takes the lines over (definirSaidaLogServidor) they
// go to the program's standard error, which is where a server without a window is watched.

void registrarLogServidor(const QString& texto);

// An error that must not reach the client: the full text goes to the log under a short id,
// and only that id is handed back, to be shown to the user and found again in the log.
QString registrarErroServidor(const QString& texto);

// Who receives the lines from now on (an empty function: standard error again). The receiver
// is called on the thread that logs.
void definirSaidaLogServidor(std::function<void(const QString& linha)> saida);
