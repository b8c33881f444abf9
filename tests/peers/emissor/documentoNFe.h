#pragma once
// What the emitter stand-in makes of a document INI: the NF-e / NFC-e XML of the national
// layout (decimal points, the lines, totals and payments, and for an NFC-e its QR code in
// infNFeSupl), and the DANFE / DANFCe as a PDF of real pages with the key, the QR code and the
// totals, as the emitter prints and saves it.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

// The INI as the emitter reads it: "section/key" in lower case -> value.
using ValoresIni = QHash<QString, QString>;

// The digits of a text, in order.
QString digitos(const QString& t);

// A value of the INI ("15,1", "0,228", "", "1.234,50") as the layout writes it: decimal
// point, casas places; casas < 0 keeps the places given (at least two).
QString decimalXML(const QString& valor, int casas);

struct DadosCSC
{
    QString idToken, csc;
};

// The signed document (before the authority's protocol) of chave.
QString xmlDocumentoNFe(const ValoresIni& v, const QString& chave, const QDateTime& emissao, const QString& tpEmis,
                        const DadosCSC& csc);

// The signature block of the element whose Id is id, as the emitter's certificate would sign
// it: the digest of what it signs (no key signs it here).
QString assinaturaXML(const QString& id, const QByteArray& digest);

// The DANFE (NF-e) or DANFCe (NFC-e) of an XML document, authorised or not; empty when the
// text is no document.
QByteArray pdfDanfe(const QString& xml);
