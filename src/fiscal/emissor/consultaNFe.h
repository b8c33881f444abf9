#pragma once
#include "fiscal/emissor/esperasEmissor.h"

#include <QString>

// The consultation of a key at the tax authority through the emitter (NFE.CONSULTARNFE): what
// settles a document the program lost track of (the program ended, or its wait ran out while
// the emitter still held the command) and a duplicate answer (204) to a send. The emitter
// answers with the situation file Logs/<key>-sit.xml (retConsSitNFe), which carries the
// document's protocol when it is authorised.

// Logs/<key>-sit.xml in the emitter folder (its name matched ignoring case when it exists).
QString caminhoSituacaoNFe(const QString& chave);
// The document's own file for the consultation: Logs/<key>-nfe.xml, else the archived copy
// below the archive folder, else the bare key (which the emitter also takes).
QString arquivoConsultaNFe(const QString& chave);

// The situation codes that mean the document is cancelled: 101 and 151 (cancellation
// approved, the second late), 135 and 155 (cancellation event registered, late).
bool cStatCancelada(const QString& cStat);

struct SituacaoNFe
{
    bool respondida = false; // the emitter answered in time
    QString cStat, xMotivo;
    QString protocolo; // the protNFe element of an authorised document, as the authority gave it
    QString erro;      // why there is no answer

    bool autorizada() const { return cStat == QLatin1String("100") || cStat == QLatin1String("150"); }
    // The authority has no document of that key: its number is still free for it.
    bool naoConsta() const { return cStat == QLatin1String("217"); }
};

// Consults the key and waits up to prazoMs for its situation file (the emitter may first
// finish a command it holds). Blocks the calling thread with a local event loop, as every wait
// for the emitter does; the lines go to registrar.
SituacaoNFe consultarSituacaoNFe(const QString& chave, int prazoMs, const RegistroEspera& registrar = {});

// An authorised document's file in the emitter's Logs holds its protocol (nfeProc): when the
// emitter left it without one (the document created again after it was authorised), the
// program puts the consulted protocol into it. False with the reason when it cannot.
bool guardarDocumentoAutorizado(const QString& chave, const SituacaoNFe& situacao, QString* erro = nullptr);
