#pragma once
#include "fiscal/documento/documentoFiscal.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// What the operator is asked, and the emitter's schedules (tests pass shorter ones).
struct OpcoesEmissaoFiscal
{
    QList<int> atrasosGeracao;  // empty: the emitter's schedule
    QList<int> atrasosEnvio;    // empty: the emitter's schedule
    int protocoloPrimeiraMs = 1000, protocoloRestoMs = 20000;
    // How long a consultation of the key waits (the emitter may first finish a send it holds).
    int prazoConsultaMs = 60000;
    // How long the emitter has to answer its status command before a new document is made.
    int prazoStatusEmissorMs = kPrazoStatusEmissorMs;
    // How long an emitter that took the status command has to answer it.
    int prazoRespostaStatusEmissorMs = kPrazoRespostaStatusEmissorMs;
    std::function<void()> iniciarEmissor; // empty: start the installed emitter when it is not running
    std::function<QString()> perguntarCPF; // NFC-e without recipient; empty answer: none
    // The emission window: the print's answer is awaited and a refusal told to the operator
    // (the window closes by itself, so nothing else would show it).
    bool avisarFalhaImpressao = false;
    // Closes the print previews left open, before generating, sending and printing.
    std::function<void()> fecharPrevias;
    DialogosDocumentoFiscal dialogos;
};

// One sale's invoice from the sale as stored to the authorised document: start-up, assembly
// (the document INI with its number and attempt), generation by the emitter, sending, the tax
// authority's answer, storing it on the sale, printing. Every step runs on the thread that owns
// the object (the GUI thread: the main connection and the messages live there); the waits for
// the emitter (generation, send with the protocol of an asynchronous send, and the print's
// answer when it is awaited) run as tasks of the thread pool, and their log lines and results
// come back as queued calls in order.
//
// Close guard: podeFechar() is false while a wait task runs, whatever else happened, and after
// a task started until it ended, the print step, the number recovery, a cancelled assembly or
// the 60 s release (liberar()) makes it true again. The object is never destroyed with a task
// still referring to it: its destructor waits for the task.
//
// The sale row is changed only by an authorisation (key, number and check code, stamped, and
// its pending mark cleared in the same transaction, on a sale still as the attempt found it:
// registrarNotaAutorizada); a failed or refused emission
// leaves the sale as the caller left it and the attempt recorded, for the next try.
//
// One sale, one authorised document: before a sale with a pending attempt is generated again,
// the attempt's key is consulted (task): authorised, it is recorded and printed and nothing new
// is made; cancelled, its number is spent and a new one taken; unknown to the authority, the
// same number is tried again; without an answer nothing is sent and the sale stays pending. A
// send answered 204 (that key is already authorised) is settled by consulting the key too;
// only 539 (the number belongs to another document) moves to the next number. Before a sale
// without a pending attempt is assembled (and its number taken), the emitter is asked for its
// status (task): one that is gone or does not answer is told at once, not after the
// generation's whole schedule; one the emission has just started gets that schedule to be
// ready. A send whose
// wait ran out while the emitter still held the command leaves the document pending, to be
// consulted, not "not sent".
class EmissaoFiscal : public QObject
{
    Q_OBJECT
public:
    enum class Estado {
        Criada,
        Gerando,            // pending check, assembly, generation command
        Consultando,        // the key of the sale's pending attempt, or of a duplicate (204), asked
        AguardandoXML,      // generation wait task
        Enviando,           // send command
        AguardandoResposta, // send wait task
        Respondendo,        // reading the answer
        Ocioso,             // a failed or refused step: the operator repeats or closes
        SemXML,             // generation made no document: only closing is left
        Imprimindo,         // print command (awaited: its answer's wait task)
        Concluida,          // printed (or nothing left to do): the window closes
    };
    Q_ENUM(Estado)

    using Opcoes = OpcoesEmissaoFiscal;

    EmissaoFiscal(const QString& comercioid, int modelo, Opcoes opcoes = {}, QObject* pai = nullptr);
    ~EmissaoFiscal() override;

    void iniciar();  // the start-up step: print a sale that has its key, else generate
    void gerar();    // "Gerar XML"
    void enviar();   // "Enviar XML"
    void imprimir(); // "Imprimir NFC-e" / "Imprimir NF-e"
    void liberar();  // the release tick: closing is allowed again once no task runs

    bool podeFechar() const { return m_podeFechar && !m_tarefaAtiva; }
    bool tarefaAtiva() const { return m_tarefaAtiva; }
    Estado estado() const { return m_estado; }
    bool autorizada() const { return m_autorizada; }
    QString chave() const { return m_chave; }
    QString comercioid() const { return m_comercioid; }
    int modelo() const { return m_modelo; }
    QString caminhoXML() const; // Logs/<key>-nfe.xml (empty without a key)
    bool gerarHabilitado() const { return m_gerar; }
    bool enviarHabilitado() const { return m_enviar; }
    bool imprimirHabilitado() const { return m_imprimir; }
    // The last failure's text for the sale's pending mark.
    QString ultimoMotivo() const { return m_motivo; }

signals:
    void linhaLog(const QString& linha);
    void mudou(); // state, buttons or guard
    void fecharSolicitado();

private:
    struct ResultadoEnvio
    {
        QString nRec, protocolo;
        bool tomado = false; // the emitter took the command (it may still be waiting for the authority)
        QString parou; // the emitter stopped during the wait: what the operator is told
    };
    void registrar(const QString& linha);
    void mudar(Estado e);
    void registrarDeTarefa(const QString& linha); // from a task: queued to this thread
    void aposGeracao(bool saiChegou);
    void aposEnvio(const ResultadoEnvio& r);
    void verificarEmissorEMontar(bool recemIniciado);
    void montarEGerar();
    void fecharPrevias();
    // Consults the key on a task; continuar runs on this thread with the answer.
    void consultar(const QString& chave, std::function<void(const SituacaoNFe&)> continuar);
    void aposConsultaPendente(const TentativaFiscal& t, const SituacaoNFe& s);
    void aposConsultaDuplicidade(const SituacaoNFe& s, const QString& texto);
    void concluirAutorizada();
    // An authorised document its sale did not take (the sale changed since the attempt): logged
    // and told to the operator.
    void avisarSemVenda(const QString& aviso);
    // After the print command (and its awaited answer): the PDF command, a refusal told, done.
    void aposImpressao(const QString& xml, const QString& falha);
    void falhar(const QString& motivo, Estado e = Estado::Ocioso);

    QString m_comercioid;
    int m_modelo;
    Opcoes m_opcoes;
    Estado m_estado = Estado::Criada;
    QString m_chave;
    int m_codigo = 0, m_numero = 0;
    bool m_autorizada = false;
    bool m_podeFechar = true, m_tarefaAtiva = false;
    bool m_gerar = true, m_enviar = false, m_imprimir = false;
    bool m_sincrono = true;
    QString m_motivo;
    QFuture<void> m_tarefa;
};

// The whole emission without a window, to its end (tests, benchmarks, a station's batch):
// runs the steps in a local event loop and answers whether the invoice was authorised.
// Rejections show their messages through the installed messages as the window does.
bool emitirNotaFiscalSemJanela(const QString& comercioid, int modelo, EmissaoFiscal::Opcoes opcoes = {},
                               QString* log = nullptr);
