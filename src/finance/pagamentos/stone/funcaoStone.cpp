/*
 * Takes card payments through Stone: it keeps the settings, builds and sends the order, checks
 * whether it was paid, cancels it, and lists or changes orders. Creation and payment checks go to
 * the relay at urlRelay, while cancelling, listing, status changes and key validation go straight
 * to urlApi. Settings, the last order id and a debug text are shared in StoneVariaveis, so
 * stoneCarregarConfiguracoes() has to run before the requests. Request failures are mostly thrown
 * as ErroPagamento, while the settings writers return false with a reason.
 */
#include "finance/pagamentos/stone/funcaoStone.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "core/text/formato/funcaoMoeda.h"

#include "core/access/funcaoPermissoes.h"
#include "core/cloud/funcaoLoginFirebase.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"
#include "core/text/codigos/funcaoJson.h"
#include "core/text/codigos/funcaoMD5.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>

TStoneVariaveis StoneVariaveis;

namespace {

const QString kSecaoEnderecos = QStringLiteral("Stone");

// The last argument is the limit for the whole request, the sum of the two others: with the
// defaults 5000 + 15000 = 20000 ms.
RespostaHttp requisitar(const QByteArray& metodo, const QString& url, const CabecalhosHttp& cabecalhos,
                        const QByteArray& corpo = {})
{
    return requisitarServicoPagamento(metodo, url, cabecalhos, corpo, StoneVariaveis.conexaoMs, StoneVariaveis.leituraMs,
                                      StoneVariaveis.conexaoMs + StoneVariaveis.leituraMs);
}

// The three headers of order creation and cancellation, in the core API's order.
CabecalhosHttp cabecalhosPedido()
{
    return {{"Content-Type", "application/json"},
            {"Authorization", stoneCabecalhoAutorizacao(StoneVariaveis.SecretKey).toUtf8()},
            {"ServiceRefererName", StoneVariaveis.serviceRefererName.toUtf8()}};
}

// The line break goes before the new text and only when there is text already, so the log never
// starts with a blank line. Adding an empty string to "A" gives "A\r\n", and a following "B" then
// stands after one blank line.
void anexarDebug(const QString& texto)
{
    if (!StoneVariaveis.debug.isEmpty()) StoneVariaveis.debug += QStringLiteral("\r\n");
    StoneVariaveis.debug += texto;
}

QString corpoTexto(const RespostaHttp& r) { return QString::fromUtf8(r.corpo); }

// Without an answer there is no status or body to quote, so the transport's own error text is
// thrown.
void exigirResposta(const RespostaHttp& r)
{
    if (!r.respondeu()) throw ErroPagamento(r.erro);
}

// An answer that came back with success; otherwise the refusal, formato filled with the
// status (%1), its reason text (%2) and the body (%3).
void exigirSucesso(const RespostaHttp& r, const QString& formato)
{
    exigirResposta(r);
    // The status is filled in first, then reason and body in one call. The two-argument arg()
    // replaces both places in a single pass, so a "%3" that happens to stand in the reason text is
    // not taken for a marker.
    if (!r.sucesso()) throw ErroPagamento(formato.arg(r.status).arg(textoStatusHttp(r.status), corpoTexto(r)));
}

// The JSON object of an answer that came back with success (as exigirSucesso asks), null for a
// document that is no object; invalida is told when the body is not JSON.
QJsonValue raizJsonSucesso(const RespostaHttp& r, const QString& formato, const QString& invalida)
{
    exigirSucesso(r, formato);
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo, &pe);
    if (pe.error != QJsonParseError::NoError || doc.isNull()) throw ErroPagamento(invalida);
    // An array such as [] is valid JSON and gives null here, not an error. Lookups in it then find
    // nothing, and each caller ends in its own missing-field path.
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
}

QString jsonValorTexto(const QJsonObject& o, const QString& nome) { return jsonLerTexto(o, nome); }

