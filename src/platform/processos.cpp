/*
 * Finds processes by executable name under /proc, ends them with SIGKILL, and restarts the program
 * through a generated shell script. encerrarProcessosPorNome signals what processosPorNome finds.
 * escreverScriptReinicio puts a kill, a wait and a new start into comando.sh, and
 * executarScriptDesanexado runs that script detached, so that it can outlive the caller it ends.
 */
#include "platform/processos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <csignal>
#include <unistd.h>

bool iniciarProcessoDesanexado(const QString& programa, const QStringList& argumentos,
                               const QString& pastaTrabalho, qint64* pid)
{
    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    if (!pastaTrabalho.isEmpty()) p.setWorkingDirectory(pastaTrabalho);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return p.startDetached(pid);
}

static QString nomeDoProcesso(const QString& pidDir)
{
    // The executable's file name; /proc/<pid>/comm is cut at 15 characters, so prefer exe.
    const QString exe = QFileInfo(pidDir + "/exe").symLinkTarget();
    if (!exe.isEmpty()) {
        QString nome = QFileInfo(exe).fileName();
        // The kernel adds this suffix to the link once the file was removed or replaced, so a copy
        // still running after an update keeps matching its name.
        nome.remove(" (deleted)");
        return nome;
    }
    // The exe link cannot be read for other users' processes, for example; with the cut name from
    // comm, a nomeImagem longer than 15 characters does not match them.
    QFile comm(pidDir + "/comm");
    if (comm.open(QIODevice::ReadOnly)) return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return {};
}

// A process that has ended but was not yet reaped by its parent runs nothing any more.
static bool ehZumbi(const QString& pidDir)
{
    QFile stat(pidDir + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray t = stat.readAll();
    // The state letter comes after the process name, which stands in parentheses and may itself
    // hold ')' or spaces, so the last ')' is the one that counts: in "12 (a) b) S 1" fim is 8 and
    // the state is at 10.
    const int fim = t.lastIndexOf(')');
    return fim < 0 || fim + 2 >= t.size() || t.at(fim + 2) == 'Z' || t.at(fim + 2) == 'X';
}

QList<qint64> processosPorNome(const QString& nomeImagem)
{
    QList<qint64> r;
    const QDir proc("/proc");
    for (const QString& d : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = d.toLongLong(&ok);
        if (!ok) continue;
        const QString dir = "/proc/" + d;
        if (nomeDoProcesso(dir).compare(nomeImagem, Qt::CaseSensitive) == 0 && !ehZumbi(dir)) r << pid;
    }
    return r;
}

int encerrarProcessosPorNome(const QString& nomeImagem, bool incluirEste)
{
    const qint64 este = getpid();
    int n = 0;
    qint64 proprio = -1;
    for (qint64 pid : processosPorNome(nomeImagem)) {
        if (pid == este) {
            // This process is left for after the loop: a SIGKILL to itself here would leave the
            // remaining copies running.
            proprio = pid;
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ++n;
    }
    if (incluirEste && proprio > 0) {
        ::kill(static_cast<pid_t>(proprio), SIGKILL);
        ++n;
    }
    return n;
}

QString aspasShell(const QString& texto)
{
    QString t = texto;
    // A single-quoted word cannot hold a single quote, so each one closes the word, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    t.replace('\'', "'\\''");
    return "'" + t + "'";
}

QString escreverScriptReinicio(const QString& pasta, const QStringList& nomesImagem,
                               const QString& caminhoExecutavel)
{
    const QString caminho = QDir(pasta).filePath("comando.sh");
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    QString s;
    s += "#!/bin/sh\n";
    s += "# Ends every running copy of the program, then starts it again.\n";
    for (const QString& n : nomesImagem) {
        // pgrep/pkill -x compare the kernel's process name, which is cut at 15 characters.
        const QString nome = aspasShell(n.left(15));
        s += "pkill -KILL -x " + nome + " 2>/dev/null\n";
        s += "i=0\n";
        // 50 turns of 0.1 s bound the wait to about five seconds for each name; after that the
        // script goes on even if a copy remains.
        s += "while pgrep -x " + nome + " >/dev/null 2>&1 && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done\n";
    }
    s += "cd " + aspasShell(QFileInfo(caminhoExecutavel).absolutePath()) + " || exit 1\n";
    s += "nohup " + aspasShell(caminhoExecutavel) + " >/dev/null 2>&1 &\n";
    f.write(s.toUtf8());
    if (!f.commit()) return {};
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    return caminho;
}

bool executarScriptDesanexado(const QString& caminhoScript)
{
    // setsid keeps the script alive when it ends the process that started it.
    return iniciarProcessoDesanexado("setsid", {"/bin/sh", caminhoScript});
}
