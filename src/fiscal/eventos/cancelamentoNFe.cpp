/*
 * Sends one cancellation to the emitter and follows it through files until its outcome is known.
 * enviar clears old files, queues the command and starts two timers. verificar then looks, in this
 * order, at the situation file, a stopped emitter, the deadline, the delivery and the answer, and
 * ends by queuing the next consultation. m_consultar stays on from enviar until one of these
 * closes the matter, and concluir keeps only the first outcome. m_enviado is not reset, so another
 * attempt needs another object.
 */
#include "fiscal/eventos/cancelamentoNFe.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"

#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {
// An empty result can mean no path, a failed read or an empty file, so it serves for display and
// not for decisions.
QString textoDe(const QString& caminho)
{
    QString t;
    return !caminho.isEmpty() && lerTextoEmissor(caminho, &t) ? t : QString();
}

QString arquivoNaPasta(const char* nome) { return procurarArquivo(pastasEmissor().emissor, QLatin1String(nome)); }
}

QString justificativaCancelamentoEmUmaLinha(const QString& texto)
{
    return textoEmUmaLinha(texto).remove(QLatin1Char('"'));
}

namespace {
// How often the emitter's process is looked at between the checks: an emitter that stopped
// while it held the cancellation is told at once, not after the whole deadline.
constexpr int kOlharEmissorMs = 250;
}

CancelamentoNFe::CancelamentoNFe(QObject* pai)
    : QObject(pai)
    , m_timer(new QTimer(this))
    , m_vigiaEmissor(new QTimer(this))
{
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &CancelamentoNFe::verificar);
    m_vigiaEmissor->setInterval(kOlharEmissorMs);
    connect(m_vigiaEmissor, &QTimer::timeout, this, [this] {
        // m_consultar is tested first, which spares the look at the process once the matter is
        // closed. With checks 5000 ms apart and looks every 250 ms, a stopped emitter is noticed
        // up to 20 looks earlier.
        if (m_consultar && emissorParado(pastasEmissor().emissor)) verificar();
    });
}

CancelamentoNFe::~CancelamentoNFe() = default;

// Only ends the watching: a command already queued is not withdrawn, and an outcome still pending
// stays Pendente without concluido being emitted.
void CancelamentoNFe::parar()
{
    m_timer->stop();
    m_vigiaEmissor->stop();
}

void CancelamentoNFe::definirIntervaloMs(int ms) { m_timer->setInterval(ms); }
void CancelamentoNFe::definirPrazoMs(int ms) { m_prazoMs = ms; }

bool CancelamentoNFe::enviar(const QString& chave, const QString& justificativa, QString* erro)
{
    // The refusals come before any file is removed or any field is set, so a refused call leaves
    // the object ready for another try.
    if (m_enviado) {
        if (erro) *erro = QStringLiteral("O cancelamento desta nota já foi enviado.");
        return false;
    }
    // The right is the routine's own, whoever calls it; the window asks it on show as well.
    if (!verificarPermissao(Permissao::CancelarNegociacao, false)) {
        if (erro) *erro = mensagemSemPermissao(textoPermissao(Permissao::CancelarNegociacao));
        return false;
    }
    if (justificativa.size() < kMinimoJustificativaCancelamento) {
        if (erro) *erro = QStringLiteral("Informe uma justificativa maior");
        return false;
    }
    const PastasEmissor p = pastasEmissor();
    apagarArquivo(p.emissor, QLatin1String(kArquivoLogEmissor));
    apagarArquivo(p.emissor, QLatin1String(kArquivoResposta));
    // An earlier consultation's file would settle this cancellation before it was answered.
    apagarArquivo(p.logs(), chave + QStringLiteral("-sit.xml"));
    m_chave = chave;
    const ComandoEmissor c = comandoCancelarNFe(chave, justificativaCancelamentoEmUmaLinha(justificativa));
    m_linhaCancelamento = c.linha;
    m_comando = filaEmissor().enviar(c);
    m_enviado = true;
    m_consultar = true;
    // The deadline counts from the queuing, so time spent waiting in the queue uses it up as well.
    m_desde.start();
    m_timer->start();
    m_vigiaEmissor->start();
    return true;
}

void CancelamentoNFe::concluir(ResultadoCancelamento r, const QString& mensagem)
{
    // Keeps the first outcome: after a confirmation, a later deadline or situation file changes
    // nothing. The fields are set before the signal, so a slot that reads resultado() sees the
    // final value. m_timer keeps running, so the memo still follows the log.
    if (m_resultado != ResultadoCancelamento::Pendente) return;
    m_resultado = r;
    m_mensagem = mensagem;
    m_vigiaEmissor->stop();
    emit concluido(r, mensagem);
}

// Settles the matter from the situation file. A refusal prefers the reason of the cancellation's
// own answer, then the file's, then a fixed text. With no own reason, cStat 100 and xMotivo
// "Autorizado" give "100 - Autorizado".
void CancelamentoNFe::lerSituacao(const QString& caminho)
{
    m_consultar = false;
    QString cStat, xMotivo;
    lerValorXML(caminho, {QStringLiteral("retConsSitNFe"), QStringLiteral("cStat")}, &cStat);
    lerValorXML(caminho, {QStringLiteral("retConsSitNFe"), QStringLiteral("xMotivo")}, &xMotivo, nullptr, 0);
    if (cStatCancelada(cStat)) {
        concluir(ResultadoCancelamento::Confirmado, QStringLiteral("Cancelamento da Nota Fiscal confirmado pela SEFAZ."));
        return;
    }
    const QString motivo = !m_motivoResposta.isEmpty() ? m_motivoResposta
                           : !xMotivo.isEmpty()        ? cStat + QStringLiteral(" - ") + xMotivo
                                                       : QStringLiteral("situação da nota não informada pelo Emissor Fiscal");
    concluir(ResultadoCancelamento::Recusado,
             QStringLiteral("A SEFAZ não confirmou o cancelamento da Nota Fiscal.\r\rMotivo: ") + motivo);
}

