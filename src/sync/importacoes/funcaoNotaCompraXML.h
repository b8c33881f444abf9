#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// A supplier's authorised NF-e (national layout 4.00) as the purchase import reads it: the
// fields it stages, links and records, nothing more. The file is read with a real XML reader;
// elements are matched by their local name inside the national namespace, whatever prefix the
// file gives it. The file is refused whole, with a message for the user, when it is not
// well-formed XML, holds no NF-e of that namespace, has an access key whose check digit fails,
// lacks the authorisation protocol or whose protocol is no authorisation (a denial), has no
// product line or more than the layout's 990, or carries an amount that is not a number.

inline const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// The most product lines one NF-e may carry (nItem 1 to 990).
inline constexpr int kMaximoItensNFe = 990;

struct EnderecoNota
{
    QString xLgr, nro, xCpl, xBairro, cMun, xMun, UF, CEP, cPais, xPais, fone;
};

struct ParticipanteNota
{
    QString cnpjCpf; // CNPJ or CPF, as the file gives it
    QString xNome, xFant, IE;
    EnderecoNota endereco;
};

struct ProdutoNota
{
    int nItem = 0;
    QString cProd, cEAN, xProd, NCM, CEST, CFOP, uCom;
    double qCom = 0, vUnCom = 0, vProd = 0;
    // The line's own discount, freight, insurance and other expenses (0 when not given).
    double vDesc = 0, vFrete = 0, vSeg = 0, vOutro = 0;
    // Taxes the buyer pays on top of the goods: ICMS-ST and FCP-ST of the ICMS group, IPI.
    double vICMSST = 0, vFCPST = 0, vIPI = 0;
};

struct TotaisNota
{
    double vBC = 0, vICMS = 0, vICMSDeson = 0, vBCST = 0, vST = 0, vFCPST = 0, vProd = 0, vFrete = 0, vSeg = 0,
           vDesc = 0, vIPI = 0, vPIS = 0, vCOFINS = 0, vOutro = 0, vNF = 0;
};

struct NotaCompraXML
{
    QString id;    // the infNFe Id attribute ("NFe" and the 44 digits)
    QString chave; // the 44-character access key (letters where the issuer's CNPJ has them)
    QString nNF, serie, dhEmi;
    ParticipanteNota emitente, destinatario; // emit and dest
    QList<ProdutoNota> itens; // in document order
    TotaisNota totais;
    QString infCpl;
    QString nProt, cStat, xMotivo; // the authorisation protocol
};

// Reads the file's bytes; false with the message in erro, nota then left unspecified.
bool lerNotaCompraXML(const QByteArray& conteudo, NotaCompraXML* nota, QString* erro);
// The same from a file; a file that cannot be opened is told too.
bool lerArquivoNotaCompraXML(const QString& caminho, NotaCompraXML* nota, QString* erro);
