/*
 * Runs a private Firebird server out of a folder of its own, with its own configuration, security
 * database, log and process id file. preparar builds that folder and sets the SYSDBA password,
 * iniciar calls it and then launches the server detached, and parar finds the process again
 * through the id file. garantir is the entry that accepts a server already running if it takes the
 * password. Password checks and changes go through the server's service manager, while the first
 * password is set offline with isql. Failures come back as false, with a text in erro where the
 * function has one.
 */
#include "platform/firebird/servidorFirebird.h"

#include "platform/sistema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <ibase.h>

namespace {

// Tried in this order by localizarInstalacao; the first that holds the engine wins.
const char* const kInstalacoes[] = {
    "/usr/lib/x86_64-linux-gnu/firebird/3.0",
    "/usr/lib/aarch64-linux-gnu/firebird/3.0",
    "/usr/lib/firebird/3.0",
    "/opt/firebird",
};

// Blank security databases of the installation, from which the private one is copied once.
const char* const kSegurancaOrigem[] = {
    "/var/lib/firebird/3.0/system/security3.fdb",
    "/opt/firebird/security3.fdb",
};

QString executavelServidor(const QString& instalacao)
{
    // The system path comes before the installation's own folder, so a packaged server is
    // preferred.
    for (const QString& c : {QStringLiteral("/usr/sbin/firebird"), instalacao + "/bin/firebird"})
        if (QFileInfo(c).isExecutable()) return c;
    return {};
}

QString isql(const QString& instalacao)
{
    // The tool has a different name in each place: isql-fb in the system path, isql inside an
    // installation.
    for (const QString& c : {QStringLiteral("/usr/bin/isql-fb"), instalacao + "/bin/isql"})
        if (QFileInfo(c).isExecutable()) return c;
    return {};
}

void definirErro(QString* erro, const QString& texto)
{
    // Callers may pass a null erro when they need no reason.
    if (erro) *erro = texto;
}

QProcessEnvironment ambiente(const ConfigServidorFirebird& c)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD makes the folder the root of whatever starts with this environment, so isql and the
    // server read the same firebird.conf.
    env.insert("FIREBIRD", QDir(c.pasta).absolutePath());
    env.insert("FIREBIRD_LOCK", QDir(c.pasta).absoluteFilePath("lock"));
    // These two would give the Firebird client a default user and password from the calling
    // session.
    env.remove("ISC_USER");
    env.remove("ISC_PASSWORD");
    return env;
}

bool ligar(const QString& alvo, const QString& link)
{
    // Creating a link fails when the name exists, so an old one goes first; removing a link leaves
    // its target alone. This lets the folder follow an installation that has moved.
    QFile::remove(link);
    return QFile::link(alvo, link);
}

// Characters a value of the server's configuration cannot hold: a line break or NUL would
// add keys of its own, ';' separates the folders of a list and '#' starts a comment.
bool valorConfiguravel(const QString& v)
{
    for (QChar ch : v)
        if (ch == '\r' || ch == '\n' || ch == QChar(0) || ch == ';' || ch == '#') return false;
    return true;
}

// The configuration text; empty when a folder or address cannot be written into it.
QString textoConfiguracao(const ConfigServidorFirebird& c)
{
    const QString pasta = QDir(c.pasta).absolutePath();
    QStringList bancos;
    for (const QString& b : c.pastasBancos) bancos << QDir(b).absolutePath();
    // Checked in their absolute form, since that is what gets written, and all before the first
    // line of text is built.
    const QStringList valores = QStringList(bancos) << pasta << c.enderecoEscuta;
    for (const QString& v : valores)
        if (!valorConfiguravel(v)) return {};
    QString s;
    s += "# Generated: configuration of the program's own database server.\n";
    s += QString("RemoteServicePort = %1\n").arg(c.porta);
    s += "RemoteBindAddress = " + c.enderecoEscuta + "\n";
    // Folders /a and /b give "Restrict /a;/b". With no folder the value is None, which leaves just
    // the databases listed in databases.conf.
    s += "DatabaseAccess = " + (bancos.isEmpty() ? QStringLiteral("None") : "Restrict " + bancos.join(';')) + "\n";
    s += "ServerMode = Super\n";
    s += "SecurityDatabase = " + pasta + "/security3.fdb\n";
    // Both must name the plugin under which preparar sets the password; a password stored for
    // another plugin would not be accepted at login.
    s += "AuthServer = Srp\n";
    s += "UserManager = Srp\n";
    // The port is part of the name so that servers on different ports do not share one local
    // channel.
    s += QString("IpcName = QuorvelFB_%1\n").arg(c.porta);
    s += "GuardianOption = 0\n";
    s += "UdfAccess = None\n";
    return s;
}

