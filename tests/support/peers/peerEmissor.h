#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The fiscal emitter stand-in (tests/peers/emissor) of one test: it watches pasta as the
// emitter's folder; its script and record live in a folder of its own.
class PeerEmissor
{
public:
    PeerEmissor();
    ~PeerEmissor();
    // executavel: a copy of the stand-in to run (one installed in pasta runs as the folder's
    // emitter program); the build's own when empty.
    bool iniciar(const QString& pasta, QString* erro = nullptr, const QString& executavel = {});
    void parar();
    // The answers of the next commands (see the stand-in's options).
    bool roteiro(const QJsonArray& respostas) const;
    // How the tax authority behind it answers every send: {"atrasoMs", "duplicidade"}.
    bool autoridade(const QJsonObject& comportamento) const;
    // The keys the authority authorised, oldest first (a key twice would be two protocols).
    QStringList autorizadas() const;
    // Every command taken, oldest first: {"linha", "comando", "argumentos"}.
    QList<QJsonObject> comandos() const;
    // Waits until at least n commands were taken; false when they did not come in prazoMs.
    bool esperarComandos(int n, int prazoMs = 10000) const;
    // The stand-in's process (to freeze it with SIGSTOP: alive, reading nothing); 0 when not running.
    qint64 pid() const;

private:
    std::unique_ptr<QProcess> m_processo;
    std::unique_ptr<QTemporaryDir> m_controle;
};
