/*
 * Charges a sale on a Mercado Pago terminal and books the result. An order goes to the API under a
 * reservation of the sale's card charge; its outcome is read from a relay by the sale's id, and
 * the usable entries are written as ledger rows in one transaction. Addresses, time-outs, token
 * and terminal sit in the shared MercadoPagoVariaveis, which the loading functions must fill
 * before a request is made. Sending and checking throw ErroPagamento on failure, cancelling
 * returns false with a reason, and the remaining queries show a message and return an empty or
 * false result.
 */
#include "finance/pagamentos/mercadopago/funcaoMercadoPago.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"
#include "core/text/codigos/funcaoJson.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QUrl>

// Shared state of the whole channel. The two saving functions change it only after the file was
// written, so a failed write leaves the values in use as they were.
TMercadoPagoVariaveis MercadoPagoVariaveis;

namespace {

const QString kSecaoEnderecos = QStringLiteral("MercadoPago");

// The requests of this channel all pass here, so they share the two configured time-outs. No total
// deadline is given, which leaves the HTTP client's own in force.
RespostaHttp requisitar(const QByteArray& metodo, const QString& url, const CabecalhosHttp& cabecalhos,
                        const QByteArray& corpo = {})
{
    return requisitarServicoPagamento(metodo, url, cabecalhos, corpo, MercadoPagoVariaveis.conexaoMs,
                                      MercadoPagoVariaveis.leituraMs);
}

QByteArray portador(const QString& token) { return "Bearer " + token.toUtf8(); }

// Encodes an id for use inside a path, so that a slash or question mark in it cannot split the
// address: "a/b" becomes "a%2Fb".
QString segmento(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

// The relay's UTC instant ("yyyy-mm-dd hh:mm:ss.zzz", "T" allowed) in local time; invalid
// when the text is not one.
QDateTime emissaoLocal(const QString& texto)
{
    // 23 characters are the length of the longest format below; whatever follows the milliseconds,
    // such as a "Z", is cut off because no format would match it.
    QString t = texto.trimmed().left(23);
    if (t.size() > 10 && t.at(10) == QLatin1Char('T')) t[10] = QLatin1Char(' ');
    // Each format must match the whole text, so they are tried from the most to the least
    // detailed.
    for (const char* formato : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        QDateTime d = QDateTime::fromString(t, QString::fromLatin1(formato));
        if (d.isValid()) {
            // The parsed value carries no zone of its own, so it is marked as UTC before the
            // conversion: 15:00 from the relay becomes 12:00 on a station at UTC-3. Without this
            // mark the hour would be taken as local already.
            d.setTimeSpec(Qt::UTC);
            return d.toLocalTime();
        }
    }
    return {};
}

QString textoParcela(const QJsonObject& o)
{
    // The relay's value may be a number or a text. A number loses its fraction, so 3.0 gives "3";
    // any other type gives an empty text.
    const QJsonValue v = o.value(QStringLiteral("parcela"));
    if (v.isDouble()) return QString::number(qint64(v.toDouble()));
    if (v.isString()) return v.toString();
    return {};
}

}

void mercadoPagoCarregarEnderecos()
{
    const ArquivoINI ini(kArquivoConfigLocal);
    MercadoPagoVariaveis.urlApi = enderecoComBarra(ini.lerString(kSecaoEnderecos, "UrlApi", "https://api.mercadopago.com/"));
    MercadoPagoVariaveis.urlRelay =
        enderecoComBarra(ini.lerString(kSecaoEnderecos, "UrlRelay", "https://pagamentos.quorvel.com.br/mercadopago/"));
    MercadoPagoVariaveis.urlPainel = enderecoComBarra(ini.lerString(kSecaoEnderecos, "UrlPainel", "https://www.mercadopago.com.br/"));
    MercadoPagoVariaveis.prefixoWebhook = ini.lerString(kSecaoEnderecos, "PrefixoWebhook", "quorvel-mercadopago-webhook-");
    // The floor of 100 ms keeps a setting of 0 or a negative number from reaching the HTTP client.
    MercadoPagoVariaveis.conexaoMs = qMax(100, ini.lerInteger(kSecaoEnderecos, "TempoConexaoMs", 10000));
    MercadoPagoVariaveis.leituraMs = qMax(100, ini.lerInteger(kSecaoEnderecos, "TempoLimiteMs", 30000));
}

// The addresses come from the local configuration file, the token and terminal from the channel's
// own file. The token is encrypted in the file and decrypted here once, so the rest of the code
// can put it straight into a header.
void mercadoPagoCarregarConfiguracoes()
{
    mercadoPagoCarregarEnderecos();
    const ArquivoINI ini(QString::fromLatin1(kArquivoMercadoPago));
    const QString s = QString::fromLatin1(kSecaoMercadoPago);
    MercadoPagoVariaveis.AccessToken = descriptografar(ini.lerString(s, "AccessToken", ""));
    MercadoPagoVariaveis.TerminalId = ini.lerString(s, "TerminalId", "");
    MercadoPagoVariaveis.carregado = true;
}

// Works in a fixed order: permission, encryption, file, then memory. A false return therefore
// leaves the earlier token in use. An empty erro together with false means there is nothing more
// to show the user.
bool mercadoPagoGravarToken(const QString& token, QString* erro)
{
    if (!podeConfigurarMaquininhas()) {
        if (erro) erro->clear(); // the denial was told
        return false;
    }
    const QString cifrado = criptografar(token.trimmed());
    // An empty result for a token that was not blank means the encryption failed; going on would
    // overwrite the stored token with nothing. A blank token passes this test.
    if (cifrado.isEmpty() && !token.trimmed().isEmpty()) {
        if (erro) *erro = QStringLiteral("Não foi possível proteger o Access Token: o arquivo de chaves da instalação não pôde ser lido.");
        return false;
    }
    if (!gravarINIString(QString::fromLatin1(kSecaoMercadoPago), "AccessToken", cifrado,
                         QString::fromLatin1(kArquivoMercadoPago))) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo mercadopago.ini.");
        return false;
    }
    MercadoPagoVariaveis.AccessToken = token.trimmed();
    return true;
}

