#pragma once
#include "platform/firebird/servidorFirebird.h"

#include <QString>

#include <optional>

// The program's own database server of this PC, as the installation's settings describe it,
// and the two things the host window changes on it: whether it serves the shop's other PCs,
// and its administrator (SYSDBA) password.
//
// The server answers only on loopback unless this PC is the database server of other PCs, and
// it opens database files only inside the program's folder.

// The database host of config-local.ini ("127.0.0.1" when absent; "localhost" becomes
// "127.0.0.1"; a present empty value stays empty).
QString hostBancoConfigurado();
// TCP port of the database server (3053 unless the installation says otherwise).
int portaBancoConfigurada();

// Whether this PC is the database server of other PCs (config-local.ini, Banco_Dados /
// ServidorRede; off when absent).
bool servidorDaRedeConfigurado();

// The server's configuration from the settings: its folder, port, password, listening address
// and the folder of the databases. It listens beyond loopback only for the server role with a
// password of the installation's own: whichever door starts it (the program, the service
// command, a restart), never on the network with the built-in one.
ConfigServidorFirebird configServidorLocal();

// Whether the installation still logs in with the built-in SYSDBA password (its setting empty,
// unreadable or equal to it): the default of a PC that serves only itself, never of the server
// of the shop's network, where anyone with a database client would write every table.
bool senhaAdministradorPadraoEmUso();

// Stores the role and applies it to the server: the server role restarts it listening on every
// address; the client role stops it when it runs (the next local use starts it on loopback).
// The server role is refused, nothing changed, while the built-in password is in use: a new
// one is set first (alterarSenhaAdministradorBanco).
bool definirServidorDaRede(bool servidor, QString* erro = nullptr);

// Changes the SYSDBA password of the server Banco is configured for, and the setting with it:
// both change or neither does. A server that refuses leaves the setting; a setting that cannot
// be saved puts the server's old password back. Banco reconnects with the new password.
bool alterarSenhaAdministradorBanco(const QString& novaSenha, QString* erro = nullptr);

// On a PC that uses another PC's server: stores the password that server takes, only after the
// server at host accepted it.
bool adotarSenhaServidorBanco(const QString& host, const QString& senha, QString* erro = nullptr);

// A new SYSDBA password typed twice alike (mensagens()); nothing when the user gave up or the
// two differ (told).
std::optional<QString> pedirNovaSenhaBanco(const QString& pergunta);

// At start, on the PC whose own server serves the network (the server role, its database host
// this PC): a PC given that role before the built-in password was refused for it still has its
// server listening on every address with that password. The user sets a password of her own
// (the server is restarted listening on every address with it, Banco reconnected), or the PC
// goes back to serving only itself (role off, server restarted on loopback) and is told so.
enum class ProtecaoServidorRede {
    NadaAFazer,     // not the server role, or a password of its own already
    SenhaDefinida,  // the new password is the server's and the setting's
    VoltouAoLocal,  // the server answers on loopback only, the role is off
    Falhou,         // the server could not be restarted (told); Banco may be disconnected
};
ProtecaoServidorRede protegerServidorDaRede();
