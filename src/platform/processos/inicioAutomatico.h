#pragma once
#include <QString>

// Starting a program when the user logs in to the desktop: the Linux form of a value under the
// user's Run key, an XDG autostart entry "<nome>.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart). The entry's name is the value's
// name ("Zambrel do Quorvel"), so each program has its one entry.

QString pastaInicioAutomatico();
QString arquivoInicioAutomatico(const QString& nome);

// Whether the entry exists and is not hidden.
bool inicioAutomaticoRegistrado(const QString& nome);

// Writes the entry that starts executavel in pastaTrabalho (written whole or not at all), or
// removes it. False with the reason in erro.
bool registrarInicioAutomatico(const QString& nome, const QString& executavel, const QString& pastaTrabalho,
                               QString* erro = nullptr);
bool removerInicioAutomatico(const QString& nome, QString* erro = nullptr);

// An argument as a desktop entry's Exec key quotes it.
QString aspasEntradaDesktop(const QString& argumento);