// Joins all messages of a status vector with spaces; fb_interpret moves p forward on each call and
// returns 0 at the end.
QString textoStatus(const ISC_STATUS* st)
{
    QString texto;
    char buf[512];
    const ISC_STATUS* p = st;
    while (fb_interpret(buf, sizeof buf, &p)) texto += (texto.isEmpty() ? "" : " ") + QString::fromLocal8Bit(buf);
    return texto;
}

// A parameter with a one-byte length (attach) or a two-byte one (service requests).
bool anexar(QByteArray& b, char tag, const QByteArray& valor, bool longo = false)
{
    // Refused before anything is appended, so b stays well formed when the result is false.
    if (valor.size() > (longo ? 65535 : 255)) return false;
    b.append(tag);
    // Low byte first: a length of 300 is written as 44 and then 1, since 300 = 1 × 256 + 44.
    if (longo) b.append(char(valor.size() & 0xff)).append(char(valor.size() >> 8));
    else b.append(char(valor.size()));
    b.append(valor);
    return true;
}

// Attaches the server's service manager as SYSDBA. A listener that is not a Firebird server
// would keep the client waiting for its answer: the connect timeout bounds that.
bool anexarServicos(quint16 porta, const QString& host, const QString& senha, isc_svc_handle* h, QString* erro)
{
    QByteArray spb;
    spb.append(char(isc_spb_version)).append(char(isc_spb_current_version));
    anexar(spb, isc_spb_user_name, QByteArrayLiteral("SYSDBA"));
    // The limit is 255 bytes of UTF-8, not characters, so accented letters use it up faster.
    if (!anexar(spb, isc_spb_password, senha.toUtf8())) {
        definirErro(erro, "A senha do administrador do banco de dados é longa demais.");
        return false;
    }
    const qint32 espera = 3; // seconds
    // A length byte of 4, then the four bytes of the number.
    spb.append(char(isc_spb_connect_timeout)).append(char(4)).append(reinterpret_cast<const char*>(&espera), 4);
    // For host localhost and port 3051 this gives "localhost/3051:service_mgr".
    const QByteArray alvo = (host + "/" + QString::number(porta) + ":service_mgr").toUtf8();
    ISC_STATUS_ARRAY st{};
    isc_service_attach(st, 0, alvo.constData(), h, static_cast<unsigned short>(spb.size()), spb.constData());
    // A status vector reports an error when it starts with 1 followed by a code other than zero; a
    // vector with warnings alone counts as success.
    if (!(st[0] == 1 && st[1])) return true;
    const QString tecnico = textoStatus(st);
    // Tells three cases apart for the user: a Firebird server that refuses the password, nobody
    // answering, and any other failure, taken as a foreign program on the port.
    if (st[1] == isc_login)
        definirErro(erro, QString("O servidor de banco de dados da porta %1 não aceitou a senha do administrador (SYSDBA) "
                                  "desta instalação. (%2)").arg(porta).arg(tecnico));
    else if (st[1] == isc_network_error)
        definirErro(erro, QString("Nenhum servidor de banco de dados respondeu em %1, porta %2. (%3)").arg(host).arg(porta).arg(tecnico));
    else
        definirErro(erro, QString("A porta %1 está ocupada por um programa que não é o servidor de banco de dados do sistema. (%2)")
                              .arg(porta)
                              .arg(tecnico));
    return false;
}

}

namespace ServidorFirebird {

QString localizarInstalacao()
{
    // The engine plugin is looked for rather than the folder, which may exist without a server in
    // it.
    for (const char* c : kInstalacoes)
        if (QFileInfo::exists(QString(c) + "/plugins/libEngine12.so")) return c;
    return {};
}

bool respondendo(quint16 porta, const QString& host)
{
    // A positive answer does not say which program holds the port; verificar settles that.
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
    // The lock folder must exist because ambiente points FIREBIRD_LOCK at it.
    if (!pasta.mkpath(".") || !pasta.mkpath("lock")) {
        definirErro(erro, "Não foi possível criar a pasta do servidor de banco: " + c.pasta);
        return false;
    }
    // With the root moved to this folder, Firebird looks for these here; links spare a copy, and
    // one that the installation lacks is skipped.
    for (const char* sub : {"plugins", "intl", "firebird.msg"})
        if (QFileInfo::exists(inst + "/" + sub)) ligar(inst + "/" + sub, pasta.absoluteFilePath(sub));

    const QString configuracao = textoConfiguracao(c);
    // A valid configuration has fixed lines and is not empty, so empty text can stand for a
    // refused value.
    if (configuracao.isEmpty()) {
        definirErro(erro, "A pasta do servidor de banco ou dos bancos de dados tem um caractere que a configuração do "
                          "servidor não aceita (quebra de linha, \";\" ou \"#\"): " + c.pasta);
        return false;
    }
    QFile conf(pasta.absoluteFilePath("firebird.conf"));
    // Written anew at each preparation, so changes made by hand do not last. It has to be in place
    // before isql runs below, which reads it.
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(configuracao.toUtf8()) < 0) {
        definirErro(erro, "Não foi possível gravar a configuração do servidor de banco.");
        return false;
    }
    conf.close();
    QFile databases(pasta.absoluteFilePath("databases.conf"));
    // Created empty when missing; an existing one keeps its aliases.
    if (!databases.exists() && databases.open(QIODevice::WriteOnly)) databases.close();

