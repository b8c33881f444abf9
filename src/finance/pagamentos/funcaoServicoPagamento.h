#pragma once
#include "core/cloud/httpCliente.h"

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
