#pragma once
#include <QString>
#include <QStringList>

// A Firebird server of the installation, run with a configuration of ours: its own folder
// (configuration, security database with the SYSDBA password of the installation's setting,
// lock files, process id), its own port. The Linux form of the database service.
struct ConfigServidorFirebird
{
    QString pasta;                 // folder of this server instance
    quint16 porta = 3053;
    QString senhaSysdba;           // the installation's SYSDBA password
    // Loopback unless this PC serves the shop's other PCs; empty: every interface.
    QString enderecoEscuta = QStringLiteral("127.0.0.1");
    // The only folders (with their subfolders) whose database files the server opens or
    // creates; none: no database at all.
    QStringList pastasBancos;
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

// True when a Firebird server answers on host:porta and accepts SYSDBA with senha. Otherwise
// erro tells whether nothing answered, something else holds the port, or the password was
// refused.
bool verificar(quint16 porta, const QString& senha, QString* erro = nullptr,
               const QString& host = QStringLiteral("127.0.0.1"));

// Changes the SYSDBA password of the running server on host:porta (logging in with
// senhaAtual), then checks that the new one is accepted.
bool alterarSenha(quint16 porta, const QString& senhaAtual, const QString& novaSenha, QString* erro = nullptr,
                  const QString& host = QStringLiteral("127.0.0.1"));

// When the port already answers, accepts it only if it is a Firebird server that takes the
// configured password; when nothing answers, iniciar.
bool garantir(const ConfigServidorFirebird& c, QString* erro = nullptr);

// Stops the server of this folder when it runs, then iniciar with the configuration given.
bool reiniciar(const ConfigServidorFirebird& c, QString* erro = nullptr);

// Stops the server started from this folder (by its process id file).
bool parar(const ConfigServidorFirebird& c);

}
