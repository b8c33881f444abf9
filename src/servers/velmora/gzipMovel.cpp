/*
 * Compresses pieces of a page apart and joins them into one gzip answer without compressing
 * anything twice. Each piece carries its deflate bytes, checksum and length, and the join works
 * out the gzip trailer from these alone. A closed piece anywhere but last would cut the page
 * short, as a decoder stops at the final block.
 */
#include "servers/velmora/gzipMovel.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

PedacoComprimido comprimirPedaco(const QByteArray& texto, bool ultimo)
{
    PedacoComprimido p;
    // The negative window size gives raw deflate with no wrapper, since montarGzip writes the only
    // header and trailer.
    z_stream z{};
    // A fast level: the large blocks are compressed once per rebuild, the small ones per request.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    // The 64 spare bytes leave room for the sync flush marker.
    p.deflate.resize(qsizetype(deflateBound(&z, uLong(texto.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.constData()));
    z.avail_in = uInt(texto.size());
    z.next_out = reinterpret_cast<Bytef*>(p.deflate.data());
    z.avail_out = uInt(p.deflate.size());
    const int r = deflate(&z, ultimo ? Z_FINISH : Z_SYNC_FLUSH);
    const uLong escrito = z.total_out;
    deflateEnd(&z);
    if ((ultimo && r != Z_STREAM_END) || (!ultimo && (r != Z_OK || z.avail_in != 0))) throw std::runtime_error("deflate");
    p.deflate.resize(qsizetype(escrito));
    p.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(texto.constData()), uInt(texto.size())));
    p.tamanho = texto.size();
    return p;
}

QByteArray montarGzip(const QList<const PedacoComprimido*>& pedacos)
{
    // 10 header bytes plus 8 of trailer.
    qsizetype total = 18;
    for (const PedacoComprimido* p : pedacos) total += p->deflate.size();
    QByteArray s;
    s.reserve(total);
    s.append("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    uLong crc = 0;
    quint64 tamanho = 0;
    for (const PedacoComprimido* p : pedacos) {
        s.append(p->deflate);
        // Combining needs the length of the piece being added, and the pieces in their output
        // order.
        crc = crc32_combine(crc, p->crc, z_off_t(p->tamanho));
        tamanho += quint64(p->tamanho);
    }
    for (int i = 0; i < 4; ++i) s.append(char((crc >> (8 * i)) & 0xff));
    // Low 32 bits only, lowest byte first, as gzip stores the length.
    for (int i = 0; i < 4; ++i) s.append(char((tamanho >> (8 * i)) & 0xff));
    return s;
}

bool aceitaGzip(const std::string& acceptEncoding)
{
    // "gzip" listed, and not refused with q=0.
    const size_t i = acceptEncoding.find("gzip");
    if (i == std::string::npos) return false;
    // The item ends at the next comma, so in "gzip, br;q=0" the q of br does not count.
    const size_t fim = acceptEncoding.find(',', i);
    const std::string item = acceptEncoding.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
    return item.find("q=0") == std::string::npos || item.find("q=0.") != std::string::npos;
}
