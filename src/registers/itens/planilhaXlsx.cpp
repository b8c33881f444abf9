/*
 * Builds a one-sheet .xlsx package by hand: four fixed XML parts and two generated ones (the
 * workbook with the sheet's name, and the sheet with its cells), put into a zip through QuaZip.
 * gravarPlanilhaXlsx drives the rest: it writes the six parts in turn, stops at the first that
 * fails, and swaps the finished file in only after the zip closed without an error. The parts
 * refer to each other by fixed paths, ids and style positions, so a change in one constant often
 * needs its counterpart changed too. Nothing is kept between calls.
 */
#include "registers/itens/planilhaXlsx.h"

#include <QFile>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>

namespace {
// Each PartName has to match an entry name used in gravarPlanilhaXlsx, with a leading slash added.
// The two .rels parts need no entry of their own, as the Default for their extension covers them;
// a second sheet would need its own Override.
const char* const kTiposConteudo =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

// The way into the package: a reader starts from this relationship to find the workbook, its
// target being relative to the package root.
const char* const kRelacoes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

// These targets are relative to the xl folder, where the workbook lies. The id rId1 is the one
// pasta writes as the sheet's r:id; if the two differ, the sheet cannot be found.
const char* const kRelacoesPasta =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

// Style 1: the header (bold, grey fill); style 2: the data (wrapped, so kept breaks show).
const char* const kEstilos =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFE0E0E0\"/><bgColor indexed=\"64\"/></patternFill></fill>"
    "</fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
    "<alignment wrapText=\"1\" vertical=\"top\"/></xf></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// XML 1.0 admits neither most control characters nor lone surrogates; they are dropped.
QString textoXml(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (QChar c : t) {
        const ushort u = c.unicode();
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows.
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        r += c;
    }
    return r;
}

// The workbook part. Its single sheet entry names no file: it leads to the cells through the
// relationship id alone.
QByteArray pasta(const QString& nomePlanilha)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("workbook"));
    w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    w.writeNamespace(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"), QStringLiteral("r"));
    w.writeStartElement(QStringLiteral("sheets"));
    w.writeEmptyElement(QStringLiteral("sheet"));
    // A sheet name takes at most 31 characters and none of : \ / ? * [ ].
    QString nome = textoXml(nomePlanilha);
    // Forbidden characters go before the cut, so they do not use up any of the 31 places: "Vendas
    // 01/02" becomes "Vendas 0102". A name with nothing left falls back to Planilha1.
    for (QChar c : QStringLiteral(":\\/?*[]")) nome.remove(c);
    nome = nome.left(31);
    w.writeAttribute(QStringLiteral("name"), nome.isEmpty() ? QStringLiteral("Planilha1") : nome);
    w.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("r:id"), QStringLiteral("rId1"));
    // The sheet was written as an empty element and closes itself, so these two ends belong to
    // sheets and workbook.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Goes over the rows twice: first to measure the columns, since cols must stand before sheetData,
