/*
 * Checks host name trimming, the instance lock, local address detection and shell quoting on small
 * inputs, then runs a whole restart with real processes. The restart test finds its processes by
 * image name, and since they run detached it polls for each effect within a time limit.
 */
#include "platform/instancia.h"
#include "platform/processos.h"
#include "platform/sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

TEST(NomeHost, CortaNoPrimeiroCaractereInvalido)
{
    // The cut keeps what comes before the first character outside the allowed set, so balcao_2
    // gives balcao, while a name that starts with such a character gives an empty one.
    const struct { const char* nome; const char* esperado; } casos[] = {
        {"CAIXA-01", "CAIXA-01"}, {"caixa.loja.local", "caixa"}, {"balcao_2", "balcao"},
        {"_servidor", ""},        {"", ""},                      {"Pão", "P"},
    };
    for (const auto& c : casos) EXPECT_EQ(sanitizarNomeHost(QString::fromUtf8(c.nome)), QString::fromUtf8(c.esperado)) << c.nome;
    const QString proprio = obterNomeHost();
    EXPECT_EQ(proprio, sanitizarNomeHost(proprio));
}

TEST(TravaInstancia, SegundaTravaDoMesmoNomeFalhaAteALiberacao)
{
    const QString nome = "qvteste-" + QString::number(QCoreApplication::applicationPid());
    // Both objects live in one process, so the lock has to refuse a second holder even when the
    // owner is the same process.
    TravaInstancia a(nome), b(nome);
    ASSERT_TRUE(a.adquirir());
    EXPECT_FALSE(b.adquirir());
    a.liberar();
    EXPECT_TRUE(b.adquirir());
}

TEST(HostLocal, LoopbackEEnderecosPropriosSaoLocais)
{
    for (const char* h : {"127.0.0.1", "127.0.1.1", "localhost", "LocalHost", "::1"}) EXPECT_TRUE(hostEhLocal(h)) << h;
    for (const char* h : {"", "192.0.2.10", "servidor-inexistente.invalid"}) EXPECT_FALSE(hostEhLocal(h)) << h;
}

TEST(AspasShell, TextoComAspasEEspacosViraUmaPalavra)
{
    EXPECT_EQ(aspasShell("/opt/minha loja/quorvel"), "'/opt/minha loja/quorvel'");
    // Nothing can be escaped inside single quotes, so the quote closes the word, adds \' and opens
    // it again.
    EXPECT_EQ(aspasShell("it's"), "'it'\\''s'");
}

// The restart script ends the running copies by image name and starts the program again,
// also when the program's folder has a blank and a quote in its path.
TEST(ScriptReinicio, EncerraAsCopiasEIniciaDeNovo)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString pasta = base.path() + "/loja d'Ana";
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString copia = pasta + "/qvdummy";
    // The copy gives the process an image name of its own, so ending qvdummy leaves other sleep
    // processes alone.
    ASSERT_TRUE(QFile::copy("/bin/sleep", copia));
    QFile::setPermissions(copia, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);

    qint64 pid = 0;
    ASSERT_TRUE(iniciarProcessoDesanexado(copia, {"300"}, {}, &pid));
    QElapsedTimer t;
    t.start();
    while (processosPorNome("qvdummy").isEmpty() && t.elapsed() < 5000) QThread::msleep(20);
    ASSERT_FALSE(processosPorNome("qvdummy").isEmpty());

    const QString marca = pasta + "/iniciado";
    const QString programa = pasta + "/novo programa.sh";
    QFile p(programa);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(("#!/bin/sh\ntouch " + aspasShell(marca).toUtf8() + "\n"));
    p.close();
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);

    const QString script = escreverScriptReinicio(pasta, {"qvdummy"}, programa);
    ASSERT_FALSE(script.isEmpty());
    ASSERT_TRUE(executarScriptDesanexado(script));
    t.restart();
    while ((!QFile::exists(marca) || !processosPorNome("qvdummy").isEmpty()) && t.elapsed() < 10000) QThread::msleep(50);
    EXPECT_TRUE(processosPorNome("qvdummy").isEmpty());
    EXPECT_TRUE(QFile::exists(marca));
    // The checks above use EXPECT so that this line is reached on failure too: a surviving copy
    // would sleep for 300 seconds.
    for (qint64 r : processosPorNome("qvdummy")) ::kill(static_cast<pid_t>(r), SIGKILL);
}
