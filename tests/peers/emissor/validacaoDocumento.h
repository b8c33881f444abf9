#pragma once
// What the tax authority refuses in a document, for the emitter stand-in: the access key the
// emitter builds from the document INI (the CNPJ's letters kept, no field cut to fit) and the
// authority's rejection codes for a key or a document that breaks the national rules. It is
// written apart from the program's own key and tax routines, so that a fault there is not
// repeated here and the tests see it refused.
#include <QHash>
#include <QString>

// The INI as the emitter reads it: "section/key" in lower case -> value.
using ValoresIni = QHash<QString, QString>;

struct RejeicaoSefaz
{
    QString cStat, xMotivo; // empty: accepted
    bool rejeitada() const { return !cStat.isEmpty(); }
};

// The key of the document INI: cUF, year and month of the emission date as written
// (dd/MM/yyyy), the issuer's CNPJ (its 14 characters, letters included), model, series,
// number, emission type and check code, each zero-padded to its width but never cut, then the
// modulus-11 digit (each character worth its code minus 48). A field too wide makes a key
// longer than 44 characters. cnpj receives the issuer's characters.
QString chaveDoDocumento(const ValoresIni& v, QString* cnpj = nullptr);

// The authority's verdict on an access key: its length and characters, state code (one of
// the 27), month, issuer's CNPJ check digits, model (55, 65), number and check digit.
RejeicaoSefaz validarChaveAcesso(const QString& chave);

// The authority's verdict on the document INI: the layout's ranges (series up to 999, number
// up to 999.999.999, emission type 1 to 9), rule 629 on every line (quantity x unit price =
// line value within R$ 0,01), 531 to 534 (the ICMS and ST bases and values of the totals equal
// the sums of the lines' values as the document carries them, two decimals each), 564 (the
// products' total is the sum of the lines counted in it), 602 and 603 (the PIS and COFINS
// totals are the sums of the lines'), 610 (the document's total is the sum of the amounts that
// make it) and the payments' rules: 865 (paid short of the total), 866 (paid above it without
// change), 869 (change other than paid less total).
RejeicaoSefaz validarDocumentoIni(const ValoresIni& v);

// The document XML (NFe, before the authority's protocol) against nfe_v4.00.xsd of the folder
// (read once): 225 with the schema's first complaint when it does not validate, or when the
// schema itself cannot be read.
RejeicaoSefaz validarEsquemaNFe(const QString& xml, const QString& pastaEsquemas);
// Reads the schema ahead of the first document; false when it cannot be read.
bool prepararEsquemaNFe(const QString& pastaEsquemas);
