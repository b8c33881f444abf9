#pragma once
#include <QString>
#include <QStringList>

// The command lines the program sends to the fiscal emitter, each written as the only line of
// ENT.TXT: the command name, "(", the arguments separated by commas, ")". Text arguments stand
// in double quotes, numbers and flags bare, a left-out argument is an empty place. Paths are
// absolute.
//
// Every text argument comes from the program or the operator (a justification, a path), so it
// is made unable to change the command: line breaks and other control characters become blanks
// (a second line would be a second command) and a double quote becomes an apostrophe (it would
// end the argument early). The invalidation command quotes nothing, so there a comma of the
// justification becomes a blank too.
struct ComandoEmissor
{
    QString linha;           // without the line break
    QStringList apagarAntes; // answer files (names in the emitter folder) removed before it is written
};

QString argumentoTextoEmissor(const QString& texto);
// A text typed on several lines as one line: each line break (CR LF, CR or LF) one blank.
QString textoEmUmaLinha(const QString& texto);

// The document INI becomes the signed document Logs/<chave>-nfe.xml.
ComandoEmissor comandoCriarNFe(const QString& caminhoIni);
// Sends the document; the answer is Logs/1-pro-lot.xml (synchronous) or Logs/1-rec.xml and
// then Logs/<nRec>-pro-rec.xml.
ComandoEmissor comandoEnviarNFe(const QString& caminhoXml, bool sincrono);
// Prints the DANFE. maiusculo: the spelling of the purchase import ("ImprimirDANFE").
ComandoEmissor comandoImprimirDanfe(const QString& caminhoXml, bool maiusculo = false);
ComandoEmissor comandoImprimirDanfePDF(const QString& caminhoXml);
ComandoEmissor comandoStatusServico();
ComandoEmissor comandoCancelarNFe(const QString& chave, const QString& justificativa);
ComandoEmissor comandoConsultarNFe(const QString& caminhoXml);
ComandoEmissor comandoEnviarEvento(const QString& caminhoIni);
ComandoEmissor comandoImprimirEventoPDF(const QString& caminhoXml);
// The emitter's own spelling of this line: "NFE.InutilizarNFe( " (with the blank), the seven
// bare arguments separated by ", ", and ")"; the series and numbers go as typed, leading zeros
// kept.
ComandoEmissor comandoInutilizarNFe(const QString& cnpj, const QString& justificativa, const QString& ano,
                                    const QString& modelo, const QString& serie, const QString& numeroInicial,
                                    const QString& numeroFinal);
