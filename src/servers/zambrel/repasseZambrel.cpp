/*
 * Relays a logged-in phone's payment request to a remote service and hands back the answer. The
 * route checks the login first, then a fresh outgoing request is built from the incoming one,
 * sent, and reduced to a plain status, type and body that the route copies into the response.
 * Incoming headers go out only when picked by name, and a call that gets no answer becomes a 502
 * with a JSON body. Nothing is remembered between requests.
 */
#include "servers/zambrel/repasseZambrel.h"

#include "core/cloud/httpCliente.h"
#include "core/settings/funcaoConfigINI.h"
#include "servers/zambrel/loginZambrel.h"

namespace {
const QByteArray kAgente = "ZudezaroVavurIdiri/1.0";
// The only headers of the phone's request that the service may see.
const QByteArrayList kRepassados{"authorization", "accept", "referer", "origin"};

// A CR or LF inside a value would end its header line early and start another; callers leave such
// a value out.
bool valorSeguro(const QByteArray& v) { return !v.contains('\r') && !v.contains('\n'); }

QByteArray metodoRemoto(const std::string& metodo)
{
    // Any other method goes out as GET, and so without a body: " post " becomes POST, PATCH
    // becomes GET.
    const QByteArray m = QByteArray::fromStdString(metodo).trimmed().toUpper();
    if (m == "POST" || m == "PUT" || m == "DELETE") return m;
    return "GET";
}

QByteArray corpoFalha(const QString& detalhe)
{
    QString d = detalhe;
    // Backslashes are doubled before quotes are escaped. In the other order the backslash put
    // before a quote would be doubled too, and the quote would end the JSON string.
    d.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    d.replace(u'\r', u' ').replace(u'\n', u' ');
    return "{\"erro\":\"Falha ao consultar servidor remoto\",\"detalhe\":\"" + d.toUtf8() + "\"}";
}
}

QString baseRepassePagamento()
{
    return lerINIString("Nuvem", "UrlPagamentoComandas", kArquivoConfigLocal, QStringLiteral("https://www.quorvel.com.br/Zambrel"));
}

RespostaRepasse funcaoRepassarResquisicao(const httplib::Request& req, const QString& base)
{
    RespostaRepasse r;
    // The path brings its own leading slash, so the base loses its trailing ones; otherwise the
    // two would join with a double slash.
    QString url = base;
    while (url.endsWith(u'/')) url.chop(1);
    // The path is one of the three relayed ones (the router matched it exactly).
    url += QString::fromStdString(req.path.empty() ? req.target.substr(0, req.target.find('?')) : req.path);
    // The query comes from the raw target, not from the parsed parameters, so its percent-encoding
    // goes on as the phone wrote it. A bare "?" at the end adds nothing.
    const auto q = req.target.find('?');
    if (q != std::string::npos && q + 1 < req.target.size()) url += '?' + QString::fromStdString(req.target.substr(q + 1));

    RequisicaoHttp e;
    e.metodo = metodoRemoto(req.method);
    e.url = url;
    for (const auto& [nome, valor] : req.headers) {
        const QByteArray n = QByteArray::fromStdString(nome).trimmed();
        const QByteArray v = QByteArray::fromStdString(valor);
        // Names are compared in lower case but sent as received. A header that fails a check is
        // skipped; the request still goes out.
        if (n.isEmpty() || !kRepassados.contains(n.toLower()) || !valorSeguro(v)) continue;
        e.cabecalhos.append({n, v});
    }
    e.cabecalhos.append({"X-Forwarded-For", QByteArray::fromStdString(req.remote_addr)});
    const QByteArray host = QByteArray::fromStdString(req.get_header_value("Host"));
    if (!host.isEmpty() && valorSeguro(host)) e.cabecalhos.append({"X-Forwarded-Host", host});
    e.cabecalhos.append({"User-Agent", kAgente});
    if (e.metodo == "POST" || e.metodo == "PUT") {
        e.corpo = QByteArray::fromStdString(req.body);
        const QByteArray tipo = QByteArray::fromStdString(req.get_header_value("Content-Type")).trimmed();
        // Without a type of its own the body still goes out, as UTF-8 text.
        e.tipoConteudo = tipo.isEmpty() || !valorSeguro(tipo) ? QByteArray("text/plain; charset=UTF-8") : tipo;
    }

    HttpCliente cliente;
    cliente.definirTempoLimite(15000, 30000);
    cliente.definirPrazoTotal(45000);
    const RespostaHttp resposta = cliente.enviar(e);
    if (!resposta.respondeu()) {
        r.status = 502;
        r.tipo = "application/json";
        r.corpo = corpoFalha(resposta.erro);
        return r;
    }
    r.status = resposta.status;
    r.tipo = resposta.cabecalho("Content-Type");
    if (r.tipo.isEmpty()) r.tipo = "application/octet-stream";
    // The service's body is dropped for DELETE; its status and type still pass.
    if (e.metodo != "DELETE") r.corpo = resposta.corpo;
    return r;
}

void repassarPagamentoZambrel(const httplib::Request& req, httplib::Response& res)
{
    if (!exigirLogin(req, res)) return;
    const RespostaRepasse r = funcaoRepassarResquisicao(req, baseRepassePagamento());
    if (r.status > 0) res.status = r.status;
    // httplib keeps headers in a multimap and set_header adds to it, so without the erase an
    // earlier Content-Type would go out as well.
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", r.tipo.isEmpty() ? std::string("application/json") : r.tipo.toStdString());
    res.body = r.corpo.toStdString();
}
