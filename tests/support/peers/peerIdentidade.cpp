#include "support/peers/peerIdentidade.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/cloud/funcaoLoginFirebase.h"
#include "core/cloud/httpCliente.h"
#include "core/session/uVariaveisGlobais.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>

PeerIdentidade::PeerIdentidade() = default;
PeerIdentidade::~PeerIdentidade() { parar(); }

bool PeerIdentidade::iniciar(const QStringList& opcoes, QString* erro)
{
    parar();
    m_processo = std::make_unique<QProcess>();
    // Kept apart so that error text never mixes with the output searched for the port, and can be
    // quoted as the reason for a failed start.
    m_processo->setProcessChannelMode(QProcess::SeparateChannels);
    m_processo->start(caminhoBinario("quorvel-peer-identidade"),
                      QStringList{"--porta", "0", "--chave", kChave, "--sair-com-stdin"} + opcoes);
    QString motivo;
    if (!m_processo->waitForStarted(5000)) {
        motivo = m_processo->errorString();
    } else {
        static const QRegularExpression re(QStringLiteral("porta (\\d+)"));
        QElapsedTimer relogio;
        relogio.start();
        QByteArray saida;
        // Output adds up across reads, so "porta" and its number may arrive separately; "porta
        // 45123" gives 45123.
        while (relogio.elapsed() < 5000 && m_porta == 0) {
            // A wait that ends without data is normal while the process runs; only a process that
            // has ended stops the loop before its 5 s.
            if (!m_processo->waitForReadyRead(200) && m_processo->state() != QProcess::Running) break;
            saida += m_processo->readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(saida));
            if (m.hasMatch()) m_porta = quint16(m.captured(1).toUInt());
        }
        if (m_porta == 0) motivo = "sem porta: " + QString::fromUtf8(m_processo->readAllStandardError());
    }
    // On success this clears the caller's text, as motivo is still empty.
    if (erro) *erro = motivo;
    return m_porta != 0;
}

void PeerIdentidade::parar()
{
    if (!m_processo) return;
    if (m_processo->state() != QProcess::NotRunning) {
        m_processo->terminate();
        if (!m_processo->waitForFinished(2000)) {
            m_processo->kill();
            m_processo->waitForFinished(2000);
        }
    }
    m_processo.reset();
    // A restart depends on this: iniciar reads the port only while it is 0, and would take an old
    // one as success.
    m_porta = 0;
}

QString PeerIdentidade::url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }

void PeerIdentidade::apontarConfiguracao(int tempoLimiteMs) const
{
    gravarINIString("Nuvem", "ApiKey", kChave, "config-local.ini");
    gravarINIString("Nuvem", "UrlIdentidade", url(), "config-local.ini");
    gravarINIString("Nuvem", "UrlToken", url(), "config-local.ini");
    gravarINIInteger("Nuvem", "TempoLimiteMs", tempoLimiteMs, "config-local.ini");
    carregarChaveNuvemNaSessao();
}

QJsonObject PeerIdentidade::postar(const QString& caminho, const QJsonObject& corpo, bool* ok) const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    const RespostaHttp r = c.post(url() + caminho, QJsonDocument(corpo).toJson(), "application/json");
    *ok = r.sucesso();
    // The body is parsed whatever the status; callers that use it must look at ok first.
    return QJsonDocument::fromJson(r.corpo).object();
}

QString PeerIdentidade::criarConta(const QString& email, const QString& senha, bool verificado) const
{
    bool ok = false;
    const QJsonObject o = postar("__conta", {{"email", email}, {"senha", senha}, {"verificado", verificado}}, &ok);
    return ok ? o.value("localId").toString() : QString();
}

bool PeerIdentidade::alterarConta(const QJsonObject& alteracao) const
{
    bool ok = false;
    postar("__conta", alteracao, &ok);
    return ok;
}

bool PeerIdentidade::roteiro(const QJsonObject& roteiro) const
{
    bool ok = false;
    postar("__roteiro", roteiro, &ok);
    return ok;
}

int PeerIdentidade::contagem(const QString& rota) const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    const RespostaHttp r = c.get(url() + "__contagem");
    // -1 means the call failed, while a route absent from the answer counts as 0.
    return r.sucesso() ? QJsonDocument::fromJson(r.corpo).object().value(rota).toInt() : -1;
}

void PeerIdentidadeFixture::SetUp()
{
    // The folder comes first because apontarConfiguracao writes config-local.ini. A failed start
    // leaves SetUp at the assertion, with the settings untouched.
    PastaTesteFixture::SetUp();
    QString erro;
    ASSERT_TRUE(peer.iniciar(opcoesPeer, &erro)) << erro.toStdString();
    peer.apontarConfiguracao();
}

void PeerIdentidadeFixture::TearDown()
{
    // The process is stopped before the base class ends its part, the reverse of SetUp.
    peer.parar();
    PastaTesteFixture::TearDown();
}
