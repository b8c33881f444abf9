/*
 * Takes a per-user start entry through its whole life: absent, written, compared on disk, written
 * again, removed and removed once more. XDG_CONFIG_HOME points at a temporary folder before the
 * first lookup, so the calls in between work there and not in the configuration of whoever runs
 * the tests.
 */
#include "platform/processos/inicioAutomatico.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InicioAutomatico, RegistraLeERemoveAEntradaDoUsuario)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QByteArray antes = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", pasta.path().toLocal8Bit());

    const QString nome = QStringLiteral("Zambrel do Quorvel");
    EXPECT_FALSE(inicioAutomaticoRegistrado(nome));
    // A path with blanks, quotes and a dollar sign still names one program.
    const QString exe = pasta.path() + "/Loja $1 \"nova\"/zambrel";
    QString erro;
    ASSERT_TRUE(registrarInicioAutomatico(nome, exe, pasta.path(), &erro)) << erro.toStdString();
    EXPECT_TRUE(inicioAutomaticoRegistrado(nome));
    EXPECT_EQ(arquivoInicioAutomatico(nome), pasta.path() + "/autostart/Zambrel do Quorvel.desktop");
    QFile f(arquivoInicioAutomatico(nome));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    // Two escapings add up here: the quoted argument turns $ into \$ and " into \", then the
    // desktop file's string rule doubles the backslash. So $1 is stored as \\$1 and "nova" as
    // \\"nova\\".
    EXPECT_TRUE(texto.contains("Exec=\"" + QString(pasta.path()).replace("\\", "\\\\") + "/Loja \\\\$1 \\\\\"nova\\\\\"/zambrel\"\n"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("Path=" + pasta.path() + "\n"));
    f.close();

    // Written again, it stays one entry; removing twice is no error.
    ASSERT_TRUE(registrarInicioAutomatico(nome, exe, {}, &erro));
    ASSERT_TRUE(removerInicioAutomatico(nome, &erro));
    EXPECT_FALSE(inicioAutomaticoRegistrado(nome));
    EXPECT_TRUE(removerInicioAutomatico(nome, &erro));

    qputenv("XDG_CONFIG_HOME", antes);
}
