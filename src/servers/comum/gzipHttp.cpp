/*
 * Compresses texts into raw deflate segments and wraps them as one gzip member. Each segment
 * carries the CRC and length of its own text, so the trailer is worked out from those without
 * reading any text again. A whole text takes the same path as a single closing piece.
 */
#include "servers/comum/gzipHttp.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

PedacoComprimido comprimirPedaco(const QByteArray& texto, bool ultimo, int nivel)
{
    PedacoComprimido p;
    z_stream z{};
    // A small text needs neither the whole window nor the large hash table, whose set-up costs
    // more than compressing it.
    const bool pequeno = texto.size() < 16 * 1024;
    // Negative window bits leave out zlib's own header and trailer, which would break the joined
    // stream.
    if (deflateInit2(&z, nivel, Z_DEFLATED, pequeno ? -14 : -15, pequeno ? 6 : 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The output must fit at once: deflate is called a single time, with no loop to supply more
    // room.
    p.deflate.resize(qsizetype(deflateBound(&z, uLong(texto.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.constData()));
    z.avail_in = uInt(texto.size());
    z.next_out = reinterpret_cast<Bytef*>(p.deflate.data());
    z.avail_out = uInt(p.deflate.size());
    const int r = deflate(&z, ultimo ? Z_FINISH : Z_SYNC_FLUSH);
    const uLong escrito = z.total_out;
    deflateEnd(&z);
    // A closing piece must reach the stream's end; an open one must have consumed all its input.
    if ((ultimo && r != Z_STREAM_END) || (!ultimo && (r != Z_OK || z.avail_in != 0))) throw std::runtime_error("deflate");
    p.deflate.resize(qsizetype(escrito));
    p.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(texto.constData()), uInt(texto.size())));
    p.tamanho = texto.size();
    return p;
}

QList<QByteArray> pedacosGzip(const QList<const PedacoComprimido*>& pedacos)
{
    QList<QByteArray> s;
    s.reserve(pedacos.size() + 2);
    // The length is explicit because the header contains zero bytes, where a C string would end.
    s.append(QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
    uLong crc = 0;
    quint64 tamanho = 0;
    for (const PedacoComprimido* p : pedacos) {
        s.append(p->deflate);
        crc = crc32_combine(crc, p->crc, z_off_t(p->tamanho));
        tamanho += quint64(p->tamanho);
    }
    QByteArray fim;
    for (int i = 0; i < 4; ++i) fim.append(char((crc >> (8 * i)) & 0xff));
    // Lowest byte first, modulo 2^32: 300 bytes are written as 2c 01 00 00.
    for (int i = 0; i < 4; ++i) fim.append(char((tamanho >> (8 * i)) & 0xff));
    s.append(fim);
    return s;
}

QByteArray juntarPedacos(const QList<QByteArray>& pedacos)
{
    qsizetype total = 0;
    for (const QByteArray& p : pedacos) total += p.size();
    QByteArray s;
    s.reserve(total);
    for (const QByteArray& p : pedacos) s.append(p);
    return s;
}

QByteArray montarGzip(const QList<const PedacoComprimido*>& pedacos) { return juntarPedacos(pedacosGzip(pedacos)); }

QByteArray comprimirGzip(const QByteArray& texto)
{
    const PedacoComprimido p = comprimirPedaco(texto, true);
    return montarGzip({&p});
}

bool aceitaGzip(const std::string& acceptEncoding)
{
    // "gzip" listed, and not refused with q=0.
    const size_t i = acceptEncoding.find("gzip");
    if (i == std::string::npos) return false;
    // Cutting at the comma keeps another coding's q out: "gzip, br;q=0" passes, "gzip;q=0" is
    // refused, "gzip;q=0.5" passes.
    const size_t fim = acceptEncoding.find(',', i);
    const std::string item = acceptEncoding.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
    return item.find("q=0") == std::string::npos || item.find("q=0.") != std::string::npos;
}
