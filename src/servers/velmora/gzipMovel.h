#pragma once
#include <QByteArray>
#include <QList>

// A gzip answer made of pieces compressed apart, so that the large blocks of a page that do
// not change are compressed once and every request compresses only its own small pieces.
// Each piece is a raw deflate segment closed by a sync flush (byte-aligned, not final) that
// refers to nothing outside itself, so the segments of the pieces laid one after another are
// one valid deflate stream; the last piece closes it.

struct PedacoComprimido
{
    QByteArray deflate; // raw deflate, ended by a sync flush (or by the final block)
    quint32 crc = 0;    // CRC-32 of the uncompressed text
    qint64 tamanho = 0; // uncompressed bytes
};

PedacoComprimido comprimirPedaco(const QByteArray& texto, bool ultimo = false);

// The gzip member of the pieces in order; the last one must have been made with ultimo.
QByteArray montarGzip(const QList<const PedacoComprimido*>& pedacos);

// Whether the request's Accept-Encoding admits gzip.
bool aceitaGzip(const std::string& acceptEncoding);
