/*
 * Copies files durably and locks a file between processes, using POSIX calls where Qt offers no
 * flush to disk or kernel lock. The copy goes through a temporary file and folder flushes; the
 * lock lives as long as its object.
 */
#include "platform/arquivos.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool sincronizarPasta(const QString& pasta)
{
    // A folder is opened read-only just to have a descriptor that fsync accepts.
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool copiarArquivoDuravel(const QString& origem, const QString& destino, QString* erro)
{
    auto falhar = [erro](const QString& motivo) {
        if (erro) *erro = motivo;
        return false;
    };
    if (QFileInfo::exists(destino)) return falhar("O arquivo " + destino + " já existe.");
    const QString pasta = QFileInfo(destino).absolutePath();
    const QString temporario = destino + ".copiando";
    // Drops what an interrupted earlier copy may have left under this name.
    QFile::remove(temporario);

    QFile de(origem);
    if (!de.open(QIODevice::ReadOnly)) return falhar(de.fileName() + ": " + de.errorString());
    QFile para(temporario);
    if (!para.open(QIODevice::WriteOnly | QIODevice::Truncate)) return falhar(para.fileName() + ": " + para.errorString());
    QString motivo;
    QByteArray bloco;
    // Copies in blocks of 1 MiB. An empty block means either the end or a read error, which the
    // next check tells apart.
    while (motivo.isEmpty() && !(bloco = de.read(1 << 20)).isEmpty())
        if (para.write(bloco) != bloco.size()) motivo = para.fileName() + ": " + para.errorString();
    if (motivo.isEmpty() && de.error() != QFileDevice::NoError) motivo = de.fileName() + ": " + de.errorString();
    // flush() hands Qt's buffer to the system and fsync puts it on disk; both must precede the
    // rename, or the final name could point to incomplete data.
    if (motivo.isEmpty() && (!para.flush() || ::fsync(para.handle()) != 0))
        motivo = para.fileName() + ": " + QString::fromLocal8Bit(std::strerror(errno));
    para.close();
    if (motivo.isEmpty() && !sincronizarPasta(pasta)) motivo = pasta + ": " + QString::fromLocal8Bit(std::strerror(errno));
    // QFile::rename never replaces an existing file.
    QFile copia(temporario);
    if (motivo.isEmpty() && !copia.rename(destino)) motivo = destino + ": " + copia.errorString();
    if (!motivo.isEmpty()) {
        QFile::remove(temporario);
        return falhar(motivo);
    }
    sincronizarPasta(pasta);
    return true;
}

TravaArquivoProcessos::TravaArquivoProcessos(const QString& caminho, int esperaMs)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // A negative wait becomes 0, because -1 would make a deadline that never expires.
    const QDeadlineTimer prazo(qMax(0, esperaMs));
    while (true) {
        // Tried before the deadline is looked at, so a wait of 0 still gets one attempt.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        // Only a held lock or an interrupting signal is worth another try, 20 ms later; any other
        // error ends the wait and ok() stays false.
        if ((errno != EWOULDBLOCK && errno != EINTR) || prazo.hasExpired()) break;
        ::usleep(20000);
    }
    ::close(fd);
}

TravaArquivoProcessos::~TravaArquivoProcessos()
{
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}
