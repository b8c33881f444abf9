/*
 * Runs wrk as a child process against one URL, echoes its whole report to stderr and picks the
 * latencies and the request rate out of that text. wrk must be on the PATH, and a caller has to
 * test ok before it reads a figure, since a failed measure leaves them all at 0.
 */
#pragma once
// A route under load from wrk (Debian), read from its --latency report.
#include "tamanhoEnsaio.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>

struct CargaWrk
{
    bool ok = false;
    double p50ms = 0;
    double p99ms = 0;
    double maxms = 0;
    double porSegundo = 0;
};

inline double emMsWrk(const QString& valor, const QString& unidade)
{
    const double v = valor.toDouble();
    return unidade == "us" ? v / 1000 : unidade == "s" ? v * 1000 : v;
}

// Five seconds on two threads; any answer but 2xx fails the measure.
inline CargaWrk medirComWrk(const QString& url, int conexoes, const QStringList& cabecalhos)
{
    QStringList args{"-t2", "-c" + QString::number(conexoes), "-d" + QString::number(tamanhoEnsaio(5, 1)) + "s", "--latency",
                     "--timeout", "10s"};
    for (const QString& c : cabecalhos) args << "-H" << c;
    args << url;
    QProcess p;
    p.start(QStringLiteral("wrk"), args);
    CargaWrk c;
    // Also false when wrk could not be started, so a machine without it gets ok false and no
    // report.
    if (!p.waitForFinished(60000)) return c;
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    std::fprintf(stderr, "%s\n%s\n", qPrintable(url), qPrintable(saida));
    const auto m = QRegularExpression(QStringLiteral("99%\\s+([0-9.]+)(us|ms|s)")).match(saida);
    const auto mediana = QRegularExpression(QStringLiteral("50%\\s+([0-9.]+)(us|ms|s)")).match(saida);
    // The two \S+ step over the average and the deviation to reach the maximum: "Latency 1.20ms
    // 300us 9.50ms" captures 9.50 and ms.
    const auto x = QRegularExpression(QStringLiteral("Latency\\s+\\S+\\s+\\S+\\s+([0-9.]+)(us|ms|s)")).match(saida);
    const auto r = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(saida);
    if (!m.hasMatch() || !mediana.hasMatch() || !x.hasMatch() || !r.hasMatch() || saida.contains(QLatin1String("Non-2xx"))) return c;
    c.p50ms = emMsWrk(mediana.captured(1), mediana.captured(2));
    c.p99ms = emMsWrk(m.captured(1), m.captured(2));
    c.maxms = emMsWrk(x.captured(1), x.captured(2));
    c.porSegundo = r.captured(1).toDouble();
    c.ok = true;
    return c;
}
