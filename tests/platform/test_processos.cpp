/*
 * Exercises the process helpers against the running system: thread priority, instance locks and
 * their window channel, and the lookup, ending and restart of programs by folder. What ties the
 * lock and process tests together is that an installation is identified by its folder, so equal
 * names in two folders must not affect each other. Processes start detached and are polled with
 * time limits, and the restart test kills the remaining ones at its end.
 */
#include "platform/processos/instancia.h"
#include "platform/processos/processos.h"
#include "platform/sistema.h"
#include "support/esperarAte.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

TEST(NomeHost, CortaNoPrimeiroCaractereInvalido)
{
    const struct { const char* nome; const char* esperado; } casos[] = {
        {"CAIXA-01", "CAIXA-01"}, {"caixa.loja.local", "caixa"}, {"balcao_2", "balcao"},
        {"_servidor", ""},        {"", ""},                      {"Pão", "P"},
    };
    for (const auto& c : casos) EXPECT_EQ(sanitizarNomeHost(QString::fromUtf8(c.nome)), QString::fromUtf8(c.esperado)) << c.nome;
    const QString proprio = obterNomeHost();
    // Trimming a trimmed name must change nothing, which holds on whatever machine runs the test
    // because the host name comes back already cut.
    EXPECT_EQ(proprio, sanitizarNomeHost(proprio));
}

namespace {
// Linux keeps the nice value per thread, and PRIO_PROCESS given a thread id reads that thread
// alone, which lets the test tell a lowered thread from a lowered process.
int niceDaThread() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); }
}

TEST(PrioridadeThread, BaixaSoAThreadQueChamaEUmaVez)
{
    const int principalAntes = niceDaThread();
    int antes = 0, depois = 0, deNovo = 0;
    // The lowering happens in a thread that ends with the test, because an unprivileged process
    // normally cannot raise its priority again and the later tests would run with it lowered.
    std::thread t([&] {
        antes = niceDaThread();
        baixarPrioridadeDaThread();
        depois = niceDaThread();
        baixarPrioridadeDaThread();
        deNovo = niceDaThread();
    });
    t.join();
    // A thread that already yields more keeps its value: starting at 0 it ends at 10, starting at
    // 15 it stays at 15.
    EXPECT_EQ(depois, std::max(antes, 10));
    EXPECT_EQ(deNovo, depois) << "lowered again on the second call";
    EXPECT_EQ(niceDaThread(), principalAntes) << "the process or the calling thread's creator was lowered";
}

TEST(TravaInstancia, SegundaTravaDoMesmoNomeFalhaAteALiberacao)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString nome = "qvteste-" + QString::number(QCoreApplication::applicationPid());
    TravaInstancia a(nome, pasta.path()), b(nome, pasta.path());
    ASSERT_TRUE(a.adquirir());
    EXPECT_FALSE(b.adquirir());
    a.liberar();
    EXPECT_TRUE(b.adquirir());
}

// Installations in two folders each hold their own lock; the same folder reached through a
// link or with a trailing '/' is still the same installation.
TEST(TravaInstancia, OutraCopiaPedeAJanelaAQueEstaOuvindo)
{
    QTemporaryDir pasta;
    // The lock object only supplies the channel's name here; it is a temporary that is never
    // acquired, so asking for the window does not depend on holding the lock.
    const QString canal = canalJanelaInstancia(TravaInstancia(QStringLiteral("ouvinte-teste"), pasta.path()));
    int mostrada = 0;
    OuvinteJanelaInstancia ouvinte(canal, [&mostrada] { ++mostrada; });
    ASSERT_TRUE(pedirMostrarJanela(canal));
    // The request may return before the callback has run, so the count is awaited. Comparing with
    // exactly 1 also ties one request to one call.
    EXPECT_TRUE(esperarAte([&] { return mostrada == 1; }));
    ouvinte.fechar();
    // Once the listener is closed nobody answers on the channel, and the request has to report
    // that as false.
    EXPECT_FALSE(pedirMostrarJanela(canal, 500));
}

TEST(TravaInstancia, UmaTravaPorPastaDoPrograma)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString pastaA = base.path() + "/loja A", pastaB = base.path() + "/loja B";
    ASSERT_TRUE(QDir().mkpath(pastaA) && QDir().mkpath(pastaB));
    ASSERT_TRUE(QFile::link(pastaA, base.path() + "/atalho"));
    const QString nome = "qvteste-" + QString::number(QCoreApplication::applicationPid());

    TravaInstancia a(nome, pastaA), b(nome, pastaB);
    ASSERT_TRUE(a.adquirir());
    EXPECT_TRUE(b.adquirir()) << "another folder's copy must not block this one";
    // Both spellings lead to pastaA, whose lock is still held by a. A lock named after the path as
    // typed would let them through, so the folder has to be resolved first.
    for (const QString& mesma : {pastaA + "/", base.path() + "/atalho"}) {
        TravaInstancia outra(nome, mesma);
        EXPECT_FALSE(outra.adquirir()) << mesma.toStdString();
    }
}

TEST(HostLocal, LoopbackEEnderecosPropriosSaoLocais)
{
    for (const char* h : {"127.0.0.1", "127.0.1.1", "localhost", "LocalHost", "::1"}) EXPECT_TRUE(hostEhLocal(h)) << h;
    for (const char* h : {"", "192.0.2.10", "servidor-inexistente.invalid"}) EXPECT_FALSE(hostEhLocal(h)) << h;
}

