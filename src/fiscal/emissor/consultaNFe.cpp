/*
 * Asks the tax authority about one document key through the emitter and, where needed, completes
 * the document's file with the protocol that came back. consultarSituacaoNFe removes the old
 * situation file, queues the command, waits for the new file and reads it into a SituacaoNFe. One
 * deadline covers both the queue and the answer, while checking and reading the file have short
 * limits of their own on top. That SituacaoNFe can then go to guardarDocumentoAutorizado, which
 * needs its protocolo only when the file is not yet wrapped in nfeProc.
 */
#include "fiscal/emissor/consultaNFe.h"

#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/filaEmissor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QXmlStreamReader>

QString caminhoSituacaoNFe(const QString& chave)
{
    const PastasEmissor p = pastasEmissor();
    const QString nome = chave + QStringLiteral("-sit.xml");
    const QString achado = procurarArquivo(p.logs(), nome);
    return achado.isEmpty() ? p.logs() + nome : achado;
}

QString arquivoConsultaNFe(const QString& chave)
{
    const PastasEmissor p = pastasEmissor();
    const QString nome = chave + QStringLiteral("-nfe.xml");
    const QString nosLogs = procurarArquivo(p.logs(), nome);
    if (!nosLogs.isEmpty()) return nosLogs;
    // The archive is walked through all its sub-folders, so this slower search runs only after the
    // logs gave nothing. The first file whose name matches ends it.
    QDirIterator it(p.arquivos, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString c = it.next();
        if (it.fileName().compare(nome, Qt::CaseInsensitive) == 0) return c;
    }
    return chave;
}

namespace {
// Parses the file to its end and starts over every 50 ms until it is well formed. The deadline is
// looked at after a pass, so even prazoMs 0 gives one full attempt, and erro holds the reason of
// the last failure.
bool xmlInteiro(const QString& caminho, int prazoMs, QString* erro)
{
    const QDeadlineTimer prazo(prazoMs);
    for (;;) {
        QFile f(caminho);
        if (f.open(QIODevice::ReadOnly)) {
            QXmlStreamReader x(&f);
            while (!x.atEnd()) x.readNext();
            if (!x.hasError()) return true;
            if (erro) *erro = x.errorString();
        } else if (erro) {
            *erro = f.errorString();
        }
        if (prazo.hasExpired()) return false;
        QThread::msleep(50);
    }
}
}

bool cStatCancelada(const QString& cStat)
{
    return cStat == QLatin1String("101") || cStat == QLatin1String("151") || cStat == QLatin1String("135") ||
           cStat == QLatin1String("155");
}

SituacaoNFe consultarSituacaoNFe(const QString& chave, int prazoMs, const RegistroEspera& registrar)
{
    SituacaoNFe r;
    const QDeadlineTimer prazo(prazoMs);
    const PastasEmissor p = pastasEmissor();
    // An earlier consultation's file would answer before this one.
    QString erro;
    if (!apagarArquivo(p.logs(), chave + QStringLiteral("-sit.xml"), &erro)) {
        r.erro = erro;
        return r;
    }
    const ComandoEmissor c = comandoConsultarNFe(arquivoConsultaNFe(chave));
    if (registrar) registrar(c.linha);
    QFuture<ResultadoEnvioEmissor> envio = filaEmissor().enviar(c);
    // The queue writes it once the emitter took the command it holds.
    while (!envio.isFinished() && !prazo.hasExpired()) QThread::msleep(20);
    if (!envio.isFinished()) {
        r.erro = QStringLiteral("O Emissor Fiscal ainda não leu o comando anterior.");
        return r;
    }
    const ResultadoEnvioEmissor gravado = envio.resultCount() > 0 ? envio.result() : ResultadoEnvioEmissor{};
    if (!gravado.gravado) {
        r.erro = gravado.erro;
        return r;
    }
    // Relative to the emitter folder, with the sub-folder in front, so that the wait also watches
    // the sub-folder where the file will appear.
    const QString nome = QLatin1String(kPastaLogsEmissor) + QLatin1Char('/') + chave + QStringLiteral("-sit.xml");
    QString parou;
    const QString situacao = esperarRespostaEmissor(p.emissor, {nome}, int(qMax<qint64>(0, prazo.remainingTime())), &parou);
    if (situacao.isEmpty()) {
        r.erro = !parou.isEmpty() ? parou : QStringLiteral("O Emissor Fiscal não respondeu à consulta da nota.");
        return r;
    }
    // A file cut short may carry a readable cStat and lack the protocol or more: only a whole
    // document is an answer (one still being written is waited for a little).
    if (!xmlInteiro(situacao, 3000, &erro)) {
        r.erro = QStringLiteral("O arquivo de situação da nota está incompleto ou danificado: ") + erro;
        return r;
    }
    const QString raiz = QStringLiteral("retConsSitNFe");
    if (!lerValorXML(situacao, {raiz, QStringLiteral("cStat")}, &r.cStat, &erro)) {
        r.erro = erro;
        return r;
    }
    // The reason text is optional: a failure here is ignored, and with a limit of 0 the file,
    // already known to be whole, is read just once.
    lerValorXML(situacao, {raiz, QStringLiteral("xMotivo")}, &r.xMotivo, nullptr, 0);
    r.respondida = true;
    QFile f(situacao);
    if (f.open(QIODevice::ReadOnly)) {
        // The class after the name keeps longer element names from matching, and the dot must
        // cross line breaks because the element may span several. Without a match captured(0) is
        // empty, which leaves protocolo empty.
        static const QRegularExpression prot(QStringLiteral("<protNFe[\\s>].*</protNFe>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        r.protocolo = prot.match(QString::fromUtf8(f.readAll())).captured(0);
    }
    if (registrar) registrar(QStringLiteral("Situação da nota: ") + r.cStat + QStringLiteral(" - ") + r.xMotivo);
    return r;
}

bool guardarDocumentoAutorizado(const QString& chave, const SituacaoNFe& situacao, QString* erro)
{
    const QString logs = pastasEmissor().logs();
    const QString achado = procurarArquivo(logs, chave + QStringLiteral("-nfe.xml"));
    QFile f(achado);
    if (achado.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Arquivo XML da nota não encontrado: ") + logs + chave + QStringLiteral("-nfe.xml");
        return false;
    }
    QString xml = QString::fromUtf8(f.readAll());
    f.close();
    // Checked before the protocol, so a file that is already complete succeeds even when the
    // consultation brought none.
    if (xml.contains(QLatin1String("<nfeProc"))) return true;
    if (situacao.protocolo.isEmpty()) {
        if (erro) *erro = QStringLiteral("A consulta não trouxe o protocolo de autorização.");
        return false;
    }
    static const QRegularExpression declaracao(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    // An XML declaration may stand only at the very start of a document, so the old one has to go
    // before the text is placed inside nfeProc.
    xml.remove(declaracao);
    const QString proc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                         xml.trimmed() + situacao.protocolo + QStringLiteral("</nfeProc>");
    return gravarArquivoInteiro(achado, proc.toUtf8(), erro);
}
