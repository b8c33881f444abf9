#include "platform/processos/instancia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
QString pastaTravas()
{
    QString p = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (p.isEmpty()) p = QDir::tempPath();
    QDir().mkpath(p);
    return p;
}

// The same folder reached through a link or written with a trailing '/' gives the same key.
QString chavePasta(const QString& pasta)
{
    QString c = QFileInfo(pasta).canonicalFilePath();
    if (c.isEmpty()) c = QDir::cleanPath(QDir(pasta).absolutePath());
    return QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(c), QCryptographicHash::Sha256).toHex().left(32));
}
}

// The lock lives in the runtime folder rather than in the program folder: that one may be
// read-only or on a network share, where file locks are not dependable.
TravaInstancia::TravaInstancia(const QString& nome, const QString& pastaPrograma)
    : m_caminho(pastaTravas() + "/" + nome + "-" + chavePasta(pastaPrograma) + ".lock")
{
}

TravaInstancia::~TravaInstancia() { liberar(); }

bool TravaInstancia::adquirir()
{
    if (adquirida()) return true;
    m_trava = std::make_unique<TravaArquivoProcessos>(m_caminho, 0);
    if (!m_trava->ok()) m_trava.reset();
    return adquirida();
}

void TravaInstancia::liberar() { m_trava.reset(); }

QString canalJanelaInstancia(const TravaInstancia& trava) { return trava.caminho() + ".janela"; }

bool pedirMostrarJanela(const QString& canal, int esperaMs)
{
    QLocalSocket s;
    s.connectToServer(canal);
    if (!s.waitForConnected(esperaMs)) return false;
    s.write("mostrar");
    const bool ok = s.waitForBytesWritten(esperaMs);
    s.disconnectFromServer();
    return ok;
}

OuvinteJanelaInstancia::OuvinteJanelaInstancia(const QString& canal, std::function<void()> mostrar)
    : m_servidor(std::make_unique<QLocalServer>())
{
    QLocalServer::removeServer(canal);
    QLocalServer* servidor = m_servidor.get();
    QObject::connect(servidor, &QLocalServer::newConnection, servidor, [servidor, mostrar = std::move(mostrar)] {
        while (QLocalSocket* s = servidor->nextPendingConnection()) {
            s->deleteLater();
            mostrar();
        }
    });
    servidor->listen(canal);
}

OuvinteJanelaInstancia::~OuvinteJanelaInstancia() = default;

void OuvinteJanelaInstancia::fechar() { m_servidor->close(); }
