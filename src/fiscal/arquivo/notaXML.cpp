/*
 * Reads the summary of an NF-e or NFC-e XML file and derives the archive, PDF and event folders
 * that belong to it. The folder functions share one layout, so a path built from issuer and month,
 * one built from an access key and one derived from an XML folder must agree. PDF paths come from
 * taking a path relative to the archive root and placing it below the PDF root. Reading a summary
 * also looks on disk for a cancellation, so it depends on those folder rules too.
 */
#include "fiscal/arquivo/notaXML.h"

#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>

namespace {
// Makes both sides absolute and drops trailing slashes, so that the prefix comparison below works
// on equal forms.
QString limpo(const QString& p) { return QDir::cleanPath(QDir(p).absolutePath()); }

// The path of p relative to the archive root; empty when p lies outside it.
QString relativoAoArquivo(const QString& p)
{
    const QString raiz = limpo(pastasEmissor().arquivos);
    const QString c = limpo(p);
    // The root itself gives "." because an empty result already means outside the archive.
    if (c.compare(raiz, Qt::CaseInsensitive) == 0) return QStringLiteral(".");
    // The added slash keeps a sibling such as "/x/arquivos2" from passing as part of
    // "/x/arquivos".
    if (!c.startsWith(raiz + QLatin1Char('/'), Qt::CaseInsensitive)) return {};
    return c.mid(raiz.size() + 1);
}
}

bool ResumoNotaXML::autorizado() const
{
    return protCStat == QLatin1String("100") || protCStat == QLatin1String("150");
}

// Walks the XML once, keeping the open element names in a stack, and picks values by name and
// parent. On false the summary may be partly filled and must not be used.
bool lerResumoNotaXML(const QString& caminho, ResumoNotaXML* r, QString* erro)
{
    *r = {};
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Não foi possível ler o arquivo %1").arg(caminho);
        return false;
    }
    QXmlStreamReader x(&f);
    QStringList pilha;
    bool nfe = false;
    // The current element is already on the stack, so pai(0) is itself, pai(1) its parent and
    // pai(2) its grandparent; beyond the root the result is empty.
    auto pai = [&](int n) { return pilha.size() > n ? pilha.at(pilha.size() - 1 - n) : QString(); };
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement()) {
            if (!pilha.isEmpty()) pilha.removeLast();
            continue;
        }
        if (!x.isStartElement()) continue;
        const QString nome = x.name().toString();
        pilha << nome;
        const QString p1 = pai(1), p2 = pai(2);
        if (nome == QLatin1String("infNFe")) {
            nfe = true;
            QString id = x.attributes().value(QStringLiteral("Id")).toString();
            const int i = id.indexOf(QLatin1String("NFe"), 0, Qt::CaseInsensitive);
            if (i >= 0) id.remove(i, 3);
            r->chave = id;
            continue;
        }
        // Only the leaves below are read as text; readElementText consumes their end.
        auto texto = [&] {
            // readElementText moves past the end tag, so the loop never sees it. The name is
            // therefore popped here, or every later parent would be wrong.
            pilha.removeLast();
            return x.readElementText().trimmed();
        };
        // The parent test is needed because names repeat: the issuer also has a CNPJ and xNome,
        // and a referenced note has its own nNF.
        if (p1 == QLatin1String("ide") && nome == QLatin1String("nNF")) r->numero = texto();
        else if (p1 == QLatin1String("ide") && (nome == QLatin1String("dhEmi") || nome == QLatin1String("dEmi")))
            r->emissao = texto();
        else if (p1 == QLatin1String("dest") && (nome == QLatin1String("CNPJ") || nome == QLatin1String("CPF")))
            r->destCNPJCPF = texto();
        else if (p1 == QLatin1String("dest") && nome == QLatin1String("xNome")) r->destNome = texto();
        else if (p1 == QLatin1String("ICMSTot") && nome == QLatin1String("vNF")) r->total = texto().toDouble();
        else if (p1 == QLatin1String("infProt") && p2 == QLatin1String("protNFe") && nome == QLatin1String("cStat"))
            r->protCStat = texto();
        else if (p1 == QLatin1String("infProt") && p2 == QLatin1String("protNFe") && nome == QLatin1String("xMotivo"))
            r->protXMotivo = texto();
    }
    if (x.hasError()) {
        if (erro) *erro = QStringLiteral("XML inválido em %1: %2").arg(caminho, x.errorString());
        return false;
    }
    if (!nfe) {
        if (erro) *erro = QStringLiteral("O arquivo %1 não é uma NF-e / NFC-e.").arg(caminho);
        return false;
    }
    // Runs after the whole file was read, since it needs both the protocol and the key. A document
    // without authorisation is not looked up.
    r->cancelada = r->autorizado() && notaCancelada(r->chave);
    return true;
}

