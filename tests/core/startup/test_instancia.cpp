#include "platform/processos/instancia.h"
#include "platform/processos/processos.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {
const QString kTrava = QStringLiteral("sgehsffffrqqwdepkperwsnsp");

QList<qint64> esperarProcessos(const QString& pasta, int quantos, int ms, const QList<qint64>& exceto = {})
{
    QElapsedTimer t;
    t.start();
    QList<qint64> r;
    do {
        r.clear();
        for (qint64 p : processosDaPasta(pasta, {"quorvel"}))
            if (!exceto.contains(p)) r << p;
        if (r.size() == quantos) return r;
        QThread::msleep(100);
    } while (t.elapsed() < ms);
    return r;
}

// Waits until a copy running from the folder holds its single-instance lock.
bool esperarTrava(const QString& pasta)
{
    TravaInstancia sonda(kTrava, pasta);
    QElapsedTimer t;
    t.start();
    while (sonda.adquirir() && t.elapsed() < 30000) {
        sonda.liberar();
        QThread::msleep(100);
    }
    return !sonda.adquirida();
}

void encerrarTodas(const QString& pasta)
{
    for (qint64 p : processosDaPasta(pasta, {"quorvel"})) ::kill(static_cast<pid_t>(p), SIGKILL);
}
}

// Launching Quorvel while it runs restarts it: both copies end and exactly one fresh copy runs.
// A copy of the program installed in another folder is another installation: it keeps running
// and its lock does not count as this folder's.
TEST_F(PastaTesteFixture, SegundaExecucaoReiniciaOPrograma)
{
    const QString binario = caminhoBinario("quorvel");
    const QString pastaBin = QFileInfo(binario).absolutePath();
    const QString outraPasta = caminho("outra instalacao");
    ASSERT_TRUE(QDir().mkpath(outraPasta));
    ASSERT_TRUE(QFile::copy(binario, outraPasta + "/quorvel"));
    encerrarTodas(pastaBin);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto lancar = [&](const QString& programa, const QString& pastaDados) {
        QProcessEnvironment e = env;
        e.insert("QUORVEL_PASTA", pastaDados);
        QProcess p;
        p.setProcessEnvironment(e);
        p.setProgram(programa);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        EXPECT_TRUE(p.startDetached(&pid));
        return pid;
    };
    const QString dadosOutra = caminho("dados da outra");
    ASSERT_TRUE(QDir().mkpath(dadosOutra));
    const qint64 daOutra = lancar(outraPasta + "/quorvel", dadosOutra);
    ASSERT_EQ(esperarProcessos(outraPasta, 1, 30000).size(), 1);
    ASSERT_TRUE(esperarTrava(outraPasta)) << "copies running there: " << processosDaPasta(outraPasta, {"quorvel"}).size();

    const qint64 primeiro = lancar(binario, pasta());
    ASSERT_EQ(esperarProcessos(pastaBin, 1, 30000).size(), 1);
    ASSERT_TRUE(esperarTrava(pastaBin)) << "the other folder's copy kept this one from its lock";
    const qint64 segundo = lancar(binario, pasta());
    const QList<qint64> novos = esperarProcessos(pastaBin, 1, 30000, {primeiro, segundo});
    // The two old copies may still be on their way out on a busy machine: wait for them to end.
    const QList<qint64> todos = esperarProcessos(pastaBin, 1, 30000);
    const QList<qint64> outros = processosDaPasta(outraPasta, {"quorvel"});
    encerrarTodas(pastaBin);
    encerrarTodas(outraPasta);
    ASSERT_EQ(novos.size(), 1);
    EXPECT_EQ(todos.size(), 1) << "copies left running";
    EXPECT_EQ(outros, QList<qint64>{daOutra}) << "the restart ended another folder's copy";
    EXPECT_TRUE(QFile::exists(caminho("comando.sh")));
}

// A shutdown or kill ends the program as closing its window does: the close path runs (the
// window's placement is saved) and the program ends normally with code 0. At this point the
// start-up has the cloud login open above the window. The program runs from a folder of its
// own, so the restart test's copies are another installation.
TEST_F(PastaTesteFixture, SinalDeTerminoFechaComoAJanela)
{
    const QString programa = caminho("quorvel");
    ASSERT_TRUE(QFile::copy(caminhoBinario("quorvel"), programa));
    const QString posicoes = caminho("configs/0config-forms.ini");
    for (const int sinal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sinal == SIGTERM ? "SIGTERM" : "SIGINT");
        QFile::remove(posicoes);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QUORVEL_PASTA");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProgram(programa);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start();
        ASSERT_TRUE(p.waitForStarted(10000));
        // The handlers are in place before the lock is taken.
        ASSERT_TRUE(esperarTrava(pasta()));
        QThread::msleep(500);
        ::kill(static_cast<pid_t>(p.processId()), sinal);
        const bool terminou = p.waitForFinished(20000);
        if (!terminou) p.kill();
        ASSERT_TRUE(terminou) << "the program ignored the signal";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        QFile f(posicoes);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the close path did not run";
        EXPECT_TRUE(f.readAll().contains("formInicial"));
    }
}