// padrao applies only to a missing or null field. A present value is compared as text, so "True"
// is true, and "yes" is false even when padrao is true.
bool jsonValorBooleano(const QJsonObject& o, const QString& nome, bool padrao)
{
    const QJsonValue v = o.value(nome);
    if (v.isUndefined() || v.isNull()) return padrao;
    return jsonLerTexto(o, nome).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

}

void stoneCarregarEnderecos()
{
    const ArquivoINI ini(kArquivoConfigLocal);
    // The base addresses must end in a slash, because paths such as "iniciarPagamento" are
    // appended to them without one.
    StoneVariaveis.urlApi = enderecoComBarra(ini.lerString(kSecaoEnderecos, "UrlApi", "https://api.pagar.me/"));
    StoneVariaveis.urlRelay =
        enderecoComBarra(ini.lerString(kSecaoEnderecos, "UrlRelay", "https://pagamentos.quorvel.com.br/stone/"));
    StoneVariaveis.serviceRefererName = ini.lerString(kSecaoEnderecos, "ServiceRefererName", "").trimmed();
    StoneVariaveis.prefixoWebhook = ini.lerString(kSecaoEnderecos, "PrefixoWebhook", "quorvel-stone-webhook-");
    // The floor guards against unusable values in the file: 0 or -5 becomes 100 ms, and a missing
    // entry gives 5000.
    StoneVariaveis.conexaoMs = qMax(100, ini.lerInteger(kSecaoEnderecos, "TempoConexaoMs", 5000));
    StoneVariaveis.leituraMs = qMax(100, ini.lerInteger(kSecaoEnderecos, "TempoLimiteMs", 15000));
}

// Reads the file into a separate structure and leaves StoneVariaveis alone, so the values can be
// shown or edited before they take effect.
ConfiguracoesStone lerConfiguracoesStone()
{
    const ArquivoINI ini(QString::fromLatin1(kArquivoStone));
    const QString s = QString::fromLatin1(kSecaoStone);
    ConfiguracoesStone c;
    c.secretKey = descriptografar(ini.lerString(s, "SecretKey", ""));
    c.parcelamentoPermitir = ini.lerBoolean(s, "ParcelamentoPermitir", false);
    // At least one instalment: a 0 in the file is read as 1.
    c.qtdMaxParcelas = qMax(1, ini.lerInteger(s, "QtdMaxParcelas", 1));
    c.parcelamentoTipo = ini.lerInteger(s, "ParcelamentoTipo", 0);
    c.parcelamentoEditar = ini.lerBoolean(s, "ParcelamentoEditar", false);
    c.pedidosListado = ini.lerInteger(s, "PedidosListado", 0);
    return c;
}

// Refreshes the whole shared state from the files: addresses first, then the settings, then the
// number of terminals, which has a file of its own.
void stoneCarregarConfiguracoes()
{
    stoneCarregarEnderecos();
    const ConfiguracoesStone c = lerConfiguracoesStone();
    StoneVariaveis.SecretKey = c.secretKey;
    StoneVariaveis.ParcelamentoPermitir = c.parcelamentoPermitir;
    StoneVariaveis.PedidosListado = c.pedidosListado != 0;
    StoneVariaveis.ParcelamentoEditar = c.parcelamentoEditar;
    StoneVariaveis.QtdMaxParcelas = qMax(1, c.qtdMaxParcelas);
    // Only 1 selects "issuer"; 0 and every other number fall back to "merchant".
    StoneVariaveis.tipoParcelamento = c.parcelamentoTipo == 1 ? QStringLiteral("issuer") : QStringLiteral("merchant");
    StoneVariaveis.quantidadeMaquinas =
        lerINIInteger(QStringLiteral("stone"), QStringLiteral("Quantidade"), QString::fromLatin1(kArquivoStoneMaquininhas), 0);
}

