#include "support/peers/peerCEP.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/cloud/httpCliente.h"
#include "support/fixtures.h"
#include "support/peers/peerLocal.h"

#include <QJsonDocument>

PeerCEP::PeerCEP() = default;
PeerCEP::~PeerCEP() { parar(); }

bool PeerCEP::iniciar(QString* erro)
{
    // Lets iniciar be called again on the same object: the earlier child is ended before its
    // QProcess is replaced.
    parar();
    m_processo = std::make_unique<QProcess>();
    return iniciarPeerLocal(*m_processo, QStringLiteral("quorvel-peer-cep"), &m_porta, erro);
}

void PeerCEP::parar()
{
    if (!m_processo) return;
    pararPeerLocal(*m_processo);
    m_processo.reset();
    m_porta = 0;
}

QString PeerCEP::url() const { return QStringLiteral("http://127.0.0.1:%1/ws/").arg(m_porta); }

void PeerCEP::apontarPara(const QString& url, int tempoLimiteMs, int prazoTotalMs)
{
    // These keys stay in the file after parar, which does not touch them; another call overwrites
    // them.
    gravarINIString("CEP", "UrlServico", url, "config-local.ini");
    gravarINIInteger("CEP", "TempoLimiteMs", tempoLimiteMs, "config-local.ini");
    gravarINIInteger("CEP", "PrazoTotalMs", prazoTotalMs, "config-local.ini");
}

void PeerCEP::apontarConfiguracao(int tempoLimiteMs, int prazoTotalMs) const
{
    apontarPara(url(), tempoLimiteMs, prazoTotalMs);
}

bool PeerCEP::postar(const QString& caminho, const QJsonObject& corpo) const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    return c.post(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_porta).arg(caminho), QJsonDocument(corpo).toJson(),
                  "application/json")
        .sucesso();
}

bool PeerCEP::roteiro(const QJsonObject& r) const { return postar("__roteiro", r); }
bool PeerCEP::endereco(const QJsonObject& e) const { return postar("__endereco", e); }

int PeerCEP::consultas() const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    const RespostaHttp r = c.get(QStringLiteral("http://127.0.0.1:%1/__contagem").arg(m_porta));
    return QJsonDocument::fromJson(r.corpo).object().value("consultas").toInt(-1);
}
