/*
 * Sends requests for the card-terminal services and supplies their small shared helpers for base
 * addresses, status texts and the settings permission. A new HTTP client is built for each
 * request, so time-outs set for one service do not carry over to another.
 */
#include "finance/pagamentos/funcaoServicoPagamento.h"

#include "core/access/funcaoPermissoes.h"

QString enderecoComBarra(QString url)
{
    url = url.trimmed();
    // Callers append a path such as "v1/orders" straight to the result, so only a missing slash is
    // added: "a/b" becomes "a/b/", while "a/b/" stays as it is.
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}

RespostaHttp requisitarServicoPagamento(const QByteArray& metodo, const QString& url, const CabecalhosHttp& cabecalhos,
                                        const QByteArray& corpo, int conexaoMs, int leituraMs, int prazoTotalMs)
{
    HttpCliente c;
    c.definirTempoLimite(conexaoMs, leituraMs);
    // A negative value counts as 0 here.
    if (prazoTotalMs > 0) c.definirPrazoTotal(prazoTotalMs);
    RequisicaoHttp r;
    r.metodo = metodo;
    r.url = url;
    r.cabecalhos = cabecalhos;
    r.corpo = corpo;
    return c.enviar(r);
}

QString textoStatusHttp(int status)
{
    switch (status) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 204: return QStringLiteral("No Content");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 409: return QStringLiteral("Conflict");
    case 412: return QStringLiteral("Precondition Failed");
    case 422: return QStringLiteral("Unprocessable Entity");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    default: return {};
    }
}

bool podeConfigurarMaquininhas() { return verificarPermissao(Permissao::ConfigurarMaquininhas, true); }