TEST(AspasShell, TextoComAspasEEspacosViraUmaPalavra)
{
    EXPECT_EQ(aspasShell("/opt/minha loja/quorvel"), "'/opt/minha loja/quorvel'");
    EXPECT_EQ(aspasShell("it's"), "'it'\\''s'");
}

namespace {
// A copy of sleep named qvdummy in the folder, started; answers its id.
qint64 iniciarCopia(const QString& pasta)
{
    const QString copia = pasta + "/qvdummy";
    // A later call finds the file already in place and only starts it again, as happens after the
    // restart script has ended the first copy.
    if (!QFile::exists(copia)) {
        if (!QFile::copy("/bin/sleep", copia)) return 0;
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    }
    qint64 pid = 0;
    if (!iniciarProcessoDesanexado(copia, {"300"}, {}, &pid)) return 0;
    // A freshly started child may not show the new image yet, so the id is returned only once the
    // folder lookup lists it. Zero stands for any failure, which the callers check with ASSERT_GT.
    QElapsedTimer t;
    t.start();
    while (!processosDaPasta(pasta, {"qvdummy"}).contains(pid) && t.elapsed() < 5000) QThread::msleep(20);
    return processosDaPasta(pasta, {"qvdummy"}).contains(pid) ? pid : 0;
}
}

// The restart script ends the copies that run from the program's folder and starts the
// program again, also when the folder has a blank and a quote in its path. A copy of the
// same program in another folder keeps running.
TEST(ScriptReinicio, EncerraAsCopiasDaPastaEIniciaDeNovo)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString pasta = base.path() + "/loja d'Ana";
    const QString outra = base.path() + "/loja do Beto";
    ASSERT_TRUE(QDir().mkpath(pasta) && QDir().mkpath(outra));
    const qint64 daPasta = iniciarCopia(pasta), daOutra = iniciarCopia(outra);
    ASSERT_GT(daPasta, 0);
    ASSERT_GT(daOutra, 0);
    // An update replaced the file under the running copy: it is still this folder's copy.
    ASSERT_TRUE(QFile::remove(pasta + "/qvdummy") && QFile::copy("/bin/sleep", pasta + "/qvdummy"));
    // The running process still holds the removed file, and Linux then reports its executable path
    // with " (deleted)" at the end. The lookup has to match it all the same, or an updated program
    // could not be ended.
    EXPECT_EQ(processosDaPasta(pasta, {"qvdummy"}), QList<qint64>{daPasta});
    EXPECT_EQ(processosDaPasta(outra, {"qvdummy"}), QList<qint64>{daOutra});
    // A trailing slash and a repeated name must neither hide the process nor list it twice.
    EXPECT_EQ(processosDaPasta(pasta + "/", {"qvdummy", "qvdummy"}), QList<qint64>{daPasta});
    EXPECT_TRUE(processosDaPasta(base.path(), {"qvdummy"}).isEmpty()) << "only the folder itself, not below it";

    const QString marca = pasta + "/iniciado";
    const QString programa = pasta + "/novo programa.sh";
    QFile p(programa);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    // The marker's path contains the quote of d'Ana, so it goes through aspasShell; written bare,
    // the shell would read an unfinished string and touch would never run.
    p.write(("#!/bin/sh\ntouch " + aspasShell(marca).toUtf8() + "\n"));
    p.close();
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);

    const QString script = escreverScriptReinicio(pasta, {"qvdummy"}, programa);
    ASSERT_FALSE(script.isEmpty());
    ASSERT_TRUE(executarScriptDesanexado(script));
    QElapsedTimer t;
    // Both effects are awaited together: the marker proves that the new program ran, the empty
    // list that the old copy is gone, and neither implies the other.
    t.start();
    while ((!QFile::exists(marca) || !processosDaPasta(pasta, {"qvdummy"}).isEmpty()) && t.elapsed() < 30000) QThread::msleep(50);
    EXPECT_TRUE(processosDaPasta(pasta, {"qvdummy"}).isEmpty());
    EXPECT_TRUE(QFile::exists(marca));
    EXPECT_EQ(processosDaPasta(outra, {"qvdummy"}), QList<qint64>{daOutra}) << "another folder's copy was ended";

    // Ending the copies from the program works the same way.
    const qint64 denovo = iniciarCopia(pasta);
    ASSERT_GT(denovo, 0);
    // The result counts the processes of this folder only, so it is 1 although two copies of
    // qvdummy are running.
    EXPECT_EQ(encerrarProcessosDaPasta(pasta, {"qvdummy"}), 1);
    t.restart();
    while (!processosDaPasta(pasta, {"qvdummy"}).isEmpty() && t.elapsed() < 5000) QThread::msleep(20);
    EXPECT_TRUE(processosDaPasta(pasta, {"qvdummy"}).isEmpty());
    EXPECT_EQ(processosDaPasta(outra, {"qvdummy"}), QList<qint64>{daOutra});

    // The copy in the other folder is meant to survive everything above, so it is killed here
    // instead of sleeping on for the rest of its 300 seconds.
    for (const QString& d : {pasta, outra})
        for (qint64 r : processosDaPasta(d, {"qvdummy"})) ::kill(static_cast<pid_t>(r), SIGKILL);
}
