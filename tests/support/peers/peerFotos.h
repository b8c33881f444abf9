#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>

// The photo services stand-in (tests/peers/fotos) started for one test on a free loopback
// port, with its control calls.
class PeerFotos
{
public:
    ~PeerFotos();
    bool iniciar(QString* erro = nullptr);
    void parar();
    QString url() const; // "http://127.0.0.1:<porta>", no trailing '/'

    // The shared constant the upload keys must derive from, and the token it expects (empty: any).
    bool configurar(const QString& chave, const QString& idToken = {}) const;
    bool guardarObjeto(const QString& caminho, const QByteArray& dados) const;
    // The status answered for that object's download (0: none).
    bool falhar(const QString& caminho, int status) const;
    bool atrasar(int ms) const;
    // {"downloads", "envios", "objetos", "ultimoEnvio"}.
    QJsonObject estado() const;

private:
    bool postar(const QString& caminho, const QByteArray& corpo, const QByteArray& tipo) const;
    std::unique_ptr<QProcess> m_processo;
    quint16 m_porta = 0;
};
