#pragma once
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/emissor/filaEmissor.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QString>

class QTimer;

// The cancellation of an authorised NF-e or NFC-e through the emitter: the cancellation
// command, then consultations of the document's situation until the emitter has written the
// situation file of the key (Logs/<key>-sit.xml), which settles the outcome.
//
// Every command goes through the folder's queue, and a consultation is sent only once the
// previous command was taken and the cancellation's own answer has been read: a consultation
// never replaces an unread cancellation, nor removes its answer before it was seen. The
// consultations stop when the situation file is there or when the deadline passes (two
// minutes by default), or at once when the emitter's process stopped with nothing answered;
// the outcome is told once, as confirmed, refused or unanswered.

inline constexpr int kMinimoJustificativaCancelamento = 15;

// The justification as one argument of one command line: line breaks become blanks, double
// quotes are removed.
QString justificativaCancelamentoEmUmaLinha(const QString& texto);

enum class ResultadoCancelamento { Pendente, Confirmado, Recusado, SemResposta };

class CancelamentoNFe : public QObject
{
    Q_OBJECT
public:
    explicit CancelamentoNFe(QObject* pai = nullptr);
    ~CancelamentoNFe() override;

    // The pace of the checks (5 s) and the deadline of the consultations (2 min).
    void definirIntervaloMs(int ms);
    void definirPrazoMs(int ms);
    int prazoMs() const { return m_prazoMs; }

    // Checks the justification (at least 15 characters, line breaks counting) and queues the
    // cancellation; false with the message when it is too short or a cancellation was already
    // sent. LOG.TXT, SAI.TXT and an old situation file of the key are removed first, so what
    // follows is this cancellation's.
    bool enviar(const QString& chave, const QString& justificativa, QString* erro = nullptr);

    bool enviado() const { return m_enviado; }
    bool consultando() const { return m_consultar; }
    ResultadoCancelamento resultado() const { return m_resultado; }
    QString mensagemResultado() const { return m_mensagem; }
    QString linhaCancelamento() const { return m_linhaCancelamento; }

    // Stops the checks (the window closed).
    void parar();

    // One check, as the timer runs it (tests call it to step).
    void verificar();

signals:
    // The memo shows this text in place of what it showed (LOG.TXT, or an answer).
    void textoSubstituido(const QString& texto);
    // A line appended to the memo.
    void linhaAcrescentada(const QString& linha);
    // The outcome, told once.
    void concluido(ResultadoCancelamento resultado, const QString& mensagem);

private:
    void concluir(ResultadoCancelamento r, const QString& mensagem);
    void lerSituacao(const QString& caminho);

    QTimer* m_timer;
    QTimer* m_vigiaEmissor;
    QElapsedTimer m_desde;
    int m_prazoMs = 120000;
    QString m_chave;
    QString m_linhaCancelamento;
    bool m_enviado = false;
    bool m_consultar = false;
    bool m_respostaLida = false; // the cancellation's own answer was read
    QString m_motivoResposta;    // its XMotivo when it did not register the cancellation
    QFuture<ResultadoEnvioEmissor> m_comando;
    ResultadoCancelamento m_resultado = ResultadoCancelamento::Pendente;
    QString m_mensagem;
};
