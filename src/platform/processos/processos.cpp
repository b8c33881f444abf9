#include "platform/processos/processos.h"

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

namespace {
const QString kApagado = QStringLiteral(" (deleted)");

// The executable's path as the kernel reports it; empty for a process of another user or one
// that has ended. A file replaced since the process started keeps its old path here.
QString executavelDoProcesso(const QString& pidDir)
{
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(pidDir + "/exe").constData(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    QString exe = QFile::decodeName(QByteArray(buf, static_cast<int>(n)));
    if (exe.endsWith(kApagado)) exe.chop(kApagado.size());
    return exe;
}

QString nomeDoProcesso(const QString& pidDir)
{
    // /proc/<pid>/comm is cut at 15 characters, so prefer exe.
    const QString exe = executavelDoProcesso(pidDir);
    if (!exe.isEmpty()) return QFileInfo(exe).fileName();
    QFile comm(pidDir + "/comm");
    if (comm.open(QIODevice::ReadOnly)) return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return {};
}

// A process that has ended but was not yet reaped by its parent runs nothing any more.
bool ehZumbi(const QString& pidDir)
{
    QFile stat(pidDir + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray t = stat.readAll();
    const int fim = t.lastIndexOf(')');
    return fim < 0 || fim + 2 >= t.size() || t.at(fim + 2) == 'Z' || t.at(fim + 2) == 'X';
}

// The folder as the kernel names executables: symbolic links resolved, no trailing '/'.
QString pastaCanonica(const QString& pasta)
{
    const QString c = QFileInfo(pasta).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir(pasta).absolutePath()) : c;
}

// Full paths of the program's files in the folder, each name once.
QStringList executaveisDaPasta(const QString& pasta, const QStringList& nomesImagem)
{
    const QString base = pastaCanonica(pasta);
    QStringList r;
    for (const QString& n : nomesImagem) {
        if (n.isEmpty() || n.contains('/')) continue;
        const QString c = base + "/" + n;
        if (!r.contains(c)) r << c;
    }
    return r;
}

template <typename Aceitar>
QList<qint64> processosQue(Aceitar aceitar)
{
    QList<qint64> r;
    const QDir proc("/proc");
    for (const QString& d : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = d.toLongLong(&ok);
        if (!ok) continue;
        const QString dir = "/proc/" + d;
        if (aceitar(dir) && !ehZumbi(dir)) r << pid;
    }
    return r;
}
}

QList<qint64> processosPorNome(const QString& nomeImagem)
{
    return processosQue([&](const QString& dir) { return nomeDoProcesso(dir) == nomeImagem; });
}

QList<qint64> processosDaPasta(const QString& pasta, const QStringList& nomesImagem)
{
    const QStringList alvos = executaveisDaPasta(pasta, nomesImagem);
    if (alvos.isEmpty()) return {};
    return processosQue([&](const QString& dir) { return alvos.contains(executavelDoProcesso(dir)); });
}

int encerrarProcessosDaPasta(const QString& pasta, const QStringList& nomesImagem, bool incluirEste)
{
    const qint64 este = getpid();
    int n = 0;
    bool proprio = false;
    for (qint64 pid : processosDaPasta(pasta, nomesImagem)) {
        if (pid == este) {
            proprio = true;
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ++n;
    }
    if (incluirEste && proprio) {
        ++n;
        ::kill(static_cast<pid_t>(este), SIGKILL);
    }
    return n;
}

QString aspasShell(const QString& texto)
{
    QString t = texto;
    t.replace('\'', "'\\''");
    return "'" + t + "'";
}

QString linhasEncerrarCopias(const QString& pasta, const QStringList& nomesImagem)
{
    // A copy matches by the path the kernel gives for its executable, so only this folder's
    // copies end; a replaced file shows with " (deleted)" after its path.
    QStringList padroes;
    for (const QString& e : executaveisDaPasta(pasta, nomesImagem)) padroes << aspasShell(e) << aspasShell(e + kApagado);
    if (padroes.isEmpty()) return {};
    QString s;
    s += "copias() {\n";
    s += "  for p in /proc/[0-9]*; do\n";
    s += "    e=$(readlink \"$p/exe\" 2>/dev/null) || continue\n";
    s += "    case \"$e\" in " + padroes.join('|') + ") echo \"${p#/proc/}\" ;; esac\n";
    s += "  done\n";
    s += "}\n";
    s += "for p in $(copias); do kill -KILL \"$p\" 2>/dev/null; done\n";
    s += "i=0\n";
    s += "while [ -n \"$(copias)\" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done\n";
    return s;
}

QString escreverScriptReinicio(const QString& pasta, const QStringList& nomesImagem,
                               const QString& caminhoExecutavel)
{
    const QString caminho = QDir(pasta).filePath("comando.sh");
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    const QString pastaExe = QFileInfo(caminhoExecutavel).absolutePath();
    QString s;
    s += "#!/bin/sh\n";
    s += "# Ends the copies of the program that run from its folder, then starts it again.\n";
    s += linhasEncerrarCopias(pastaExe, nomesImagem);
    s += "cd " + aspasShell(pastaExe) + " || exit 1\n";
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
