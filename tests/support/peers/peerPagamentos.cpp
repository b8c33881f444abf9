#include "support/peers/peerPagamentos.h"

#include "core/cloud/httpCliente.h"
#include "core/settings/funcaoConfigINI.h"
#include "support/peers/peerLocal.h"

#include <QJsonDocument>

PeerPagamentos::PeerPagamentos(QString binario)
    : m_binario(std::move(binario))
{
}
PeerPagamentos::~PeerPagamentos() { parar(); }

bool PeerPagamentos::iniciar(QString* erro)
{
    // Ends the previous process first, so a second call is a restart.
    parar();
    m_processo = std::make_unique<QProcess>();
    return iniciarPeerLocal(*m_processo, m_binario, &m_porta, erro);
}

void PeerPagamentos::parar()
{
    if (!m_processo) return;
    pararPeerLocal(*m_processo);
    m_processo.reset();
    m_porta = 0;
}

QString PeerPagamentos::url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }

void PeerPagamentos::apontarConfiguracao(const QString& secao, int tempoLimiteMs) const
{
    // url() already ends in a slash, so "relay/" is appended without one.
    gravarINIValores(secao,
                     {{"UrlApi", url()},
                      {"UrlRelay", url() + "relay/"},
                      {"ServiceRefererName", "5f2b7c0e9a1d4e3f8b6a2c1d"},
                      {"TempoConexaoMs", "2000"},
                      {"TempoLimiteMs", QString::number(tempoLimiteMs)}},
                     "config-local.ini");
}

bool PeerPagamentos::controle(const QString& nome, const QJsonObject& corpo) const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    return c.post(url() + "__" + nome, QJsonDocument(corpo).toJson(), "application/json").sucesso();
}

QJsonArray PeerPagamentos::requisicoes() const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    // A body that is not a JSON array reads as an empty list.
    return QJsonDocument::fromJson(c.get(url() + "__requisicoes").corpo).array();
}

QJsonArray PeerPagamentos::requisicoes(const QString& prefixo) const
{
    QJsonArray r;
    for (const QJsonValue& v : requisicoes())
        if (v.toObject().value("caminho").toString().startsWith(prefixo)) r.append(v);
    return r;
}
