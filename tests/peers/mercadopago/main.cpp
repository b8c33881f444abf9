// Stand-in of the Mercado Pago API (Point orders, payments, terminals) and of the maker's
// Mercado Pago relay, on one loopback port: the API at the root, the relay under /relay/.
// The relay learns the payments as the real one does from the webhook: here from the
// stand-in's own orders.
//
// API (Authorization "Bearer <token>"; 401 for another token):
//   POST /v1/orders               {"type": "point", "external_reference", "expiration_time",
//                                 "transactions": {"payments": [{"amount": "25.90"}]},
//                                 "config": {"payment_method"?, "point": {"terminal_id",
//                                 "print_on_terminal"}}, "description"} with X-Idempotency-Key:
//                                 201 {"id", "status": "created", ...}; the same key again gives
//                                 the same order (200); another order while one is still open on
//                                 the terminal: 409 {"errors": [{"code":
//                                 "already_queued_order_on_terminal", "message"}]}; 400 without
//                                 the key
//   POST /v1/orders/<id>/cancel   200 {"id", "status": "canceled"}; 409 once processed; 404
//   GET  /v1/payments/<id>        200 {"id", "authorization_code", "status"}; 404 unknown
//   GET  /terminals/v1/list       200 {"data": {"terminals": [...]}, "paging": {...}}
// Relay:
//   GET  /relay/pagamentos/<account>/<sale id>   200 [entries of the sale's paid orders]
//
// Control calls of the stand-in only, for tests:
//   POST /__pagar     {"orderId", "formadepagamento"?}: the customer paid on the terminal
//   POST /__recusar   {"orderId"}: the card was declined (the order failed, no entry)
//   POST /__entradas  {"comercioId", "entradas": [...]}: the relay's answer for a sale, as given
//   POST /__token     {"token"}: the token the stand-in accepts ("APP_USR-teste" at start)
//   POST /__terminais {"terminais": [...]}: the terminal list
//   plus /__requisicoes and /__roteiro (peerPagamentos.h)
//
// Options: --porta N, --host H, --sair-com-stdin. Prints "porta <n>" once it listens.

#include "../peerPagamentos.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

namespace {

struct Ordem
{
    QString id;
    QString chave;
    QString comercio;
    QString terminal;
    QString valor;
    QString status = "created";
    QString pagamentoId;
};

class Servico
{
public:
    Servico()
    {
        m_terminais = QJsonArray{QJsonObject{{"id", "PAX_A910__SMARTPOS1234567890"},
                                             {"pos_id", 47792476},
                                             {"store_id", "47792478"},
                                             {"external_pos_id", "CAIXA1"},
                                             {"operating_mode", "PDV"}}};
    }

