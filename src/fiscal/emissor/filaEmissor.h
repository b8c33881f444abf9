#pragma once
#include "fiscal/emissor/comandosEmissor.h"

#include <QFuture>
#include <QString>

#include <memory>

// The one channel to an emitter folder: the emitter reads one command at a time from ENT.TXT
// and removes the file when it takes the command, so a command written over one it has not
// taken yet would be lost unseen (a PDF command written right after a print). Every window and
// task sends through the one queue of the folder: a command is written only once ENT.TXT is
// gone, in the order sent, and the folder is watched so the next one follows at once.
//
// Writing a command: its answer files (apagarAntes) are removed, then ENT.TXT is written whole
// (aside and renamed) in Windows-1252 with CR LF. A command that finds the previous one still
// untaken after prazoTomadaMs is dropped and its result says why; nothing is retried.
struct ResultadoEnvioEmissor
{
    bool gravado = false;
    QString erro; // for the sender's log, when not written
};

class FilaEmissor
{
public:
    // The queue of the folder (its canonical path); one per folder for the whole program.
    static FilaEmissor& daPasta(const QString& pastaEmissor);
    ~FilaEmissor();

    // Queues the command; the future ends once it was written into ENT.TXT or dropped.
    QFuture<ResultadoEnvioEmissor> enviar(const ComandoEmissor& comando);
    // The same, waiting for that end.
    ResultadoEnvioEmissor enviarEEsperar(const ComandoEmissor& comando);

    int prazoTomadaMs() const;
    void definirPrazoTomadaMs(int ms);
    QString pasta() const;

    class Processador;

private:
    explicit FilaEmissor(const QString& pasta);
    Processador* m_processador; // lives on the queues' own thread
};

// The queue of the configured emitter folder.
FilaEmissor& filaEmissor();
// Sends the PDF command for the document's XML and returns at once.
QFuture<ResultadoEnvioEmissor> funcaoGerarPDFNFe(const QString& caminhoXml);
