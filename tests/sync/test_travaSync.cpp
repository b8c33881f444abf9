// The lock that keeps one sync run at a time across the programs of a folder: another
// program's run is waited for, and a program killed while holding or taking it (its lock file
// left empty or naming a process id the system may give again) never blocks the next run.
#include "sync/contextoSync.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TravaSyncProcessos, OutroProgramaEsperadoEUmMortoNaoTrava)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath("sync.ini");
    const QString arquivo = ini + ".execucao";

    // What a program killed while creating its lock file leaves: an empty file.
    QFile vazio(arquivo);
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.close();
    {
        TravaSync t(QSqlDatabase(), ini, 0);
        EXPECT_TRUE(t.ok());
    }

    // Another program holds it: not taken; once that program is killed, taken at once.
    QProcess outro;
    // One process holds it (the shell becomes the sleep, keeping the locked descriptor).
    outro.start("sh", {"-c", "exec 9>>\"$0\"; flock 9; echo PRONTO; exec sleep 600", arquivo});
    ASSERT_TRUE(outro.waitForStarted());
    QByteArray saida;
    while (!saida.contains("PRONTO") && outro.state() == QProcess::Running) {
        outro.waitForReadyRead(1000);
        saida += outro.readAllStandardOutput();
    }
    ASSERT_TRUE(saida.contains("PRONTO"));
    {
        TravaSync t(QSqlDatabase(), ini, 200);
        EXPECT_FALSE(t.ok());
    }
    outro.kill();
    ASSERT_TRUE(outro.waitForFinished());
    TravaSync t(QSqlDatabase(), ini, 0);
    EXPECT_TRUE(t.ok());
}
