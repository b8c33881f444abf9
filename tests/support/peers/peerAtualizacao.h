#pragma once
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The update service stand-in (tests/peers/atualizacao) started for one test on a free
// loopback port, with its control calls.
class PeerAtualizacao
{
public:
    ~PeerAtualizacao();
    bool iniciar(QString* erro = nullptr);
    void parar();
    // The site address the program builds the service's address on ("http://127.0.0.1:<porta>/").
    QString siteURL() const;

    // What later checks answer.
    bool publicar(const QString& ultimaVersao, const QStringList& bloqueadas = {}) const;
    // {"atrasoMs", "status", "corpoBruto"} for every later check; {} is normal.
    bool roteiro(const QJsonObject& roteiro) const;
    int consultas() const;
    // The last check's query as sent, and its decoded values.
    QString ultimaConsulta() const;
    QJsonObject parametros() const;

private:
    QJsonObject contagem() const;
    bool postar(const QString& caminho, const QJsonObject& corpo) const;
    std::unique_ptr<QProcess> m_processo;
    quint16 m_porta = 0;
};
