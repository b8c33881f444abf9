/*
 * Exports one month of fiscal documents to a ZIP and sets unsent XML files aside. The export first
 * builds one ordered list of entries from the folders, then compresses that list into a temporary
 * file and renames it to the chosen name. The XML pass must come before the PDF pass, because it
 * collects the base names that decide which PDFs go in. Setting files aside is a separate
 * operation on one folder, and both rely on the protocol status read from each XML.
 */
#include "fiscal/arquivo/funcaoFiscalSalvarXMLs.h"

#include "fiscal/arquivo/notaXML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

namespace {
struct Entrada
{
    QString caminho;
    QString nome;
};

// The empty test matters because QDir reads an empty path as the current directory. The listing
// does not enter sub-folders, and sorting by name keeps the order of the entries stable between
// runs.
QStringList arquivosDaPasta(const QString& pasta, const QString& filtro)
{
    QStringList r;
    const QDir d(pasta);
    if (pasta.isEmpty() || !d.exists()) return r;
    for (const QString& n : d.entryList({filtro}, QDir::Files, QDir::Name)) r << d.filePath(n);
    return r;
}

// The authorised XML files of the folder, and their base names (to pick their PDFs).
void xmlsAutorizados(const QString& pasta, const QString& prefixo, QList<Entrada>* entradas, QSet<QString>* nomes)
{
    for (const QString& c : arquivosDaPasta(pasta, QStringLiteral("*.xml"))) {
        ResumoNotaXML r;
        // No reason is asked for here: an unreadable file or one that is no NF-e is skipped like
        // an unauthorised one, and the export goes on.
        if (!lerResumoNotaXML(c, &r) || !r.autorizado()) continue;
        entradas->append({c, prefixo + QLatin1Char('/') + QFileInfo(c).fileName()});
        // Lower case on both sides lets "X-nfe.xml" match "x-NFE.PDF", since both give "x-nfe".
        nomes->insert(QFileInfo(c).completeBaseName().toLower());
    }
}

// Needs nomes already filled by xmlsAutorizados for the same model; with an empty set no PDF is
// added.
void pdfsDe(const QString& pasta, const QString& prefixo, const QSet<QString>& nomes, QList<Entrada>* entradas)
{
    for (const QString& c : arquivosDaPasta(pasta, QStringLiteral("*.pdf")))
        if (nomes.contains(QFileInfo(c).completeBaseName().toLower()))
            entradas->append({c, prefixo + QLatin1Char('/') + QFileInfo(c).fileName()});
}

// Copies one file into the open ZIP, holding its whole content in memory. On false, erro holds the
// reason and the caller must discard the ZIP, which may contain a partial entry.
bool escreverEntrada(QuaZip& zip, const Entrada& e, QString* erro)
{
    QFile origem(e.caminho);
    if (!origem.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("Não foi possível ler %1").arg(e.caminho);
        return false;
    }
    QuaZipFile destino(&zip);
    QuaZipNewInfo info(e.nome, e.caminho);
    if (!destino.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
        *erro = QStringLiteral("Não foi possível gravar %1 no arquivo ZIP").arg(e.nome);
        return false;
    }
    const QByteArray dados = origem.readAll();
    const bool ok = destino.write(dados) == dados.size();
    // Closing finishes the compressed entry and can fail by itself, so the ZIP error is read after
    // it as well as the byte count before it. An empty file passes, with 0 bytes written of 0.
    destino.close();
    if (!ok || destino.getZipError() != 0) {
        *erro = QStringLiteral("Não foi possível gravar %1 no arquivo ZIP").arg(e.nome);
        return false;
    }
    return true;
}
}