// A false with an empty erro means the user was already told about the missing right, so the
// caller should stay quiet. The other failures put their text in erro, which may be null.
bool gravarConfiguracoesStone(const ConfiguracoesStone& c, QString* erro)
{
    if (!podeConfigurarMaquininhas()) {
        if (erro) erro->clear(); // the denial was told
        return false;
    }
    const QString chave = criptografar(c.secretKey.trimmed());
    // An empty result for a key that was not empty means the encryption failed. Going on would
    // overwrite the stored key with nothing. A key left blank on purpose passes and is stored
    // blank.
    if (chave.isEmpty() && !c.secretKey.trimmed().isEmpty()) {
        if (erro) *erro = QStringLiteral("Não foi possível proteger a Chave Secreta: o arquivo de chaves da instalação não pôde ser lido.");
        return false;
    }
    // Values are brought into range on the way out: QtdMaxParcelas 0 is written as 1, and
    // ParcelamentoTipo or PedidosListado 5 as 0.
    const bool ok = gravarINIValores(QString::fromLatin1(kSecaoStone),
                                     {{"SecretKey", chave},
                                      {"ParcelamentoPermitir", c.parcelamentoPermitir ? "1" : "0"},
                                      {"QtdMaxParcelas", QString::number(qMax(1, c.qtdMaxParcelas))},
                                      {"ParcelamentoTipo", QString::number(c.parcelamentoTipo == 1 ? 1 : 0)},
                                      {"ParcelamentoEditar", c.parcelamentoEditar ? "1" : "0"},
                                      {"PedidosListado", QString::number(c.pedidosListado == 1 ? 1 : 0)}},
                                     QString::fromLatin1(kArquivoStone));
    if (!ok) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo stone.ini.");
        return false;
    }
    // Reading the file back gives the running program the values as stored, with the key trimmed
    // and the numbers in range.
    stoneCarregarConfiguracoes();
    return true;
}

// HTTP Basic authentication with the key as user name and an empty password, which is why the
// colon stays at the end: "abc" is encoded as "abc:", giving "Basic YWJjOg==".
QString stoneCabecalhoAutorizacao(const QString& chave)
{
    return QStringLiteral("Basic ") + QString::fromLatin1((chave + QLatin1Char(':')).toUtf8().toBase64());
}

// Sale "a1b2c3d4" with tab 7 gives "Pedido #A1B2C Comanda: 7". A tab of 0 or less is left out.
QString stoneDescricaoPedido(const QString& comercioId, int comanda)
{
    QString r = QStringLiteral("Pedido #") + comercioId.left(5).toUpper();
    if (comanda > 0) r += QStringLiteral(" Comanda: ") + QString::number(comanda);
    return r;
}

// Rounding before the cast matters, because a cast alone cuts off: 0.29 * 100 comes out just under
// 29 and would become 28. Exact halves go to the even cent, so 0.125 gives 12 and 0.375 gives 38.
qint64 stoneValorEmCentavos(double valor)
{
    // The service takes whole cents; a value exactly between two cents goes to the even one
    // (the default rounding mode of nearbyint).
    return qint64(std::nearbyint(valor * 100.0));
}

