#include "support/peers/peerEmissor.h"

#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QThread>

PeerEmissor::PeerEmissor() = default;
PeerEmissor::~PeerEmissor() { parar(); }

bool PeerEmissor::iniciar(const QString& pasta, QString* erro, const QString& executavel)
{
    m_controle = std::make_unique<QTemporaryDir>();
    m_processo = std::make_unique<QProcess>();
    m_processo->start(executavel.isEmpty() ? caminhoBinario(QStringLiteral("quorvel-peer-emissor")) : executavel,
                      {"--pasta", pasta, "--controle", m_controle->path(), "--sair-com-stdin"});
    if (!m_processo->waitForStarted(5000) || !m_processo->waitForReadyRead(5000) ||
        !m_processo->readAllStandardOutput().contains("pronto")) {
        // The reason is read before parar(), which destroys the process object that holds it.
        if (erro) *erro = QStringLiteral("quorvel-peer-emissor não iniciou: ") + m_processo->errorString();
        parar();
        return false;
    }
    return true;
}

void PeerEmissor::parar()
{
    if (!m_processo) return;
    m_processo->closeWriteChannel();
    // The closed input is the request to leave (--sair-com-stdin); the kill comes only after 3 s
    // without an exit.
    if (!m_processo->waitForFinished(3000)) {
        m_processo->kill();
        m_processo->waitForFinished(3000);
    }
    m_processo.reset();
}

bool PeerEmissor::roteiro(const QJsonArray& respostas) const
{
    QFile f(QDir(m_controle->path()).filePath("roteiro.json"));
    // Truncating makes each call replace the whole earlier script; an empty array still writes its
    // brackets, so it counts as written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QJsonDocument(respostas).toJson()) > 0;
}

bool PeerEmissor::autoridade(const QJsonObject& comportamento) const
{
    QFile f(QDir(m_controle->path()).filePath("autoridade.json"));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QJsonDocument(comportamento).toJson()) > 0;
}

QStringList PeerEmissor::autorizadas() const
{
    QStringList r;
    QFile f(QDir(m_controle->path()).filePath("autorizadas.jsonl"));
    // No record file yet reads as no keys, not as an error.
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) r << QJsonDocument::fromJson(l).object().value("chave").toString();
    return r;
}

QList<QJsonObject> PeerEmissor::comandos() const
{
    QList<QJsonObject> r;
    QFile f(QDir(m_controle->path()).filePath("registro.jsonl"));
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) r << QJsonDocument::fromJson(l).object();
    return r;
}

bool PeerEmissor::esperarComandos(int n, int prazoMs) const
{
    QElapsedTimer t;
    t.start();
    // The record is read anew every 10 ms, and the count is tested before the deadline, so n = 0
    // succeeds at once.
    while (comandos().size() < n) {
        if (t.elapsed() > prazoMs) return false;
        QThread::msleep(10);
    }
    return true;
}

qint64 PeerEmissor::pid() const { return m_processo ? m_processo->processId() : 0; }
