#include "support/peers/peerFirestore.h"

#include "core/cloud/httpCliente.h"
#include "support/peers/peerLocal.h"
#include "support/portaLivre.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

QString jarEmuladorFirestore()
{
    const QString env = qEnvironmentVariable("QV_FIRESTORE_EMULADOR_JAR");
    if (!env.isEmpty()) return env;
    return QStringLiteral("/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud-firestore-emulator.jar");
}

EmuladorFirestore& EmuladorFirestore::compartilhado()
{
    static EmuladorFirestore e;
    // Registered after e is constructed, so at exit this handler runs before e's destructor, which
    // then finds m_pid at 0 and does nothing.
    static const bool registrado = [] {
        std::atexit([] { compartilhado().parar(); });
        return true;
    }();
    (void)registrado;
    return e;
}

QString EmuladorFirestore::url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }

bool EmuladorFirestore::garantir(QString* erro)
{
    // waitpid answers 0 only while the child still runs. One that has ended is reaped by this same
    // call, and a new start follows.
    if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0) return true;
    m_pid = 0;
    const QString jar = jarEmuladorFirestore();
    if (!QFile::exists(jar)) {
        if (erro) *erro = "emulador do Firestore não encontrado em " + jar;
        return false;
    }
    // Many test programs start an emulator at once: a free port chosen here can still be taken by
    // another one before this one binds it, and that emulator then ends at once. Such a start is
    // tried again on another port; what the last try printed goes with the error.
    const QString saida = QDir::temp().filePath(QStringLiteral("qv-emulador-firestore-%1.log").arg(::getpid()));
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        if (iniciarUmaVez(jar, saida, erro)) {
            QFile::remove(saida);
            return true;
        }
        if (m_pid != 0) break; // it runs but never answered: another try would wait as long again
    }
    QFile log(saida);
    // The last 2000 bytes of output are added to the reason already in erro, so this must come
    // before the log is removed.
    if (erro && log.open(QIODevice::ReadOnly)) *erro += "\n" + QString::fromLocal8Bit(log.readAll().right(2000));
    QFile::remove(saida);
    // Ends an emulator that runs but never answered; after a start that ended by itself, m_pid is
    // 0 and this does nothing.
    parar();
    return false;
}

bool EmuladorFirestore::iniciarUmaVez(const QString& jar, const QString& saida, QString* erro)
{
    m_porta = portaLivre();
    // These byte arrays are built before the fork so that the child only uses their pointers:
    // allocating there could hang if another thread held the allocator's lock at the fork.
    const QByteArray j = QFile::encodeName(jar);
    const QByteArray porta = "--port=" + QByteArray::number(m_porta);
    const QByteArray arquivoSaida = QFile::encodeName(saida);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The emulator ends with the test program, even when that one is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
        // Both output streams go to the file garantir quotes on failure; truncating it keeps only
        // the latest try.
        const int log = ::open(arquivoSaida.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execlp("java", "java", "-cp", j.constData(), "com.google.cloud.datastore.emulator.firestore.CloudFirestore",
                 "start", "--host=127.0.0.1", porta.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return false;
    m_pid = pid;
    HttpCliente h;
    h.definirTempoLimite(1000, 2000);
    const QDeadlineTimer prazo(120000);
    while (!prazo.hasExpired()) {
        // Tested before the GET, because another program holding the port could answer in place of
        // a child that has already ended. Clearing m_pid tells garantir that another port is worth
        // trying.
        if (::waitpid(m_pid, nullptr, WNOHANG) != 0) {
            m_pid = 0;
            if (erro) *erro = QStringLiteral("o emulador do Firestore terminou ao iniciar (Java 17 instalado?)");
            return false;
        }
        if (h.get(url()).sucesso()) return true;
        QThread::msleep(100);
    }
    if (erro) *erro = QStringLiteral("o emulador do Firestore não respondeu");
    return false;
}

void EmuladorFirestore::parar()
{
    // Besides skipping needless work, this keeps kill from getting 0, which would signal the test
    // program's own group. Below, both the group and the process are signalled, as the child may
    // not have made its group yet.
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGTERM);
    ::kill(m_pid, SIGTERM);
    // Waits up to 50 x 100 ms = 5 s. Once the child is reaped, the next waitpid gives -1 rather
    // than 0, so the SIGKILL branch is skipped.
    for (int i = 0; i < 50 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i) ::usleep(100000);
    if (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = 0;
}

EmuladorFirestore::~EmuladorFirestore() { parar(); }

bool PeerConsulta::iniciar(const PeerIdentidade& identidade, const QString& urlFirestore, const QString& projeto,
                           int atrasoMs, QString* erro)
{
    parar();
    m_processo = std::make_unique<QProcess>();
    return iniciarPeerLocal(*m_processo, "quorvel-peer-consulta", &m_porta, erro,
                            {"--firestore", urlFirestore, "--identidade", identidade.url(), "--chave",
                             PeerIdentidade::kChave, "--projeto", projeto, "--atraso-ms", QString::number(atrasoMs)});
}

void PeerConsulta::parar()
{
    if (m_processo) pararPeerLocal(*m_processo);
    m_processo.reset();
}

qint64 PeerConsulta::pid() const { return m_processo ? m_processo->processId() : 0; }

QString PeerConsulta::url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }
