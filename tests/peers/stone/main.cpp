// Stand-in of Stone's core orders API and of the maker's Stone relay, on one loopback port:
// the core API at the root, the relay under /relay/. The relay keeps its orders in the same
// process, as the real one keeps them on the core API.
//
// Relay:
//   POST /relay/iniciarPagamento       {"stone": {"code", "customer", "items", "closed",
//                                      "poi_payment_settings"}, "uuid", "lancamento"} with
//                                      Authorization "Basic base64(<key>:)" and
//                                      ServiceRefererName: 200 {"orderId"} (or, after
//                                      /__forma {"aninhada": true}, {"order": {"orderId"}});
//                                      401 for another key; 400 without a terminal serial
//   GET  /relay/conferirPagamento/<id> 200 {"pedido": {"quitado": bool, "status"}}; 404 unknown
// Core API (Authorization as above; 401 for another key):
//   GET   /core/v5/orders?code=...|page=&size=&status=   200 {"data": [orders], "paging": {}}
//   PATCH /core/v5/orders/<id>/closed  {"status": "canceled"|"failed"|"paid"}: 200 the order;
//                                      404 unknown; 412 when the order is no longer pending
//
// Control calls of the stand-in only, for tests:
//   POST /__pagar    {"orderId"}: the customer paid on the terminal
//   POST /__recusar  {"orderId"}: the terminal declined the card (the order stays unpaid)
//   POST /__chave    {"chave"}: the secret key the stand-in accepts ("sk_teste" at start)
//   POST /__forma    {"aninhada": bool}: where the relay puts the order id of its answer
//   plus /__requisicoes and /__roteiro (peerPagamentos.h)
//
// Options: --porta N, --host H, --sair-com-stdin. Prints "porta <n>" once it listens.

#include "../peerPagamentos.h"

#include <QMap>
#include <QRegularExpression>
#include <QUrl>

namespace {

struct Pedido
{
    QString id;
    QString code;
    QString status = "pending";
    qint64 amount = 0;
    QString serial;
};

class Servico
{
public:
    void atender(const httplib::Request& req, httplib::Response& res)
    {
        if (m_registro.controle(req, res)) return;
        const QString caminho = QString::fromStdString(req.path);
        const QJsonObject corpo = RegistroPeer::corpoJson(req);
        if (req.method == "POST" && caminho.startsWith("/__")) {
            std::lock_guard l(m_trava);
            if (caminho == "/__chave") m_chave = corpo.value("chave").toString();
            else if (caminho == "/__forma") m_aninhada = corpo.value("aninhada").toBool();
            else if (m_pedidos.contains(corpo.value("orderId").toString())) {
                Pedido& p = m_pedidos[corpo.value("orderId").toString()];
                if (caminho == "/__pagar") p.status = "paid";
                else if (caminho == "/__recusar") p.status = "failed";
            } else {
                RegistroPeer::json(res, 404, QJsonObject{{"message", "pedido desconhecido"}});
                return;
            }
            RegistroPeer::json(res, 200, QJsonObject{});
            return;
        }
        if (m_registro.registrarEAplicarRoteiro(req, res)) return;

        std::lock_guard l(m_trava);
        static const QRegularExpression conferir("^/relay/conferirPagamento/([^/]+)$");
        static const QRegularExpression fechar("^/core/v5/orders/([^/]+)/closed$");
        if (const auto m = conferir.match(caminho); req.method == "GET" && m.hasMatch()) {
            const QString id = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
            if (!m_pedidos.contains(id)) return RegistroPeer::json(res, 404, QJsonObject{{"message", "Not found"}});
            const Pedido& p = m_pedidos[id];
            return RegistroPeer::json(res, 200, QJsonObject{{"pedido", QJsonObject{{"quitado", p.status == "paid"},
                                                                                   {"status", p.status}}}});
        }
        if (!autorizado(req)) return RegistroPeer::json(res, 401, QJsonObject{{"message", "Authorization has been denied for this request."}});
        if (req.method == "POST" && caminho == "/relay/iniciarPagamento") {
            const QJsonObject s = corpo.value("stone").toObject();
            const QJsonObject poi = s.value("poi_payment_settings").toObject();
            Pedido p;
            p.id = QStringLiteral("or_%1").arg(++m_sequencia, 6, 10, QLatin1Char('0'));
            p.code = s.value("code").toString();
            p.amount = qint64(s.value("items").toArray().at(0).toObject().value("amount").toDouble());
            p.serial = poi.value("devices_serial_number").toArray().at(0).toString();
            if (p.serial.isEmpty() || p.code.isEmpty())
                return RegistroPeer::json(res, 400, QJsonObject{{"message", "serial ou code ausente"}});
            m_pedidos.insert(p.id, p);
            if (m_aninhada) return RegistroPeer::json(res, 200, QJsonObject{{"order", QJsonObject{{"orderId", p.id}}}});
            return RegistroPeer::json(res, 200, QJsonObject{{"orderId", p.id}});
        }
        if (const auto m = fechar.match(caminho); req.method == "PATCH" && m.hasMatch()) {
            const QString id = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
            if (!m_pedidos.contains(id)) return RegistroPeer::json(res, 404, QJsonObject{{"message", "Order not found"}});
            Pedido& p = m_pedidos[id];
            if (p.status != "pending")
                return RegistroPeer::json(res, 412, QJsonObject{{"message", "Order is not pending"}});
            p.status = corpo.value("status").toString();
            return RegistroPeer::json(res, 200, objeto(p));
        }
        if (req.method == "GET" && caminho == "/core/v5/orders") {
            const QString status = QString::fromStdString(req.get_param_value("status"));
            QJsonArray dados;
            if (!req.has_param("code"))
                for (const Pedido& p : m_pedidos)
                    if (status.isEmpty() || p.status == status) dados.append(objeto(p));
            return RegistroPeer::json(res, 200, QJsonObject{{"data", dados}, {"paging", QJsonObject{{"total", dados.size()}}}});
        }
        RegistroPeer::json(res, 404, QJsonObject{{"message", "Not found"}});
    }

private:
    bool autorizado(const httplib::Request& req) const
    {
        const QString esperado = "Basic " + QString::fromLatin1((m_chave + ":").toUtf8().toBase64());
        return RegistroPeer::cabecalho(req, "Authorization") == esperado;
    }
    static QJsonObject objeto(const Pedido& p)
    {
        return QJsonObject{{"id", p.id},         {"code", p.code},     {"status", p.status},
                           {"currency", "BRL"},  {"closed", p.status != "pending"},
                           {"amount", p.amount}, {"created_at", "2026-01-02T10:00:00Z"},
                           {"updated_at", "2026-01-02T10:05:00Z"}};
    }

    RegistroPeer m_registro;
    std::mutex m_trava;
    QMap<QString, Pedido> m_pedidos;
    QString m_chave = "sk_teste";
    bool m_aninhada = false;
    int m_sequencia = 0;
};

}

int main(int argc, char** argv)
{
    Servico servico;
    return executarPeer(argc, argv, "quorvel-peer-stone",
                        [&](const httplib::Request& req, httplib::Response& res) { servico.atender(req, res); });
}
