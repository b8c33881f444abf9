#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <stdexcept>

// One HTTP(S) exchange with an outside service (cloud identity and documents, payment
// services, updates). A new connection per request, so any thread may use its own client.
// Nothing here is logged: URLs carry keys in their query and bodies carry tokens.
//
// Every call is bounded: an answer larger than the size limit is dropped as soon as it passes
// it, and the whole call (connecting, sending, headers and body) ends at its deadline however
// slowly the other side keeps sending. Either ends the call as "no answer" with its reason.

using CabecalhosHttp = QList<QPair<QByteArray, QByteArray>>;

struct RequisicaoHttp
{
    QByteArray metodo = "GET";
    // Full address: scheme http or https, host, optional port, path and query, already
    // percent-encoded where needed (it is sent as given).
    QString url;
    CabecalhosHttp cabecalhos;
    QByteArray corpo;
    // Content-Type of corpo; empty sends none.
    QByteArray tipoConteudo;
};

struct RespostaHttp
{
    // HTTP status; 0 when no answer arrived.
    int status = 0;
    CabecalhosHttp cabecalhos;
    QByteArray corpo;
    // Why no answer arrived (connection refused, time-out, certificate...), in Portuguese and
    // naming only the host; empty when an answer arrived, whatever its status.
    QString erro;

    bool respondeu() const { return erro.isEmpty(); }
    bool sucesso() const { return respondeu() && status >= 200 && status < 300; }
    // First header of that name (names compare without regard to case); empty when absent.
    QByteArray cabecalho(const QByteArray& nome) const;
};

// A short, single-line excerpt of an answer body for a message or a log line: control
// characters become blanks and a longer body is cut, saying how long it was.
QString trechoCorpoHttp(const QByteArray& corpo, int maximoCaracteres = 300);

// A request that got no usable answer, for callers that pass the failure on as an exception.
class ErroHttp : public std::runtime_error
{
public:
    explicit ErroHttp(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString())
    {
    }
    QString mensagem() const { return QString::fromStdString(what()); }
};

class HttpCliente
{
public:
    static constexpr qint64 kLimiteRespostaPadrao = 8 * 1024 * 1024;
    static constexpr int kPrazoTotalPadraoMs = 120000;

    // Waits at most this long to connect and, separately, for each read or write.
    void definirTempoLimite(int conexaoMs, int leituraMs);
    // Largest answer body accepted, in bytes (after any decompression).
    void definirLimiteResposta(qint64 bytes);
    // Deadline of the whole call, from its start to the last byte of the answer.
    void definirPrazoTotal(int ms);
    // Trust the certificates of this PEM file instead of the system's (a service with a
    // certificate of its own). The server's certificate is always verified.
    void definirCertificadosCA(const QString& arquivoPem);
    // A call in flight ends within a fraction of a second once the flag turns true (a program
    // that is ending or restarting), as "no answer" with its reason.
    void definirCancelamento(std::shared_ptr<const std::atomic<bool>> cancelado) { m_cancelado = std::move(cancelado); }

    RespostaHttp enviar(const RequisicaoHttp& requisicao) const;
    RespostaHttp get(const QString& url, const CabecalhosHttp& cabecalhos = {}) const;
    RespostaHttp post(const QString& url, const QByteArray& corpo, const QByteArray& tipoConteudo,
                      const CabecalhosHttp& cabecalhos = {}) const;

private:
    int m_conexaoMs = 10000;
    int m_leituraMs = 30000;
    qint64 m_limiteResposta = kLimiteRespostaPadrao;
    int m_prazoTotalMs = kPrazoTotalPadraoMs;
    QString m_certificadosCA;
    std::shared_ptr<const std::atomic<bool>> m_cancelado;
};
