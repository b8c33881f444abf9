#pragma once
#include <QString>

// Single-instance lock by name, system-wide for the user: the Linux form of a named mutex.
// A kernel file lock: held until the object is destroyed or the process ends, whatever way it
// ends (a killed process frees it at once, even before its parent reaps it).
class TravaInstancia
{
public:
    explicit TravaInstancia(const QString& nome);
    ~TravaInstancia();
    TravaInstancia(const TravaInstancia&) = delete;
    TravaInstancia& operator=(const TravaInstancia&) = delete;
    // True when this process now holds the lock; false when another process holds it.
    bool adquirir();
    bool adquirida() const { return m_fd >= 0; }
    void liberar();

private:
    QString m_caminho;
    int m_fd = -1;
};
