/*
 * Builds a private root folder for a Firebird server and runs a detached server process on it.
 * garantir probes the port and, if nothing answers, goes to iniciar, which runs preparar before
 * each launch and then polls the port. The folder is the state the calls share: preparar fills it
 * with links, configuration and security database, iniciar adds the log and the process id, and
 * parar finds the process through that id, even from a later run of the program.
 */
#include "platform/servidorFirebird.h"

#include "platform/sistema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// Tried from top to bottom by localizarInstalacao; the first folder that holds the engine wins.
const char* const kInstalacoes[] = {
    "/usr/lib/x86_64-linux-gnu/firebird/3.0",
    "/usr/lib/aarch64-linux-gnu/firebird/3.0",
    "/usr/lib/firebird/3.0",
    "/opt/firebird",
};

const char* const kSegurancaOrigem[] = {
    "/var/lib/firebird/3.0/system/security3.fdb",
    "/opt/firebird/security3.fdb",
};

QString executavelServidor(const QString& instalacao)
{
    // The system path comes before the installation's own: for "/opt/firebird" the candidates are
    // /usr/sbin/firebird, then /opt/firebird/bin/firebird.
    for (const QString& c : {QStringLiteral("/usr/sbin/firebird"), instalacao + "/bin/firebird"})
        if (QFileInfo(c).isExecutable()) return c;
    return {};
}

QString isql(const QString& instalacao)
{
    for (const QString& c : {QStringLiteral("/usr/bin/isql-fb"), instalacao + "/bin/isql"})
        if (QFileInfo(c).isExecutable()) return c;
    return {};
}

void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

QProcessEnvironment ambiente(const ConfigServidorFirebird& c)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD names the root folder, so both isql and the server read the firebird.conf written
    // by preparar instead of the system's.
    env.insert("FIREBIRD", QDir(c.pasta).absolutePath());
    env.insert("FIREBIRD_LOCK", QDir(c.pasta).absoluteFilePath("lock"));
    // Firebird tools take a default login from these two variables; an inherited one must not mix
    // with the SYSDBA connection made here.
    env.remove("ISC_USER");
    env.remove("ISC_PASSWORD");
    return env;
}

bool ligar(const QString& alvo, const QString& link)
{
    // QFile::link does not replace an existing name, so the old link goes first. This lets a
    // repeated preparar follow a changed installation.
    QFile::remove(link);
    return QFile::link(alvo, link);
}

QString textoConfiguracao(const ConfigServidorFirebird& c)
{
    const QString pasta = QDir(c.pasta).absolutePath();
    QString s;
    s += "# Generated: configuration of the program's own database server.\n";
    s += QString("RemoteServicePort = %1\n").arg(c.porta);
    s += "RemoteBindAddress = " + c.enderecoEscuta + "\n";
    s += "ServerMode = Super\n";
    s += "SecurityDatabase = " + pasta + "/security3.fdb\n";
    // Both lines must agree with the USING PLUGIN Srp of preparar: the password is stored for that
    // plugin, and a login checked by another would not find it.
    s += "AuthServer = Srp\n";
    s += "UserManager = Srp\n";
    // The port in the name keeps the local channel apart from that of another server on the
    // machine; port 3053 gives a name ending in _3053.
    s += QString("IpcName = QuorvelFB_%1\n").arg(c.porta);
    s += "GuardianOption = 0\n";
    s += "UdfAccess = None\n";
    return s;
}

}

namespace ServidorFirebird {

QString localizarInstalacao()
{
    // Looks for the engine plugin rather than the folder, because preparar opens the security
    // database through the embedded engine; a folder without it is passed over.
    for (const char* c : kInstalacoes)
        if (QFileInfo::exists(QString(c) + "/plugins/libEngine12.so")) return c;
    return {};
}

bool respondendo(quint16 porta, const QString& host)
{
    return portaResponde(host, porta, 400);
}

bool preparar(const ConfigServidorFirebird& c, QString* erro)
{
    const QString inst = c.instalacao.isEmpty() ? localizarInstalacao() : c.instalacao;
    if (inst.isEmpty()) {
        definirErro(erro, "Instalação do Firebird não encontrada neste computador.");
        return false;
    }
    QDir pasta(c.pasta);
    // mkpath also succeeds on a folder that exists, so preparar can be repeated. "lock" is the
    // folder that FIREBIRD_LOCK points to.
    if (!pasta.mkpath(".") || !pasta.mkpath("lock")) {
        definirErro(erro, "Não foi possível criar a pasta do servidor de banco: " + c.pasta);
        return false;
    }
    for (const char* sub : {"plugins", "intl", "firebird.msg"})
        if (QFileInfo::exists(inst + "/" + sub)) ligar(inst + "/" + sub, pasta.absoluteFilePath(sub));

    QFile conf(pasta.absoluteFilePath("firebird.conf"));
    // Rewritten on each call, so a new port or listening address takes effect at the next start
    // and edits made by hand are lost.
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(textoConfiguracao(c).toUtf8()) < 0) {
        definirErro(erro, "Não foi possível gravar a configuração do servidor de banco.");
        return false;
    }
    conf.close();
    QFile databases(pasta.absoluteFilePath("databases.conf"));
    if (!databases.exists() && databases.open(QIODevice::WriteOnly)) databases.close();

