#include "support/peers/peerAtualizacao.h"

#include "core/cloud/httpCliente.h"
#include "support/peers/peerLocal.h"

#include <QJsonArray>
#include <QJsonDocument>

PeerAtualizacao::~PeerAtualizacao() { parar(); }

bool PeerAtualizacao::iniciar(QString* erro)
{
    // A second start first ends the earlier child, so one object holds one process at most.
    parar();
    m_processo = std::make_unique<QProcess>();
    return iniciarPeerLocal(*m_processo, QStringLiteral("quorvel-peer-atualizacao"), &m_porta, erro);
}

void PeerAtualizacao::parar()
{
    if (!m_processo) return;
    pararPeerLocal(*m_processo);
    m_processo.reset();
    m_porta = 0;
}

QString PeerAtualizacao::siteURL() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }

bool PeerAtualizacao::postar(const QString& caminho, const QJsonObject& corpo) const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    return c.post(siteURL() + caminho, QJsonDocument(corpo).toJson(), "application/json").sucesso();
}

bool PeerAtualizacao::publicar(const QString& ultimaVersao, const QStringList& bloqueadas) const
{
    QJsonObject o{{"ultimaversao", ultimaVersao}};
    // The member is left out, not sent as an empty array, when no version is blocked.
    if (!bloqueadas.isEmpty()) o.insert("versoesbloqueadas", QJsonArray::fromStringList(bloqueadas));
    return postar("__versoes", o);
}

bool PeerAtualizacao::roteiro(const QJsonObject& r) const { return postar("__roteiro", r); }

QJsonObject PeerAtualizacao::contagem() const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    return QJsonDocument::fromJson(c.get(siteURL() + "__contagem").corpo).object();
}

// Without a usable reply contagem is an empty object, which gives -1 here and an empty string or
// object in the two methods below.
int PeerAtualizacao::consultas() const { return contagem().value("consultas").toInt(-1); }
QString PeerAtualizacao::ultimaConsulta() const { return contagem().value("ultimaConsulta").toString(); }
QJsonObject PeerAtualizacao::parametros() const { return contagem().value("parametros").toObject(); }
