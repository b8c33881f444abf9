/*
 * Sends one HTTP or HTTPS request per call through cpp-httplib and returns the answer, or a
 * Portuguese error text when none was obtained. get and post fill a request and hand it to enviar,
 * which checks the address, builds a new client and gathers the body itself under a size limit.
 * Meanwhile VigiaPrazo, on a second thread, shuts the socket down at the deadline or when the
 * cancel flag is set, and enviar then turns its flags into the error text.
 */
#include "core/cloud/httpCliente.h"

#include "core/text/formato/formatoRegional.h"

#include <QFile>
#include <QUrl>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

void definirTempo(httplib::ClientImpl& c, int conexaoMs, int leituraMs)
{
    // The library takes seconds plus microseconds: 1500 ms becomes 1 s and 500000 microseconds.
    // One value serves reads and writes.
    c.set_connection_timeout(conexaoMs / 1000, (conexaoMs % 1000) * 1000);
    c.set_read_timeout(leituraMs / 1000, (leituraMs % 1000) * 1000);
    c.set_write_timeout(leituraMs / 1000, (leituraMs % 1000) * 1000);
}

QString textoTamanho(qint64 bytes)
{
    if (bytes >= 1024 * 1024) return localeBR().toString(double(bytes) / (1024 * 1024), 'g', 4) + " MB";
    if (bytes >= 1024) return localeBR().toString(double(bytes) / 1024, 'g', 4) + " KB";
    return QString::number(bytes) + " bytes";
}

using Relogio = std::chrono::steady_clock;

// Ends a call at its deadline. Shutting the socket down is the one thing another thread may
// do to a call in flight; it is repeated until the call returns, since at the first attempt
// the call may still be connecting and not hold its socket yet.
class VigiaPrazo
{
public:
    // cliente is held by reference, so it must outlive this object. The flag may be null, which
    // means there is nothing to cancel.
    VigiaPrazo(httplib::ClientImpl& cliente, Relogio::time_point prazo, std::shared_ptr<const std::atomic<bool>> cancelado)
        : m_thread([this, &cliente, prazo, cancelado = std::move(cancelado)] {
            std::unique_lock<std::mutex> l(m_trava);
            if (!cancelado) {
                if (m_sinal.wait_until(l, prazo, [this] { return m_terminou; })) return;
                m_esgotou = true;
            } else {
                // The flag is looked at every few tens of milliseconds until the deadline.
                for (;;) {
                    // With 20 ms left the wait ends at the deadline, not 50 ms later. The cancel
                    // flag is looked at before the clock, so it wins when both apply.
                    const Relogio::time_point passo = std::min(prazo, Relogio::now() + std::chrono::milliseconds(50));
                    if (m_sinal.wait_until(l, passo, [this] { return m_terminou; })) return;
                    if (cancelado->load()) {
                        m_cancelou = true;
                        break;
                    }
                    if (Relogio::now() >= prazo) {
                        m_esgotou = true;
                        break;
                    }
                }
            }
            while (!m_terminou) {
                // Released around stop so that encerrar can set m_terminou meanwhile; the loop
                // then ends at its next test.
                l.unlock();
                cliente.stop();
                l.lock();
                m_sinal.wait_for(l, std::chrono::milliseconds(20), [this] { return m_terminou; });
            }
        })
    {
    }
    ~VigiaPrazo() { encerrar(); }
    // May be called twice: joinable is false after the first join. enviar calls it before reading
    // the flags; the destructor covers an exception from the call.
    void encerrar()
    {
        {
            std::lock_guard<std::mutex> l(m_trava);
            // Set under the lock, or the thread could miss the signal between testing m_terminou
            // and starting to wait.
            m_terminou = true;
        }
        m_sinal.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    bool esgotou() const { return m_esgotou; }
    bool cancelou() const { return m_cancelou; }

private:
    std::mutex m_trava;
    std::condition_variable m_sinal;
    bool m_terminou = false;
    std::atomic<bool> m_esgotou{false};
    std::atomic<bool> m_cancelou{false};
    // Declared last, since members are built in this order: the thread starts with the lock,
    // signal and flags ready.
    std::thread m_thread;
};
}

