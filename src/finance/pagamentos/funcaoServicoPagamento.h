#pragma once
#include "core/cloud/httpCliente.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// What the card-terminal services (Stone, Mercado Pago) share: their error, the request with
// the service's time-outs and the texts of an answer's status.

// The settings windows never put a stored key back into their box: an empty box keeps it,
// and this text says so.
inline constexpr const char* kTextoChaveGuardada = "Chave guardada (digite outra para trocá-la)";

// A payment-service request that failed, with the message for the user.
class ErroPagamento : public std::runtime_error
{
public:
    explicit ErroPagamento(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString())
    {
    }
    QString mensagem() const { return QString::fromStdString(what()); }
};

// A card order sent to a service's terminal, held against another station's card charge of the
// sale (the sale's id names it on that channel) until the order ends: refused before anything
// is sent, and released again when the send fails, since no order is left then.
template <class Envio>
auto enviarComCobrancaReservada(const QString& canal, const QString& comercioId, double valor, Envio enviar)
{
    CobrancaCartao cobranca;
    cobranca.comercioId = comercioId;
    cobranca.canal = canal;
    cobranca.identificacao = comercioId;
    cobranca.valor = arredondarDinheiro(valor);
    cobranca.caixaId = lerSessao(&TSessaoGlobal::caixaId);
    if (const std::optional<QString> recusa = reservarCobrancaCartao(cobranca, 0, valor))
        throw ErroPagamento(*recusa + QStringLiteral(" Nenhum pedido foi enviado à maquininha."));
    try {
        return enviar();
    } catch (...) {
        liberarCobrancaCartao(canal, comercioId);
        throw;
    }
}

// A base address as a setting gives it: trimmed, ending with '/' (empty stays empty).
QString enderecoComBarra(QString url);

// One request; the callers name Content-Type among their headers, in the order the service
// expects them. prazoTotalMs 0 keeps the HTTP client's own deadline.
RespostaHttp requisitarServicoPagamento(const QByteArray& metodo, const QString& url, const CabecalhosHttp& cabecalhos,
                                        const QByteArray& corpo, int conexaoMs, int leituraMs, int prazoTotalMs = 0);

// Whether the logged user may change keys, tokens and terminals (told when not).
bool podeConfigurarMaquininhas();

// "OK", "Not Found"... the reason text of a status (empty for one not listed).
QString textoStatusHttp(int status);
