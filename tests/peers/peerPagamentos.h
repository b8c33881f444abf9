#pragma once
// What the stand-ins of the payment services share: the record of the requests they were
// sent (for the tests to read back) and the script of how the next answers go.
//
//   GET  /__requisicoes   [{"metodo", "caminho", "cabecalhos": {name: value}, "corpo"}], oldest first
//   POST /__roteiro       {"atrasoMs", "status", "corpoBruto", "vezes"}: how the next service
//                         calls answer (a delay, another status, a body given as is), for
//                         "vezes" calls (every call when absent); {} goes back to normal
#include "servidorPeer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <mutex>
#include <thread>

class RegistroPeer
{
public:
    static void json(httplib::Response& res, int status, const QJsonValue& v)
    {
        res.status = status;
        const QByteArray corpo = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        res.set_content(corpo.toStdString(), "application/json; charset=utf-8");
    }
    static QJsonObject corpoJson(const httplib::Request& req)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    }
    static QString cabecalho(const httplib::Request& req, const char* nome)
    {
        return QString::fromStdString(req.get_header_value(nome));
    }

    // Handles the control calls; true when it was one.
    bool controle(const httplib::Request& req, httplib::Response& res)
    {
        if (req.method == "GET" && req.path == "/__requisicoes") {
            std::lock_guard l(m_trava);
            json(res, 200, m_requisicoes);
            return true;
        }
        if (req.method == "POST" && req.path == "/__roteiro") {
            std::lock_guard l(m_trava);
            m_roteiro = corpoJson(req);
            m_vezes = m_roteiro.value("vezes").toInt(-1);
            json(res, 200, QJsonObject{});
            return true;
        }
        return false;
    }

    // Records a service call; then, when a script is on, answers it as scripted (true).
    bool registrarEAplicarRoteiro(const httplib::Request& req, httplib::Response& res)
    {
        QJsonObject roteiro;
        {
            std::lock_guard l(m_trava);
            QJsonObject cab;
            for (const auto& [nome, valor] : req.headers)
                cab.insert(QString::fromStdString(nome), QString::fromStdString(valor));
            m_requisicoes.append(QJsonObject{{"metodo", QString::fromStdString(req.method)},
                                             {"caminho", QString::fromStdString(req.target.empty() ? req.path : req.target)},
                                             {"cabecalhos", cab},
                                             {"corpo", QString::fromUtf8(QByteArray::fromStdString(req.body))}});
            if (m_vezes != 0) roteiro = m_roteiro;
            if (m_vezes > 0 && --m_vezes == 0) m_roteiro = {};
        }
        const int atraso = roteiro.value("atrasoMs").toInt();
        if (atraso > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
        if (roteiro.contains("corpoBruto")) {
            res.status = roteiro.value("status").toInt(200);
            res.set_content(roteiro.value("corpoBruto").toString().toStdString(), "application/json; charset=utf-8");
            return true;
        }
        if (roteiro.contains("status")) {
            json(res, roteiro.value("status").toInt(), QJsonObject{{"message", "erro simulado"}});
            return true;
        }
        return false;
    }

private:
    std::mutex m_trava;
    QJsonArray m_requisicoes;
    QJsonObject m_roteiro;
    int m_vezes = -1;
};
