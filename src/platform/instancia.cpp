/*
 * Takes a per-name file lock with flock, whose one piece of state is m_fd: while it is -1 the lock
 * is not held, so repeating adquirir or liberar changes nothing.
 */
#include "platform/instancia.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString pastaTravas()
{
    QString p = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (p.isEmpty()) p = QDir::tempPath();
    QDir().mkpath(p);
    return p;
}
}

TravaInstancia::TravaInstancia(const QString& nome) : m_caminho(pastaTravas() + "/" + nome + ".lock") {}

TravaInstancia::~TravaInstancia() { liberar(); }

bool TravaInstancia::adquirir()
{
    if (m_fd >= 0) return true;
    const QByteArray c = QFile::encodeName(m_caminho);
    const int fd = ::open(c.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting; m_fd then stays -1, so
    // a later call can try again.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void TravaInstancia::liberar()
{
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
