#pragma once
#include <QByteArray>
#include <QList>

#include <string>

// Gzip for the answers the servers keep compressed: a whole text compressed once, or an
// answer made of pieces compressed apart, so that the large blocks of a page that do not
// change are compressed once and every request compresses only its own small pieces.
// Each piece is a raw deflate segment closed by a sync flush (byte-aligned, not final) that
// refers to nothing outside itself, so the segments of the pieces laid one after another are
// one valid deflate stream; the last piece closes it.

struct PedacoComprimido
{
    QByteArray deflate; // raw deflate, ended by a sync flush (or by the final block)
    quint32 crc = 0;    // CRC-32 of the uncompressed text
    qint64 tamanho = 0; // uncompressed bytes
};

// nivel: zlib's compression level, 1 (fastest) to 9.
PedacoComprimido comprimirPedaco(const QByteArray& texto, bool ultimo = false, int nivel = 6);

// The gzip member of the pieces in order; the last one must have been made with ultimo.
QByteArray montarGzip(const QList<const PedacoComprimido*>& pedacos);
// The same member as pieces to send one after another: the header, each piece's deflate data
// (shared, not copied) and the trailer.
QList<QByteArray> pedacosGzip(const QList<const PedacoComprimido*>& pedacos);
QByteArray juntarPedacos(const QList<QByteArray>& pedacos);
// A whole text as one gzip member.
QByteArray comprimirGzip(const QByteArray& texto);

// Whether the request's Accept-Encoding admits gzip.
bool aceitaGzip(const std::string& acceptEncoding);