// Builds the body for the relay in three parts: the order itself under "stone", the account id
// under "uuid", and under "lancamento" the company, register and user for the sale's entry. The
// last two parts come from the session and PedidosListado from the shared state, so the same
// arguments can give a different body.
QByteArray stoneMontarPedido(const QString& comercioId, int comanda, const QString& nomeCliente, double valor,
                             const QString& serial, const QString& tipoPagamento, int parcelas,
                             const QString& tipoParcelamento)
{
    // The item's description names the sale and, when it has one, its own tab.
    QString descricaoItem = QStringLiteral("Pedido ") + comercioId;
    if (comanda > 0) descricaoItem += QStringLiteral(" Comanda: ") + QString::number(comanda);
    ObjetoJsonOrdenado item;
    // The sale goes as one item of quantity 1 that carries the full amount, not product by
    // product: 25.90 is sent as 2590.
    item.inteiro("amount", stoneValorEmCentavos(valor)).texto("description", descricaoItem).texto("quantity", "1");

    ObjetoJsonOrdenado poi;
    poi.texto("visible", "true")
        .texto("print_order_receipt", "false")
        .array("devices_serial_number", {ObjetoJsonOrdenado::textoJson(serial)});
    // With PedidosListado on, the order goes without a payment setup, and tipoPagamento, parcelas
    // and tipoParcelamento have no effect.
    if (!StoneVariaveis.PedidosListado) {
        ObjetoJsonOrdenado setup;
        setup.texto("type", tipoPagamento).inteiro("installments", parcelas).texto("installment_type", tipoParcelamento);
        poi.objeto("payment_setup", setup);
    }
    poi.texto("display_name", stoneDescricaoPedido(comercioId, comanda));

    ObjetoJsonOrdenado pedido;
    // The full sale id is the order's code; the shortened form is used only in the display name.
    pedido.texto("code", comercioId)
        .objeto("customer", ObjetoJsonOrdenado().texto("name", nomeCliente))
        .array("items", {item.json()})
        .booleano("closed", false)
        .objeto("poi_payment_settings", poi);

    ObjetoJsonOrdenado lancamento;
    lancamento.texto("empresaid", lerSessao(&TSessaoGlobal::empresaId))
        .texto("comercioid", comercioId)
        .texto("caixaid", lerSessao(&TSessaoGlobal::caixaId))
        .inteiro("operacao", 1)
        .texto("categoria", "VENDAS")
        .texto("funcionarioid", lerSessao(&TSessaoGlobal::usuarioId));

    ObjetoJsonOrdenado r;
    r.objeto("stone", pedido).texto("uuid", lerSessao(&TSessaoGlobal::firebaseLocalId)).objeto("lancamento", lancamento);
    return r.json();
}

const QString kCanalCobrancaStone = QStringLiteral("STONE");

// Declared here because funcaoStoneEnviarPedido() calls it before its definition.
QString enviarPedidoReservado(const QString& comercioId, int comanda, const QString& nomeCliente, double valor,
                              const QString& serial, const QString& tipoPagamento, int parcelas,
                              const QString& tipoParcelamento);

// Returns the new order's id. The actual request sits in enviarPedidoReservado(), which is to be
// reached through this function so that the charge is reserved against the sale first.
QString funcaoStoneEnviarPedido(const QString& comercioId, int comanda, const QString& nomeCliente, double valor,
                                const QString& serial, const QString& tipoPagamento, int parcelas,
                                const QString& tipoParcelamento)
{
    // The amount handed over is what was left when the window opened: the sale may owe less now.
    return enviarComCobrancaReservada(kCanalCobrancaStone, comercioId, valor, [&] {
        // The lambda holds the arguments by reference, so it may run only while this call lasts.
        return enviarPedidoReservado(comercioId, comanda, nomeCliente, valor, serial, tipoPagamento, parcelas,
                                     tipoParcelamento);
    });
}

QString enviarPedidoReservado(const QString& comercioId, int comanda, const QString& nomeCliente, double valor,
                              const QString& serial, const QString& tipoPagamento, int parcelas,
                              const QString& tipoParcelamento)
{
    const QByteArray corpo =
        stoneMontarPedido(comercioId, comanda, nomeCliente, valor, serial, tipoPagamento, parcelas, tipoParcelamento);
    // Logged before the request, so the body can be read even when no answer comes. The
    // authorisation header is not part of this text.
    anexarDebug(QStringLiteral("Conteúdo enviado à API local: ") + QString::fromUtf8(corpo));
    const RespostaHttp r =
        requisitar("POST", StoneVariaveis.urlRelay + QStringLiteral("iniciarPagamento"), cabecalhosPedido(), corpo);
    const QJsonValue raiz =
        raizJsonSucesso(r, QStringLiteral("Erro ao enviar pedido (API local). HTTP %1 - %2. Resposta: %3"),
                        QStringLiteral("Erro: Resposta JSON inválida ao criar pedido."));
    // The id may stand at the top of the answer or inside "order". A blank one at the top counts
    // as missing, and the nested one is then tried.
    QString id;
    // An empty id names no order: it could never be checked or cancelled.
    if ((!jsonObterTexto(raiz, "orderId", id) || id.trimmed().isEmpty()) &&
        (!jsonObterTexto(raiz, "order.orderId", id) || id.trimmed().isEmpty()))
        throw ErroPagamento(QStringLiteral("Erro: Resposta da API não contém campo \"id\" do pedido."));
    // Kept for stoneCancelarPedido(), which takes no argument and works on this id. A failed
    // request throws earlier and leaves the former id in place.
    StoneVariaveis.StoneOrderId = id.trimmed();
    return StoneVariaveis.StoneOrderId;
}

