#pragma once
#include <QString>

struct ParametrosBanco;

// The database file itself, through the client library with no connection of the program's:
// creating an empty one, its forced writes, what the server says of it; and the administrator's
// password the installation keeps.

// Creates an empty Firebird database (UTF-8, dialect 3) at host/porta:arquivo, or embedded
// when host is empty. Fails when the file exists.
bool criarBancoFirebirdVazio(const ParametrosBanco& p, QString* erro = nullptr);

// Switches the database's forced writes (every commit flushed to disk) on or off. Work
// databases built in one go (the model, test databases) run without them and switch them on
// when done.
bool definirEscritaForcada(const ParametrosBanco& p, bool ligada, QString* erro = nullptr);

// The SYSDBA password of the installation: a setting kept encrypted in config-local.ini,
// whose default is the built-in password.
QString senhaAdministradorBanco();
bool gravarSenhaAdministradorBanco(const QString& senha);
inline constexpr const char* kSenhaAdministradorPadrao = "quillbark";

// What the server answers about the database file itself when asked to open it.
enum class EstadoArquivoBanco {
    Abre,       // it opens as a database
    NaoEhBanco, // the server reads the file but it is no whole database: empty, cut short, or something else
    OutraFalha  // anything that says nothing about the file: server down, password, rights, version
};
EstadoArquivoBanco diagnosticarArquivoBanco(const ParametrosBanco& p, QString* erro = nullptr);
