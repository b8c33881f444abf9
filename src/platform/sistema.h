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

// This computer's address on the local network: the first address that begins with "192.",
// else the last one found, else "127.0.0.1".
QString retornarIP();
// The rule on a given list (the part that does not depend on the machine).
QString escolherIP(const QStringList& enderecos);

// Runs a program and answers what it wrote (output and errors); empty when it could not run.
QString executarComando(const QString& programa, const QStringList& argumentos, int timeoutMs = 15000);

// The host's firewall (ufw or firewalld): whether it is active, and opening a TCP port for
// the local network. Opening needs administrator rights; false when it was not done.
bool firewallAtivo();
bool liberarPortaFirewall(quint16 porta, QString* detalhe = nullptr);

// Lowers the scheduling priority of the calling thread for the rest of its life, for long work
// that nobody waits on at once (a whole list read behind a window): on a PC of two cores the
// GUI thread and the database server then get the processor first whenever they want it. Once
// per thread; a thread lowered stays so (an ordinary user may not raise it again).
void baixarPrioridadeDaThread();