// True only when the relay says so. An answer without the field gives false, like an unpaid order,
// while a blank id, a failed request or invalid JSON throws.
bool funcaoStoneVerificarPagamento(const QString& pedidoId)
{
    const QString id = pedidoId.trimmed();
    if (id.isEmpty()) throw ErroPagamento(QStringLiteral("StoneVerificarPagamento: pagamentoId não informado."));
    // The id is encoded so that it stays one path segment: "a/b" becomes "a%2Fb" and does not add
    // a level to the address.
    const RespostaHttp r =
        requisitar("GET", StoneVariaveis.urlRelay + QStringLiteral("conferirPagamento/") +
                              QString::fromLatin1(QUrl::toPercentEncoding(id)),
                   {});
    const QJsonValue raiz =
        raizJsonSucesso(r, QStringLiteral("Erro ao consultar conferirPagamento. HTTP %1 - %2. Resposta: %3"),
                        QStringLiteral("Resposta JSON inválida ao consultar conferirPagamento."));
    bool quitado = false;
    // The top-level field wins when it can be read, even when it is false; the nested one is
    // looked at only when the first is missing.
    if (jsonObterBooleano(raiz, "quitado", quitado)) return quitado;
    if (jsonObterBooleano(raiz, "pedido.quitado", quitado)) return quitado;
    return false;
}

// Asks whether the order was paid before cancelling it, and does not cancel if that question
// fails. Its two kinds of failure reach the caller differently: a failed check is told here and
// the method returns, while a failed cancellation is thrown as ErroPagamento.
void stoneCancelarPedido()
{
    bool pago = false;
    // Without an order id the check is skipped, because it would throw; the blank id gets its own
    // message further down.
    if (!StoneVariaveis.StoneOrderId.trimmed().isEmpty()) {
        try {
            pago = funcaoStoneVerificarPagamento(StoneVariaveis.StoneOrderId);
        } catch (const ErroPagamento& e) {
            mensagens().erro(QStringLiteral("Erro ao verificar status do pagamento:\r\n") + e.mensagem());
            return;
        }
    }
    if (pago) {
        mensagens().avisar(QStringLiteral("Este pedido já foi pago, por isso o cancelamento não é possível."));
        return;
    }
    if (StoneVariaveis.StoneOrderId.trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Nenhum pedido Stone foi definido para cancelamento (StoneOrderId vazio)."));
        return;
    }
    const QString url = StoneVariaveis.urlApi + QStringLiteral("core/v5/orders/") +
                        QString::fromLatin1(QUrl::toPercentEncoding(StoneVariaveis.StoneOrderId)) +
                        QStringLiteral("/closed");
    const QByteArray corpo = ObjetoJsonOrdenado().texto("status", "canceled").json();
    const RespostaHttp r = requisitar("PATCH", url, cabecalhosPedido(), corpo);
    // Logged before the success check, so a refused cancellation also leaves its address, body and
    // answer in the debug text.
    anexarDebug(QStringLiteral("Url:") + url);
    // The empty text produces the blank line between the address and the body.
    anexarDebug(QString());
    anexarDebug(QStringLiteral("Cancelamento enviado: ") + QString::fromUtf8(corpo));
    anexarDebug(QStringLiteral("Resposta cancelamento: HTTP ") + QString::number(r.status) + QStringLiteral(" - ") +
                (r.respondeu() ? corpoTexto(r) : r.erro));
    exigirSucesso(r, QStringLiteral("Erro ao cancelar pedido. HTTP %1 - %2.\r\nResposta: %3"));
    mensagens().informar(QStringLiteral("Pagamento cancelado com sucesso."));
}

