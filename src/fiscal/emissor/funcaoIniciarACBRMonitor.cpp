#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include "core/mensagens.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "platform/processos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {
// The names the folder's executable may carry: the configured one in any letter case.
QStringList nomesExecutavel(const QString& pasta, const QString& nome)
{
    QStringList r{nome};
    for (const QString& n : QDir(pasta).entryList(QDir::Files))
        if (n.compare(nome, Qt::CaseInsensitive) == 0 && !r.contains(n)) r << n;
    return r;
}
}

QString caminhoExecutavelEmissor()
{
    const QString c = procurarArquivo(pastasEmissor().emissor, QLatin1String(kExecutavelEmissor));
    return !c.isEmpty() && QFileInfo(c).isFile() ? c : QString();
}

bool emissorInstalado() { return !caminhoExecutavelEmissor().isEmpty(); }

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

void iniciarACBrMonitor()
{
    const QString pasta = pastasEmissor().emissor;
    if (verificarProcessoAberto(pasta, QLatin1String(kExecutavelEmissor))) return;
    const QString exe = caminhoExecutavelEmissor();
    QString erro;
    if (exe.isEmpty()) erro = QStringLiteral("Erro: Arquivo ACBrMonitor.exe não encontrado");
    else if (!iniciarProcessoDesanexado(exe, {}, pasta)) erro = QStringLiteral("Erro: não foi possível executar ") + exe;
    if (!erro.isEmpty()) mensagens().erro(QStringLiteral("Erro ao iniciar o ACBrMonitor: ") + erro);
}

bool pararACBrMonitor(QString* erro)
{
    const QString pasta = pastasEmissor().emissor;
    const QStringList nomes = nomesExecutavel(pasta, QLatin1String(kExecutavelEmissor));
    encerrarProcessosDaPasta(pasta, nomes);
    QElapsedTimer t;
    t.start();
    while (!processosDaPasta(pasta, nomes).isEmpty()) {
        if (t.elapsed() > 5000) {
            if (erro) *erro = QStringLiteral("O Emissor Fiscal não pôde ser fechado.");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

QString caminhoIniACBrMonitor()
{
    const QString pasta = pastasEmissor().emissor;
    const QString c = procurarArquivo(pasta, QLatin1String(kArquivoConfigEmissor));
    return c.isEmpty() ? pasta + QLatin1String(kArquivoConfigEmissor) : c;
}

std::shared_ptr<const ArquivoINI> abrirIniACBrMonitor() { return std::make_shared<const ArquivoINI>(caminhoIniACBrMonitor()); }

bool gravarIniACBrMonitor(const QString& secao, const QList<QPair<QString, QString>>& valores, QString* erro)
{
    if (!pararACBrMonitor(erro)) return false;
    if (!gravarINIValores(secao, valores, caminhoIniACBrMonitor())) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar ") + caminhoIniACBrMonitor();
        return false;
    }
    return true;
}
