/*
 * Starts the real program twice, detached and without a screen, in the test's folder, and counts
 * processes by name to see the restart. The second launch must wait until the first copy holds its
 * lock, or there would be no running copy to meet.
 */
#include "platform/instancia.h"
#include "platform/processos.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {
// Polls until exactly quantos processes outside exceto exist. On timeout it returns the last list,
// so callers check its size.
QList<qint64> esperarProcessos(int quantos, int ms, const QList<qint64>& exceto = {})
{
    QElapsedTimer t;
    t.start();
    QList<qint64> r;
    do {
        r.clear();
        for (qint64 p : processosPorNome("quorvel"))
            if (!exceto.contains(p)) r << p;
        if (r.size() == quantos) return r;
        QThread::msleep(100);
    } while (t.elapsed() < ms);
    return r;
}
}

// Launching Quorvel while it runs restarts it: both copies end and exactly one fresh copy runs.
TEST_F(PastaTesteFixture, SegundaExecucaoReiniciaOPrograma)
{
    for (qint64 p : processosPorNome("quorvel")) ::kill(static_cast<pid_t>(p), SIGKILL);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_PASTA", pasta());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto lancar = [&]() {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(caminhoBinario("quorvel"));
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        EXPECT_TRUE(p.startDetached(&pid));
        return pid;
    };
    const qint64 primeiro = lancar();
    ASSERT_EQ(esperarProcessos(1, 30000).size(), 1);
    // Wait until the first copy holds its single-instance lock.
    TravaInstancia sonda(QStringLiteral("sgehsffffrqqwdepkperwsnsp"));
    QElapsedTimer t;
    t.start();
    // Taking the lock means the first copy does not hold it yet, so it is released at once. A
    // timeout leaves it held, which fails the assertion below.
    while (sonda.adquirir() && t.elapsed() < 30000) {
        sonda.liberar();
        QThread::msleep(100);
    }
    ASSERT_FALSE(sonda.adquirida());
    const qint64 segundo = lancar();
    const QList<qint64> novos = esperarProcessos(1, 30000, {primeiro, segundo});
    const QList<qint64> todos = processosPorNome("quorvel");
    // Killed before the assertions, so a failed one leaves no copy running.
    for (qint64 p : todos) ::kill(static_cast<pid_t>(p), SIGKILL);
    ASSERT_EQ(novos.size(), 1);
    EXPECT_EQ(todos.size(), 1) << "copies left running";
    EXPECT_TRUE(QFile::exists(caminho("comando.sh")));
}
