#pragma once
// Issued-invoice XML files for the tests of the archive tools: the signed document, or the
// authorised one wrapped with its protocol, as the emitter archives them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

struct NotaDeTeste
{
    QString chave;
    QString numero = QStringLiteral("42");
    QString destNome;  // empty: no recipient
    QString destDoc;   // CNPJ (14) or CPF (11)
    QString vNF = QStringLiteral("10.00");
    QString cStat;     // of the protocol; empty: never sent
    QString xMotivo;
    QString nProt;     // the authorisation's protocol, when given
};

inline QString xmlNotaDeTeste(const NotaDeTeste& n)
{
    QString dest;
    if (!n.destDoc.isEmpty() || !n.destNome.isEmpty()) {
        const QString tag = n.destDoc.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
        dest = QStringLiteral("<dest><%1>%2</%1><xNome>%3</xNome></dest>").arg(tag, n.destDoc, n.destNome.toHtmlEscaped());
    }
    const QString nfe = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\" versao=\"4.00\">"
                                       "<ide><mod>%2</mod><nNF>%3</nNF><dhEmi>2026-12-17T10:00:00-03:00</dhEmi></ide>"
                                       "<emit><CNPJ>12345678000195</CNPJ><xNome>PADARIA</xNome></emit>%4"
                                       "<total><ICMSTot><vNF>%5</vNF></ICMSTot></total></infNFe></NFe>")
                            .arg(n.chave, n.chave.mid(20, 2), n.numero, dest, n.vNF);
    if (n.cStat.isEmpty()) return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + nfe;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                          "xmlns=\"http://www.portalfiscal.inf.br/nfe\">%1<protNFe versao=\"4.00\"><infProt><chNFe>%2</chNFe>"
                          "<cStat>%3</cStat><xMotivo>%4</xMotivo>%5</infProt></protNFe></nfeProc>")
        .arg(nfe, n.chave, n.cStat, n.xMotivo,
             n.nProt.isEmpty() ? QString() : QStringLiteral("<nProt>%1</nProt>").arg(n.nProt));
}

// Writes the file (folders made); its full path.
inline QString gravarNotaDeTeste(const QString& pasta, const NotaDeTeste& n, const QString& nome = {})
{
    QDir().mkpath(pasta);
    const QString caminho = QDir(pasta).filePath(nome.isEmpty() ? n.chave + QStringLiteral("-nfe.xml") : nome);
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(xmlNotaDeTeste(n).toUtf8());
    return caminho;
}

inline void gravarArquivoDeTeste(const QString& caminho, const QByteArray& dados)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(dados);
}

// Keys of model 55 and 65 of the issuer 12345678000195, December 2026.
inline const char* const kChaveNFe = "35261212345678000195550010000000421000100423";
inline const char* const kChaveNFe2 = "35261212345678000195550010000000431000100430";
inline const char* const kChaveNFe3 = "35261212345678000195550010000000441000100446";
inline const char* const kChaveNFCe = "35261212345678000195650010000000071000000071";
