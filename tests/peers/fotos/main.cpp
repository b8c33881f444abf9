// Stand-in of the two photo services, on a loopback port, for the tests and for local demo
// runs. It answers the program's calls with the same shapes:
//
//   GET  /v0/b/<bucket>/o/<object path, "/" sent as %2F>?alt=media&token=&time=<...>
//        200 the object's bytes (image/jpeg); 404 {"error": {"code": 404, "message": "Not Found."}}
//   POST /central/fotos-php/fotos-upload.php?uid=<local id>&t=<key>&chave=<key>&pid=<UID>&perfil=<profile>
//        multipart/form-data with idToken, itemid and the file part imagem; 200 with
//        {"code": "200", "message": "..."} when both keys derive from the shared constant
//        (chave = md5(constant + uid), t = md5(constant + uid + pid + perfil)) and the token is
//        the expected one; the object arquivos/<uid>/fotos/itens/<itemid>.jpg then holds the
//        file. Otherwise {"code": "401" or "400", "message": "..."}.
//
// Control calls of the stand-in only, for tests:
//   POST /__config  {"chave": shared constant, "idToken": expected token (empty: any)}
//   POST /__objeto?caminho=<object path>   body: the object's bytes
//   POST /__falha   {"caminho": object path, "status": status answered for it (0: none)}
//   POST /__roteiro {"atrasoMs": delay of every download}
//   GET  /__estado  {"downloads": count, "envios": count, "objetos": [paths],
//                    "ultimoEnvio": {"consulta": raw query, "parametros": {...},
//                    "idToken", "itemid", "arquivo", "bytes"}}
//
// Options: --porta N (0, the default, takes any free port), --host H (127.0.0.1),
// --sair-com-stdin. Prints "porta <n>" once it listens.

#include "../servidorPeer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

