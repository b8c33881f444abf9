#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The TEF client stand-in (tests/peers/tef) of one test: it watches pastaRequisicao and answers
// in pastaResposta; the script and its record live in a folder of its own.
class PeerTEF
{
public:
    PeerTEF();
    ~PeerTEF();
    bool iniciar(const QString& pastaRequisicao, const QString& pastaResposta, QString* erro = nullptr);
    void parar();
    // The answers of the next CRT / ADM requests, in order (see the stand-in's options).
    bool roteiro(const QJsonArray& respostas) const;
    // Every request received, oldest first, as its fields by tag.
    QList<QJsonObject> requisicoes() const;
    // Those with that header ("CRT", "CNF" ...).
    QList<QJsonObject> requisicoes(const QString& cabecalho) const;
    // NSUs by state: "pendentes", "confirmadas", "desfeitas".
    QStringList estado(const QString& lista) const;

private:
    std::unique_ptr<QProcess> m_processo;
    std::unique_ptr<QTemporaryDir> m_controle;
};
