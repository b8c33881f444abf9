#pragma once
#include <QString>

// The computer's name cut at its first character that is not an ASCII letter, digit or
// hyphen; empty when the name cannot be read.
QString obterNomeHost();
// The same rule applied to a given name (the part that does not depend on the machine).
QString sanitizarNomeHost(const QString& nome);

// Opens an address or a file with the desktop's default program. Answers false when no
// opener could be started.
bool abrirUrlOuArquivo(const QString& alvo);

// True when a TCP connection to host:porta succeeds within the timeout.
bool portaResponde(const QString& host, quint16 porta, int timeoutMs = 500);

// True when host names this computer: any loopback address, "localhost", the computer's
// own name or one of its own network addresses.
bool hostEhLocal(const QString& host);
