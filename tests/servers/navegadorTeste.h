#pragma once
// What the browser tests share: node, Debian's chromium and the npm puppeteer-core that
// scripts/setup installs. Where one of them is missing the test is skipped on a developer's
// machine but fails in CI (QV_CI set, as .ci/run does), where they must be present.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

struct FerramentasNavegador
{
    QString node, chromium, modulos; // modulos: the node_modules folder holding puppeteer-core
    QString ausente;                  // what is missing; empty when all are there
};

inline FerramentasNavegador ferramentasNavegador()
{
    FerramentasNavegador f;
    const QString env = qEnvironmentVariable("QV_PASTA_FERRAMENTAS");
    f.modulos = (env.isEmpty() ? QStringLiteral(QV_PASTA_FERRAMENTAS) : env) + "/node_modules";
    f.node = QStandardPaths::findExecutable("node");
    f.chromium = QStandardPaths::findExecutable("chromium");
    QStringList faltam;
    if (f.node.isEmpty()) faltam << "node";
    if (f.chromium.isEmpty()) faltam << "chromium";
    if (!QFile::exists(f.modulos + "/puppeteer-core/package.json")) faltam << "puppeteer-core em " + f.modulos;
    if (!faltam.isEmpty()) f.ausente = faltam.join(", ") + " ausente (scripts/setup instala)";
    return f;
}

inline bool emIntegracaoContinua() { return !qEnvironmentVariable("QV_CI").isEmpty(); }

// Given what is missing (empty: nothing), fails in CI, skips elsewhere, or goes on.
#define EXIGIR_NAVEGADOR(ausente)                                                      \
    do {                                                                               \
        const QString faltaNavegador = (ausente);                                      \
        if (!faltaNavegador.isEmpty()) {                                               \
            if (emIntegracaoContinua()) FAIL() << "no CI: " << faltaNavegador.toStdString(); \
            GTEST_SKIP() << faltaNavegador.toStdString();                              \
        }                                                                              \
    } while (0)

// Starts a script of tests/servers/navegador against the server on that port, its screenshots
// in capturas, for a test that acts while the page runs.
inline void iniciarScriptNavegador(QProcess& p, const FerramentasNavegador& f, const QString& script, int porta, const QString& capturas,
                                   const QStringList& extras = {})
{
    QDir().mkpath(capturas);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", f.modulos);
    p.setProcessEnvironment(env);
    p.start(f.node, QStringList{QStringLiteral(QV_PASTA_TESTES_SERVIDORES) + "/navegador/" + script, "--url",
                                "http://127.0.0.1:" + QString::number(porta), "--capturas", capturas, "--chromium", f.chromium}
                        + extras);
    EXPECT_TRUE(p.waitForStarted());
}

// Waits for the script started so and answers the JSON line it printed; a script that fails, or
// prints no object, fails the test with its output.
inline QJsonObject resultadoScriptNavegador(QProcess& p)
{
    EXPECT_TRUE(p.waitForFinished(240000)) << "o navegador não terminou";
    const QByteArray saida = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << saida.toStdString();
    const QJsonObject r = QJsonDocument::fromJson(saida.trimmed().split('\n').last()).object();
    EXPECT_FALSE(r.isEmpty()) << saida.toStdString();
    return r;
}

// Both: runs the script to its end and answers its JSON line.
inline QJsonObject rodarScriptNavegador(const FerramentasNavegador& f, const QString& script, int porta, const QString& capturas,
                                        const QStringList& extras = {})
{
    QProcess p;
    iniciarScriptNavegador(p, f, script, porta, capturas, extras);
    return resultadoScriptNavegador(p);
}
