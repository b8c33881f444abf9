/*
 * Sends one HTTP or HTTPS request per call through cpp-httplib. get and post fill a RequisicaoHttp
 * and hand it to enviar, which checks the address, builds a client for that call alone and copies
 * the answer into a RespostaHttp. Library errors and standard exceptions during the send come back
 * as a Portuguese text in erro. An HTTP error status is not a failure here: a 404 arrives in
 * status with its body and headers.
 */
#include "core/httpCliente.h"

#include <QFile>
#include <QUrl>

#include <httplib.h>

#include <memory>

namespace {
// The CA bundle of Debian's ca-certificates; OpenSSL's default paths otherwise.
const char* const kPacoteCA = "/etc/ssl/certs/ca-certificates.crt";

QString textoErro(httplib::Error e, const QString& destino)
{
    using httplib::Error;
    switch (e) {
    case Error::Connection:
        return QStringLiteral("Não foi possível conectar a %1.").arg(destino);
    case Error::ConnectionTimeout:
        return QStringLiteral("Tempo esgotado ao conectar a %1.").arg(destino);
    case Error::Read:
        return QStringLiteral("Sem resposta de %1 (tempo esgotado ou conexão encerrada).").arg(destino);
    case Error::Write:
        return QStringLiteral("Falha ao enviar a requisição a %1.").arg(destino);
    case Error::SSLConnection:
        return QStringLiteral("Falha na conexão segura com %1.").arg(destino);
    case Error::SSLLoadingCerts:
        return QStringLiteral("Não foi possível carregar os certificados confiáveis para %1.").arg(destino);
    case Error::SSLServerVerification:
        return QStringLiteral("O certificado de %1 não pôde ser verificado.").arg(destino);
    default:
        return QStringLiteral("Falha na comunicação com %1 (%2).")
            .arg(destino, QString::fromStdString(httplib::to_string(e)));
    }
}

// The library takes seconds and microseconds apart: 2500 ms becomes 2 and 500000. Sending shares
// the limit given for reading.
void definirTempo(httplib::ClientImpl& c, int conexaoMs, int leituraMs)
{
    c.set_connection_timeout(conexaoMs / 1000, (conexaoMs % 1000) * 1000);
    c.set_read_timeout(leituraMs / 1000, (leituraMs % 1000) * 1000);
    c.set_write_timeout(leituraMs / 1000, (leituraMs % 1000) * 1000);
}
}

// Gives the first header of that name, so further ones such as a second Set-Cookie must be read
// from cabecalhos. A missing header and an empty one look the same.
QByteArray RespostaHttp::cabecalho(const QByteArray& nome) const
{
    for (const auto& c : cabecalhos)
        if (c.first.compare(nome, Qt::CaseInsensitive) == 0) return c.second;
    return {};
}

// Zero or negative limits become 1 ms.
void HttpCliente::definirTempoLimite(int conexaoMs, int leituraMs)
{
    m_conexaoMs = qMax(1, conexaoMs);
    m_leituraMs = qMax(1, leituraMs);
}

void HttpCliente::definirCertificadosCA(const QString& arquivoPem) { m_certificadosCA = arquivoPem; }

RespostaHttp HttpCliente::enviar(const RequisicaoHttp& r) const
{
    RespostaHttp resposta;
    // Strict mode rejects a malformed address, where the tolerant one would try to correct it.
    const QUrl url(r.url, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (esquema != "http" && esquema != "https")) {
        resposta.erro = QStringLiteral("Endereço inválido para a requisição.");
        return resposta;
    }
    const bool seguro = esquema == "https";
    const int porta = url.port(seguro ? 443 : 80);
    const QString destino = url.host() + ':' + QString::number(porta);
    // The encoded form gives an international host name in the ASCII form that DNS needs; destino
    // keeps the readable one for messages.
    const std::string host = url.host(QUrl::FullyEncoded).toStdString();

    std::unique_ptr<httplib::ClientImpl> cliente;
    if (seguro) {
        auto ssl = std::make_unique<httplib::SSLClient>(host, porta);
        ssl->enable_server_certificate_verification(true);
        // A bundle set by the caller comes first, then Debian's if it is there. With neither, the
        // library is left to its default certificates.
        if (!m_certificadosCA.isEmpty())
            ssl->set_ca_cert_path(QFile::encodeName(m_certificadosCA).toStdString());
        else if (QFile::exists(QString::fromLatin1(kPacoteCA)))
            ssl->set_ca_cert_path(kPacoteCA);
        cliente = std::move(ssl);
    } else {
        cliente = std::make_unique<httplib::ClientImpl>(host, porta);
    }
    definirTempo(*cliente, m_conexaoMs, m_leituraMs);
    cliente->set_keep_alive(false);
    // A redirect goes back to the caller as it came, with its 3xx status and Location header.
    cliente->set_follow_location(false);
    // The path and query are sent exactly as the caller encoded them.
    cliente->set_url_encode(false);

    httplib::Request req;
    req.method = r.metodo.toStdString();
    QByteArray caminho = url.path(QUrl::FullyEncoded).toUtf8();
    if (caminho.isEmpty()) caminho = "/";
    if (url.hasQuery()) caminho += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    req.path = caminho.toStdString();
    for (const auto& c : r.cabecalhos) req.headers.emplace(c.first.toStdString(), c.second.toStdString());
    if (!r.tipoConteudo.isEmpty()) req.headers.emplace("Content-Type", r.tipoConteudo.toStdString());
    req.body = r.corpo.toStdString();

    try {
        const httplib::Result res = cliente->send(req);
        // An empty result means no usable response arrived, so only erro is filled.
        if (!res) {
            resposta.erro = textoErro(res.error(), destino);
            return resposta;
        }
        resposta.status = res->status;
        resposta.corpo = QByteArray::fromStdString(res->body);
        for (const auto& [nome, valor] : res->headers)
            resposta.cabecalhos.append({QByteArray::fromStdString(nome), QByteArray::fromStdString(valor)});
    } catch (const std::exception& e) {
        // Starts over, so an error does not travel with a status or headers copied before the
        // exception.
        resposta = RespostaHttp();
        resposta.erro = QStringLiteral("Falha na comunicação com %1 (%2).").arg(destino, QString::fromLocal8Bit(e.what()));
    }
    return resposta;
}

RespostaHttp HttpCliente::get(const QString& url, const CabecalhosHttp& cabecalhos) const
{
    RequisicaoHttp r;
    r.metodo = "GET";
    r.url = url;
    r.cabecalhos = cabecalhos;
    return enviar(r);
}

// enviar adds a Content-Type header from tipoConteudo only when it is not empty.
RespostaHttp HttpCliente::post(const QString& url, const QByteArray& corpo, const QByteArray& tipoConteudo,
                               const CabecalhosHttp& cabecalhos) const
{
    RequisicaoHttp r;
    r.metodo = "POST";
    r.url = url;
    r.corpo = corpo;
    r.tipoConteudo = tipoConteudo;
    r.cabecalhos = cabecalhos;
    return enviar(r);
}
