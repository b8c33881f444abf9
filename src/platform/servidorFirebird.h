#pragma once
#include <QString>

// A Firebird server of the installation, run with a configuration of ours: its own folder
// (configuration, security database with the SYSDBA password of the installation's setting,
// lock files, process id), its own port. The Linux form of the database service.
struct ConfigServidorFirebird
{
    QString pasta;                 // folder of this server instance
    quint16 porta = 3053;
    QString senhaSysdba;           // the installation's SYSDBA password
    QString enderecoEscuta;        // empty: every interface, so the shop's other PCs reach it
    QString instalacao;            // Firebird installation; empty: found on this machine
};

namespace ServidorFirebird {

// The Firebird installation of this machine (plugins, intl, messages), empty when none.
QString localizarInstalacao();

// True when something accepts connections on host:porta.
bool respondendo(quint16 porta, const QString& host = QStringLiteral("127.0.0.1"));

// Writes the configuration and a security database whose SYSDBA password is the setting's.
bool preparar(const ConfigServidorFirebird& c, QString* erro = nullptr);

// Prepares when needed, starts the server detached (it outlives the caller, as a service
// does) and waits until the port answers.
bool iniciar(const ConfigServidorFirebird& c, QString* erro = nullptr, int esperaMs = 15000);

// Nothing to do when the port already answers; otherwise iniciar.
bool garantir(const ConfigServidorFirebird& c, QString* erro = nullptr);

// Stops the server started from this folder (by its process id file).
bool parar(const ConfigServidorFirebird& c);

}