bool salvarXMLsZip(const QString& pastaNFe, const QString& pastaNFCe, const QString& caminhoZip,
                   ResultadoExportacaoXMLs* resultado, QString* erro)
{
    auto falhar = [&](const QString& m) {
        if (erro) *erro = m;
        return false;
    };
    // One existing folder is enough, so a month with only NFC-e documents can still be exported.
    if (!QFileInfo(pastaNFe).isDir() && !QFileInfo(pastaNFCe).isDir())
        return falhar(QStringLiteral("Não existem XMLs de notas fiscais salvos neste computador no período selecionado "
                                     "para este CNPJ.\r\rOs diretórios\r\"%1\"\r\"%2\"\rnão foram localizados neste "
                                     "computador.")
                          .arg(QDir::toNativeSeparators(pastaNFe), QDir::toNativeSeparators(pastaNFCe)));
    const QFileInfo zipInfo(caminhoZip);
    if (!zipInfo.absoluteDir().exists())
        return falhar(QStringLiteral("O diretório \"%1\" não existe.").arg(QDir::toNativeSeparators(zipInfo.absolutePath())));

    QList<Entrada> entradas, pdfs;
    QSet<QString> nomesNFe, nomesNFCe;
    xmlsAutorizados(pastaNFe, QStringLiteral("NFe"), &entradas, &nomesNFe);
    xmlsAutorizados(pastaNFCe, QStringLiteral("NFCe"), &entradas, &nomesNFCe);
    const QString pdfNFe = pastaPDFdaPastaXML(pastaNFe);
    const QString pdfNFCe = pastaPDFdaPastaXML(pastaNFCe);
    pdfsDe(pdfNFe, QStringLiteral("NFe"), nomesNFe, &entradas);
    pdfsDe(pdfNFCe, QStringLiteral("NFCe"), nomesNFCe, &entradas);
    // The month's cancellation and correction-letter events: the accountant sees which of the
    // documents no longer stand, and what was corrected.
    for (const auto& [pasta, prefixo] : {std::pair{pastaNFe, QStringLiteral("NFe/Evento")}, std::pair{pastaNFCe, QStringLiteral("NFCe/Evento")}})
        for (const QString& c : arquivosDaPasta(pastaEventosDaPastaXML(pasta), QStringLiteral("*-procEventoNFe.xml")))
            entradas.append({c, prefixo + QLatin1Char('/') + QFileInfo(c).fileName()});

    // Written aside and renamed, so a failed export leaves no half ZIP under the chosen name.
    const QString aparte = zipInfo.absolutePath() + QStringLiteral("/.") + zipInfo.fileName() + QStringLiteral(".gravando");
    QString motivo;
    {
        QuaZip zip(aparte);
        if (!zip.open(QuaZip::mdCreate)) return falhar(QStringLiteral("Não foi possível criar o arquivo %1").arg(caminhoZip));
        bool ok = true;
        // Stops at the first entry that fails; motivo then holds its message for the operator.
        for (const Entrada& e : entradas)
            if (!(ok = escreverEntrada(zip, e, &motivo))) break;
        zip.close();
        // Closing writes the ZIP's central directory, so a failure there shows only now, after
        // each entry was written without error.
        if (ok && zip.getZipError() != 0) {
            ok = false;
            motivo = QStringLiteral("Não foi possível concluir o arquivo %1").arg(caminhoZip);
        }
        if (!ok) {
            QFile::remove(aparte);
            return falhar(motivo);
        }
    }
    // QFile::rename refuses an existing target, whereas the POSIX rename replaces it in one step.
    // Both names lie in the same folder, so no copy between file systems is needed.
    if (std::rename(QFile::encodeName(aparte).constData(), QFile::encodeName(caminhoZip).constData()) != 0) {
        QFile::remove(aparte);
        return falhar(QStringLiteral("Não foi possível gravar o arquivo %1").arg(caminhoZip));
    }
    // Filled only after the rename succeeded; on failure the caller's structure keeps its earlier
    // content.
    if (resultado) {
        resultado->entradas.clear();
        for (const Entrada& e : entradas) resultado->entradas << e.nome;
        resultado->pastaPDFNFe = pdfNFe;
        resultado->pastaPDFNFCe = pdfNFCe;
    }
    return true;
}

bool removerNaoEnviadas(const QString& pastaXml, QString* erro)
{
    const QDir d(pastaXml);
    if (!d.exists()) return true;
    d.mkpath(QLatin1String(kPastaNaoEnviadas));
    const QString destino = d.filePath(QLatin1String(kPastaNaoEnviadas));
    // The list is complete before the first move, so moving files does not disturb the loop, and
    // files already in the sub-folder are not listed.
    for (const QString& c : arquivosDaPasta(pastaXml, QStringLiteral("*.xml"))) {
        ResumoNotaXML r;
        // Files moved before the unreadable one stay moved; a later run carries on with those
        // left.
        if (!lerResumoNotaXML(c, &r, erro)) return false;
        // Only the protocol counts here, so a document authorised and later cancelled stays in the
        // folder.
        if (r.autorizado()) continue;
        const QString alvo = QDir(destino).filePath(QFileInfo(c).fileName());
        if (QFileInfo::exists(alvo)) continue;
        QFile::rename(c, alvo);
    }
    return true;
}
