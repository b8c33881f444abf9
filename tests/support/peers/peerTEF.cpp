#include "support/peers/peerTEF.h"

#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

PeerTEF::PeerTEF() = default;
PeerTEF::~PeerTEF() { parar(); }

bool PeerTEF::iniciar(const QString& pastaRequisicao, const QString& pastaResposta, QString* erro)
{
    m_controle = std::make_unique<QTemporaryDir>();
    m_processo = std::make_unique<QProcess>();
    m_processo->start(caminhoBinario(QStringLiteral("quorvel-peer-tef")),
                      {"--req", pastaRequisicao, "--resp", pastaResposta, "--controle", m_controle->path(),
                       "--sair-com-stdin"});
    // Started is not enough: the first output has to contain "pronto".
    if (!m_processo->waitForStarted(5000) || !m_processo->waitForReadyRead(5000) ||
        !m_processo->readAllStandardOutput().contains("pronto")) {
        // The error text is taken before parar destroys the process it comes from.
        if (erro) *erro = QStringLiteral("quorvel-peer-tef não iniciou: ") + m_processo->errorString();
        parar();
        return false;
    }
    return true;
}

void PeerTEF::parar()
{
    if (!m_processo) return;
    m_processo->closeWriteChannel();
    if (!m_processo->waitForFinished(3000)) {
        m_processo->kill();
        m_processo->waitForFinished(3000);
    }
    m_processo.reset();
}

bool PeerTEF::roteiro(const QJsonArray& respostas) const
{
    QFile f(QDir(m_controle->path()).filePath("roteiro.json"));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QJsonDocument(respostas).toJson()) > 0;
}

QList<QJsonObject> PeerTEF::requisicoes() const
{
    QList<QJsonObject> r;
    QFile f(QDir(m_controle->path()).filePath("registro.jsonl"));
    if (!f.open(QIODevice::ReadOnly)) return r;
    // The piece after the last line break is empty and is skipped.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) r << QJsonDocument::fromJson(l).object();
    return r;
}

QList<QJsonObject> PeerTEF::requisicoes(const QString& cabecalho) const
{
    QList<QJsonObject> r;
    for (const QJsonObject& o : requisicoes())
        if (o.value("000-000").toString() == cabecalho) r << o;
    return r;
}

QStringList PeerTEF::estado(const QString& lista) const
{
    QFile f(QDir(m_controle->path()).filePath("estado.json"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList r;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(lista).toArray()) r << v.toString();
    return r;
}
