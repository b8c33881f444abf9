/*
 * Answers questions about the host computer and does small jobs on it through Qt, system calls and
 * command-line programs. The firewall functions rest on executarComando and judge by the text it
 * captured. No state is kept between calls, apart from a flag per thread in the priority function.
 */
#include "platform/sistema.h"

#include "platform/processos/processos.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

QString sanitizarNomeHost(const QString& nome)
{
    QString r;
    for (QChar c : nome) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        // Cuts instead of skipping: "caixa-01.local" gives "caixa-01", and a name that starts with
        // "_" gives an empty text.
        if (!ok) break;
        r += c;
    }
    return r;
}

QString obterNomeHost()
{
    char buf[256] = {0};
    // The last byte is held back from gethostname, so the zeroed buffer stays terminated even when
    // a long name is cut.
    if (gethostname(buf, sizeof(buf) - 1) != 0) return {};
    return sanitizarNomeHost(QString::fromLocal8Bit(buf));
}

bool abrirUrlOuArquivo(const QString& alvo)
{
    if (alvo.isEmpty()) return false;
    QString a = alvo;
    // An existing path becomes an absolute file URL; other text, such as a web address, goes to
    // the opener unchanged.
    if (QFileInfo::exists(alvo)) a = QUrl::fromLocalFile(QFileInfo(alvo).absoluteFilePath()).toString();
    return iniciarProcessoDesanexado("xdg-open", {a});
}

bool portaResponde(const QString& host, quint16 porta, int timeoutMs)
{
    QTcpSocket s;
    s.connectToHost(host, porta);
    const bool ok = s.waitForConnected(timeoutMs);
    s.abort();
    return ok;
}

bool hostEhLocal(const QString& host)
{
    const QString h = host.trimmed();
    if (h.isEmpty()) return false;
    if (h.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    QHostAddress endereco;
    if (endereco.setAddress(h)) {
        if (endereco.isLoopback()) return true;
        for (const QHostAddress& proprio : QNetworkInterface::allAddresses())
            if (proprio.isEqual(endereco, QHostAddress::TolerantConversion)) return true;
        return false;
    }
    return h.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

QString escolherIP(const QStringList& enderecos)
{
    for (const QString& e : enderecos)
        if (e.startsWith("192.")) return e;
    return enderecos.isEmpty() ? QStringLiteral("127.0.0.1") : enderecos.last();
}

QString retornarIP()
{
    QStringList enderecos;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) enderecos << a.toString();
    return escolherIP(enderecos);
}

QString executarComando(const QString& programa, const QStringList& argumentos, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForStarted(3000)) return {};
    // A program still running at the timeout yields what it wrote so far, and QProcess kills it
    // when p goes out of scope.
    p.waitForFinished(timeoutMs);
    return QString::fromLocal8Bit(p.readAll());
}

bool firewallAtivo()
{
    if (!QStandardPaths::findExecutable("ufw").isEmpty() && executarComando("ufw", {"status"}).contains("Status: active"))
        return true;
    if (!QStandardPaths::findExecutable("firewall-cmd").isEmpty()
        && executarComando("firewall-cmd", {"--state"}).trimmed() == "running")
        return true;
    return false;
}

bool liberarPortaFirewall(quint16 porta, QString* detalhe)
{
    // Without an active firewall there is nothing to open: this counts as success and detalhe
    // stays untouched.
    if (!firewallAtivo()) return true;
    const QString p = QString::number(porta) + "/tcp";
    QString saida;
    // firewalld takes two steps: --permanent changes the stored rules, and --reload brings them
    // into force.
    if (!QStandardPaths::findExecutable("ufw").isEmpty())
        saida = executarComando("ufw", {"allow", p});
    else
        saida = executarComando("firewall-cmd", {"--permanent", "--add-port=" + p}) + executarComando("firewall-cmd", {"--reload"});
    if (detalhe) *detalhe = saida.trimmed();
    // Success is read from the tools' wording: ufw reports a rule added or existing, firewall-cmd
    // prints "success".
    return saida.contains("added", Qt::CaseInsensitive) || saida.contains("existing", Qt::CaseInsensitive)
           || saida.contains("success", Qt::CaseInsensitive);
}

void baixarPrioridadeDaThread()
{
    // Ten steps of niceness: about a tenth of a processor's share beside a thread of the normal
    // level, and a GUI thread waking up takes the processor from it at once. The nice value of
    // Linux is the thread's own (its id, not the process's).
    constexpr int kPassos = 10;
    thread_local bool baixada = false;
    if (baixada) return;
    baixada = true;
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // getpriority may return -1 as a valid level, so only errno tells a failure, and it must be
    // cleared first.
    errno = 0;
    const int atual = ::getpriority(PRIO_PROCESS, tid);
    // A thread already at 10 or above is left alone; going from 15 to 10 would raise its priority.
    if (errno == 0 && atual < kPassos) ::setpriority(PRIO_PROCESS, tid, kPassos);
}