void CancelamentoNFe::verificar()
{
    if (!m_enviado) return;
    const QString log = arquivoNaPasta(kArquivoLogEmissor);
    if (!log.isEmpty()) emit textoSubstituido(textoDe(log));
    if (!m_consultar) return;

    // Comes before the stop and deadline checks, so a situation file that is already there counts
    // even if time has run out.
    const QString situacao = caminhoSituacaoNFe(m_chave);
    if (QFileInfo(situacao).isFile()) {
        lerSituacao(situacao);
        return;
    }
    // Stopped with the cancellation or a consultation in hand: nothing more will come. An answer
    // written just before it ended is read first.
    if (const std::optional<QString> parado = emissorParado(pastasEmissor().emissor);
        parado && !(arquivoNaPasta(kArquivoComando).isEmpty() && !m_respostaLida &&
                    !arquivoNaPasta(kArquivoResposta).isEmpty())) {
        // One case of a stopped emitter does not get here: the command file is gone, the answer
        // file is there and the answer is still unread. That one falls through to be read below,
        // and unless it confirms, the next check ends here.
        m_consultar = false;
        concluir(ResultadoCancelamento::SemResposta,
                 QStringLiteral("O Emissor Fiscal (ACBrMonitor) parou enquanto atendia o cancelamento: ele não foi "
                                "confirmado.\r\rAbra o Emissor Fiscal (ícone próximo ao relógio) e consulte a nota novamente; "
                                "se a SEFAZ registrar o cancelamento, a venda será acertada."));
        return;
    }
    if (m_desde.elapsed() >= m_prazoMs) {
        m_consultar = false;
        // Whole minutes, at least one: 120000 ms gives 2, 90000 gives 1, and 30000 gives 0, raised
        // to 1.
        const int minutos = qMax(1, m_prazoMs / 60000);
        concluir(ResultadoCancelamento::SemResposta,
                 QStringLiteral("O Emissor Fiscal não respondeu em %1 minuto%2: o cancelamento não foi confirmado.\r\r"
                                "Confira se o Emissor Fiscal está aberto e consulte a nota novamente.")
                     .arg(minutos)
                     .arg(minutos > 1 ? "s" : ""));
        return;
    }
    // The previous command still waits in ENT.TXT: nothing may be written over it.
    if (!m_comando.isFinished() || !arquivoNaPasta(kArquivoComando).isEmpty()) return;
    // A finished future may hold no result, as when it was cancelled, and result() must not be
    // called on it then. A default value takes its place.
    const ResultadoEnvioEmissor envio = m_comando.resultCount() > 0 ? m_comando.result() : ResultadoEnvioEmissor{};
    // An undelivered command is final only while the cancellation's answer is unread. Later it was
    // just a consultation, and another one is sent below.
    if (!envio.gravado && !m_respostaLida) {
        m_consultar = false;
        concluir(ResultadoCancelamento::SemResposta,
                 QStringLiteral("O cancelamento não foi entregue ao Emissor Fiscal: ") + envio.erro);
        return;
    }

    const QString sai = arquivoNaPasta(kArquivoResposta);
    if (!m_respostaLida) {
        // The cancellation's answer comes before any consultation, which would remove it.
        // Read once, whole: an answer that went between being found and being read is looked
        // for again at the next check, never taken for an empty one.
        QString resposta;
        if (sai.isEmpty() || !lerTextoEmissor(sai, &resposta)) return;
        const QString cStat = valorRespostaINI(resposta, QStringLiteral("Cancelamento"), QStringLiteral("CStat"));
        const QString xMotivo = valorRespostaINI(resposta, QStringLiteral("Cancelamento"), QStringLiteral("XMotivo"));
        m_respostaLida = true;
        // A confirmation is told at once, but m_consultar stays on and the consultations go on
        // until the situation file arrives. Any other answer only leaves its reason, such as "220
        // - text", and the situation file decides.
        if (cStat == QLatin1String("135") || cStat == QLatin1String("155"))
            concluir(ResultadoCancelamento::Confirmado, QStringLiteral("Cancelamento da Nota Fiscal confirmado pela SEFAZ."));
        else if (!xMotivo.isEmpty())
            m_motivoResposta = cStat + QStringLiteral(" - ") + xMotivo;
        else
            m_motivoResposta = resposta.trimmed();
    }
    if (!sai.isEmpty()) emit textoSubstituido(textoDe(sai));
    apagarArquivo(pastasEmissor().emissor, QLatin1String(kArquivoLogEmissor));
    const ComandoEmissor c = comandoConsultarNFe(arquivoConsultaNFe(m_chave));
    // Replacing m_comando makes the next check wait until this consultation has been taken.
    m_comando = filaEmissor().enviar(c);
    emit linhaAcrescentada(c.linha);
}