    const QString seguranca = pasta.absoluteFilePath("security3.fdb");
    // Copied the first time only. Later preparations keep the file with its users and just set the
    // SYSDBA password again.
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
        // A copy carries the permissions of its source, so access is narrowed to the owner, read
        // and write.
        QFile::setPermissions(seguranca, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The password is set through an embedded connection to our own security database;
    // it travels on the tool's input, never on its command line.
    const QString ferramenta = isql(inst);
    if (ferramenta.isEmpty()) {
        definirErro(erro, "Ferramenta isql do Firebird não encontrada.");
        return false;
    }
    QString senha = c.senhaSysdba;
    // Doubles each quote for the SQL literal: ab'c becomes ab''c.
    senha.replace('\'', "''");
    QProcess p;
    p.setProcessEnvironment(ambiente(c));
    // The database is named by plain path, without a host, so the connection is embedded and needs
    // no running server.
    p.start(ferramenta, {"-q", "-user", "SYSDBA", seguranca});
    if (!p.waitForStarted(5000)) {
        definirErro(erro, "Não foi possível executar o isql do Firebird.");
        return false;
    }
    p.write(("ALTER USER SYSDBA PASSWORD '" + senha + "' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n").toUtf8());
    // The end of input also ends isql, should it not reach QUIT.
    p.closeWriteChannel();
    // Allows 30 seconds; a tool that is still running by then counts as a failure.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        const QString saida = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        definirErro(erro, "Falha ao definir a senha do servidor de banco: " + saida.trimmed());
        return false;
    }
    const QString saida = QString::fromLocal8Bit(p.readAllStandardError());
    // An exit code of 0 does not settle it, so the error output is searched for a failed statement
    // too.
    if (saida.contains("Statement failed")) {
        definirErro(erro, "Falha ao definir a senha do servidor de banco: " + saida.trimmed());
        return false;
    }
    return true;
}

bool iniciar(const ConfigServidorFirebird& c, QString* erro, int esperaMs)
{
    // Whatever answers now is not the server about to start, and would be taken for it.
    if (respondendo(c.porta)) {
        definirErro(erro, QString("A porta %1 já está em uso; o servidor de banco de dados não foi iniciado.").arg(c.porta));
        return false;
    }
    // Runs at every start, so the configuration and the password follow c even if they changed
    // since the last run.
    if (!preparar(c, erro)) return false;
    const QString inst = c.instalacao.isEmpty() ? localizarInstalacao() : c.instalacao;
    const QString exe = executavelServidor(inst);
    if (exe.isEmpty()) {
        definirErro(erro, "Executável do servidor Firebird não encontrado.");
        return false;
    }
    QProcess p;
    // setsid gives the server a session of its own, so closing the terminal or the program does
    // not take it down.
    p.setProgram("setsid");
    p.setArguments({exe});
    p.setProcessEnvironment(ambiente(c));
    p.setWorkingDirectory(QDir(c.pasta).absolutePath());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QDir(c.pasta).absoluteFilePath("servidor.log"), QIODevice::Append);
    // Same file as the standard output; both append, so the log keeps earlier runs.
    p.setStandardErrorFile(QDir(c.pasta).absoluteFilePath("servidor.log"), QIODevice::Append);
    qint64 pid = 0;
    if (!p.startDetached(&pid)) {
        definirErro(erro, "Não foi possível iniciar o servidor Firebird.");
        return false;
    }
    QFile arqPid(QDir(c.pasta).absoluteFilePath("firebird.pid"));
    // parar depends on this file to find the process.
    if (arqPid.open(QIODevice::WriteOnly | QIODevice::Truncate)) arqPid.write(QByteArray::number(pid));
    arqPid.close();

    QElapsedTimer t;
    t.start();
    // Polls about every 100 ms until the port answers. On a timeout the process is left running
    // with its id file in place, so parar can still end it.
    while (t.elapsed() < esperaMs) {
        if (respondendo(c.porta)) return true;
        QThread::msleep(100);
    }
    definirErro(erro, QString("O servidor Firebird não respondeu na porta %1.").arg(c.porta));
    return false;
}