// then to write the cells. Rows may differ in length; a short one just yields fewer cells.
QByteArray planilha(const QList<QStringList>& linhas)
{
    int colunas = 0;
    for (const QStringList& l : linhas) colunas = std::max(colunas, static_cast<int>(l.size()));
    QVector<int> larguras(colunas, 8);
    for (const QStringList& l : linhas)
        for (int c = 0; c < l.size(); ++c) {
            int maior = 0;
            // A text with line breaks needs only the width of its longest line.
            for (const QString& parte : l[c].split(QLatin1Char('\n'))) maior = std::max(maior, static_cast<int>(parte.size()));
            // The lower bound is the width reached so far, so a column only grows. From 8, a
            // longest line of 20 characters gives 22; a later one of 3 would give 5 and leaves 22;
            // one of 100 stops at 60.
            larguras[c] = std::clamp(maior + 2, larguras[c], 60);
        }

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("worksheet"));
    w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    // The format wants at least one col inside cols, so without columns the element is left out.
    if (colunas > 0) {
        w.writeStartElement(QStringLiteral("cols"));
        for (int c = 0; c < colunas; ++c) {
            w.writeEmptyElement(QStringLiteral("col"));
            // Columns count from 1 here, while c counts from 0.
            w.writeAttribute(QStringLiteral("min"), QString::number(c + 1));
            w.writeAttribute(QStringLiteral("max"), QString::number(c + 1));
            w.writeAttribute(QStringLiteral("width"), QString::number(larguras[c]));
            w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        }
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("sheetData"));
    for (int l = 0; l < linhas.size(); ++l) {
        w.writeStartElement(QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), QString::number(l + 1));
        for (int c = 0; c < linhas[l].size(); ++c) {
            w.writeStartElement(QStringLiteral("c"));
            // The cell's address: c = 1 and l = 2 give B3.
            w.writeAttribute(QStringLiteral("r"), letrasColunaPlanilha(c) + QString::number(l + 1));
            // Positions in the cellXfs list of kEstilos; reordering that list changes what these
            // numbers mean.
            w.writeAttribute(QStringLiteral("s"), l == 0 ? QStringLiteral("1") : QStringLiteral("2"));
            // Inline strings keep each text inside its cell, so no shared string part is needed.
            // Numbers are stored as text too, which keeps the leading zeros of a code.
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
            w.writeStartElement(QStringLiteral("is"));
            w.writeStartElement(QStringLiteral("t"));
            // Without this a reader may drop blanks at the start or end of the text.
            w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            w.writeCharacters(textoXml(linhas[l][c]));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Adds one entry to the open zip. It counts as written only if every byte was taken and closing
// the entry, which finishes its compressed data, left no zip error.
bool escrever(QuaZip& zip, const QString& nome, const QByteArray& dados)
{
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome))) return false;
    const bool ok = f.write(dados) == dados.size();
    f.close();
    return ok && f.getZipError() == 0;
}
}

QString letrasColunaPlanilha(int coluna)
{
    QString r;
    // Counting in base 26 without a zero digit, hence the 1 taken off before both the remainder
    // and the division. For column 27, n is 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 puts A
    // in front, making AB, and n reaches 0.
    for (int n = coluna + 1; n > 0; n = (n - 1) / 26) r.prepend(QChar('A' + (n - 1) % 26));
    return r;
}

bool gravarPlanilhaXlsx(const QString& caminho, const QString& nomePlanilha, const QList<QStringList>& linhas,
                        QString* erro)
{
    auto falhou = [&](const QString& texto) {
        if (erro) *erro = texto;
        return false;
    };
    const QString temporario = caminho + QStringLiteral(".tmp");
    QFile::remove(temporario);
    {
        // This block ends the zip object's life before the rename, as a file still held open could
        // not be renamed on Windows.
        QuaZip zip(temporario);
        if (!zip.open(QuaZip::mdCreate)) return falhou(QStringLiteral("Não foi possível criar o arquivo ") + caminho);
        // The && chain builds and writes a part only when those before it succeeded.
        const bool ok = escrever(zip, QStringLiteral("[Content_Types].xml"), kTiposConteudo)
                        && escrever(zip, QStringLiteral("_rels/.rels"), kRelacoes)
                        && escrever(zip, QStringLiteral("xl/workbook.xml"), pasta(nomePlanilha))
                        && escrever(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), kRelacoesPasta)
                        && escrever(zip, QStringLiteral("xl/styles.xml"), kEstilos)
                        && escrever(zip, QStringLiteral("xl/worksheets/sheet1.xml"), planilha(linhas));
        zip.close();
        // Closing writes the zip's directory, so a full disk may show up only now; that is why the
        // error is read after close.
        if (!ok || zip.getZipError() != 0) {
            QFile::remove(temporario);
            return falhou(QStringLiteral("Não foi possível gravar o arquivo ") + caminho);
        }
    }
    // QFile::rename does not overwrite, so the old target has to go first. If it stays, for
    // instance because a spreadsheet program holds it open, the rename fails and the caller gets
    // the error text.
    QFile::remove(caminho);
    if (!QFile::rename(temporario, caminho)) {
        QFile::remove(temporario);
        return falhou(QStringLiteral("Não foi possível gravar o arquivo ") + caminho);
    }
    return true;
}
