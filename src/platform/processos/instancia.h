#pragma once
#include "platform/arquivos.h"

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// Single-instance lock of one program folder: the Linux form of a named mutex, kept to the
// copies that run from that folder, so installations in other folders never see each other.
// A kernel file lock: held until the object is destroyed or the process ends, whatever way it
// ends (a killed process frees it at once, even before its parent reaps it).
class TravaInstancia
{
public:
    TravaInstancia(const QString& nome, const QString& pastaPrograma);
    ~TravaInstancia();
    TravaInstancia(const TravaInstancia&) = delete;
    TravaInstancia& operator=(const TravaInstancia&) = delete;
    // True when this process now holds the lock; false when another process holds it.
    bool adquirir();
    bool adquirida() const { return m_trava && m_trava->ok(); }
    void liberar();
    // The lock file: in the user's runtime folder, named after the lock and the folder.
    QString caminho() const { return m_caminho; }

private:
    QString m_caminho;
    std::unique_ptr<TravaArquivoProcessos> m_trava;
};

// The lock names of the programs that another one looks for.
inline constexpr const char* kInstanciaZambrel = "efxexnkjyrfoeusztprw51051tvc2";

// The local socket on which the copy holding the lock listens for "bring your window forward"
// (the Linux form of finding that program's window and raising it).
QString canalJanelaInstancia(const TravaInstancia& trava);
// Asks the copy listening there to show its window. False when none answered.
bool pedirMostrarJanela(const QString& canal, int esperaMs = 2000);

// The copy holding the lock: listens on canal while it lives and calls mostrar (on the thread
// that made it) for each "bring your window forward" request.
class OuvinteJanelaInstancia
{
public:
    OuvinteJanelaInstancia(const QString& canal, std::function<void()> mostrar);
    ~OuvinteJanelaInstancia();
    OuvinteJanelaInstancia(const OuvinteJanelaInstancia&) = delete;
    OuvinteJanelaInstancia& operator=(const OuvinteJanelaInstancia&) = delete;
    // Stops listening (before a restart hands the folder to a new copy).
    void fechar();

private:
    std::unique_ptr<QLocalServer> m_servidor;
};
