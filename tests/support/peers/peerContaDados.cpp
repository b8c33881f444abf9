#include "support/peers/peerContaDados.h"

#include "core/cloud/httpCliente.h"
#include "support/peers/peerLocal.h"

#include <QJsonDocument>

PeerContaDados::PeerContaDados() = default;
PeerContaDados::~PeerContaDados() { parar(); }

bool PeerContaDados::iniciar(const PeerIdentidade& identidade, QString* erro)
{
    parar();
    m_processo = std::make_unique<QProcess>();
    // The identity's address is read once, here, and handed over as an argument, so identidade
    // must have its final address before this call.
    return iniciarPeerLocal(*m_processo, QStringLiteral("quorvel-peer-contadados"), &m_porta, erro,
                            {"--identidade", identidade.url(), "--chave", PeerIdentidade::kChave});
}

void PeerContaDados::parar()
{
    if (!m_processo) return;
    pararPeerLocal(*m_processo);
    m_processo.reset();
    m_porta = 0;
}

QString PeerContaDados::url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }

bool PeerContaDados::perfil(const QString& localId, const QJsonObject& membros) const
{
    QJsonObject o = membros;
    // localId wins over a uid already in membros: "a" there and "b" as localId sends "b". The
    // caller's object is not changed.
    o.insert("uid", localId);
    return HttpCliente().post(url() + "__perfil", QJsonDocument(o).toJson(), "application/json").sucesso();
}

QJsonObject PeerContaDados::ultimo() const
{
    // A reply that is not a JSON object gives an empty one.
    return QJsonDocument::fromJson(HttpCliente().get(url() + "__ultimo").corpo).object();
}

bool PeerContaDados::roteiro(const QJsonObject& r) const
{
    return HttpCliente().post(url() + "__roteiro", QJsonDocument(r).toJson(), "application/json").sucesso();
}
