#pragma once
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>

// The postal-code service stand-in (tests/peers/cep) started for one test on a free loopback
// port, with its control calls.
class PeerCEP
{
public:
    PeerCEP();
    ~PeerCEP();
    bool iniciar(QString* erro = nullptr);
    void parar();
    quint16 porta() const { return m_porta; }
    QString url() const; // "http://127.0.0.1:<porta>/ws/"

    // Points config-local.ini [CEP] at this stand-in (or at any address, e.g. one nobody
    // listens on), with the time-outs of the lookup.
    void apontarConfiguracao(int tempoLimiteMs = 3000, int prazoTotalMs = 5000) const;
    static void apontarPara(const QString& url, int tempoLimiteMs, int prazoTotalMs);

    // How every later lookup answers ({"atrasoMs", "status", "corpoBruto"}; {} is normal).
    bool roteiro(const QJsonObject& roteiro) const;
    // Adds an address ({"cep": "12345678", "uf": ..., ...}).
    bool endereco(const QJsonObject& endereco) const;
    int consultas() const;

private:
    bool postar(const QString& caminho, const QJsonObject& corpo) const;
    std::unique_ptr<QProcess> m_processo;
    quint16 m_porta = 0;
};
