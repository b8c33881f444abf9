#include "support/peerCEP.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/cloud/httpCliente.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>

PeerCEP::PeerCEP() = default;
PeerCEP::~PeerCEP() { parar(); }

bool PeerCEP::iniciar(QString* erro)
{
    // Ends a child of an earlier start and sets m_porta back to 0, which the waiting loop below
    // needs in order to run at all.
    parar();
    m_processo = std::make_unique<QProcess>();
    m_processo->start(caminhoBinario("quorvel-peer-cep"), {"--porta", "0", "--sair-com-stdin"});
    QString motivo;
    if (!m_processo->waitForStarted(5000)) {
        motivo = m_processo->errorString();
    } else {
        static const QRegularExpression re(QStringLiteral("porta (\\d+)"));
        QElapsedTimer relogio;
        relogio.start();
        QByteArray saida;
        while (relogio.elapsed() < 5000 && m_porta == 0) {
            // A wait of 200 ms without output is no failure while the child runs; only a child
            // that has ended stops the loop early.
            if (!m_processo->waitForReadyRead(200) && m_processo->state() != QProcess::Running) break;
            // Output is gathered over the passes, so an announcement that arrives as "por" and
            // then "ta 41234" still matches.
            saida += m_processo->readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(saida));
            if (m.hasMatch()) m_porta = quint16(m.captured(1).toUInt());
        }
        if (m_porta == 0) motivo = "sem porta: " + QString::fromUtf8(m_processo->readAllStandardError());
    }
    // On success motivo is empty, so a text left in erro by an earlier attempt is cleared.
    if (erro) *erro = motivo;
    return m_porta != 0;
}

void PeerCEP::parar()
{
    if (!m_processo) return;
    if (m_processo->state() != QProcess::NotRunning) {
        m_processo->terminate();
        // The child gets 2 s to end by itself before it is killed, and the second wait collects it
        // before the QProcess is destroyed.
        if (!m_processo->waitForFinished(2000)) {
            m_processo->kill();
            m_processo->waitForFinished(2000);
        }
    }
    m_processo.reset();
    m_porta = 0;
}

QString PeerCEP::url() const { return QStringLiteral("http://127.0.0.1:%1/ws/").arg(m_porta); }

void PeerCEP::apontarPara(const QString& url, int tempoLimiteMs, int prazoTotalMs)
{
    gravarINIString("CEP", "UrlServico", url, "config-local.ini");
    gravarINIInteger("CEP", "TempoLimiteMs", tempoLimiteMs, "config-local.ini");
    gravarINIInteger("CEP", "PrazoTotalMs", prazoTotalMs, "config-local.ini");
}

void PeerCEP::apontarConfiguracao(int tempoLimiteMs, int prazoTotalMs) const
{
    apontarPara(url(), tempoLimiteMs, prazoTotalMs);
}

bool PeerCEP::postar(const QString& caminho, const QJsonObject& corpo) const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    return c.post(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_porta).arg(caminho), QJsonDocument(corpo).toJson(),
                  "application/json")
        .sucesso();
}

bool PeerCEP::roteiro(const QJsonObject& r) const { return postar("__roteiro", r); }
bool PeerCEP::endereco(const QJsonObject& e) const { return postar("__endereco", e); }

int PeerCEP::consultas() const
{
    HttpCliente c;
    c.definirTempoLimite(2000, 5000);
    const RespostaHttp r = c.get(QStringLiteral("http://127.0.0.1:%1/__contagem").arg(m_porta));
    // A failed request or a body that is not JSON gives an empty object and so -1, which a test
    // can tell from 0 lookups.
    return QJsonDocument::fromJson(r.corpo).object().value("consultas").toInt(-1);
}
