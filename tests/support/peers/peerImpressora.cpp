#include "support/peers/peerImpressora.h"

#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>

QMap<QString, QString> filasImpressaoTeste()
{
    QMap<QString, QString> r;
    for (const QString& par : qEnvironmentVariable("QV_TESTE_IMPRESSORAS").split(';', Qt::SkipEmptyParts)) {
        const qsizetype i = par.indexOf('=');
        if (i > 0) r.insert(par.left(i), par.mid(i + 1));
    }
    return r;
}

QStringList trabalhosImpressao(const QString& pasta)
{
    QStringList r;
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
    // However long a loaded machine takes; a failed run reads as no text.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<int> trabalhosAtivosFila(const QString& fila, bool* respondeu)
{
    cups_job_t* trabalhos = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabalhos, fila.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    if (respondeu) *respondeu = n >= 0;
    QList<int> r;
    for (int i = 0; i < n; ++i) r << trabalhos[i].id;
    cupsFreeJobs(n, trabalhos);
    return r;
}

namespace {
// The queue's state as the print system answers it: a question it did not answer (a busy
// machine can stall it past the client's timeout) is no state at all.
enum class EstadoFila { Aceitando, Parada, SemResposta };

EstadoFila estadoFila(const QString& fila)
{
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/printers/" + fila.toUtf8();
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state");
    ipp_t* resposta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/");
    EstadoFila r = EstadoFila::SemResposta;
    if (resposta && ippGetStatusCode(resposta) < IPP_STATUS_REDIRECTION_OTHER_SITE) {
        ipp_attribute_t* estado = ippFindAttribute(resposta, "printer-state", IPP_TAG_ENUM);
        if (estado) r = ippGetInteger(estado, 0) == IPP_PSTATE_STOPPED ? EstadoFila::Parada : EstadoFila::Aceitando;
    } else if (resposta && ippGetStatusCode(resposta) == IPP_STATUS_ERROR_NOT_FOUND) {
        r = EstadoFila::Parada; // no such queue: nothing will come
    }
    ippDelete(resposta);
    return r;
}
}

QStringList registroTrabalhoImpressao(int id, const QString& log)
{
    QFile f(log.isEmpty() ? qEnvironmentVariable("QV_TESTE_LOG_IMPRESSAO") : log);
    QStringList r;
    if (!f.open(QIODevice::ReadOnly)) return r;
    const QByteArray marca = "[Job " + QByteArray::number(id) + "] ";
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.contains(marca)) r << QString::fromUtf8(linha);
    return r;
}

