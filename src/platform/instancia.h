#pragma once
#include <QString>
#include <memory>

class QLockFile;

// Single-instance lock by name, system-wide for the user: the Linux form of a named mutex.
// The lock is held until the object is destroyed or the process ends (a crash frees it).
class TravaInstancia
{
public:
    explicit TravaInstancia(const QString& nome);
    ~TravaInstancia();
    // True when this process now holds the lock; false when another process holds it.
    bool adquirir();
    bool adquirida() const { return m_adquirida; }
    void liberar();

private:
    std::unique_ptr<QLockFile> m_trava;
    bool m_adquirida = false;
};
