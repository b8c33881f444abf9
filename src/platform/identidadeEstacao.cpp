#include "platform/identidadeEstacao.h"

#include "platform/pastaPrograma.h"
#include "platform/sistema.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QUuid>

#include <unistd.h>

namespace {
QMutex trava;
QHash<QString, QString> lidas; // by program folder: tests change it

QString maquinaAtual()
{
    QFile f(QStringLiteral("/etc/machine-id"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readLine()).trimmed();
}

// The identity the file holds, when it was made on this machine.
QString lerArquivo(const QString& caminho, const QString& maquina)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString identidade = QString::fromUtf8(f.readLine()).trimmed();
    const QString feitaEm = QString::fromLatin1(f.readLine()).trimmed();
    if (identidade.isEmpty()) return {};
    if (!feitaEm.isEmpty() && !maquina.isEmpty() && feitaEm != maquina) return {};
    return identidade;
}
}

QString identidadeEstacao()
{
    QMutexLocker l(&trava);
    const QString pasta = pastaPrograma();
    if (const auto it = lidas.constFind(pasta); it != lidas.cend()) return *it;
    const QString caminho = pasta + QLatin1String(kArquivoIdentidadeEstacao);
    const QString maquina = maquinaAtual();
    QString identidade = lerArquivo(caminho, maquina);
    if (identidade.isEmpty()) {
        QString host = obterNomeHost();
        if (host.isEmpty()) host = QStringLiteral("ESTACAO");
        identidade = host + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // Written aside and put in place whole; the copy of another machine is replaced, and
        // two programs of this installation making it at once keep the one that landed first.
        const QString aparte = caminho + QStringLiteral(".") + QString::number(::getpid());
        QFile f(aparte);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write((identidade + QLatin1Char('\n') + maquina + QLatin1Char('\n')).toUtf8());
            f.close();
            if (::link(aparte.toLocal8Bit().constData(), caminho.toLocal8Bit().constData()) != 0) {
                const QString outra = lerArquivo(caminho, maquina);
                if (!outra.isEmpty()) identidade = outra;
                else if (QFile::exists(caminho)) {
                    // Another machine's: this one's goes in its place.
                    QFile::remove(caminho);
                    if (::link(aparte.toLocal8Bit().constData(), caminho.toLocal8Bit().constData()) != 0) {
                        const QString terceira = lerArquivo(caminho, maquina);
                        if (!terceira.isEmpty()) identidade = terceira;
                    }
                }
            }
            QFile::remove(aparte);
        }
    }
    lidas.insert(pasta, identidade);
    return identidade;
}