QString falhaTrabalhoImpressao(int id, http_t* servidor, const QString& log)
{
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    static const char* const atributos[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, atributos);
    ipp_t* resposta = cupsDoRequest(servidor, pedido, "/jobs/");
    // No answer, or a job the server no longer keeps (finished): nothing to tell from its state.
    if (!resposta || ippGetStatusCode(resposta) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
        ippDelete(resposta);
        return {};
    }
    int estado = 0;
    QStringList motivos;
    QString mensagem;
    if (ipp_attribute_t* a = ippFindAttribute(resposta, "job-state", IPP_TAG_ENUM)) estado = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(resposta, "job-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(a); ++i) motivos << QString::fromUtf8(ippGetString(a, i, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(resposta, "job-printer-state-message", IPP_TAG_TEXT))
        mensagem = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(resposta);

    const QStringList registro = registroTrabalhoImpressao(id, log);
    const qsizetype falhas = std::count_if(registro.begin(), registro.end(),
                                           [](const QString& l) { return l.contains(QLatin1String("Backend returned status")); });
    bool desiste = false;
    switch (estado) {
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        desiste = true;
        break;
    case IPP_JSTATE_HELD:
        // Held until its next try after a failed one, or held for good.
        desiste = falhas == 0 || falhas >= 3;
        break;
    default:
        desiste = falhas >= 3;
    }
    if (!desiste) return {};
    return QStringLiteral("trabalho %1: estado %2 [%3] \"%4\", %5 tentativa(s) falha(s); registro do servidor:\n%6")
        .arg(id)
        .arg(QString::fromUtf8(ippEnumString("job-state", estado)), motivos.join(','), mensagem)
        .arg(falhas)
        .arg(registro.join('\n'));
}

namespace {
// A job that reached the printer before this test program started is another program's: it is
// not read (over a whole run a queue's folder holds many jobs, each read would cost a
// conversion).
const QDateTime kInicioDoPrograma = QDateTime::currentDateTime().addSecs(-2);
}

QStringList esperarTrabalhosImpressao(const QString& fila, const QString& marcador, int quantos, QStringList* arquivos)
{
    const QString pasta = filasImpressaoTeste().value(fila);
    // Ours were taken before this call, so they are among these or already finished; jobs that
    // other tests add later are not waited for. A question the print system left unanswered is
    // asked again: an empty answer must mean no jobs, never a stalled server.
    QElapsedTimer guarda;
    guarda.start();
    QList<int> esperados;
    for (bool respondeu = false; !respondeu && guarda.elapsed() < kGuardaEsperaMs;) {
        esperados = trabalhosAtivosFila(fila, &respondeu);
        if (!respondeu) QThread::msleep(50);
    }
    QMap<QString, QString> lidos; // a job's text once read
    QStringList r;
    bool ultima = false;
    QElapsedTimer olharEstados; // the awaited jobs' states, a few times a second
    olharEstados.start();
    while (true) {
        r.clear();
        if (arquivos) arquivos->clear();
        for (const QString& arquivo : trabalhosImpressao(pasta)) {
            if (!lidos.contains(arquivo)) {
                if (QFileInfo(arquivo).lastModified() < kInicioDoPrograma) {
                    lidos.insert(arquivo, QString());
                    continue;
                }
                const QString t = textoTrabalhoImpressao(arquivo);
                if (t.isEmpty()) continue; // read again on the next pass
                lidos.insert(arquivo, t);
            }
            if (!lidos[arquivo].contains(marcador)) continue;
            r << lidos[arquivo];
            if (arquivos) *arquivos << arquivo;
        }
        if (r.size() >= quantos) return r;
        if (ultima) return r;
        if (olharEstados.elapsed() >= 250) {
            olharEstados.restart();
            for (int id : std::as_const(esperados)) {
                const QString falha = falhaTrabalhoImpressao(id);
                if (falha.isEmpty()) continue;
                ADD_FAILURE() << "fila " << fila.toStdString() << ", " << falha.toStdString();
                return r;
            }
        }
        if (!esperados.isEmpty()) {
            bool respondeu = false;
            const QList<int> ativos = trabalhosAtivosFila(fila, &respondeu);
            if (respondeu) {
                // A job done is done well or not: the server keeps its end state for a while.
                for (int id : std::as_const(esperados)) {
                    if (ativos.contains(id)) continue;
                    const QString falha = falhaTrabalhoImpressao(id);
                    if (falha.isEmpty()) continue;
                    ADD_FAILURE() << "fila " << fila.toStdString() << ", " << falha.toStdString();
                    return r;
                }
                esperados.erase(std::remove_if(esperados.begin(), esperados.end(), [&](int id) { return !ativos.contains(id); }),
                                esperados.end());
            }
        }
        // The printer keeps a job before it lets the print system finish it: once the jobs are
        // done, one more look finds everything that will come.
        ultima = esperados.isEmpty() || estadoFila(fila) == EstadoFila::Parada || guarda.elapsed() > kGuardaEsperaMs;
        if (!ultima) QThread::msleep(50);
    }
}

QString esperarTrabalhoImpressao(const QString& fila, const QString& marcador)
{
    return esperarTrabalhosImpressao(fila, marcador, 1).value(0);
}

PeerImpressora::PeerImpressora() = default;
PeerImpressora::~PeerImpressora() { parar(); }

bool PeerImpressora::iniciar(QString* erro)
{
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
        if (f.open(QIODevice::ReadOnly)) r << f.readAll();
    }
    return r;
}

bool PeerImpressora::esperar(int n, int prazoMs) const
{
    QElapsedTimer relogio;
    relogio.start();
    while (trabalhosImpressao(pasta()).size() < n) {
        if (relogio.elapsed() > prazoMs) return false;
        QThread::msleep(50);
    }
    return true;
}
