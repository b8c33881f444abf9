/*
 * Locates the emitter's executable in its folder, tells whether a process runs it, starts and ends
 * it, and reads and writes its settings file. The status check goes in layers: emissorSemResposta
 * asks emissorParado first, which looks at the folder's processes, and only then sends a status
 * command through the folder's queue and waits for the answer file. Settings are written only
 * after pararACBrMonitor has succeeded, and nothing here starts the emitter again afterwards.
 */
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include "core/mensagens.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "platform/processos/processos.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {
// The names the folder's executable may carry: the configured one in any letter case.
QStringList nomesExecutavel(const QString& pasta, const QString& nome)
{
    // The given name stays in the list even when the folder has no such file, so the list is never
    // empty. With "Prog.exe" given and "PROG.EXE" in the folder, both spellings are returned; an
    // identical spelling is not added twice.
    QStringList r{nome};
    for (const QString& n : QDir(pasta).entryList(QDir::Files))
        if (n.compare(nome, Qt::CaseInsensitive) == 0 && !r.contains(n)) r << n;
    return r;
}
}

namespace {
QString executavelEm(const PastasEmissor& pastas)
{
    // A folder that carries the executable's name counts as missing, because only a regular file
    // is accepted.
    const QString c = procurarArquivo(pastas.emissor, QLatin1String(kExecutavelEmissor));
    return !c.isEmpty() && QFileInfo(c).isFile() ? c : QString();
}
}

QString caminhoExecutavelEmissor() { return executavelEm(pastasEmissor()); }
bool emissorInstalado() { return emissorInstalado(pastasEmissor()); }
bool emissorInstalado(const PastasEmissor& pastas) { return !executavelEm(pastas).isEmpty(); }

bool verificarProcessoAberto(const QString& pasta, const QString& nomeExecutavel)
{
    return !processosDaPasta(pasta, nomesExecutavel(pasta, nomeExecutavel)).isEmpty();
}

std::optional<QString> emissorParado(const QString& pasta)
{
    const QString exe = procurarArquivo(pasta, QLatin1String(kExecutavelEmissor));
    const QFileInfo programa(exe);
    if (exe.isEmpty() || !programa.isFile() || !programa.isExecutable() ||
        verificarProcessoAberto(pasta, QLatin1String(kExecutavelEmissor)))
        return std::nullopt;
    return QStringLiteral("O Emissor Fiscal (ACBrMonitor) não está aberto, e nenhum comando pode ser atendido. Abra o "
                          "Emissor Fiscal (ícone próximo ao relógio) e tente novamente.");
}

std::optional<QString> emissorSemResposta(const QString& pasta, int prazoMs, int prazoRespostaMs)
{
    // A stopped emitter is reported before anything is queued, so no status command is left in its
    // folder.
    if (std::optional<QString> parado = emissorParado(pasta)) return parado;
    // One deadline covers both the wait for the queue and the first wait for the answer.
    const QDeadlineTimer prazo(prazoMs);
    // Rounded up to whole seconds: 5000 ms gives 5, 5001 ms gives 6.
    const QString segundos = QString::number((prazoMs + 999) / 1000);
    const QString fim = QStringLiteral(" Feche e abra o Emissor Fiscal (ícone próximo ao relógio) e tente novamente.");
    // The queue writes it once the emitter took what it holds.
    const ComandoEmissor status = comandoStatusServico();
    // The future is polled rather than waited on, because a plain wait would not end at the
    // deadline.
    QFuture<ResultadoEnvioEmissor> envio = FilaEmissor::daPasta(pasta).enviar(status);
    while (!envio.isFinished() && !prazo.hasExpired()) QThread::msleep(10);
    if (!envio.isFinished())
        return QStringLiteral("O Emissor Fiscal (ACBrMonitor) está aberto, mas não leu o comando anterior (ENT.TXT) em %1 "
                              "segundos: está travado ou ocupado com outro comando.").arg(segundos) + fim;
    // A future can finish without a result, and asking it for one would then be invalid. The
    // default stands in as "not written" with no reason, which is why the next line has a general
    // message.
    const ResultadoEnvioEmissor gravado = envio.resultCount() > 0 ? envio.result() : ResultadoEnvioEmissor{};
    if (!gravado.gravado) return gravado.erro.isEmpty() ? QStringLiteral("Comando não enviado ao Emissor Fiscal.") : gravado.erro;
    // Only what the queue left of prazoMs is spent here: after 1200 ms of 5000, some 3800 remain.
    if (!esperarArquivo(pasta, {QLatin1String(kArquivoResposta)}, int(qMax<qint64>(0, prazo.remainingTime()))).isEmpty())
        return std::nullopt;
    // The emitter removes ENT.TXT when it takes a command, so a missing file means that it was
    // read. The second wait then lasts the difference of the two limits: 60000 - 5000 = 55000 ms
    // with the defaults, and none if prazoRespostaMs is the smaller.
    const bool lido = procurarArquivo(pasta, QLatin1String(kArquivoComando)).isEmpty();
    // Taken but not answered yet: the emitter is working on it (its answer may wait on the
    // authority), so its answer is awaited rather than the sale refused.
    if (lido && !esperarArquivo(pasta, {QLatin1String(kArquivoResposta)}, qMax(0, prazoRespostaMs - prazoMs)).isEmpty())
        return std::nullopt;
    // The message names the time that applied: with the defaults, 60 seconds if the command was
    // read and 5 if it was not.
    const QString esperado = QString::number((qMax(prazoMs, lido ? prazoRespostaMs : prazoMs) + 999) / 1000);
    return QStringLiteral("O Emissor Fiscal (ACBrMonitor) não respondeu ao comando de status (%1) em %2 segundos%3.")
               .arg(status.linha, esperado,
                    lido ? QStringLiteral(": leu o comando, mas não responde")
                         : QStringLiteral(" e nem o leu: está travado")) +
           fim;
}