QString trechoCorpoHttp(const QByteArray& corpo, int maximoCaracteres)
{
    const qsizetype maximo = qMax(1, maximoCaracteres);
    // A UTF-8 character takes at most 4 bytes, so for 200 characters the first 800 bytes are
    // enough and a large body is not decoded whole.
    const QByteArray inicio = corpo.left(maximo * 4);
    QString texto = QString::fromUtf8(inicio);
    // A multi-byte character cut at the end of the prefix is not part of the excerpt.
    if (inicio.size() < corpo.size() && texto.endsWith(QChar::ReplacementCharacter)) texto.chop(1);

    QString saida;
    saida.reserve(maximo);
    bool cortado = inicio.size() < corpo.size();
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const bool branco = c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f;
        if (branco) {
            // Line breaks, control characters and other blanks shrink to one space, and leading
            // ones vanish, so the excerpt stays on one line.
            if (!saida.isEmpty() && !saida.endsWith(u' ')) saida += u' ';
            continue;
        }
        if (saida.size() >= maximo) {
            cortado = true;
            break;
        }
        saida += c;
    }
    saida = saida.trimmed();
    if (cortado) saida += QStringLiteral("… (resposta de %1)").arg(textoTamanho(corpo.size()));
    return saida;
}

QByteArray RespostaHttp::cabecalho(const QByteArray& nome) const
{
    for (const auto& c : cabecalhos)
        if (c.first.compare(nome, Qt::CaseInsensitive) == 0) return c.second;
    return {};
}

void HttpCliente::definirTempoLimite(int conexaoMs, int leituraMs)
{
    // Zero or a negative value becomes 1 ms; it does not switch the limit off.
    m_conexaoMs = qMax(1, conexaoMs);
    m_leituraMs = qMax(1, leituraMs);
}

void HttpCliente::definirLimiteResposta(qint64 bytes) { m_limiteResposta = qMax<qint64>(1, bytes); }

void HttpCliente::definirPrazoTotal(int ms) { m_prazoTotalMs = qMax(1, ms); }

void HttpCliente::definirCertificadosCA(const QString& arquivoPem) { m_certificadosCA = arquivoPem; }

