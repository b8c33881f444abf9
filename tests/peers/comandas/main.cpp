// Stand-in of the maker's cloud order-tab service, for the payment paths the order-tab server
// relays (/pagamento/getpix, /pagamento/getlink, /pagamento/gatewayconfig). It answers every
// request with what reached it, so a test sees exactly what was relayed:
//   {"metodo", "caminho", "consulta", "corpo", "cabecalhos": {name in lower case: value}}
// A query key "__status" sets the answer's status; DELETE answers that echo too.
#include "../servidorPeer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

int main(int argc, char** argv)
{
    return executarPeer(argc, argv, "quorvel-peer-comandas", [](const httplib::Request& req, httplib::Response& res) {
        QJsonObject cabecalhos;
        for (const auto& [nome, valor] : req.headers)
            cabecalhos.insert(QString::fromStdString(nome).toLower(), QString::fromStdString(valor));
        const auto q = req.target.find('?');
        const QJsonObject eco{{"metodo", QString::fromStdString(req.method)},
                              {"caminho", QString::fromStdString(req.path)},
                              {"consulta", q == std::string::npos ? QString() : QString::fromStdString(req.target.substr(q + 1))},
                              {"corpo", QString::fromStdString(req.body)},
                              {"cabecalhos", cabecalhos}};
        if (req.has_param("__status")) res.status = std::atoi(req.get_param_value("__status").c_str());
        res.set_content(QJsonDocument(eco).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
    });
}
