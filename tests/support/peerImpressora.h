#pragma once
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The network receipt printer stand-in (tests/peers/impressora) and the private print server
// that scripts/test starts with queues printing to such stand-ins.

// The queues of that print server (QV_TESTE_IMPRESSORAS: "fila=pasta de trabalhos;..."), by
// name; empty when the tests run without it.
QMap<QString, QString> filasImpressaoTeste();
// The jobs a stand-in keeps in its folder, oldest first.
QStringList trabalhosImpressao(const QString& pasta);
// The text of a job: pdftotext (-layout) of a PDF, the bytes as UTF-8 otherwise.
QString textoTrabalhoImpressao(const QString& arquivo);
// Waits until a job holding marcador reaches the queue's printer and answers its text; empty
// after prazoMs. Jobs of other tests on the same queue are passed over.
QString esperarTrabalhoImpressao(const QString& fila, const QString& marcador, int prazoMs = 20000);
// Every job of the queue holding marcador, after waiting for quantos of them (or prazoMs).
QStringList esperarTrabalhosImpressao(const QString& fila, const QString& marcador, int quantos, int prazoMs = 20000);

// A stand-in printer of one test, on a free loopback port, with its own folder.
class PeerImpressora
{
public:
    PeerImpressora();
    ~PeerImpressora();
    bool iniciar(QString* erro = nullptr);
    void parar();
    quint16 porta() const { return m_porta; }
    QString pasta() const;
    // The jobs received so far, as their bytes.
    QList<QByteArray> trabalhos() const;
    // Waits for n jobs (false after prazoMs).
    bool esperar(int n, int prazoMs = 10000) const;

private:
    std::unique_ptr<QProcess> m_processo;
    std::unique_ptr<QTemporaryDir> m_pasta;
    quint16 m_porta = 0;
};