// Follows the same order as mercadoPagoGravarToken, but the id is written as given, without
// trimming or encryption.
bool mercadoPagoGravarTerminal(const QString& terminalId, QString* erro)
{
    if (!podeConfigurarMaquininhas()) {
        if (erro) erro->clear(); // the denial was told
        return false;
    }
    if (!gravarINIString(QString::fromLatin1(kSecaoMercadoPago), "TerminalId", terminalId,
                         QString::fromLatin1(kArquivoMercadoPago))) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo mercadopago.ini.");
        return false;
    }
    MercadoPagoVariaveis.TerminalId = terminalId;
    return true;
}

// The API gets the amount as text with a point and two decimals, whatever the station's locale:
// 80.5 becomes "80.50". The order body and the idempotency key both use this function, so they
// agree on the amount.
QString mercadoPagoTextoValor(double valor) { return QString::number(arredondarDinheiro(valor), 'f', 2); }

// The same sale, amount and sal give the same key, so the API can recognise a repeated request
// instead of opening a second order. Another amount gives another key. The result is 32
// hexadecimal digits.
QString mercadoPagoChaveIdempotencia(const QString& comercioId, const QString& valorTexto, const QString& sal)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((comercioId + valorTexto + sal).toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray mercadoPagoMontarPedido(const QString& terminalId, const QString& comercioId, const QString& tipoPadrao,
                                   double valor)
{
    ObjetoJsonOrdenado pagamento;
    pagamento.texto("amount", mercadoPagoTextoValor(valor));
    ObjetoJsonOrdenado config;
    // Without a type the whole payment_method object is left out, instead of being sent with an
    // empty value.
    if (!tipoPadrao.isEmpty()) config.objeto("payment_method", ObjetoJsonOrdenado().texto("default_type", tipoPadrao));
    config.objeto("point", ObjetoJsonOrdenado().texto("terminal_id", terminalId).texto("print_on_terminal", "no_ticket"));
    ObjetoJsonOrdenado r;
    // external_reference ties the order to the sale, whose id is also what the relay is asked for
    // later. "PT16M" is an ISO 8601 duration: the order expires after 16 minutes.
    r.texto("type", "point")
        .texto("external_reference", comercioId)
        .texto("expiration_time", "PT16M")
        .objeto("transactions", ObjetoJsonOrdenado().array("payments", {pagamento.json()}))
        .objeto("config", config)
        .texto("description", "Venda PDV");
    return r.json();
}

// enviarComCobrancaReservada takes and releases the reservation under this name, so both steps
// must see the same text.
const QString kCanalCobrancaMercadoPago = QStringLiteral("MERCADOPAGO");

// Must report each failure by throwing: the reservation is released only on an exception, so a
// returned false would leave the sale's charge held with no order behind it.
bool enviarPedidoReservado(const QString& terminalId, const QString& comercioId, const QString& tipoPadrao, double valor);

bool funcaoMercadoPagoEnviarPedido(const QString& terminalId, const QString& comercioId, const QString& tipoPadrao,
                                   double valor)
{
    // The amount handed over is what was left when the window opened: the sale may owe less now.
    return enviarComCobrancaReservada(kCanalCobrancaMercadoPago, comercioId, valor,
                                      [&] { return enviarPedidoReservado(terminalId, comercioId, tipoPadrao, valor); });
}

bool enviarPedidoReservado(const QString& terminalId, const QString& comercioId, const QString& tipoPadrao, double valor)
{
    const QString valorTexto = mercadoPagoTextoValor(valor);
    const QString chave = mercadoPagoChaveIdempotencia(comercioId, valorTexto, MercadoPagoVariaveis.sal);
    const RespostaHttp r = requisitar("POST", MercadoPagoVariaveis.urlApi + QStringLiteral("v1/orders"),
                                      {{"Authorization", portador(MercadoPagoVariaveis.AccessToken)},
                                       {"Content-Type", "application/json"},
                                       {"X-Idempotency-Key", chave.toLatin1()}},
                                      mercadoPagoMontarPedido(terminalId, comercioId, tipoPadrao, valor));
    if (!r.respondeu()) throw ErroPagamento(r.erro);
    const QString corpo = QString::fromUtf8(r.corpo);
    // A body that is not JSON gives an empty object; the checks below then find no fields, and the
    // raw body ends up as the reason.
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    const QJsonObject o = doc.object();
    // A terminal still holding another order: the operator must finish or cancel that one.
    const QJsonArray erros = o.value(QStringLiteral("errors")).toArray();
    // Matches only an answer made of this single error and nothing else. The operator is warned
    // here, and the exception is still needed so that the reservation is released.
    if (o.size() == 1 && erros.size() == 1 &&
        erros.at(0).toObject().value(QStringLiteral("code")).toString() == QLatin1String("already_queued_order_on_terminal")) {
        mensagens().avisar(QStringLiteral("Já existe outro pagamento pendente na maquininha!"));
        throw ErroPagamento(corpo);
    }
    // The order's id goes into the shared state because the return value only says that the order
    // was accepted. It is the kind of id that mercadoPagoCancelarPedido expects.
    if (r.status == 200 || r.status == 201) {
        MercadoPagoVariaveis.orderId = jsonLerTexto(o, "id");
        return true;
    }
    // The reason is sought in the top-level message, then in the first error's message, and last
    // in the whole body, so the user sees the most readable text available.
    QString motivo = jsonLerTexto(o, "message");
    if (motivo.isEmpty() && !erros.isEmpty()) motivo = jsonLerTexto(erros.at(0).toObject(), "message");
    if (motivo.isEmpty()) motivo = corpo;
    throw ErroPagamento(QStringLiteral("Erro Mercado Pago (%1): %2").arg(r.status).arg(motivo));
}

// Looks the payment up by account and sale, not by order. False means that no usable entry has
// arrived, which is not an error; true means that the entries were written; a failed query or
// write throws.
bool funcaoMercadoPagoVerificarPagamento(const QString& pedidoId, const QString& comercioId)
{
    Q_UNUSED(pedidoId);
    const RespostaHttp r =
        requisitar("GET", MercadoPagoVariaveis.urlRelay + QStringLiteral("pagamentos/") +
                              segmento(lerSessao(&TSessaoGlobal::firebaseLocalId)) + QLatin1Char('/') + segmento(comercioId),
                   {});
    if (!r.respondeu()) throw ErroPagamento(r.erro);
    // The last two texts go into a single arg call, so a "%3" inside the first of them is not
    // mistaken for the place of the body.
    if (r.status != 200)
        throw ErroPagamento(QStringLiteral("Erro ao consultar pagamentos MercadoPagoPoint (%1) - %2\r\n%3")
                                .arg(r.status)
                                .arg(textoStatusHttp(r.status), QString::fromUtf8(r.corpo)));
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    // An empty array is a valid answer and leads to the false return below; only another kind of
    // JSON, or none, is an error.
    if (!doc.isArray()) throw ErroPagamento(QStringLiteral("Resposta JSON inválida do endpoint (esperado array)."));

    // Read everything (and ask for the authorisation codes) before the transaction opens.
    QList<QVariantMap> entradas;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        // A failed lookup shows its own message and gives an empty code. The entry is still
        // booked, with documento empty, since the missing code does not undo the payment.
        const QString autorizacao = funcaoMercadoPagoGetAuthorizationCode(jsonLerTexto(o, "paymentId"));
        const QString id = jsonLerTexto(o, "id").trimmed();
        const double valor = jsonLerDecimal(o, "valor");
        // An entry without id or amount records no payment: it confirms nothing.
        if (id.isEmpty() || dinheiroZero(valor)) continue;
        QDateTime emissao = emissaoLocal(jsonLerTexto(o, "emissao"));
        // An unreadable instant becomes the current time, so the entry is not lost. The due date
        // below is the local day: 01:30 UTC at UTC-3 falls on the day before.
        if (!emissao.isValid()) emissao = QDateTime::currentDateTime();
        const int operacao = jsonLerInteiro(o, "operacao");
        QVariantMap e;
        e.insert("id", id);
        e.insert("empresaid", lerSessao(&TSessaoGlobal::empresaId));
        // An operacao of 0 is booked as a credit; other values are passed on unchanged.
        e.insert("operacao", operacao == 0 ? kOperacaoCredito : operacao);
        e.insert("categoria", jsonLerTexto(o, "categoria"));
        e.insert("parcela", textoParcela(o));
        e.insert("documento", autorizacao);
        e.insert("emissao", emissao);
        e.insert("vencimento", emissao.date());
        e.insert("valor", valor);
        e.insert("comissao", 0.0);
        e.insert("descricao", jsonLerTexto(o, "descricao"));
        e.insert("formadepagamento", jsonLerTexto(o, "formadepagamento"));
        e.insert("detalhepagamento", jsonLerTexto(o, "detalhepagamento"));
        e.insert("caixaid", lerSessao(&TSessaoGlobal::caixaId));
        e.insert("comercioid", comercioId);
        e.insert("funcionarioid", lerSessao(&TSessaoGlobal::usuarioId));
        // Links that this payment does not have are set to explicit nulls, so their keys are
        // present in the map all the same.
        for (const char* vazio : {"contratoid", "pessoaid", "projetoid", "caixaorigemid", "animalid", "patrimonioid", "osid",
                                  "itemid", "origemid", "quitacaoid"})
            e.insert(vazio, QVariant());
        e.insert("status", jsonLerInteiro(o, "status"));
        e.insert("cnpjcredenciadora", QString::fromLatin1(kCnpjCredenciadoraMercadoPago));
        entradas.append(e);
    }
    if (entradas.isEmpty()) return false;

    QString falhaLancamento;
    QString erro;
    // The entries share one transaction, so a sale paid in two parts is not left with only one of
    // them booked when the second write fails.
    const bool ok = Transacao{}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase&, QString* e) {
            // Should the body run again, a reason left by an earlier run must not be reported as
            // the cause of a later failure.
            falhaLancamento.clear();
            for (const QVariantMap& entrada : entradas)
                if (!gravarLancamento(entrada, &falhaLancamento)) {
                    *e = falhaLancamento;
                    return false;
                }
            return true;
        },
        &erro);
    if (ok) return true;
    // A reason here means that an entry was refused, and the user is told that the payment itself
    // was approved. Without one, the failure gets the general text.
    if (!falhaLancamento.isEmpty())
        throw ErroPagamento(QStringLiteral("O pagamento foi aprovado, mas o lançamento não pôde ser gravado: ") + falhaLancamento);
    throw ErroPagamento(QStringLiteral("Não foi possível gravar os lançamentos do pagamento."));
}