bool verificar(quint16 porta, const QString& senha, QString* erro, const QString& host)
{
    isc_svc_handle h = 0;
    // Attaching is the whole test: the server checks the password at that point, and the session
    // is closed right away.
    if (!anexarServicos(porta, host, senha, &h, erro)) return false;
    ISC_STATUS_ARRAY st{};
    isc_service_detach(st, &h);
    return true;
}

bool alterarSenha(quint16 porta, const QString& senhaAtual, const QString& novaSenha, QString* erro, const QString& host)
{
    if (novaSenha.isEmpty()) {
        definirErro(erro, "A nova senha não pode ficar vazia.");
        return false;
    }
    QByteArray pedido;
    pedido.append(char(isc_action_svc_modify_user));
    anexar(pedido, isc_spb_sec_username, QByteArrayLiteral("SYSDBA"), true);
    // The two-byte form would take up to 65535 bytes, but anexarServicos sends the password with a
    // one-byte length. One over 255 bytes could be set and then not used to log in.
    if (novaSenha.toUtf8().size() > 255 || !anexar(pedido, isc_spb_sec_password, novaSenha.toUtf8(), true)) {
        definirErro(erro, "A nova senha é longa demais.");
        return false;
    }
    isc_svc_handle h = 0;
    // The current password authorizes the change, so a wrong one stops here with anexarServicos's
    // message.
    if (!anexarServicos(porta, host, senhaAtual, &h, erro)) return false;
    ISC_STATUS_ARRAY st{};
    isc_service_start(st, &h, nullptr, static_cast<unsigned short>(pedido.size()), pedido.constData());
    const bool falhou = st[0] == 1 && st[1];
    const QString tecnico = falhou ? textoStatus(st) : QString();
    // A second vector, so that detaching does not overwrite the outcome of the request.
    ISC_STATUS_ARRAY stFim{};
    isc_service_detach(stFim, &h);
    if (falhou) {
        definirErro(erro, "O servidor de banco de dados recusou a troca de senha. (" + tecnico + ")");
        return false;
    }
    // Starting the request is not proof that it took effect; a new login with the new password is.
    return verificar(porta, novaSenha, erro, host);
}

bool garantir(const ConfigServidorFirebird& c, QString* erro)
{
    // A server that answers is left as it is: its configuration is not rewritten, and a different
    // password gives false instead of being replaced.
    if (respondendo(c.porta)) return verificar(c.porta, c.senhaSysdba, erro);
    return iniciar(c, erro);
}

bool reiniciar(const ConfigServidorFirebird& c, QString* erro)
{
    // The result is not needed: false may just mean that nothing was recorded as running, and if
    // the port is still held, iniciar refuses with its own message.
    parar(c);
    return iniciar(c, erro);
}

bool parar(const ConfigServidorFirebird& c)
{
    QFile arqPid(QDir(c.pasta).absoluteFilePath("firebird.pid"));
    // Without an id file there is nothing to stop, which also returns false.
    if (!arqPid.open(QIODevice::ReadOnly)) return false;
    const qint64 pid = arqPid.readAll().trimmed().toLongLong();
    arqPid.close();
    // Text that is not a number reads as 0. Zero and negative ids must not reach kill, where they
    // address groups of processes.
    if (pid <= 0) return false;
    // setsid execs the server in place, so the recorded id is the server's own.
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    // Signal 0 sends nothing and just tests whether the process exists. The server gets 10 seconds
    // to close its databases in order before it is killed.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && ::kill(static_cast<pid_t>(pid), 0) == 0) QThread::msleep(100);
    if (::kill(static_cast<pid_t>(pid), 0) == 0) {
        // Killed, it still holds its port until it has gone: stopped means gone.
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        t.restart();
        while (t.elapsed() < 10000 && ::kill(static_cast<pid_t>(pid), 0) == 0) QThread::msleep(50);
        // The id file stays when the process survives, so a later call can try again.
        if (::kill(static_cast<pid_t>(pid), 0) == 0) return false;
    }
    // Removed once the process is gone, so that a later parar does not signal another process that
    // was given the same id.
    QFile::remove(arqPid.fileName());
    return true;
}

}
