#include "support/peers/peerFotos.h"

#include "core/cloud/httpCliente.h"
#include "support/peers/peerLocal.h"

#include <QJsonDocument>
#include <QUrl>

PeerFotos::~PeerFotos() { parar(); }

bool PeerFotos::iniciar(QString* erro)
{
    parar();
    m_processo = std::make_unique<QProcess>();
    return iniciarPeerLocal(*m_processo, QStringLiteral("quorvel-peer-fotos"), &m_porta, erro);
}

void PeerFotos::parar()
{
    if (!m_processo) return;
    pararPeerLocal(*m_processo);
    m_processo.reset();
    m_porta = 0;
}

QString PeerFotos::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }

bool PeerFotos::postar(const QString& caminho, const QByteArray& corpo, const QByteArray& tipo) const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    return c.post(url() + caminho, corpo, tipo).sucesso();
}

bool PeerFotos::configurar(const QString& chave, const QString& idToken) const
{
    return postar("/__config", QJsonDocument(QJsonObject{{"chave", chave}, {"idToken", idToken}}).toJson(),
                  "application/json");
}

bool PeerFotos::guardarObjeto(const QString& caminho, const QByteArray& dados) const
{
    // The path travels as a query value, so it is encoded whole: "a/b" becomes "a%2Fb", and an &
    // in it cannot start another parameter.
    return postar("/__objeto?caminho=" + QString::fromLatin1(QUrl::toPercentEncoding(caminho)), dados,
                  "application/octet-stream");
}

bool PeerFotos::falhar(const QString& caminho, int status) const
{
    return postar("/__falha", QJsonDocument(QJsonObject{{"caminho", caminho}, {"status", status}}).toJson(),
                  "application/json");
}

bool PeerFotos::atrasar(int ms) const
{
    return postar("/__roteiro", QJsonDocument(QJsonObject{{"atrasoMs", ms}}).toJson(), "application/json");
}

QJsonObject PeerFotos::estado() const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    // The status is not looked at: a body that is not a JSON object reads as an empty object.
    return QJsonDocument::fromJson(c.get(url() + "/__estado").corpo).object();
}
