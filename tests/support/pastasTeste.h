#pragma once
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Copies a folder the build placed beside the programs (a web app, the waiters' pages) into a
// test's program folder; files already there are kept.
inline bool copiarPastaDoBuild(const QString& de, const QString& para)
{
    QDirIterator it(de, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString origem = it.next();
        const QString destino = para + QDir(de).relativeFilePath(origem);
        QDir().mkpath(QFileInfo(destino).path());
        if (!QFile::exists(destino) && !QFile::copy(origem, destino)) return false;
    }
    return true;
}
