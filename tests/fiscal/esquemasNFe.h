#pragma once
// The national NF-e schemas the emitter stand-in keeps, for the tests that check a file
// against them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <libxml/xmlschemas.h>

// The first message of libxml2's validation of the file against one of the national schemas;
// empty when it validates.
inline QString falhaNoEsquema(const QString& arquivo, const QString& esquema)
{
    const QByteArray caminho = QDir(QStringLiteral(QV_ESQUEMAS_NFE)).filePath(esquema).toLocal8Bit();
    xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(caminho.constData());
    xmlSchemaPtr s = p ? xmlSchemaParse(p) : nullptr;
    if (p) xmlSchemaFreeParserCtxt(p);
    if (!s) return QStringLiteral("esquema ilegível: ") + QString::fromLocal8Bit(caminho);
    QString primeira;
    xmlSchemaValidCtxtPtr c = xmlSchemaNewValidCtxt(s);
    xmlSchemaSetValidStructuredErrors(
        c,
        [](void* destino, xmlErrorPtr e) {
            auto* t = static_cast<QString*>(destino);
            if (t->isEmpty() && e && e->message) *t = QString::fromUtf8(e->message).trimmed();
        },
        &primeira);
    const int r = xmlSchemaValidateFile(c, QFile::encodeName(arquivo).constData(), 0);
    xmlSchemaFreeValidCtxt(c);
    xmlSchemaFree(s);
    return r == 0 ? QString() : (primeira.isEmpty() ? QStringLiteral("inválido (%1)").arg(r) : primeira);
}
