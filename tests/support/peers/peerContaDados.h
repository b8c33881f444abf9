#pragma once
#include "support/peers/peerIdentidade.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>

// The account-data service stand-in (tests/peers/contadados), checking tokens with an identity
// stand-in, started for one test on a free loopback port.
class PeerContaDados
{
public:
    PeerContaDados();
    ~PeerContaDados();
    bool iniciar(const PeerIdentidade& identidade, QString* erro = nullptr);
    void parar();
    QString url() const; // "http://127.0.0.1:<porta>/": what the session's siteURL holds

    bool perfil(const QString& localId, const QJsonObject& membros) const;
    // {"corpo": the last POST body, "autorizacao": its Authorization header}
    QJsonObject ultimo() const;
    bool roteiro(const QJsonObject& roteiro) const;

private:
    std::unique_ptr<QProcess> m_processo;
    quint16 m_porta = 0;
};
