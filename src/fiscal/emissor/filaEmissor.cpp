/*
 * Hands commands to the emitter one at a time through its command file, keeping one queue per
 * emitter folder. enviar may be called from different threads: it posts the command to a
 * Processador on a shared worker thread and returns a future at once. There processar writes the
 * front command only when the previous file is gone, and folder changes or a timer call it again
 * while commands are pending. The future tells whether the command was written, not what the
 * emitter answered.
 */
#include "fiscal/emissor/filaEmissor.h"

#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>

namespace {
// Different spellings of one folder must give one key, or two queues would write the same command
// file. canonicalFilePath is empty for a folder that does not exist, hence the fallback to the
// cleaned absolute path.
QString canonica(const QString& pasta)
{
    const QString c = QFileInfo(pasta).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir(pasta).absolutePath()) : c;
}

// The thread the queues watch their folders on, for the whole run.
QThread* threadFilas()
{
    static QThread* t = [] {
        auto* th = new QThread;
        th->setObjectName(QStringLiteral("filasEmissor"));
        th->start();
        return th;
    }();
    return t;
}
}

// The queue, watcher and timer are touched only on the worker thread and so need no lock. Other
// threads may use just prazo, which is atomic, and m_pasta, which is constant.
class FilaEmissor::Processador : public QObject
{
public:
    explicit Processador(const QString& pasta)
        : m_pasta(pasta)
    {
    }

    void iniciar()
    {
        // Created here and not in the constructor, which runs on the caller's thread: a QTimer
        // must be started from the thread it lives in.
        m_vigia = new QFileSystemWatcher(this);
        connect(m_vigia, &QFileSystemWatcher::directoryChanged, this, [this] { processar(); });
        // Only a safety net for a folder whose changes the system does not report.
        m_relogio = new QTimer(this);
        m_relogio->setInterval(1000);
        connect(m_relogio, &QTimer::timeout, this, [this] { processar(); });
    }

    void acrescentar(ComandoEmissor c, std::shared_ptr<QPromise<ResultadoEnvioEmissor>> p)
    {
        m_fila.push_back({std::move(c), std::move(p), {}});
        m_fila.back().espera.start();
        processar();
    }

    void processar()
    {
        if (!QFileInfo(m_pasta).isDir()) {
            while (!m_fila.empty()) concluir({false, QStringLiteral("Pasta do Emissor Fiscal não encontrada: ") + m_pasta});
            return;
        }
        // The watcher forgets a folder that was removed, so the path is added again once the
        // folder is back.
        if (m_vigia->directories().isEmpty()) m_vigia->addPath(m_pasta);
        while (!m_fila.empty()) {
            if (!procurarArquivo(m_pasta, QLatin1String(kArquivoComando)).isEmpty()) {
                // The time runs from queueing, not from reaching the front. Two commands queued
                // together behind an unread file both fail in the same pass after 20 s, while one
                // queued 5 s later still has 5 s left.
                if (m_fila.front().espera.elapsed() < prazo.load()) break;
                concluir({false, QStringLiteral("O Emissor Fiscal não leu o comando anterior (ENT.TXT). Confira se o "
                                                "Emissor Fiscal está aberto.")});
                continue;
            }
            // After a successful write the loop finds the new file and holds the next command
            // back. After a failed one no command was handed over, and the next is tried at once.
            concluir(gravar(m_fila.front().comando));
        }
        if (m_fila.empty()) m_relogio->stop();
        else if (!m_relogio->isActive()) m_relogio->start();
    }

    std::atomic<int> prazo{20000};
    const QString m_pasta;

private:
    struct Pendente
    {
        ComandoEmissor comando;
        std::shared_ptr<QPromise<ResultadoEnvioEmissor>> promessa;
        QElapsedTimer espera;
    };

    ResultadoEnvioEmissor gravar(const ComandoEmissor& c)
    {
        // A command for an emitter that is not running would only wait out its answer's schedule.
        if (const std::optional<QString> parado = emissorParado(m_pasta)) return {false, *parado};
        QString erro;
        // Old answers go before the command is written, so that a file found later belongs to this
        // command.
        for (const QString& n : c.apagarAntes)
            if (!apagarArquivo(m_pasta, n, &erro)) return {false, erro};
        if (!gravarArquivoInteiro(QDir(m_pasta).filePath(QLatin1String(kArquivoComando)),
                                  paraWindows1252(c.linha) + "\r\n", &erro))
            return {false, erro};
        return {true, {}};
    }

    void concluir(const ResultadoEnvioEmissor& r)
    {
        // Each entry leaves the queue as its promise gets its one result; without finish the
        // threads waiting on the future would stay blocked.
        Pendente p = std::move(m_fila.front());
        m_fila.pop_front();
        p.promessa->addResult(r);
        p.promessa->finish();
    }

    std::deque<Pendente> m_fila;
    QFileSystemWatcher* m_vigia = nullptr;
    QTimer* m_relogio = nullptr;
};

FilaEmissor& FilaEmissor::daPasta(const QString& pastaEmissor)
{
    static QMutex trava;
    static QHash<QString, FilaEmissor*> filas;
    const QString chave = canonica(pastaEmissor);
    // The lock covers both the lookup and the creation, so two threads asking for a new folder get
    // the same queue.
    QMutexLocker l(&trava);
    FilaEmissor*& f = filas[chave];
    if (!f) f = new FilaEmissor(chave);
    return *f;
}

FilaEmissor::FilaEmissor(const QString& pasta)
    : m_processador(new Processador(pasta))
{
    m_processador->moveToThread(threadFilas());
    // Blocks until the watcher and timer exist, before any command can arrive. A first use of a
    // folder from the worker thread itself would deadlock here.
    QMetaObject::invokeMethod(m_processador, [p = m_processador] { p->iniciar(); }, Qt::BlockingQueuedConnection);
}

FilaEmissor::~FilaEmissor() { m_processador->deleteLater(); }

QFuture<ResultadoEnvioEmissor> FilaEmissor::enviar(const ComandoEmissor& comando)
{
    auto promessa = std::make_shared<QPromise<ResultadoEnvioEmissor>>();
    promessa->start();
    QFuture<ResultadoEnvioEmissor> futuro = promessa->future();
    // Queued calls run in the order they were posted, which keeps the commands of one thread in
    // sequence.
    QMetaObject::invokeMethod(m_processador, [p = m_processador, comando, promessa] { p->acrescentar(comando, promessa); },
                              Qt::QueuedConnection);
    return futuro;
}

ResultadoEnvioEmissor FilaEmissor::enviarEEsperar(const ComandoEmissor& comando)
{
    QFuture<ResultadoEnvioEmissor> f = enviar(comando);
    // Must not run on the worker thread, which would then wait for work that only it can do.
    f.waitForFinished();
    return f.resultCount() > 0 ? f.result() : ResultadoEnvioEmissor{false, QStringLiteral("Comando não enviado")};
}

int FilaEmissor::prazoTomadaMs() const { return m_processador->prazo.load(); }
void FilaEmissor::definirPrazoTomadaMs(int ms) { m_processador->prazo.store(ms); }
QString FilaEmissor::pasta() const { return m_processador->m_pasta; }

// The folder is looked up on each call, so after a change of the emitter folder new commands go to
// that folder's own queue.
FilaEmissor& filaEmissor() { return FilaEmissor::daPasta(pastasEmissor().emissor); }

QFuture<ResultadoEnvioEmissor> funcaoGerarPDFNFe(const QString& caminhoXml)
{
    return filaEmissor().enviar(comandoImprimirDanfePDF(caminhoXml));
}
