#pragma once
#include <QString>

// What the program reads of an issued NF-e or NFC-e XML file (the signed document, or the
// authorised one with its protocol) and where its archive and PDF files lie.
//
// The emitter archives the XML of issuer C, month yyyymm, as <archive>/C/NFe/yyyymm/NFe (or
// NFCe/yyyymm/NFCe) and writes the DANFE PDF of each document into the same sub-tree below its
// PDF folder (ACBrMonitor.ini [DANFE] PathPDF), with the extension pdf.

struct ResumoNotaXML
{
    QString chave;       // the Id of infNFe less its first "NFe"
    QString numero;      // ide/nNF
    QString emissao;     // ide/dhEmi (dEmi in older layouts), as written
    QString destCNPJCPF; // dest/CNPJ or dest/CPF
    QString destNome;    // dest/xNome
    double total = 0;    // total/ICMSTot/vNF
    QString protCStat;   // protNFe/infProt/cStat, empty without a protocol
    QString protXMotivo; // protNFe/infProt/xMotivo
    bool cancelada = false; // its cancellation is registered (notaCancelada)

    // Authorised by the tax authority: a protocol with 100, or 150 (authorised late).
    bool autorizado() const;
};

// Reads the file with a real XML reader. False with the reason when it cannot be read, is not
// well-formed, or is no NF-e.
bool lerResumoNotaXML(const QString& caminho, ResumoNotaXML* resumo, QString* erro = nullptr);

// The access key a file name stands for: the name less "-nfe.xml" (any case); the name less
// its extension when it does not end so.
QString chaveDoNomeXML(const QString& caminhoOuNome);

// The emitter's PDF folder setting (DANFE PathPDF of its settings file); empty when missing.
QString pastaPDFEmissor();

// The PDF of an archived XML: the same path below the PDF folder, the file's extension
// changed to pdf. Only the archive root and the extension change: a folder whose name
// holds the letters "xml" keeps them. A file outside the archive keeps its folder. Empty
// when the file is archived and the PDF folder setting is empty.
QString caminhoPDFdoXML(const QString& caminhoXml);

// The month's XML folder of the issuer for a model ("NFe" or "NFCe").
QString pastaXMLsDoMes(const QString& cnpj, const QString& ano, const QString& mes, const QString& tipo);
// The PDF folder of an archived XML folder (the rule of caminhoPDFdoXML); empty as there.
QString pastaPDFdaPastaXML(const QString& pastaXml);

// The events of a document (cancellation 110111, correction letter 110110) are archived with
// its month, <archive>/<CNPJ>/NFe/<yyyymm>/Evento/<tpEvento><key><seq>-procEventoNFe.xml (NFCe
// for model 65); the folder of a document's key, empty for a key of another length.
QString pastaEventosDaNota(const QString& chave);
// The month's event folder beside its XML folder (pastaXMLsDoMes).
QString pastaEventosDaPastaXML(const QString& pastaXml);
// The document's cancellation is registered: its cancellation event is archived, or the last
// consultation of its key (Logs/<key>-sit.xml) says it is cancelled.
bool notaCancelada(const QString& chave);

// The issuer's archive folder: <archive>/<CNPJ>/.
QString pastaArquivoEmitente(const QString& cnpj);
