/*
 * Reads what test printers received, always through the trabalho-*.bin files they leave in a
 * folder. The free functions look up the folder of a print queue in the environment and poll it
 * for jobs holding a given text. PeerImpressora instead starts a printer of its own as a child
 * process with a temporary folder, and counts or returns the raw jobs found there.
 */
#include "support/peerImpressora.h"

#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

QMap<QString, QString> filasImpressaoTeste()
{
    QMap<QString, QString> r;
    for (const QString& par : qEnvironmentVariable("QV_TESTE_IMPRESSORAS").split(';', Qt::SkipEmptyParts)) {
        const qsizetype i = par.indexOf('=');
        // The first "=" divides name from folder: "caixa=/tmp/a" gives caixa and /tmp/a, while
        // "=/tmp/a" and "caixa" alone are passed over. A name given twice keeps its last folder.
        if (i > 0) r.insert(par.left(i), par.mid(i + 1));
    }
    return r;
}

QStringList trabalhosImpressao(const QString& pasta)
{
    QStringList r;
    // The order is that of the file names, not of the file times.
    for (const QString& n : QDir(pasta).entryList({QStringLiteral("trabalho-*.bin")}, QDir::Files, QDir::Name))
        r << QDir(pasta).filePath(n);
    return r;
}

QString textoTrabalhoImpressao(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray dados = f.readAll();
    if (!dados.startsWith("%PDF")) return QString::fromUtf8(dados);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), arquivo,
                                          QStringLiteral("-")});
    // A pdftotext that cannot be started or runs longer than 20 s gives an empty text, the same as
    // a file that cannot be opened.
    if (!p.waitForFinished(20000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList esperarTrabalhosImpressao(const QString& fila, const QString& marcador, int quantos, int prazoMs)
{
    const QString pasta = filasImpressaoTeste().value(fila);
    QElapsedTimer relogio;
    relogio.start();
    QMap<QString, QString> lidos; // a job's text once read
    QStringList r;
    while (true) {
        r.clear();
        for (const QString& arquivo : trabalhosImpressao(pasta)) {
            // Without the kept texts, each pass would run pdftotext again for every PDF in the
            // folder.
            if (!lidos.contains(arquivo)) lidos.insert(arquivo, textoTrabalhoImpressao(arquivo));
            if (lidos[arquivo].contains(marcador)) r << lidos[arquivo];
        }
        // Checked after a full pass, so the folder is looked at once even with prazoMs 0. When
        // time runs out the list may hold fewer than quantos, and the caller has to check its
        // size.
        if (r.size() >= quantos || relogio.elapsed() > prazoMs) return r;
        QThread::msleep(100);
    }
}

QString esperarTrabalhoImpressao(const QString& fila, const QString& marcador, int prazoMs)
{
    // value(0) turns the empty list of a time-out into an empty string.
    return esperarTrabalhosImpressao(fila, marcador, 1, prazoMs).value(0);
}

PeerImpressora::PeerImpressora() = default;
PeerImpressora::~PeerImpressora() { parar(); }

bool PeerImpressora::iniciar(QString* erro)
{
    // Each start gets a new folder; replacing the old QTemporaryDir deletes the earlier one with
    // its jobs.
    m_pasta = std::make_unique<QTemporaryDir>();
    m_processo = std::make_unique<QProcess>();
    m_processo->start(caminhoBinario(QStringLiteral("quorvel-peer-impressora")),
                      {"--pasta", m_pasta->path(), "--porta", "0", "--sair-com-stdin"});
    QString motivo;
    if (!m_processo->waitForStarted(5000)) {
        motivo = m_processo->errorString();
    } else {
        static const QRegularExpression re(QStringLiteral("porta (\\d+)"));
        QElapsedTimer relogio;
        relogio.start();
        QByteArray saida;
        while (relogio.elapsed() < 5000 && m_porta == 0) {
            // Only a child that has ended breaks off the wait; a quiet one is given the full 5 s
            // to name its port.
            if (!m_processo->waitForReadyRead(200) && m_processo->state() != QProcess::Running) break;
            saida += m_processo->readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(saida));
            if (m.hasMatch()) m_porta = quint16(m.captured(1).toUInt());
        }
        if (m_porta == 0) motivo = "sem porta: " + QString::fromUtf8(m_processo->readAllStandardError());
    }
    if (erro) *erro = motivo;
    return m_porta != 0;
}

void PeerImpressora::parar()
{
    if (!m_processo || m_processo->state() == QProcess::NotRunning) return;
    // Closing the child's standard input is the request to end, to go with --sair-com-stdin at the
    // start; kill follows only after 2 s. The folder stays, so trabalhos still works after the
    // stop.
    m_processo->closeWriteChannel();
    if (!m_processo->waitForFinished(2000)) {
        m_processo->kill();
        m_processo->waitForFinished(2000);
    }
}

QString PeerImpressora::pasta() const { return m_pasta ? m_pasta->path() : QString(); }

QList<QByteArray> PeerImpressora::trabalhos() const
{
    QList<QByteArray> r;
    for (const QString& a : trabalhosImpressao(pasta())) {
        QFile f(a);
        // A job that cannot be opened is left out, so the list can be shorter than the number of
        // files.
        if (f.open(QIODevice::ReadOnly)) r << f.readAll();
    }
    return r;
}

bool PeerImpressora::esperar(int n, int prazoMs) const
{
    QElapsedTimer relogio;
    relogio.start();
    // Jobs already in the folder count too: for a second job after one has arrived, n is 2.
    while (trabalhosImpressao(pasta()).size() < n) {
        if (relogio.elapsed() > prazoMs) return false;
        QThread::msleep(50);
    }
    return true;
}
