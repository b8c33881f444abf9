// Stand-in of the public postal-code web service, on a loopback port, for the tests and for
// local demo runs. It answers the service's one call with the same shapes:
//
//   GET /ws/<8 digits>/json/   200 {"cep", "logradouro", "complemento", "unidade", "bairro",
//                              "localidade", "uf", "estado", "regiao", "ibge", "gia", "ddd",
//                              "siafi"}; 200 {"erro": "true"} for a code it does not know;
//                              400 with an HTML page for a code that is not 8 digits
//
// Control calls of the stand-in only, for tests:
//   GET  /__contagem   {"consultas": lookups answered}
//   POST /__endereco   {"cep": "01310100", ...fields}: adds or replaces an address
//   POST /__roteiro    {"atrasoMs", "status", "corpoBruto"}: how every later lookup answers (a
//                      delay, another status, a body given as is); {} goes back to normal
//
// Options: --porta N (0, the default, takes any free port), --host H (127.0.0.1),
// --sair-com-stdin (ends when its standard input closes, as when the test that started it ends).
// Prints "porta <n>" once it listens.

#include "../servidorPeer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

QJsonObject endereco(const char* cep, const char* logradouro, const char* complemento, const char* bairro,
                     const char* localidade, const char* uf, const char* estado, const char* regiao, const char* ibge,
                     const char* ddd)
{
    return QJsonObject{{"cep", cep},
                       {"logradouro", QString::fromUtf8(logradouro)},
                       {"complemento", QString::fromUtf8(complemento)},
                       {"unidade", ""},
                       {"bairro", QString::fromUtf8(bairro)},
                       {"localidade", QString::fromUtf8(localidade)},
                       {"uf", uf},
                       {"estado", QString::fromUtf8(estado)},
                       {"regiao", QString::fromUtf8(regiao)},
                       {"ibge", ibge},
                       {"gia", ""},
                       {"ddd", ddd},
                       {"siafi", ""}};
}

class Servico
{
public:
    Servico()
    {
        m_enderecos.insert("01310100", endereco("01310-100", "Avenida Paulista", "de 612 a 1510 - lado par",
                                                "Bela Vista", "São Paulo", "SP", "São Paulo", "Sudeste", "3550308", "11"));
        m_enderecos.insert("20040002", endereco("20040-002", "Rua da Assembleia", "até 73/74", "Centro",
                                                "Rio de Janeiro", "RJ", "Rio de Janeiro", "Sudeste", "3304557", "21"));
        m_enderecos.insert("78005000", endereco("78005-000", "", "", "", "Cuiabá", "MT", "Mato Grosso", "Centro-Oeste",
                                                "5103403", "65"));
    }

    void atender(const httplib::Request& req, httplib::Response& res)
    {
        const QString caminho = QString::fromStdString(req.path);
        if (req.method == "GET" && caminho == "/__contagem") {
            std::lock_guard l(m_trava);
            json(res, 200, QJsonObject{{"consultas", m_consultas}});
            return;
        }
        if (req.method == "POST" && (caminho == "/__endereco" || caminho == "/__roteiro")) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            std::lock_guard l(m_trava);
            if (caminho == "/__roteiro") m_roteiro = o;
            else m_enderecos.insert(o.value("cep").toString().remove('-'), o);
            json(res, 200, QJsonObject{});
            return;
        }
        static const QRegularExpression re(QStringLiteral("^/ws/([^/]*)/json/?$"));
        const auto m = re.match(caminho);
        if (req.method != "GET" || !m.hasMatch()) {
            res.status = 404;
            res.set_content("<html><body>Not Found</body></html>", "text/html");
            return;
        }

        QJsonObject roteiro;
        {
            std::lock_guard l(m_trava);
            roteiro = m_roteiro;
            ++m_consultas;
        }
        const int atraso = roteiro.value("atrasoMs").toInt();
        if (atraso > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
        if (roteiro.contains("corpoBruto")) {
            res.status = roteiro.value("status").toInt(200);
            res.set_content(roteiro.value("corpoBruto").toString().toStdString(), "application/json; charset=utf-8");
            return;
        }
        if (roteiro.contains("status")) {
            res.status = roteiro.value("status").toInt();
            res.set_content("<html><body>Erro</body></html>", "text/html");
            return;
        }

        const QString codigo = m.captured(1);
        static const QRegularExpression oitoDigitos(QStringLiteral("^[0-9]{8}$"));
        if (!oitoDigitos.match(codigo).hasMatch()) {
            res.status = 400;
            res.set_content("<!DOCTYPE HTML><html><body><h1>Http 400</h1><h3>Verifique a URL</h3></body></html>", "text/html");
            return;
        }
        QJsonObject achado;
        {
            std::lock_guard l(m_trava);
            achado = m_enderecos.value(codigo);
        }
        if (achado.isEmpty()) json(res, 200, QJsonObject{{"erro", "true"}});
        else json(res, 200, achado);
    }

private:
    static void json(httplib::Response& res, int status, const QJsonObject& o)
    {
        res.status = status;
        res.set_content(QJsonDocument(o).toJson().toStdString(), "application/json; charset=utf-8");
    }

    std::mutex m_trava;
    QMap<QString, QJsonObject> m_enderecos;
    QJsonObject m_roteiro;
    int m_consultas = 0;
};

}

int main(int argc, char** argv)
{
    Servico servico;
    return executarPeer(argc, argv, "quorvel-peer-cep",
                        [&](const httplib::Request& req, httplib::Response& res) { servico.atender(req, res); });
}
