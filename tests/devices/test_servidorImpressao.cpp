/*
 * Starts a private CUPS server from a folder closed to other users, prints one raw job and checks
 * that its exact bytes arrive. The shell routines that start and stop the server run through
 * rotinaImpressao, and the port comes from their output. The test then polls for either the
 * delivered job or a reported failure, stops the server and checks that the spool folder noted in
 * spool.caminho is gone. A guard object stops the server on early exits as well.
 */
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/peers/peerImpressora.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <functional>

namespace {
// Runs a routine of scripts/servidorImpressao.sh; its standard output, the error output on failure.
bool rotinaImpressao(const QString& comandos, const QStringList& argumentos, QString* saida)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With bash -c, the first argument after the command text becomes $0, here the script to
    // source, and the rest become $1, $2 and so on. Passing paths this way keeps them out of the
    // command text, so spaces or quotes in them need no escaping.
    p.start(QStringLiteral("bash"), QStringList{"-c", "source \"$0\"; " + comandos, QStringLiteral(QV_SCRIPT_IMPRESSAO)} + argumentos);
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *saida = QString::fromUtf8(p.readAll());
    return ok;
}
}

// The private print server started from a folder other users cannot enter (a home folder of
// mode 700, a mktemp -d folder) prints: the backends that run as another user still open the
// spooled job. What it kept outside the folder goes with it.
TEST(ServidorImpressaoPrivado, ImprimeDeUmaPastaQueOutrosNaoEntram)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_TRUE(QFile::setPermissions(base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString pasta = base.filePath(QStringLiteral("servidor"));
    QString saida;
    ASSERT_TRUE(rotinaImpressao(QStringLiteral("QV_TESTE_PORTA_IMPRESSAO=19631 iniciar_servidor_impressao \"$1\" \"$2\" fila "
                                               "&& echo \"servidor $CUPS_SERVER\""),
                                {pasta, QFileInfo(caminhoBinario(QStringLiteral("quorvel-peer-impressora"))).path()}, &saida))
        << saida.toStdString();
    bool parado = false;
    // Can be called twice: the explicit stop near the end sets parado, and the guard's later call
    // then does nothing.
    const auto parar = [&] {
        QString s;
        if (!parado) rotinaImpressao(QStringLiteral("parar_servidor_impressao \"$1\""), {pasta}, &s);
        parado = true;
    };
    // A failed ASSERT returns from the test at once, so the stop hangs on a destructor. The guard
    // is declared after base and is therefore destroyed first, while the folder still exists.
    struct Guarda
    {
        std::function<void()> f;
        ~Guarda() { f(); }
    } guarda{parar};
    const qsizetype i = saida.lastIndexOf(QLatin1String("servidor 127.0.0.1:"));
    ASSERT_GE(i, 0) << saida.toStdString();
    const int porta = saida.mid(i + 19).trimmed().toInt();
    QFile caminho(pasta + "/spool.caminho");
    const QString spool = caminho.open(QIODevice::ReadOnly) ? QString::fromUtf8(caminho.readAll()).trimmed() : QString();

    http_t* servidor = httpConnect2("127.0.0.1", porta, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    ASSERT_NE(servidor, nullptr);
    // The time in the marker makes this job's content different from that of another run.
    const QByteArray marcador = "PASTA FECHADA " + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    ASSERT_TRUE(rotinaImpressao(QStringLiteral("printf %s \"$2\" | lp -h \"$1\" -d fila -o raw"),
                                {"127.0.0.1:" + QString::number(porta), QString::fromUtf8(marcador)}, &saida))
        << saida.toStdString();
    const qsizetype j = saida.indexOf(QLatin1String("fila-"));
    ASSERT_GE(j, 0) << saida.toStdString();
    // lp names the job queue-number, so "fila-7 (1 file(s))" gives 7: skip the five characters of
    // "fila-" and take the text up to the next space.
    const int id = saida.mid(j + 5).section(' ', 0, 0).toInt();
    const QString log = pasta + "/log/error_log";
    QString falha;
    const auto chegou = [&] {
        for (const QString& a : trabalhosImpressao(pasta + "/trabalhos/fila")) {
            QFile f(a);
            if (f.open(QIODevice::ReadOnly) && f.readAll() == marcador) return true;
        }
        return false;
    };
    // A reported failure also ends the wait, so a broken job is shown with its reason without
    // using up the whole time limit.
    ASSERT_TRUE(esperarAte([&] {
        if (chegou()) return true;
        falha = falhaTrabalhoImpressao(id, servidor, log);
        return !falha.isEmpty();
    }));
    httpClose(servidor);
    EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
    EXPECT_TRUE(chegou());

    parar();
    if (!spool.isEmpty()) EXPECT_FALSE(QFileInfo::exists(spool)) << spool.toStdString();
}
