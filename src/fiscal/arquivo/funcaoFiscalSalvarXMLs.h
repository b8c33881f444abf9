#pragma once
#include <QString>
#include <QStringList>

// The monthly export for the accountant: one ZIP file with the month's authorised NF-e and
// NFC-e XML files, the DANFE PDF files of those documents and the month's registered events
// (cancellations, correction letters). Each entry is "NFe/<name>" or "NFCe/<name>" (events
// "NFe/Evento/<name>"), compressed with Deflate, in the order NF-e XML, NFC-e XML, NF-e PDF,
// NFC-e PDF, NF-e events, NFC-e events. Only files directly in the folders count (the unsent ones set aside in NAO_ENVIADAS
// stay out), and an XML without an authorising protocol never goes in, nor a PDF whose
// document did not: the accountant receives only documents that exist for the tax authority.

inline constexpr const char* kPastaNaoEnviadas = "NAO_ENVIADAS";

struct ResultadoExportacaoXMLs
{
    QStringList entradas; // in the ZIP's order
    QString pastaPDFNFe, pastaPDFNFCe;
};

// Writes the ZIP file whole (aside, then renamed over an old one), or nothing. False with the
// operator's message in erro: no XML folder of the month, the ZIP's folder missing, or a write
// that failed.
bool salvarXMLsZip(const QString& pastaNFe, const QString& pastaNFCe, const QString& caminhoZip,
                   ResultadoExportacaoXMLs* resultado = nullptr, QString* erro = nullptr);

// Moves the folder's XML files that carry no authorising protocol (never sent, or rejected)
// into its NAO_ENVIADAS sub-folder, under the same name; a file whose name is already there
// stays. Stops at the first file it cannot read, with its reason; a missing folder is nothing
// to do.
bool removerNaoEnviadas(const QString& pastaXml, QString* erro = nullptr);
