// Stand-in of the maker's query service over the document store's emulator, on one loopback
// port, for the tests and for local demo runs:
//
//   POST /sincronizacao_api/firestoreRunQuery   body: {"structuredQuery": ...}
//        The bearer id token is checked with the identity service (accounts:lookup); the query
//        then runs under dados/<the token's localId> through the store's :runQuery, and its
//        answer (an array) is passed back as the store gave it. A missing or refused token
//        gets 401 and the identity service's error.
//
// Every other request (the document store's own REST calls: PATCH, DELETE, documents:commit)
// is relayed to the store unchanged, bearer included, so that a test or a benchmark can put
// a delay in front of the store (--atraso-ms, applied to every request).
//
// Options: --porta N (0: any free port), --host H (127.0.0.1), --firestore URL (the store's
// base, http://127.0.0.1:8080), --identidade URL (the identity service's base), --chave KEY
// (its web key), --projeto ID (quorvel), --atraso-ms N (0), --sair-com-stdin.
#include "../servidorPeer.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
struct Opcoes
{
    std::string host = "127.0.0.1";
    int porta = 0;
    std::string firestore = "http://127.0.0.1:8080";
    std::string identidade;
    std::string chave;
    std::string projeto = "quorvel";
    int atrasoMs = 0;
    bool sairComStdin = false;
};

void erro(httplib::Response& res, int status, const QString& mensagem, const char* estado)
{
    res.status = status;
    const QJsonObject o{{"error", QJsonObject{{"code", status}, {"message", mensagem}, {"status", estado}}}};
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=UTF-8");
}

std::string bearer(const httplib::Request& req)
{
    const std::string a = req.get_header_value("Authorization");
    return a.rfind("Bearer ", 0) == 0 ? a.substr(7) : std::string();
}

// The localId of a valid id token; empty with the identity service's refusal in *recusa.
QString contaDoToken(const Opcoes& op, const std::string& token, QString* recusa)
{
    httplib::Client c(op.identidade);
    c.set_connection_timeout(5);
    c.set_read_timeout(30);
    const QJsonObject corpo{{"idToken", QString::fromStdString(token)}};
    const std::string caminho = "/v1/accounts:lookup?key="
        + QUrl::toPercentEncoding(QString::fromStdString(op.chave)).toStdString();
    const auto r = c.Post(caminho, QJsonDocument(corpo).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    if (!r) {
        *recusa = QStringLiteral("identity service unreachable");
        return {};
    }
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
    const QString id = o.value("users").toArray().at(0).toObject().value("localId").toString();
    if (r->status != 200 || id.isEmpty())
        *recusa = o.value("error").toObject().value("message").toString(QStringLiteral("INVALID_ID_TOKEN"));
    return r->status == 200 ? id : QString();
}

void consultar(const Opcoes& op, const httplib::Request& req, httplib::Response& res)
{
    const std::string token = bearer(req);
    if (token.empty()) return erro(res, 401, "Missing bearer token", "UNAUTHENTICATED");
    QString recusa;
    const QString conta = contaDoToken(op, token, &recusa);
    if (conta.isEmpty()) return erro(res, 401, recusa, "UNAUTHENTICATED");
    const QJsonDocument pedido = QJsonDocument::fromJson(QByteArray::fromStdString(req.body));
    if (!pedido.object().value("structuredQuery").isObject())
        return erro(res, 400, "structuredQuery required", "INVALID_ARGUMENT");
    httplib::Client c(op.firestore);
    c.set_connection_timeout(5);
    c.set_read_timeout(60);
    // The account's document, encoded: a localId is letters and digits, but nothing is assumed.
    const std::string caminho = "/v1/projects/" + op.projeto + "/databases/(default)/documents/dados/"
        + QUrl::toPercentEncoding(conta).toStdString() + ":runQuery";
    const auto r = c.Post(caminho, httplib::Headers{{"Authorization", "Bearer owner"}}, req.body, "application/json");
    if (!r) return erro(res, 502, "document store unreachable", "UNAVAILABLE");
    res.status = r->status;
    res.set_content(r->body, "application/json; charset=UTF-8");
}

void repassar(const Opcoes& op, const httplib::Request& req, httplib::Response& res)
{
    httplib::Client c(op.firestore);
    c.set_connection_timeout(5);
    c.set_read_timeout(60);
    httplib::Headers h;
    if (req.has_header("Authorization")) h.emplace("Authorization", req.get_header_value("Authorization"));
    std::string caminho = req.target.empty() ? req.path : req.target;
    const std::string tipo = req.get_header_value("Content-Type");
    httplib::Result r = req.method == "PATCH" ? c.Patch(caminho, h, req.body, tipo)
        : req.method == "POST"                ? c.Post(caminho, h, req.body, tipo)
        : req.method == "DELETE"              ? c.Delete(caminho, h)
                                              : c.Get(caminho, h);
    if (!r) return erro(res, 502, "document store unreachable", "UNAVAILABLE");
    res.status = r->status;
    res.set_content(r->body, r->get_header_value("Content-Type").empty() ? "application/json" : r->get_header_value("Content-Type"));
}
}

int main(int argc, char** argv)
{
    Opcoes op;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "opção sem valor: %s\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--porta") op.porta = std::atoi(valor().c_str());
        else if (a == "--host") op.host = valor();
        else if (a == "--firestore") op.firestore = valor();
        else if (a == "--identidade") op.identidade = valor();
        else if (a == "--chave") op.chave = valor();
        else if (a == "--projeto") op.projeto = valor();
        else if (a == "--atraso-ms") op.atrasoMs = std::atoi(valor().c_str());
        else if (a == "--sair-com-stdin") op.sairComStdin = true;
        else {
            std::fprintf(stderr,
                         "uso: quorvel-peer-consulta [--porta N] [--host H] --firestore URL --identidade URL\n"
                         "                           [--chave K] [--projeto ID] [--atraso-ms N] [--sair-com-stdin]\n");
            return 2;
        }
    }
    while (!op.identidade.empty() && op.identidade.back() == '/') op.identidade.pop_back();
    while (!op.firestore.empty() && op.firestore.back() == '/') op.firestore.pop_back();

    httplib::Server servidor;
    servidor.new_task_queue = [] { return new httplib::ThreadPool(16); };
    auto atender = [&op](const httplib::Request& req, httplib::Response& res) {
        if (op.atrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(op.atrasoMs));
        if (req.path == "/sincronizacao_api/firestoreRunQuery") {
            if (req.method != "POST") return erro(res, 405, "POST only", "INVALID_ARGUMENT");
            return consultar(op, req, res);
        }
        repassar(op, req, res);
    };
    servidor.Get(".*", atender);
    servidor.Post(".*", atender);
    servidor.Patch(".*", atender);
    servidor.Delete(".*", atender);
    const int porta = op.porta > 0 ? (servidor.bind_to_port(op.host, op.porta) ? op.porta : -1)
                                   : servidor.bind_to_any_port(op.host);
    if (porta <= 0) {
        std::fprintf(stderr, "quorvel-peer-consulta: não foi possível escutar em %s:%d\n", op.host.c_str(), op.porta);
        return 1;
    }
    std::printf("porta %d\n", porta);
    std::fflush(stdout);
    if (op.sairComStdin) encerrarComStdin(servidor);
    return servidor.listen_after_bind() ? 0 : 1;
}
