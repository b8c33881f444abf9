#include "platform/instancia.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {
QString pastaTravas()
{
    QString p = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (p.isEmpty()) p = QDir::tempPath();
    return p;
}
}

TravaInstancia::TravaInstancia(const QString& nome)
    : m_trava(std::make_unique<QLockFile>(pastaTravas() + "/" + nome + ".lock"))
{
    // A lock left by a dead process is taken over at once.
    m_trava->setStaleLockTime(0);
}

TravaInstancia::~TravaInstancia() { liberar(); }

bool TravaInstancia::adquirir()
{
    if (!m_adquirida) m_adquirida = m_trava->tryLock(0);
    return m_adquirida;
}

void TravaInstancia::liberar()
{
    if (m_adquirida) {
        m_trava->unlock();
        m_adquirida = false;
    }
}
