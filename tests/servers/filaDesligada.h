#pragma once
#include "core/text/codigos/funcaoUUID.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A queue of the test's print server whose device does not answer (nothing listens on its
// port) until the stand-in printer is started on that port; removed at the end.
class FilaDesligada
{
public:
    FilaDesligada()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        porta = s.serverPort();
        s.close();
        nome = "cozinha-desligada-" + novoId().left(6);
        executar("lpadmin", {"-p", nome, "-v", "socket://127.0.0.1:" + QString::number(porta), "-E"});
        executar("cupsenable", {nome});
        executar("cupsaccept", {nome});
    }
    ~FilaDesligada()
    {
        executar("lpadmin", {"-x", nome});
        if (impressora.state() != QProcess::NotRunning) {
            impressora.kill();
            impressora.waitForFinished(-1);
        }
    }
    void ligar()
    {
        impressora.start(QStringLiteral(QV_PASTA_BINARIOS "/quorvel-peer-impressora"), {"--pasta", pasta.path(), "--porta", QString::number(porta)});
        impressora.waitForStarted(-1);
    }
    static void executar(const QString& programa, const QStringList& args)
    {
        QProcess p;
        p.start(programa, args);
        EXPECT_TRUE(p.waitForFinished(-1) && p.exitCode() == 0) << programa.toStdString() << " " << p.readAllStandardError().toStdString();
    }
    QString nome;
    quint16 porta = 0;
    QTemporaryDir pasta;
    QProcess impressora;
};