// Never throws by its own checks: a blank id returns an empty text silently, and a failed request
// shows a message and returns the same, so the caller can go on booking.
QString funcaoMercadoPagoGetAuthorizationCode(const QString& pagamentoId)
{
    const QString id = pagamentoId.trimmed();
    if (id.isEmpty()) return {};
    const RespostaHttp r = requisitar("GET", MercadoPagoVariaveis.urlApi + QStringLiteral("v1/payments/") + segmento(id),
                                      {{"Authorization", portador(MercadoPagoVariaveis.AccessToken)}});
    if (!r.respondeu()) {
        mensagens().erro(QStringLiteral("Erro ao obter authorization_code:\r\n") + r.erro);
        return {};
    }
    if (r.status != 200) {
        mensagens().erro(QStringLiteral("Erro ao consultar Mercado Pago.\r\nStatusCode: ") + QString::number(r.status) +
                         QStringLiteral("\r\nPagamentoId: ") + id);
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    if (!doc.isObject()) {
        mensagens().erro(QStringLiteral("Erro: resposta JSON inválida ao consultar pagamento ") + id);
        return {};
    }
    return jsonLerTexto(doc.object(), "authorization_code").trimmed();
}

// Leaves the sale's card reservation untouched, and reports failure through the return value and
// the optional erro instead of an exception.
bool mercadoPagoCancelarPedido(const QString& pedidoId, QString* erro)
{
    const QString id = pedidoId.trimmed();
    if (id.isEmpty()) return true; // no order reached the terminal
    // Hashing the order's id with a fixed word gives a repeated cancellation the same key as long
    // as sal is unchanged, and keeps it apart from the key used for sending, which is built from
    // the sale's id and amount.
    const QString chave = mercadoPagoChaveIdempotencia(id, QStringLiteral("cancelar"), MercadoPagoVariaveis.sal);
    const RespostaHttp r = requisitar("POST", MercadoPagoVariaveis.urlApi + QStringLiteral("v1/orders/") + segmento(id) +
                                                  QStringLiteral("/cancel"),
                                      {{"Authorization", portador(MercadoPagoVariaveis.AccessToken)},
                                       {"X-Idempotency-Key", chave.toLatin1()}});
    if (!r.respondeu()) {
        if (erro) *erro = r.erro;
        return false;
    }
    if (r.status == 200 || r.status == 201) return true;
    if (erro) {
        const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
        QString motivo = jsonLerTexto(o, "message");
        // An answer without a message, or one that is not JSON, is reported by an excerpt of its
        // body.
        if (motivo.isEmpty()) motivo = trechoCorpoHttp(r.corpo);
        *erro = QStringLiteral("Erro Mercado Pago (%1): %2").arg(r.status).arg(motivo);
    }
    return false;
}

// Tries the token on the terminal list, a query that changes nothing. It uses the argument and not
// the token in use, so a new token can be checked before mercadoPagoGravarToken stores it.
bool mercadoPagoValidarToken(const QString& token)
{
    const RespostaHttp r = requisitar("GET", MercadoPagoVariaveis.urlApi + QStringLiteral("terminals/v1/list"),
                                      {{"Authorization", portador(token)}});
    if (!r.respondeu()) {
        mensagens().erro(QStringLiteral("Erro ao validar token Mercado Pago:\r\n") + r.erro);
        return false;
    }
    if (r.status == 200 || r.status == 201) return true;
    mensagens().avisar(QStringLiteral("AVISO: O Access Token informado não é válido.\r\n\r\nStatus: ") +
                       textoStatusHttp(r.status) + QStringLiteral(" (") + QString::number(r.status) +
                       QStringLiteral(")\r\n") + trechoCorpoHttp(r.corpo));
    return false;
}

// Returns an empty list both on failure and when the account has no terminal; only the message
// shown tells the two apart.
QList<TerminalMercadoPago> mercadoPagoListarTerminais()
{
    if (MercadoPagoVariaveis.AccessToken.isEmpty()) {
        mensagens().avisar(QStringLiteral("AccessToken do Mercado Pago não informado (MERCADOPAGO_ACCESSTOKEN vazio)."));
        return {};
    }
    const RespostaHttp r = requisitar("GET", MercadoPagoVariaveis.urlApi + QStringLiteral("terminals/v1/list"),
                                      {{"Accept", "application/json"},
                                       {"User-Agent", "Quorvel/1.0"},
                                       {"Authorization", portador(MercadoPagoVariaveis.AccessToken)}});
    if (!r.respondeu()) {
        mensagens().erro(QStringLiteral("Erro ao conectar com o Mercado Pago: ") + r.erro);
        return {};
    }
    if (r.status != 200) {
        mensagens().erro(QStringLiteral("Erro ao listar terminais (%1 - %2): %3")
                             .arg(r.status)
                             .arg(textoStatusHttp(r.status), trechoCorpoHttp(r.corpo)));
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    // Stops a body that is not JSON. A JSON array passes this test, but turns into an empty object
    // below and is stopped there for lack of "data".
    if (doc.isNull()) {
        mensagens().erro(QStringLiteral("Retorno inválido (JSON vazio) ao listar terminais."));
        return {};
    }
    QJsonObject dados;
    if (!jsonObterObjeto(QJsonValue(doc.object()), "data", dados)) {
        mensagens().erro(QStringLiteral("Campo \"data\" não encontrado no retorno."));
        return {};
    }
    // A missing "terminals" field, or one that is not an array, gives an empty list and so ends in
    // the notice that none was found.
    const QJsonArray lista = dados.value(QStringLiteral("terminals")).toArray();
    QList<TerminalMercadoPago> r2;
    for (const QJsonValue& v : lista) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        // The values are assigned by position, so their order must follow the fields of
        // TerminalMercadoPago.
        r2.append({jsonLerTexto(o, "id"), jsonLerTexto(o, "external_pos_id"), jsonLerTexto(o, "operating_mode"),
                   jsonLerTexto(o, "pos_id"), jsonLerTexto(o, "store_id")});
    }
    if (r2.isEmpty()) mensagens().informar(QStringLiteral("Nenhum terminal encontrado."));
    return r2;
}

// The t value depends on the configured prefix and the account, so an account keeps the same
// address until the prefix changes; an address registered before such a change would then differ
// from this one.
QString mercadoPagoEnderecoWebhook()
{
    const QString conta = lerSessao(&TSessaoGlobal::firebaseLocalId);
    return MercadoPagoVariaveis.urlRelay + QStringLiteral("webhook/") + conta + QStringLiteral("?t=") +
           gerarMD5(MercadoPagoVariaveis.prefixoWebhook + conta, 1);
}

// The path can follow directly because enderecoComBarra left the base ending in a slash.
QString mercadoPagoEnderecoPainel() { return MercadoPagoVariaveis.urlPainel + QStringLiteral("developers/panel/app"); }
