/*
 * Serves files of the program's folder from memory, reading one again when its size or time of
 * change differs. A route checks its kept copy, if needed reads the file with lerArquivoEstatico
 * and compresses it with comprimirEstatico, then answers through responderEstatico in the form the
 * client accepts. The kept copy is shared between requests and guarded by a mutex.
 */
#include "servers/comum/arquivosEstaticos.h"

#include "platform/pastaPrograma.h"
#include "servers/comum/gzipHttp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>

#include <memory>

#include <stdexcept>

QByteArray lerArquivoEstatico(const QString& caminho, LeitorArquivo leitor)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Arquivo não encontrado: " + caminho + " (" + f.errorString() + ")").toStdString());
    QByteArray dados = f.readAll();
    if (leitor == LeitorArquivo::Utf8) return dados;
    if (dados.startsWith("\xEF\xBB\xBF")) return dados.mid(3);
    // The two marks are the same character in either byte order. A file with the bytes FF FE 41 00
    // is little-endian: the mark is cut off, 41 00 decodes to "A" and the single byte 41 is sent.
    const bool le = dados.startsWith("\xFF\xFE"), be = dados.startsWith("\xFE\xFF");
    if (!le && !be) return dados;
    QStringDecoder d(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString texto = d.decode(dados.mid(2));
    return texto.toUtf8();
}

TextoEstatico comprimirEstatico(QByteArray corpo)
{
    TextoEstatico t;
    // Compressed before the move below, which leaves corpo without its text.
    t.gzip = corpo.isEmpty() ? QByteArray() : comprimirGzip(corpo);
    t.corpo = std::move(corpo);
    return t;
}

void responderEstatico(const httplib::Request& req, httplib::Response& res, const TextoEstatico& texto, const char* tipo)
{
    if (texto.corpo.isEmpty()) {
        responderTexto(res, QByteArray(), tipo);
        res.status = 404;
        return;
    }
    const bool gzip = aceitaGzip(req.get_header_value("Accept-Encoding"));
    responderPedacos(res, {gzip ? texto.gzip : texto.corpo}, tipo, gzip);
}

RotaHttp rotaArquivo(const QString& relativoPrograma, const char* tipo, LeitorArquivo leitor)
{
    struct Guardado
    {
        QMutex trava;
        qint64 tamanho = -1;
        QDateTime alterado;
        std::shared_ptr<const TextoEstatico> texto;
    };
    // Held by shared pointer because a route may be copied: the copies then share one kept text
    // and one mutex.
    auto guardado = std::make_shared<Guardado>();
    return [relativoPrograma, tipo, leitor, guardado](const httplib::Request& req, httplib::Response& res) {
        const QString caminho = caminhoPrograma(relativoPrograma);
        const QFileInfo info(caminho);
        // Size and time are taken before the read. If the file changes in between, the older
        // values are stored with the newer text, and the next request sees a difference and reads
        // again.
        const qint64 tamanho = info.exists() ? info.size() : -1;
        const QDateTime alterado = info.lastModified();
        std::shared_ptr<const TextoEstatico> texto;
        {
            QMutexLocker l(&guardado->trava);
            // Copying the pointer under the lock keeps this text alive while it is sent, even if
            // another request replaces the kept one meanwhile.
            if (guardado->texto && guardado->tamanho == tamanho && guardado->alterado == alterado) texto = guardado->texto;
        }
        if (!texto) {
            // Read and compressed outside the lock; two first requests at once may both do it.
            texto = std::make_shared<const TextoEstatico>(comprimirEstatico(lerArquivoEstatico(caminho, leitor)));
            QMutexLocker l(&guardado->trava);
            guardado->tamanho = tamanho;
            guardado->alterado = alterado;
            guardado->texto = texto;
        }
        // A file that exists but is empty is answered here with an empty body, before
        // responderEstatico would turn it into a 404.
        if (texto->corpo.isEmpty()) return responderTexto(res, QByteArray(), tipo);
        responderEstatico(req, res, *texto, tipo);
    };
}
