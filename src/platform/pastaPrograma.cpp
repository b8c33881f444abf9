/*
 * Works out the program's folder on each call, in this order: the folder set by
 * definirPastaPrograma, the QUORVEL_PASTA variable, the executable's folder.
 */
#include "platform/pastaPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace {
QMutex travaPasta;
QString pastaDefinida;

QString comBarra(QString p)
{
    p = QDir::cleanPath(p);
    // cleanPath drops a trailing '/' except on the root, so "/a/b/" and "/a/b" both give "/a/b/",
    // and "/" stays "/".
    if (!p.endsWith('/')) p += '/';
    return p;
}
}

QString pastaExecutaveis()
{
    if (QCoreApplication::instance()) return comBarra(QCoreApplication::applicationDirPath());
    return comBarra(QDir::currentPath());
}

QString pastaPrograma()
{
    QMutexLocker l(&travaPasta);
    if (!pastaDefinida.isEmpty()) return pastaDefinida;
    const QByteArray env = qgetenv("QUORVEL_PASTA");
    if (!env.isEmpty()) return comBarra(QString::fromLocal8Bit(env));
    return pastaExecutaveis();
}

void definirPastaPrograma(const QString& pasta)
{
    QMutexLocker l(&travaPasta);
    // An empty pasta clears the setting, and the variable or the executable's folder counts again.
    pastaDefinida = pasta.isEmpty() ? QString() : comBarra(QDir(pasta).absolutePath());
}

QString caminhoPrograma(const QString& nome)
{
    return pastaPrograma() + nome;
}
