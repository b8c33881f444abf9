/*
 * Serializes log lines from several threads through one mutex, which also guards the replaceable
 * receiver. Both are function-local statics, so they exist from their first use.
 */
#include "servers/comum/logServidor.h"

#include "core/startup/uConectarBanco.h"
#include "core/text/codigos/funcaoUUID.h"

#include <QMutex>

#include <cstdio>

namespace {
QMutex& trava()
{
    static QMutex m;
    return m;
}
std::function<void(const QString&)>& saida()
{
    static std::function<void(const QString&)> s;
    return s;
}
}

void registrarLogServidor(const QString& texto)
{
    // Operator messages break lines with CR, as the windows show them; a log line uses LF.
    QString t = texto;
    // CRLF goes first: replacing CR alone would turn "a\r\nb" into two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QString linha = linhaLog(" - " + t);
    // Held while the receiver runs, so the receiver must not log: QMutex is not recursive.
    QMutexLocker l(&trava());
    if (saida()) {
        saida()(linha);
        return;
    }
    std::fprintf(stderr, "%s\n", linha.toUtf8().constData());
    std::fflush(stderr);
}

QString registrarErroServidor(const QString& texto)
{
    const QString id = novoId().left(8);
    registrarLogServidor("Erro " + id + ": " + texto);
    return id;
}

void definirSaidaLogServidor(std::function<void(const QString&)> s)
{
    QMutexLocker l(&trava());
    saida() = std::move(s);
}