bool AtualizarLancamentosPorComercio(const QString& comercioId)
{
    const QString id = comercioId.trimmed();
    if (id.isEmpty()) return false;
    // The pull is a hook that another part of the program installs. Without it there is nothing to
    // run and the result is false, as it is for a blank sale id.
    const auto puxar = ganchosFinanceiro().atualizarLancamentosComercio.funcao();
    if (!puxar) return false;
    // The pull asks the cloud with the account's token: refresh it first.
    try {
        loginFirebaseAutomatico();
    } catch (const std::exception&) {
        // The pull's own token check reports what is wrong.
    }
    return puxar(id);
}

// Checks the key it is given, not the stored one, so a new key can be tried before it is saved.
// The result carries no reason for a refusal.
bool validarChaveSecretaStone(const QString& chave)
{
    if (chave.trimmed().isEmpty()) return false;
    HttpCliente c;
    // The query looks for a code made up from the current time, which no sale is expected to have.
    // An empty list is still a success, so the outcome depends on the key being accepted and not
    // on existing orders.
    const QString url = StoneVariaveis.urlApi + QStringLiteral("core/v5/orders?code=validacao-chave-") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const RespostaHttp r = c.get(url, {{"Authorization", stoneCabecalhoAutorizacao(chave).toUtf8()},
                                       {"Content-Type", "application/json"}});
    return r.sucesso();
}

QString stoneWebhookUsuario() { return lerSessao(&TSessaoGlobal::firebaseLocalId); }

// Derived at each call from the prefix and the account id, with nothing stored. Changing
// PrefixoWebhook or the account therefore changes the password that has to be entered on the other
// side.
QString stoneWebhookSenha() { return gerarMD5(StoneVariaveis.prefixoWebhook + stoneWebhookUsuario(), 1); }

QString stoneWebhookUrl() { return StoneVariaveis.urlRelay + QStringLiteral("webhook"); }

// The acquirer's name gives both the file and the section that holds the count; the terminals
// follow in sections numbered from 1.
QList<TStoneMaquina> lerMaquinasStone(const QString& nomeAdquirente)
{
    QList<TStoneMaquina> r;
    const QString arquivo = nomeAdquirente + QStringLiteral("_maquininhas.ini");
    const ArquivoINI ini(arquivo);
    const int n = ini.lerInteger(nomeAdquirente, "Quantidade", 0);
    for (int i = 1; i <= n; ++i) {
        const QString s = QStringLiteral("Maquina%1").arg(i);
        TStoneMaquina m{ini.lerString(s, "Nome", ""), ini.lerString(s, "Serial", "")};
        // An entry with neither name nor serial is passed over without ending the loop: a count of
        // 3 with a blank Maquina2 returns two terminals.
        if (m.Nome.isEmpty() && m.Serial.isEmpty()) continue;
        r.append(m);
    }
    return r;
}

bool gravarMaquinasStone(const QList<TStoneMaquina>& maquinas, const QString& nomeAdquirente, QString* erro)
{
    if (!podeConfigurarMaquininhas()) {
        if (erro) erro->clear(); // the denial was told
        return false;
    }
    const QString arquivo = nomeAdquirente + QStringLiteral("_maquininhas.ini");
    // Each section is erased before it is written, so no old keys survive in it. Going from five
    // terminals to two does not erase Maquina3 to Maquina5, but the new count keeps them from
    // being read.
    bool ok = apagarINISecao(nomeAdquirente, arquivo) &&
              gravarINIValores(nomeAdquirente, {{"Quantidade", QString::number(maquinas.size())}}, arquivo);
    // Having ok in the condition stops at the first failed write. The index starts at 0 while the
    // sections start at 1.
    for (qsizetype i = 0; ok && i < maquinas.size(); ++i) {
        const QString s = QStringLiteral("Maquina%1").arg(i + 1);
        ok = apagarINISecao(s, arquivo) &&
             gravarINIValores(s, {{"Nome", maquinas[i].Nome}, {"Serial", maquinas[i].Serial}}, arquivo);
    }
    if (!ok && erro) *erro = QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(".");
    // The other acquirers' lists have their own files; the shared count belongs to Stone and
    // follows only its list.
    if (ok && nomeAdquirente == QLatin1String("stone")) StoneVariaveis.quantidadeMaquinas = int(maquinas.size());
    return ok;
}

