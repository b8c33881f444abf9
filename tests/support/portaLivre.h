#pragma once
// A TCP port for a server a test starts itself. A port the kernel hands out for "any port" comes
// from the range it also gives to outgoing connections, so on a busy machine another test's
// client can take it before the server binds; these come from below that range instead, at
// random so tests running side by side rarely pick the same one.
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

inline quint16 portaLivre()
{
    int inicioEfemeras = 32768;
    QFile faixa("/proc/sys/net/ipv4/ip_local_port_range");
    if (faixa.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int lido = QString::fromLatin1(faixa.readAll()).simplified().section(' ', 0, 0).toInt(&ok);
        if (ok && lido > 12000) inicioEfemeras = lido;
    }
    for (int tentativa = 0; tentativa < 200; ++tentativa) {
        const quint16 porta = quint16(QRandomGenerator::global()->bounded(10000, inicioEfemeras));
        QTcpServer local, todas;
        if (local.listen(QHostAddress::LocalHost, porta) && (local.close(), todas.listen(QHostAddress::Any, porta)))
            return porta;
    }
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
