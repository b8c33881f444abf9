#pragma once
#include "servers/comum/servidorHttp.h"

#include <QString>

// What the start of both local servers shares: the session of the company Quorvel last
// selected on this PC, the database connection, the HTTP port setting and the address the
// phones reach. The values are read once per process.

// The session values from the production settings and config-local.ini [Quorvel].
void definirGlobaisServidor();

// Connects this thread's main connection: host of [Banco_Dados] HostName ("localhost" as
// 127.0.0.1), the account's database file beside the program, the installation's port and
// SYSDBA password. False with the message for the operator in erro.
bool conectarBancoServidor(QString* erro);

// The HTTP options of a server whose requests use the database: every thread of its pool opens
// its own main connection when the server starts.
OpcoesServidorHttp opcoesServidorComBanco();

// A server's HTTP port: config-local.ini [secao] portaservidor. An empty value gives the
// default; a stored value that is not a port (a whole number from 1 to 65535) is told in
// *aviso and the default is used, so the rest of the start goes on.
int lerPortaINI(const QString& secao, int padrao, QString* aviso = nullptr);
// Stores the port typed in the window's box; a text that is not a port is refused (false,
// with the message in erro) and the stored value stays. An emptied box stores
// padraoDoVazio, or is refused like any other text when padraoDoVazio is 0.
bool gravarPortaINI(const QString& secao, const QString& texto, int padraoDoVazio, QString* erro);

// "http://" + the first address of this PC on the local network (192.*, else another
// non-loopback IPv4, else 127.0.0.1) + ":" + port.
QString enderecoNaRede(int porta);

// The property this PC's counter has selected now (config-local.ini [Quorvel]
// imovel_selecionado_id), for a sale a phone opens: the counter may choose it after the server
// started, and a sale without a property cannot be finished with its invoice.
QString imovelDaEstacao();
