#pragma once
#include "servers/comum/inicioServidor.h"
#include "servers/comum/servidorHttp.h"

#include <QString>

#include <memory>

// Zambrel's start: the session of the company that Quorvel last selected on this PC, the
// database connection, the web app's settings download and the HTTP server. Zambrel has no
// login of its own; the values are read once per process.

// The session, the database connection and the address on the network are the servers'
// shared start (servers/comum/inicioServidor.h).

// The HTTP port: [formZambrel] portaservidor. Port 90 would need root on Linux, so the
// default is 8090. A stored value that is not a port (a whole number from 1 to 65535) is told
// in *aviso and the default is used, so the rest of the start goes on.
inline constexpr int kPortaZambrelPadrao = 8090;
int lerPortaServidor(QString* aviso = nullptr);
// Stores the port; a text that is not a port, an empty one too, is refused (false, with the
// message in erro) and the stored value stays.
bool gravarPortaServidor(const QString& texto, QString* erro);

// The service-fee settings of the selected company into the session; a value that does not
// read as a number gives 0.
void carregarTaxaServico();

// The web app's settings from the maker's order-tab service, in a pool task: [Nuvem]
// UrlComandas + "configuracoes.json?uid=<account>" into config-comandas.json (replaced whole,
// only on status 200), then "site_obter?uid=<account>" for the site identifier. Nothing when
// the account id is empty. Nobody waits for it.
void AtualizarConfiguracoes();
QString identificadorSite();

// The whole start once the single-instance lock is held. Nothing is started without a
// selected company (false, with the warning in erro). A database that does not connect is
// logged and the server still answers; a port that cannot be opened is logged and answers false.
// The cloud login and the sync thread: the thread starts once an id token is there (after the
// silent login with the saved administrator account, or after the administrator's login
// window). Only on the database's PC.
enum class InicioSyncZambrel
{
    Iniciada,
    ClienteDaRede, // the database is on another PC: only that PC syncs
    SemLogin,      // no id token: the administrator's login window must be shown
};
// silencioso: try the saved account first. Logs the outcome and sets the tray's sync line.
InicioSyncZambrel iniciarSyncZambrel(bool silencioso);

struct ZambrelIniciado
{
    std::unique_ptr<ServidorHttp> servidor;
    QString enderecoLocal; // "http://<address on the network>:<port>"
    InicioSyncZambrel sync = InicioSyncZambrel::ClienteDaRede;
};
bool iniciarZambrel(ZambrelIniciado& z, QString* erro, const QString& host = QStringLiteral("0.0.0.0"));

// Ends the server's work for a restart or a shutdown, never by killing the process, in a
// bounded time whatever the database does: the port stops taking connections, the requests
// waiting for a worker are answered 503 at once and the ones in flight are answered (a few
// seconds at most), then the sync cycle in hand is cut (seconds), then the print in hand
// finishes (what is still queued is found again by the next start's print finder). False when
// a request was still held by the database at the bound and was left behind: the program
// then leaves without its destructors, which its workers may still be using. Safe to call twice.
bool encerrarZambrel(ZambrelIniciado& z);