QString textoMaquinaStone(const TStoneMaquina& m)
{
    return m.Serial + QStringLiteral(" | ") + (m.Nome.isEmpty() ? QStringLiteral("(sem nome)") : m.Nome);
}

// Fetches one page of up to 30 orders. A page below 1 is asked for as 1, and a failed request
// throws.
QList<PedidoStone> stoneListarPedidos(int pagina, const QString& status)
{
    QString url = StoneVariaveis.urlApi + QStringLiteral("core/v5/orders?page=%1&size=30").arg(qMax(1, pagina));
    if (!status.isEmpty() && status != QLatin1String("Todos"))
        url += QStringLiteral("&status=") + QString::fromLatin1(QUrl::toPercentEncoding(status));
    const RespostaHttp r = requisitar("GET", url, {{"Accept", "application/json"},
                                                   {"Authorization", stoneCabecalhoAutorizacao(StoneVariaveis.SecretKey).toUtf8()}});
    exigirSucesso(r, QStringLiteral("Erro GET (%1 - %2): %3"));
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    QJsonArray lista;
    // The answer may be a bare array or an object with the array under "data". Anything else
    // leaves the list empty.
    if (doc.isArray()) lista = doc.array();
    else jsonObterArray(QJsonValue(doc.object()), "data", lista);
    QList<PedidoStone> pedidos;
    for (const QJsonValue& v : lista) {
        const QJsonObject o = v.toObject();
        PedidoStone p;
        p.id = jsonValorTexto(o, "id");
        // Shortened for display: "a1b2c3d4" becomes "A1B2C". It no longer identifies the sale, so
        // later calls need the full id.
        p.code = jsonValorTexto(o, "code").left(5).toUpper();
        p.status = jsonValorTexto(o, "status");
        p.currency = jsonValorTexto(o, "currency");
        p.closed = jsonValorBooleano(o, "closed", false);
        p.created_at = jsonValorTexto(o, "created_at");
        p.updated_at = jsonValorTexto(o, "updated_at");
        pedidos.append(p);
    }
    return pedidos;
}

// False means only that the right was missing. A refused or unanswered request throws, and any
// other return is true.
bool stoneAlterarStatusPedido(const QString& pedidoId, const QString& status)
{
    // Marking paid records a payment no terminal took.
    if (status == QLatin1String("paid") && !podeConfigurarMaquininhas()) return false;
    const QString url = StoneVariaveis.urlApi + QStringLiteral("core/v5/orders/") +
                        QString::fromLatin1(QUrl::toPercentEncoding(pedidoId)) + QStringLiteral("/closed");
    const RespostaHttp r = requisitar("PATCH", url,
                                      {{"Content-Type", "application/json"},
                                       {"Authorization", stoneCabecalhoAutorizacao(StoneVariaveis.SecretKey).toUtf8()}},
                                      ObjetoJsonOrdenado().texto("status", status).json());
    // Replaces the debug text, where sending and cancelling an order append to it. It is set
    // before the check, so a refusal can be read there too.
    StoneVariaveis.debug = QStringLiteral("URL ") + url + QStringLiteral("\r\n") + (r.respondeu() ? corpoTexto(r) : r.erro);
    exigirSucesso(r, QStringLiteral("Erro PATCH (%1 - %2): %3"));
    return true;
}