RespostaHttp HttpCliente::enviar(const RequisicaoHttp& r) const
{
    // A steady clock, so a change of the system time cannot move the deadline.
    const Relogio::time_point prazo = Relogio::now() + std::chrono::milliseconds(m_prazoTotalMs);
    RespostaHttp resposta;
    const QUrl url(r.url, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (esquema != "http" && esquema != "https")) {
        resposta.erro = QStringLiteral("Endereço inválido para a requisição.");
        return resposta;
    }
    const bool seguro = esquema == "https";
    const int porta = url.port(seguro ? 443 : 80);
    // Error texts name host and port only, so a key in the query does not reach them through
    // destino.
    const QString destino = url.host() + ':' + QString::number(porta);
    const std::string host = url.host(QUrl::FullyEncoded).toStdString();

    std::unique_ptr<httplib::ClientImpl> cliente;
    if (seguro) {
        auto ssl = std::make_unique<httplib::SSLClient>(host, porta);
        ssl->enable_server_certificate_verification(true);
        if (!m_certificadosCA.isEmpty())
            ssl->set_ca_cert_path(QFile::encodeName(m_certificadosCA).toStdString());
        else if (QFile::exists(QString::fromLatin1(kPacoteCA)))
            ssl->set_ca_cert_path(kPacoteCA);
        cliente = std::move(ssl);
    } else {
        cliente = std::make_unique<httplib::ClientImpl>(host, porta);
    }
    // The connect time-out is capped by the deadline: 30000 ms with a total of 15000 gives 15000.
    // Reads need no cap, as VigiaPrazo cuts them off.
    definirTempo(*cliente, qMin(m_conexaoMs, m_prazoTotalMs), m_leituraMs);
    cliente->set_keep_alive(false);
    // A redirect comes back as its 3xx answer; the body and a key in the query are not sent on to
    // another address.
    cliente->set_follow_location(false);
    // The path and query are sent exactly as the caller encoded them.
    cliente->set_url_encode(false);

    httplib::Request req;
    req.method = r.metodo.toStdString();
    QByteArray caminho = url.path(QUrl::FullyEncoded).toUtf8();
    if (caminho.isEmpty()) caminho = "/";
    if (url.hasQuery()) caminho += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    req.path = caminho.toStdString();
    // httplib keeps repeated names, so a Content-Type belongs either here or in tipoConteudo, not
    // in both.
    for (const auto& c : r.cabecalhos) req.headers.emplace(c.first.toStdString(), c.second.toStdString());
    if (!r.tipoConteudo.isEmpty()) req.headers.emplace("Content-Type", r.tipoConteudo.toStdString());
    req.body = r.corpo.toStdString();

    // The body is gathered here rather than by the library, so that it stops at the limit.
    QByteArray corpo;
    bool excedeu = false;
    const qint64 limite = m_limiteResposta;
    // The answer to HEAD may announce the length of a body it does not carry.
    const bool semCorpo = req.method == "HEAD";
    req.response_handler = [&](const httplib::Response& res) {
        // A body announced over the limit is refused before any of it is read.
        const auto tamanho = res.headers.find("Content-Length");
        if (!semCorpo && tamanho != res.headers.end()) {
            bool ok = false;
            const qint64 anunciado = QByteArray::fromStdString(tamanho->second).trimmed().toLongLong(&ok);
            if (ok && anunciado > limite) {
                excedeu = true;
                return false;
            }
        }
        return true;
    };
    req.content_receiver = [&](const char* dados, size_t n, uint64_t, uint64_t) {
        // Tested before the append, so corpo never passes the limit, even when no length was
        // announced. With 1048576 allowed and 1048000 held, a piece of 4096 is refused.
        if (corpo.size() + qint64(n) > limite) {
            excedeu = true;
            return false;
        }
        // Stops an answer that keeps trickling in, each read within its own time-out.
        if (Relogio::now() >= prazo) return false;
        corpo.append(dados, qsizetype(n));
        return true;
    };

    try {
        if (m_cancelado && m_cancelado->load()) {
            resposta.erro = QStringLiteral("Requisição a %1 interrompida: o programa está encerrando.").arg(destino);
            return resposta;
        }
        VigiaPrazo vigia(*cliente, prazo, m_cancelado);
        const httplib::Result res = cliente->send(req);
        vigia.encerrar();
        // A cancelled call counts as failed even if the answer came complete; one that completed
        // just past the deadline is kept.
        if (!res || vigia.cancelou()) {
            // Stopping the socket or refusing the body shows up in res as a library error, so the
            // real reason is looked for first. The clock is read again because the receiver may
            // stop the call before VigiaPrazo wakes.
            if (vigia.cancelou())
                resposta.erro = QStringLiteral("Requisição a %1 interrompida: o programa está encerrando.").arg(destino);
            else if (excedeu)
                resposta.erro = QStringLiteral("A resposta de %1 passou do limite de %2 e foi descartada.")
                                    .arg(destino, textoTamanho(limite));
            else if (vigia.esgotou() || Relogio::now() >= prazo)
                resposta.erro = QStringLiteral("Tempo esgotado: %1 não concluiu a resposta em %2 s.")
                                    .arg(destino, localeBR().toString(m_prazoTotalMs / 1000.0, 'g', 4));
            else
                resposta.erro = textoErro(res.error(), destino);
            return resposta;
        }
        resposta.status = res->status;
        resposta.corpo = std::move(corpo);
        for (const auto& [nome, valor] : res->headers)
            resposta.cabecalhos.append({QByteArray::fromStdString(nome), QByteArray::fromStdString(valor)});
    } catch (const std::exception& e) {
        // Starts afresh so that no status or headers from a half-filled answer go out beside the
        // error.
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

// An error status such as 404 is still an answer: status and corpo are filled and erro stays
// empty. An empty tipoConteudo adds no Content-Type.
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
