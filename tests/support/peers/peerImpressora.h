#pragma once
#include "support/esperarAte.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <memory>

// The network receipt printer stand-in (tests/peers/impressora) and the private print server
// that scripts/test starts with queues printing to such stand-ins.

// The waits below follow states (a job's file kept whole, the queue's jobs finished); only a
// hung print system or printer ends one, after kGuardaEsperaMs.

// The queues of that print server (QV_TESTE_IMPRESSORAS: "fila=pasta de trabalhos;..."), by
// name; empty when the tests run without it.
QMap<QString, QString> filasImpressaoTeste();
// The jobs a stand-in keeps in its folder, oldest first.
QStringList trabalhosImpressao(const QString& pasta);
// The text of a job: pdftotext (-layout) of a PDF, the bytes as UTF-8 otherwise.
QString textoTrabalhoImpressao(const QString& arquivo);
// The ids of the queue's jobs the print system has not finished (pending, held, printing).
// respondeu, when given, is false when the print system did not answer (the list is empty then).
QList<int> trabalhosAtivosFila(const QString& fila, bool* respondeu = nullptr);
// Why the print system will not print job id: its state, reasons and message with the lines of
// the print server's error log (QV_TESTE_LOG_IMPRESSAO, or log) about it; empty while it still
// may: pending, printing, or tried again after fewer than three failed attempts (a printer that
// could not take it at a loaded moment takes it at the next).
QString falhaTrabalhoImpressao(int id, http_t* servidor = CUPS_HTTP_DEFAULT, const QString& log = {});
// The error log's lines about job id.
QStringList registroTrabalhoImpressao(int id, const QString& log = {});
// Every job of the queue holding marcador, once quantos of them reached the queue's printer or
// every job the queue held when called (the caller's among them) is finished: the wait follows
// the jobs' states, however long a loaded machine or the other tests' jobs ahead take. It
// stops early when the queue is stopped, and at once, as a test failure saying why, when a job
// it waits for failed, is held or aborted (falhaTrabalhoImpressao). Jobs of other tests on the same queue are passed over.
// arquivos, when given, gets those jobs' files in the same order.
QStringList esperarTrabalhosImpressao(const QString& fila, const QString& marcador, int quantos,
                                      QStringList* arquivos = nullptr);
// The first such job's text; empty when none arrived.
QString esperarTrabalhoImpressao(const QString& fila, const QString& marcador);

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
    // Waits for n jobs, each kept whole in the folder (false only after prazoMs).
    bool esperar(int n, int prazoMs = kGuardaEsperaMs) const;

private:
    std::unique_ptr<QProcess> m_processo;
    std::unique_ptr<QTemporaryDir> m_pasta;
    quint16 m_porta = 0;
};
