// Stand-in of the maker's account-data web service, on a loopback port, for the tests and for
// local demo runs. One address, two methods:
//
//   GET  /central/cadastro_notifica.php?uid=<localId>&refresh=<any>
//        200 {"nome", "telefone", "docfin", "chavepix", "nascimento", "uf", "municipio"}: the
//        stored profile of that account (members empty, uf and municipio included, when none
//        was stored yet)
//   POST /central/cadastro_notifica.php   application/json {"email", "nome", "telefone",
//        "docfin", "chavepix", "nascimento", "uf", "municipio", "versaodesktop"}
//        200 {"sucesso": true, "mensagem": "Dados atualizados com sucesso!"}; 400 with
//        "sucesso": false when nome or telefone is missing
//
// Both need "Authorization: Bearer <id token>", checked with the identity service
// (accounts:lookup); a GET may read only the token's own account. A missing or refused token:
// 401 {"sucesso": false, "mensagem": ...}.
//
// Control calls, for tests:
//   POST /__perfil    {"uid": localId, ...members}: stores a profile as given
//   GET  /__ultimo    {"corpo": the last POST body as received, "autorizacao": its header}
//   POST /__roteiro   {"status", "corpoBruto"}: how every later POST answers; {} is normal
//
// Options: --porta N (0: any free port), --host H (127.0.0.1), --identidade URL, --chave KEY,
// --sair-com-stdin. Prints "porta <n>" once it listens.
#include "../servidorPeer.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace {
struct Estado
{
    std::string identidade;
    std::string chave;
    std::mutex trava;
    std::map<QString, QJsonObject> perfis;
    QJsonObject ultimo;
    QJsonObject roteiro;
};

void responder(httplib::Response& res, int status, const QJsonObject& o)
{
    res.status = status;
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=UTF-8");
}

QString contaDoToken(const Estado& e, const std::string& autorizacao)
{
    if (autorizacao.rfind("Bearer ", 0) != 0 || autorizacao.size() <= 7) return {};
    httplib::Client c(e.identidade);
    c.set_connection_timeout(5);
    c.set_read_timeout(30);
    const QJsonObject corpo{{"idToken", QString::fromStdString(autorizacao.substr(7))}};
    const auto r = c.Post("/v1/accounts:lookup?key=" + QUrl::toPercentEncoding(QString::fromStdString(e.chave)).toStdString(),
                          QJsonDocument(corpo).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    if (!r || r->status != 200) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value("users").toArray().at(0).toObject().value("localId").toString();
}

QJsonObject perfilVazio()
{
    return {{"nome", ""}, {"telefone", ""}, {"docfin", ""}, {"chavepix", ""}, {"nascimento", ""}, {"uf", ""}, {"municipio", ""}};
}

void atender(Estado& e, const httplib::Request& req, httplib::Response& res)
{
    const QJsonObject corpo = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    if (req.path == "/__perfil") {
        std::lock_guard l(e.trava);
        QJsonObject p = corpo;
        const QString uid = p.take("uid").toString();
        e.perfis[uid] = p;
        return responder(res, 200, {});
    }
    if (req.path == "/__ultimo") {
        std::lock_guard l(e.trava);
        return responder(res, 200, e.ultimo);
    }
    if (req.path == "/__roteiro") {
        std::lock_guard l(e.trava);
        e.roteiro = corpo;
        return responder(res, 200, {});
    }
    if (req.path != "/central/cadastro_notifica.php") return responder(res, 404, {{"sucesso", false}, {"mensagem", "não encontrado"}});

    const std::string autorizacao = req.get_header_value("Authorization");
    if (req.method == "POST") {
        std::lock_guard l(e.trava);
        e.ultimo = {{"corpo", QString::fromStdString(req.body)}, {"autorizacao", QString::fromStdString(autorizacao)}};
    }
    const QString conta = contaDoToken(e, autorizacao);
    if (conta.isEmpty()) return responder(res, 401, {{"sucesso", false}, {"mensagem", "Acesso não autorizado."}});

    if (req.method == "GET") {
        if (QString::fromStdString(req.get_param_value("uid")) != conta)
            return responder(res, 403, {{"sucesso", false}, {"mensagem", "Conta de outro usuário."}});
        std::lock_guard l(e.trava);
        const auto it = e.perfis.find(conta);
        QJsonObject p = perfilVazio();
        if (it != e.perfis.end())
            for (auto m = it->second.begin(); m != it->second.end(); ++m) p.insert(m.key(), m.value());
        return responder(res, 200, p);
    }
    {
        std::lock_guard l(e.trava);
        if (!e.roteiro.isEmpty()) {
            res.status = e.roteiro.value("status").toInt(200);
            res.set_content(e.roteiro.value("corpoBruto").toString().toStdString(), "text/html; charset=UTF-8");
            return;
        }
    }
    if (corpo.value("nome").toString().isEmpty() || corpo.value("telefone").toString().isEmpty())
        return responder(res, 400, {{"sucesso", false}, {"mensagem", "Informe o nome e o telefone."}});
    QJsonObject p;
    for (const char* m : {"nome", "telefone", "docfin", "chavepix", "nascimento", "uf", "municipio"}) p.insert(m, corpo.value(m));
    {
        std::lock_guard l(e.trava);
        e.perfis[conta] = p;
    }
    responder(res, 200, {{"sucesso", true}, {"mensagem", "Dados atualizados com sucesso!"}});
}
}

int main(int argc, char** argv)
{
    Estado e;
    std::string host = "127.0.0.1";
    int portaPedida = 0;
    bool sairComStdin = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 < argc && (a == "--porta" || a == "--host" || a == "--identidade" || a == "--chave")) {
            const std::string v = argv[++i];
            if (a == "--porta") portaPedida = std::atoi(v.c_str());
            else if (a == "--host") host = v;
            else if (a == "--identidade") e.identidade = v;
            else e.chave = v;
        } else if (a == "--sair-com-stdin") {
            sairComStdin = true;
        } else {
            std::fprintf(stderr, "uso: quorvel-peer-contadados [--porta N] [--host H] --identidade URL --chave K [--sair-com-stdin]\n");
            return 2;
        }
    }
    while (!e.identidade.empty() && e.identidade.back() == '/') e.identidade.pop_back();

    httplib::Server servidor;
    auto h = [&e](const httplib::Request& req, httplib::Response& res) { atender(e, req, res); };
    servidor.Get(".*", h);
    servidor.Post(".*", h);
    const int porta = portaPedida > 0 ? (servidor.bind_to_port(host, portaPedida) ? portaPedida : -1) : servidor.bind_to_any_port(host);
    if (porta <= 0) {
        std::fprintf(stderr, "quorvel-peer-contadados: não foi possível escutar em %s:%d\n", host.c_str(), portaPedida);
        return 1;
    }
    std::printf("porta %d\n", porta);
    std::fflush(stdout);
    if (sairComStdin) encerrarComStdin(servidor);
    return servidor.listen_after_bind() ? 0 : 1;
}