QString chaveDoNomeXML(const QString& caminhoOuNome)
{
    const QString nome = QFileInfo(caminhoOuNome).fileName();
    // The 8 is the length of "-nfe.xml".
    if (nome.endsWith(QLatin1String("-nfe.xml"), Qt::CaseInsensitive)) return nome.left(nome.size() - 8);
    return QFileInfo(nome).completeBaseName();
}

QString pastaPDFEmissor()
{
    return abrirIniACBrMonitor()->lerString(QStringLiteral("DANFE"), QStringLiteral("PathPDF"), QString()).trimmed();
}

QString caminhoPDFdoXML(const QString& caminhoXml)
{
    const QFileInfo info(caminhoXml);
    const QString nomePDF = info.completeBaseName() + QStringLiteral(".pdf");
    const QString pastaPDF = pastaPDFdaPastaXML(info.absolutePath());
    if (!pastaPDF.isEmpty()) return QDir(pastaPDF).filePath(nomePDF);
    // An empty PDF folder has two causes. An archived file with no PDF setting gets no path; a
    // file outside the archive gets its PDF beside it.
    if (!relativoAoArquivo(info.absolutePath()).isEmpty()) return {};
    return info.absoluteDir().filePath(nomePDF);
}

// mes needs two digits: "2024" and "05" give "202405", the form pastaEventosDaNota takes from the
// key.
QString pastaXMLsDoMes(const QString& cnpj, const QString& ano, const QString& mes, const QString& tipo)
{
    return pastaArquivoEmitente(cnpj) + tipo + QLatin1Char('/') + ano + mes + QLatin1Char('/') + tipo;
}

QString pastaPDFdaPastaXML(const QString& pastaXml)
{
    const QString rel = relativoAoArquivo(pastaXml);
    const QString raizPDF = pastaPDFEmissor();
    if (rel.isEmpty() || raizPDF.isEmpty()) return {};
    return QDir::cleanPath(QDir(raizPDF).filePath(rel));
}

// The root is joined without a separator, so pastasEmissor().arquivos must end with one.
QString pastaArquivoEmitente(const QString& cnpj) { return pastasEmissor().arquivos + cnpj + QLatin1Char('/'); }

QString pastaEventosDaNota(const QString& chave)
{
    // The access key has fixed positions: year and month at 2, CNPJ at 6, model at 20. A key with
    // "2405" at 2 and "65" at 20 leads to "NFCe/202405/Evento".
    if (chave.size() != 44) return {};
    const QString tipo = chave.mid(20, 2) == QLatin1String("65") ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    return pastaArquivoEmitente(chave.mid(6, 14)) + tipo + QStringLiteral("/20") + chave.mid(2, 4) + QStringLiteral("/Evento");
}

QString pastaEventosDaPastaXML(const QString& pastaXml)
{
    // ".../NFe/202405/NFe" gives ".../NFe/202405/Evento". Without cleanPath, a trailing slash
    // would make path() return the XML folder itself.
    return QFileInfo(QDir::cleanPath(pastaXml)).path() + QStringLiteral("/Evento");
}

// Answers from files on this computer alone. An archived cancellation event settles it; otherwise
// the saved consultation is searched for, and without one the answer is false.
bool notaCancelada(const QString& chave)
{
    const QString eventos = pastaEventosDaNota(chave);
    if (eventos.isEmpty()) return false;
    const QDir d(eventos);
    if (d.exists() &&
        !d.entryList({QStringLiteral("110111") + chave + QStringLiteral("*-procEventoNFe.xml")}, QDir::Files).isEmpty())
        return true;
    const QString situacao = procurarArquivo(pastasEmissor().logs(), chave + QStringLiteral("-sit.xml"));
    QString cStat;
    return !situacao.isEmpty() && lerValorXML(situacao, {QStringLiteral("retConsSitNFe"), QStringLiteral("cStat")}, &cStat, nullptr, 0) &&
           cStatCancelada(cStat);
}