QString md5(const QString& s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

class Servico
{
public:
    void atender(const httplib::Request& req, httplib::Response& res)
    {
        const std::string& caminho = req.path;
        if (caminho.rfind("/__", 0) == 0) {
            controle(req, res);
            return;
        }
        if (req.method == "GET" && caminho.rfind("/v0/b/", 0) == 0) {
            baixar(req, res);
            return;
        }
        if (req.method == "POST" && caminho == "/central/fotos-php/fotos-upload.php") {
            enviar(req, res);
            return;
        }
        res.status = 404;
        res.set_content("<html><body>Not Found</body></html>", "text/html");
    }

private:
    void controle(const httplib::Request& req, httplib::Response& res)
    {
        std::lock_guard l(m_trava);
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        if (req.path == "/__config") {
            m_chave = o.value("chave").toString();
            m_token = o.value("idToken").toString();
        } else if (req.path == "/__objeto") {
            m_objetos.insert(QString::fromStdString(req.get_param_value("caminho")), QByteArray::fromStdString(req.body));
        } else if (req.path == "/__falha") {
            const QString c = o.value("caminho").toString();
            const int status = o.value("status").toInt();
            if (status > 0) m_falhas.insert(c, status);
            else m_falhas.remove(c);
        } else if (req.path == "/__roteiro") {
            m_atrasoMs = o.value("atrasoMs").toInt();
        } else if (req.path == "/__estado") {
            QJsonArray objetos;
            for (auto it = m_objetos.cbegin(); it != m_objetos.cend(); ++it) objetos.append(it.key());
            json(res, 200,
                 QJsonObject{{"downloads", m_downloads}, {"envios", m_envios}, {"objetos", objetos},
                             {"ultimoEnvio", m_ultimoEnvio}});
            return;
        } else {
            res.status = 404;
            return;
        }
        json(res, 200, QJsonObject{});
    }

    void baixar(const httplib::Request& req, httplib::Response& res)
    {
        // The path arrives decoded: /v0/b/<bucket>/o/<object path>.
        const QString caminho = QString::fromStdString(req.path);
        const qsizetype i = caminho.indexOf("/o/");
        const QString objeto = i < 0 ? QString() : caminho.mid(i + 3);
        int atraso = 0;
        int falha = 0;
        QByteArray dados;
        bool existe = false;
        {
            std::lock_guard l(m_trava);
            ++m_downloads;
            atraso = m_atrasoMs;
            falha = m_falhas.value(objeto);
            existe = m_objetos.contains(objeto);
            dados = m_objetos.value(objeto);
        }
        if (atraso > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
        if (falha > 0) {
            json(res, falha, QJsonObject{{"error", QJsonObject{{"code", falha}, {"message", "Internal error."}}}});
            return;
        }
        if (req.get_param_value("alt") != "media" || !existe) {
            json(res, 404, QJsonObject{{"error", QJsonObject{{"code", 404}, {"message", "Not Found."}}}});
            return;
        }
        res.status = 200;
        res.set_content(dados.toStdString(), "image/jpeg");
    }

    void enviar(const httplib::Request& req, httplib::Response& res)
    {
        const auto p = [&](const char* n) { return QString::fromStdString(req.get_param_value(n)); };
        const QString uid = p("uid"), t = p("t"), chave = p("chave"), pid = p("pid"), perfil = p("perfil");
        const QString token = req.has_file("idToken") ? QString::fromStdString(req.get_file_value("idToken").content) : QString();
        const QString itemid = req.has_file("itemid") ? QString::fromStdString(req.get_file_value("itemid").content) : QString();
        const bool temImagem = req.has_file("imagem");
        const httplib::MultipartFormData imagem = temImagem ? req.get_file_value("imagem") : httplib::MultipartFormData();

        std::lock_guard l(m_trava);
        ++m_envios;
        QJsonObject parametros;
        for (const auto& [k, v] : req.params) parametros.insert(QString::fromStdString(k), QString::fromStdString(v));
        const auto alvo = req.target.find('?');
        m_ultimoEnvio = QJsonObject{
            {"consulta", alvo == std::string::npos ? QString() : QString::fromStdString(req.target.substr(alvo + 1))},
            {"parametros", parametros},
            {"idToken", token},
            {"itemid", itemid},
            {"arquivo", QString::fromStdString(imagem.filename)},
            {"bytes", qint64(imagem.content.size())}};
        if (m_chave.isEmpty() || chave != md5(m_chave + uid) || t != md5(m_chave + uid + pid + perfil)) {
            json(res, 200, QJsonObject{{"code", "401"}, {"message", "Chave de acesso inválida."}});
            return;
        }
        if (token.isEmpty() || (!m_token.isEmpty() && token != m_token)) {
            json(res, 200, QJsonObject{{"code", "401"}, {"message", "Sessão expirada. Faça login novamente."}});
            return;
        }
        if (itemid.isEmpty() || !temImagem || imagem.content.empty()) {
            json(res, 200, QJsonObject{{"code", "400"}, {"message", "Imagem não recebida."}});
            return;
        }
        m_objetos.insert("arquivos/" + uid + "/fotos/itens/" + itemid + ".jpg", QByteArray::fromStdString(imagem.content));
        json(res, 200, QJsonObject{{"code", "200"}, {"message", "Imagem enviada com sucesso."}});
    }

    static void json(httplib::Response& res, int status, const QJsonObject& o)
    {
        res.status = status;
        res.set_content(QJsonDocument(o).toJson().toStdString(), "application/json; charset=utf-8");
    }

    std::mutex m_trava;
    QString m_chave;
    QString m_token;
    QHash<QString, QByteArray> m_objetos;
    QHash<QString, int> m_falhas;
    int m_atrasoMs = 0;
    int m_downloads = 0;
    int m_envios = 0;
    QJsonObject m_ultimoEnvio;
};

}

int main(int argc, char** argv)
{
    Servico servico;
    return executarPeer(argc, argv, "quorvel-peer-fotos",
                        [&](const httplib::Request& req, httplib::Response& res) { servico.atender(req, res); });
}
