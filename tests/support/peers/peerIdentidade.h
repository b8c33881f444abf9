#pragma once
#include "support/fixtures.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The identity service stand-in (tests/peers/identity) started for one test on a free
// loopback port, with its control calls.
class PeerIdentidade
{
public:
    static constexpr const char* kChave = "chave-web-de-teste";

    PeerIdentidade();
    ~PeerIdentidade();
    // Starts the program; extra options such as {"--validade", "2"}. False when it did not
    // come up (the reason in *erro).
    bool iniciar(const QStringList& opcoes = {}, QString* erro = nullptr);
    void parar();
    quint16 porta() const { return m_porta; }
    QString url() const; // "http://127.0.0.1:<porta>/"

    // Points the cloud settings of config-local.ini ([Nuvem]) and the session's web API key
    // at this stand-in.
    void apontarConfiguracao(int tempoLimiteMs = 5000) const;

    // Creates (or changes) an account directly; answers its localId.
    QString criarConta(const QString& email, const QString& senha, bool verificado = true) const;
    bool alterarConta(const QJsonObject& alteracao) const;
    // How the next calls of a route answer: {"rota": "token", "erro": "...", "atrasoMs": ...}.
    bool roteiro(const QJsonObject& roteiro) const;
    // Calls answered for a route ("signInWithPassword", "token", ...) or mails sent
    // ("VERIFY_EMAIL", "PASSWORD_RESET").
    int contagem(const QString& rota) const;

private:
    QJsonObject postar(const QString& caminho, const QJsonObject& corpo, bool* ok) const;
    std::unique_ptr<QProcess> m_processo;
    quint16 m_porta = 0;
};

// A test folder with the stand-in running and the settings pointed at it.
class PeerIdentidadeFixture : public PastaTesteFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Options of the stand-in for this fixture (before SetUp runs).
    QStringList opcoesPeer;
    PeerIdentidade peer;
};
