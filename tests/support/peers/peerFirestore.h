#pragma once
#include "support/peers/peerIdentidade.h"

#include <QProcess>
#include <QString>

#include <memory>

// The document store's emulator (the Java program of the machine image), started once per test
// program on a free loopback port and ended when the program exits. Tests tell their data apart
// by account (each makes its own account at the identity stand-in).
class EmuladorFirestore
{
public:
    static EmuladorFirestore& compartilhado();
    // Starts it unless it runs; waits until it answers. False with the reason (no Java, no jar).
    bool garantir(QString* erro);
    QString url() const; // "http://127.0.0.1:<porta>/"
    void parar();
    ~EmuladorFirestore();

private:
    // One start on a newly chosen free port, its output in saida; false when it ended at once
    // (m_pid 0) or never answered (m_pid still set).
    bool iniciarUmaVez(const QString& jar, const QString& saida, QString* erro);
    int m_pid = 0;
    quint16 m_porta = 0;
};
// Where the emulator's jar is (QV_FIRESTORE_EMULADOR_JAR, else the machine image's place).
QString jarEmuladorFirestore();

// The query-service stand-in (tests/peers/consulta) over the emulator, checking tokens with an
// identity stand-in; atrasoMs delays every request (the relay of the benchmarks).
class PeerConsulta
{
public:
    bool iniciar(const PeerIdentidade& identidade, const QString& urlFirestore, const QString& projeto,
                 int atrasoMs = 0, QString* erro = nullptr);
    void parar();
    ~PeerConsulta() { parar(); }
    QString url() const;
    // Its process id (a test freezes it with SIGSTOP to play a store that does not answer).
    qint64 pid() const;

private:
    std::unique_ptr<QProcess> m_processo;
    quint16 m_porta = 0;
};
