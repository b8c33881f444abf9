#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>

// A payment-service stand-in (tests/peers/stone or tests/peers/mercadopago) started for one
// test on a free loopback port: the service at its root, the maker's relay under /relay/.
class PeerPagamentos
{
public:
    // binario: "quorvel-peer-stone" or "quorvel-peer-mercadopago".
    explicit PeerPagamentos(QString binario);
    ~PeerPagamentos();
    bool iniciar(QString* erro = nullptr);
    void parar();
    QString url() const; // "http://127.0.0.1:<porta>/"

    // Points config-local.ini [secao] ("Stone" or "MercadoPago") at this stand-in, with short
    // time-outs.
    void apontarConfiguracao(const QString& secao, int tempoLimiteMs = 3000) const;

    // A control call of the stand-in (POST /__<nome>).
    bool controle(const QString& nome, const QJsonObject& corpo) const;
    bool roteiro(const QJsonObject& r) const { return controle("roteiro", r); }
    // Every service call it was sent, oldest first.
    QJsonArray requisicoes() const;
    // Those whose path starts with prefixo.
    QJsonArray requisicoes(const QString& prefixo) const;

private:
    QString m_binario;
    std::unique_ptr<QProcess> m_processo;
    quint16 m_porta = 0;
};
