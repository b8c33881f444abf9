// Stand-in of the maker's update service, on a loopback port, for the tests and for local
// demo runs. It answers the program's calls with the same shapes:
//
//   GET /central/atualizar.php?windowsauto=true&va=<version>&uid=<account id>
//       200 {"ultimaversao": "<latest>", "versoesbloqueadas": ["<version>", ...]}
//   GET /download/atualizar?va=...&os=...&dtb=...   200 a small download page
//
// Control calls of the stand-in only, for tests:
//   POST /__versoes  {"ultimaversao", "versoesbloqueadas"}: what later checks answer
//   POST /__roteiro  {"atrasoMs", "status", "corpoBruto"}: a delay, another status, or a body
//                    given as is for every later check; {} goes back to normal
//   GET  /__contagem {"consultas": checks answered, "ultimaConsulta": the last check's raw
//                    query text, "parametros": its decoded values}
//
// Options: --porta N (0, the default, takes any free port), --host H (127.0.0.1),
// --sair-com-stdin (ends when its standard input closes, as when the test that started it ends).
// Prints "porta <n>" once it listens.

#include "../servidorPeer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

class Servico
{
public:
    void atender(const httplib::Request& req, httplib::Response& res)
    {
        const std::string& caminho = req.path;
        if (req.method == "GET" && caminho == "/__contagem") {
            std::lock_guard l(m_trava);
            json(res, 200,
                 QJsonObject{{"consultas", m_consultas}, {"ultimaConsulta", m_ultimaConsulta}, {"parametros", m_parametros}});
            return;
        }
        if (req.method == "POST" && (caminho == "/__versoes" || caminho == "/__roteiro")) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            std::lock_guard l(m_trava);
            if (caminho == "/__roteiro") m_roteiro = o;
            else m_versoes = o;
            json(res, 200, QJsonObject{});
            return;
        }
        if (req.method == "GET" && caminho == "/download/atualizar") {
            res.status = 200;
            res.set_content("<html><body><h1>Baixar a nova versão</h1></body></html>", "text/html; charset=utf-8");
            return;
        }
        if (req.method != "GET" || caminho != "/central/atualizar.php") {
            res.status = 404;
            res.set_content("<html><body>Not Found</body></html>", "text/html");
            return;
        }

        QJsonObject roteiro, versoes;
        {
            std::lock_guard l(m_trava);
            ++m_consultas;
            m_ultimaConsulta = QString::fromStdString(consultaBruta(req.target));
            QJsonObject p;
            for (const auto& [chave, valor] : req.params)
                p.insert(QString::fromStdString(chave), QString::fromStdString(valor));
            m_parametros = p;
            roteiro = m_roteiro;
            versoes = m_versoes;
        }
        const int atraso = roteiro.value("atrasoMs").toInt();
        if (atraso > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
        if (roteiro.contains("corpoBruto") || roteiro.contains("status")) {
            res.status = roteiro.value("status").toInt(200);
            res.set_content(roteiro.value("corpoBruto").toString("<html><body>Erro</body></html>").toStdString(),
                            "text/html; charset=utf-8");
            return;
        }
        if (versoes.isEmpty()) versoes = QJsonObject{{"ultimaversao", QString::fromStdString(req.get_param_value("va"))}};
        json(res, 200, versoes);
    }

private:
    static std::string consultaBruta(const std::string& alvo)
    {
        const auto i = alvo.find('?');
        return i == std::string::npos ? std::string() : alvo.substr(i + 1);
    }
    static void json(httplib::Response& res, int status, const QJsonObject& o)
    {
        res.status = status;
        res.set_content(QJsonDocument(o).toJson().toStdString(), "application/json; charset=utf-8");
    }

    std::mutex m_trava;
    QJsonObject m_versoes;
    QJsonObject m_roteiro;
    QJsonObject m_parametros;
    QString m_ultimaConsulta;
    int m_consultas = 0;
};

}

int main(int argc, char** argv)
{
    Servico servico;
    return executarPeer(argc, argv, "quorvel-peer-atualizacao",
                        [&](const httplib::Request& req, httplib::Response& res) { servico.atender(req, res); });
}
