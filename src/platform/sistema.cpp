#include "platform/sistema.h"

#include "platform/processos.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUrl>

#include <unistd.h>

QString sanitizarNomeHost(const QString& nome)
{
    QString r;
    for (QChar c : nome) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        if (!ok) break;
        r += c;
    }
    return r;
}

QString obterNomeHost()
{
    char buf[256] = {0};
    if (gethostname(buf, sizeof(buf) - 1) != 0) return {};
    return sanitizarNomeHost(QString::fromLocal8Bit(buf));
}

bool abrirUrlOuArquivo(const QString& alvo)
{
    if (alvo.isEmpty()) return false;
    QString a = alvo;
    if (QFileInfo::exists(alvo)) a = QUrl::fromLocalFile(QFileInfo(alvo).absoluteFilePath()).toString();
    return iniciarProcessoDesanexado("xdg-open", {a});
}

bool portaResponde(const QString& host, quint16 porta, int timeoutMs)
{
    QTcpSocket s;
    s.connectToHost(host, porta);
    const bool ok = s.waitForConnected(timeoutMs);
    s.abort();
    return ok;
}

bool hostEhLocal(const QString& host)
{
    const QString h = host.trimmed();
    if (h.isEmpty()) return false;
    if (h.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    QHostAddress endereco;
    if (endereco.setAddress(h)) {
        if (endereco.isLoopback()) return true;
        for (const QHostAddress& proprio : QNetworkInterface::allAddresses())
            if (proprio.isEqual(endereco, QHostAddress::TolerantConversion)) return true;
        return false;
    }
    return h.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}