bool iniciarACBrMonitor()
{
    const QString pasta = pastasEmissor().emissor;
    // Already running gives false without a message, so false alone does not mean that the start
    // failed.
    if (verificarProcessoAberto(pasta, QLatin1String(kExecutavelEmissor))) return false;
    const QString exe = caminhoExecutavelEmissor();
    QString erro;
    if (exe.isEmpty()) erro = QStringLiteral("Erro: Arquivo ACBrMonitor.exe não encontrado");
    else if (!iniciarProcessoDesanexado(exe, {}, pasta)) erro = QStringLiteral("Erro: não foi possível executar ") + exe;
    if (erro.isEmpty()) return true;
    mensagens().erro(QStringLiteral("Erro ao iniciar o ACBrMonitor: ") + erro);
    return false;
}

bool pararACBrMonitor(QString* erro)
{
    const QString pasta = pastasEmissor().emissor;
    // The names are taken once, so the wait below looks for the same processes that were told to
    // end.
    const QStringList nomes = nomesExecutavel(pasta, QLatin1String(kExecutavelEmissor));
    encerrarProcessosDaPasta(pasta, nomes);
    QElapsedTimer t;
    t.start();
    // When nothing runs, the loop is skipped and the result is true at once.
    while (!processosDaPasta(pasta, nomes).isEmpty()) {
        if (t.elapsed() > 5000) {
            if (erro) *erro = QStringLiteral("O Emissor Fiscal não pôde ser fechado.");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

QString caminhoIniACBrMonitor() { return caminhoIniACBrMonitor(pastasEmissor()); }

QString caminhoIniACBrMonitor(const PastasEmissor& pastas)
{
    const QString pasta = pastas.emissor;
    const QString c = procurarArquivo(pasta, QLatin1String(kArquivoConfigEmissor));
    // When the file does not exist yet, its would-be path is returned. No separator is added, so
    // the folder's text must already end with one.
    return c.isEmpty() ? pasta + QLatin1String(kArquivoConfigEmissor) : c;
}

std::shared_ptr<const ArquivoINI> abrirIniACBrMonitor() { return std::make_shared<const ArquivoINI>(caminhoIniACBrMonitor()); }

bool gravarIniACBrMonitor(const QString& secao, const QList<QPair<QString, QString>>& valores, QString* erro)
{
    // When the emitter cannot be stopped, erro already holds the reason and the settings file is
    // left untouched.
    if (!pararACBrMonitor(erro)) return false;
    if (!gravarINIValores(secao, valores, caminhoIniACBrMonitor())) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar ") + caminhoIniACBrMonitor();
        return false;
    }
    return true;
}