    const QString seguranca = pasta.absoluteFilePath("security3.fdb");
    // Copied only when absent: later calls keep the users already in it and just set the SYSDBA
    // password again.
    if (!QFileInfo::exists(seguranca)) {
        bool copiado = false;
        for (const char* origem : kSegurancaOrigem)
            if (QFile::copy(origem, seguranca)) {
                copiado = true;
                break;
            }
        if (!copiado) {
            definirErro(erro, "Banco de segurança do Firebird não encontrado para copiar.");
            return false;
        }
        // QFile::copy brings the source's permissions along; the owner needs write access for the
        // ALTER USER below, and others get none.
        QFile::setPermissions(seguranca, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The password is set through an embedded connection to our own security database;
    // it travels on the tool's input, never on its command line.
    const QString ferramenta = isql(inst);
    if (ferramenta.isEmpty()) {
        definirErro(erro, "Ferramenta isql do Firebird não encontrada.");
        return false;
    }
    // A quote inside an SQL literal is written twice: a'b goes out as 'a''b'.
    QString senha = c.senhaSysdba;
    senha.replace('\'', "''");
    QProcess p;
    p.setProcessEnvironment(ambiente(c));
    p.start(ferramenta, {"-q", "-user", "SYSDBA", seguranca});
    if (!p.waitForStarted(5000)) {
        definirErro(erro, "Não foi possível executar o isql do Firebird.");
        return false;
    }
    p.write(("ALTER USER SYSDBA PASSWORD '" + senha + "' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n").toUtf8());
    // Ends the tool's input, so isql does not sit waiting for more statements.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        const QString saida = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        definirErro(erro, "Falha ao definir a senha do servidor de banco: " + saida.trimmed());
        return false;
    }
    // isql can end with exit code 0 after a statement failed, so its error output is searched as
    // well.
    const QString saida = QString::fromLocal8Bit(p.readAllStandardError());
    if (saida.contains("Statement failed")) {
        definirErro(erro, "Falha ao definir a senha do servidor de banco: " + saida.trimmed());
        return false;
    }
    return true;
}

bool iniciar(const ConfigServidorFirebird& c, QString* erro, int esperaMs)
{
    if (!preparar(c, erro)) return false;
    // The same choice as in preparar, so the installation searched for the executable is the one
    // whose plugins were linked.
    const QString inst = c.instalacao.isEmpty() ? localizarInstalacao() : c.instalacao;
    const QString exe = executavelServidor(inst);
    if (exe.isEmpty()) {
        definirErro(erro, "Executável do servidor Firebird não encontrado.");
        return false;
    }
    QProcess p;
    // A session of its own keeps the server from being signalled when the caller's terminal
    // closes.
    p.setProgram("setsid");
    p.setArguments({exe});
    p.setProcessEnvironment(ambiente(c));
    p.setWorkingDirectory(QDir(c.pasta).absolutePath());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QDir(c.pasta).absoluteFilePath("servidor.log"), QIODevice::Append);
    p.setStandardErrorFile(QDir(c.pasta).absoluteFilePath("servidor.log"), QIODevice::Append);
    qint64 pid = 0;
    if (!p.startDetached(&pid)) {
        definirErro(erro, "Não foi possível iniciar o servidor Firebird.");
        return false;
    }
    QFile arqPid(QDir(c.pasta).absoluteFilePath("firebird.pid"));
    if (arqPid.open(QIODevice::WriteOnly | QIODevice::Truncate)) arqPid.write(QByteArray::number(pid));
    arqPid.close();

    QElapsedTimer t;
    t.start();
    // A turn costs at most about 400 ms of probe and 100 ms of pause. On timeout the process and
    // its id file stay, so parar can still end it.
    while (t.elapsed() < esperaMs) {
        if (respondendo(c.porta)) return true;
        QThread::msleep(100);
    }
    definirErro(erro, QString("O servidor Firebird não respondeu na porta %1.").arg(c.porta));
    return false;
}

bool garantir(const ConfigServidorFirebird& c, QString* erro)
{
    // A server already up is left as it is; changes in c reach it only through the next iniciar.
    if (respondendo(c.porta)) return true;
    return iniciar(c, erro);
}

bool parar(const ConfigServidorFirebird& c)
{
    QFile arqPid(QDir(c.pasta).absoluteFilePath("firebird.pid"));
    if (!arqPid.open(QIODevice::ReadOnly)) return false;
    const qint64 pid = arqPid.readAll().trimmed().toLongLong();
    arqPid.close();
    // Empty or non-numeric text reads as 0, and kill with zero or a negative number would signal a
    // whole process group.
    if (pid <= 0) return false;
    // setsid execs the server in place, so the recorded id is the server's own.
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    // Leaves up to ten seconds for an orderly shutdown. Signal 0 delivers nothing and just tests
    // whether the process exists.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && ::kill(static_cast<pid_t>(pid), 0) == 0) QThread::msleep(100);
    if (::kill(static_cast<pid_t>(pid), 0) == 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
    // A file left behind could make a later parar signal another process that has since received
    // the same number.
    QFile::remove(arqPid.fileName());
    return true;
}

}