    void atender(const httplib::Request& req, httplib::Response& res)
    {
        if (m_registro.controle(req, res)) return;
        const QString caminho = QString::fromStdString(req.path);
        const QJsonObject corpo = RegistroPeer::corpoJson(req);
        if (req.method == "POST" && caminho.startsWith("/__")) return controle(caminho, corpo, res);
        if (m_registro.registrarEAplicarRoteiro(req, res)) return;

        std::lock_guard l(m_trava);
        static const QRegularExpression relay("^/relay/pagamentos/([^/]+)/([^/]+)$");
        if (const auto m = relay.match(caminho); req.method == "GET" && m.hasMatch())
            return RegistroPeer::json(res, 200, m_entradas.value(QUrl::fromPercentEncoding(m.captured(2).toUtf8())));

        if (RegistroPeer::cabecalho(req, "Authorization") != "Bearer " + m_token)
            return RegistroPeer::json(res, 401, QJsonObject{{"message", "invalid access token"}, {"status", 401}});

        static const QRegularExpression cancelar("^/v1/orders/([^/]+)/cancel$");
        static const QRegularExpression pagamento("^/v1/payments/([^/]+)$");
        if (req.method == "POST" && caminho == "/v1/orders") return criar(req, corpo, res);
        if (const auto m = cancelar.match(caminho); req.method == "POST" && m.hasMatch()) {
            if (!m_ordens.contains(m.captured(1))) return RegistroPeer::json(res, 404, QJsonObject{{"message", "order not found"}});
            Ordem& o = m_ordens[m.captured(1)];
            if (o.status != "created" && o.status != "canceled")
                return RegistroPeer::json(res, 409, QJsonObject{{"errors", QJsonArray{QJsonObject{
                                                         {"code", "cannot_cancel_order"},
                                                         {"message", "The order cannot be canceled."}}}}});
            o.status = "canceled";
            return RegistroPeer::json(res, 200, objeto(o));
        }
        if (const auto m = pagamento.match(caminho); req.method == "GET" && m.hasMatch()) {
            for (const Ordem& o : m_ordens)
                if (o.pagamentoId == m.captured(1))
                    return RegistroPeer::json(res, 200, QJsonObject{{"id", o.pagamentoId},
                                                                    {"status", "approved"},
                                                                    {"authorization_code", "AUT" + o.pagamentoId.right(3)}});
            return RegistroPeer::json(res, 404, QJsonObject{{"message", "Payment not found"}});
        }
        if (req.method == "GET" && caminho == "/terminals/v1/list")
            return RegistroPeer::json(res, 200, QJsonObject{{"data", QJsonObject{{"terminals", m_terminais}}},
                                                            {"paging", QJsonObject{{"total", m_terminais.size()}}}});
        RegistroPeer::json(res, 404, QJsonObject{{"message", "resource not found"}});
    }

private:
    void controle(const QString& caminho, const QJsonObject& corpo, httplib::Response& res)
    {
        std::lock_guard l(m_trava);
        if (caminho == "/__token") m_token = corpo.value("token").toString();
        else if (caminho == "/__terminais") m_terminais = corpo.value("terminais").toArray();
        else if (caminho == "/__entradas") m_entradas.insert(corpo.value("comercioId").toString(), corpo.value("entradas").toArray());
        else if (m_ordens.contains(corpo.value("orderId").toString())) {
            Ordem& o = m_ordens[corpo.value("orderId").toString()];
            if (caminho == "/__recusar") {
                o.status = "failed";
            } else if (caminho == "/__pagar") {
                o.status = "processed";
                o.pagamentoId = QStringLiteral("PAY01J%1").arg(++m_sequencia, 6, 10, QLatin1Char('0'));
                const QString forma = corpo.value("formadepagamento").toString("CARTÃO DE CRÉDITO");
                QJsonArray lista = m_entradas.value(o.comercio);
                lista.append(QJsonObject{
                    {"id", QStringLiteral("mp%1").arg(o.pagamentoId.toLower())},
                    {"valor", o.valor.toDouble()},
                    {"emissao", QDateTime::currentDateTimeUtc().toString("yyyy-MM-ddTHH:mm:ss.zzzZ")},
                    {"categoria", "VENDAS " + forma},
                    {"formadepagamento", forma},
                    {"detalhepagamento", "MASTERCARD"},
                    {"descricao", "Pagamento via Mercado Pago Point do pedido #" + o.comercio.left(5).toUpper()},
                    {"paymentId", o.pagamentoId},
                    {"status", 1},
                    {"parcela", 1},
                    {"operacao", 1}});
                m_entradas.insert(o.comercio, lista);
            }
        } else {
            return RegistroPeer::json(res, 404, QJsonObject{{"message", "ordem desconhecida"}});
        }
        RegistroPeer::json(res, 200, QJsonObject{});
    }

    void criar(const httplib::Request& req, const QJsonObject& corpo, httplib::Response& res)
    {
        const QString chave = RegistroPeer::cabecalho(req, "X-Idempotency-Key");
        if (chave.isEmpty()) return RegistroPeer::json(res, 400, QJsonObject{{"message", "X-Idempotency-Key is required"}});
        for (const Ordem& o : m_ordens)
            if (o.chave == chave) return RegistroPeer::json(res, 200, objeto(o));
        const QString terminal = corpo.value("config").toObject().value("point").toObject().value("terminal_id").toString();
        for (const Ordem& o : m_ordens)
            if (o.terminal == terminal && o.status == "created") {
                res.status = 409;
                res.set_content(R"({"errors":[{"code":"already_queued_order_on_terminal","message":"There is already a queued order on the terminal."}]})",
                                "application/json");
                return;
            }
        const QJsonArray pagamentos = corpo.value("transactions").toObject().value("payments").toArray();
        Ordem o;
        o.id = QStringLiteral("ORD01J%1").arg(++m_sequencia, 6, 10, QLatin1Char('0'));
        o.chave = chave;
        o.comercio = corpo.value("external_reference").toString();
        o.terminal = terminal;
        o.valor = pagamentos.at(0).toObject().value("amount").toString();
        if (corpo.value("type").toString() != "point" || terminal.isEmpty() || o.valor.isEmpty())
            return RegistroPeer::json(res, 400, QJsonObject{{"message", "invalid order"}});
        m_ordens.insert(o.id, o);
        RegistroPeer::json(res, 201, objeto(o));
    }

    static QJsonObject objeto(const Ordem& o)
    {
        return QJsonObject{{"id", o.id},
                           {"type", "point"},
                           {"external_reference", o.comercio},
                           {"status", o.status},
                           {"transactions", QJsonObject{{"payments", QJsonArray{QJsonObject{{"amount", o.valor}}}}}}};
    }

    RegistroPeer m_registro;
    std::mutex m_trava;
    QMap<QString, Ordem> m_ordens;
    QMap<QString, QJsonArray> m_entradas;
    QJsonArray m_terminais;
    QString m_token = "APP_USR-teste";
    int m_sequencia = 0;
};

}

int main(int argc, char** argv)
{
    Servico servico;
    return executarPeer(argc, argv, "quorvel-peer-mercadopago",
                        [&](const httplib::Request& req, httplib::Response& res) { servico.atender(req, res); });
}
