#pragma once
#include "finance/pagamentos/tef/funcaoTefCliente.h"
#include "devices/impressoraPos.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Card, PIX and meal-voucher payments of a sale through the TEF client (funcaoTefCliente.h).
//
// A card sale is a CRT request; an approved answer is kept as a pending transaction (in
// tef_pendentes.ini beside the program, holding only what the entry and the confirmation need,
// never the answer or its receipt) together with the sale, the register and the employee it
// was made for. Concluding it writes its entry for that sale, with an id chosen at approval so
// that a retry never writes it twice, and then confirms it (CNF). A transaction whose entry
// cannot be written (the sale is gone, the register no longer takes it) is undone (NCN)
// instead, so that no money is taken without an entry. A transaction that could not be
// concluded stays pending and is concluded by the next payment screen or at the next start.

inline const QString kArquivoConfigTEF = QStringLiteral("config_tef.ini");
inline const QString kArquivoPendentesTEF = QStringLiteral("tef_pendentes.ini");
// Card sales sent to the client and not answered yet (beside the program): what the entry
// needs, stored before the request leaves, so that an answer the client gives while the
// program is away (the customer at the PIN pad) is still read, stored and concluded.
inline const QString kArquivoEnviadasTEF = QStringLiteral("tef_enviadas.ini");

// Above this a sale cannot be paid through TEF.
inline constexpr double kValorMaximoTEF = 300000;

// The methods of a request (tefModalidade).
enum ModalidadeTEF { kTefCredito = 0, kTefDebito = 1, kTefPix = 2, kTefValeRefeicao = 3, kTefOutros = 4 };
// "CARTÃO DE CRÉDITO", "CARTÃO DE DÉBITO", "PIX", "VALE REFEIÇÃO"; "OUTROS" for the rest.
QString tefMetodoTexto(int modalidade);
// The caption of an entry's status in the payment screen: "Confirmado", "Pendente",
// "Cancelado"; "Desconhecido" for any other.
QString tefStatusTexto(int status);

// config_tef.ini.
struct ConfiguracaoTEF
{
    ConfigImpressoraPos impressora;
    int gerenciador = 0; // one manager: the file-exchange client
    QString arquivoLog;
    int maxCartoes = 5;
    int trocoMaximo = 0;
    bool imprimirViaReduzida = false;
    bool multiplosCartoes = true;
    bool confirmarAntesComprovantes = true;
    int qrCode = 0; // "Não Suportado", "Auto", "Exibir no PinPad", "Exibir na Tela", "Imprimir"
    bool suportaDesconto = true;
    bool suportaSaque = true;
    bool suportaReajusteValor = true;
    QString razaoSocial = QStringLiteral("SUA EMPRESA");
    QString registro = QStringLiteral("123456");
    QString nomeAplicacao = QStringLiteral("Quorvel");
    QString versaoAplicacao = QStringLiteral("1.0");
    // The client's exchange folders; default beside the program.
    QString pastaRequisicao;
    QString pastaResposta;
};
QString pastaRequisicaoTEFPadrao();
QString pastaRespostaTEFPadrao();
// A missing file or key gives the defaults above.
ConfiguracaoTEF lerConfiguracaoTEF();
// Saves the settings: only for a user who holds "Configurar Maquininhas de Cartão" (the folder
// the client's answers are read from, cash-back and the change limit are the card's), told
// when not, with erro empty. False with erro when the file could not be written.
bool gravarConfiguracaoTEF(const ConfiguracaoTEF& c, QString* erro = nullptr);

// Whether the logged user may open the client's administrative menu (told when not).
bool tefPodeAdministrar();

// An approved transaction not concluded yet.
struct TransacaoTEF
{
    QString chave;      // its section in the pending file: the request's identification
    QString cabecalho;  // "CRT", "ADM"
    QString comercioId; // the sale it pays (CRT)
    QString lancamentoId;
    int modalidade = kTefOutros;
    QString caixaId;
    QString empresaId;
    QString funcionarioId;
    double valor = 0;
    int parcelas = 1;
    QString nsu;
    QString rede;
    QString autorizacao;
    QString finalizacao;
    QString bandeira;
    QString cnpjCredenciadora;
    QDateTime dataHora;
};
QList<TransacaoTEF> tefLerPendentes();
// The requests in flight (no NSU nor answer fields yet).
QList<TransacaoTEF> tefLerEnviadas();
bool tefGuardarPendente(const TransacaoTEF& t);
bool tefRemoverPendente(const QString& chave);

// What the client's side asks of the program while it works. The defaults print nothing and
// answer failure: a caller that cannot do a thing must not report it done.
class EventosTEF
{
public:
    virtual ~EventosTEF() = default;
    virtual void log(const QString& linha) { (void)linha; }
    // Operator and customer texts; a single blank clears one.
    virtual void mensagem(const QString& operador, const QString& cliente) { (void)operador, (void)cliente; }
    // A receipt copy (1 the customer's, 2 the shop's). False with the reason when not printed.
    virtual bool imprimirVia(int via, const QStringList& linhas, QString* erro)
    {
        (void)via, (void)linhas;
        if (erro) *erro = QStringLiteral("Nenhuma impressora de comprovantes configurada.");
        return false;
    }
    // Fiscal-printer commands: this system drives no fiscal printer, so it never claims to
    // have carried one out.
    virtual bool comandaECF(const QString& operacao);
    virtual bool comandaECFPagamento(const QString& indice, double valor);
    virtual bool comandaECFSubtotaliza(double descontoAcrescimo);
    // What the operator must be told at once: an approval undone (NCN) because its sale no
    // longer owes it or could not take its entry. By default only logged.
    virtual void avisar(const QString& texto) { log(texto); }
    virtual void depoisConfirmar(const TransacaoTEF& t) { (void)t; }
    virtual void depoisCancelar(const TransacaoTEF& t) { (void)t; }
};

// The sale being paid, carried by the payment screen (never a program-wide value).
struct PagamentoTEF
{
    QString comercioId;
    double valorTotal = 0;
    double valorPago = 0;
    bool vendaFinalizada = false;
    double restante() const;
    bool quitado() const; // what it received reaches the total within kToleranciaQuitacaoDocumento
};

// What the sale received: credits and receivables (1, 2) minus debits and payables (-1, -2)
// of its active entries. Nothing when the entries cannot be read.
std::optional<double> funcaoTEFCalcularLancamentos(const QString& comercioId);

// The fields the request of a method adds (besides 730 = "1" and 740 = "919191").
void tefCamposModalidade(CamposTEF& requisicao, int modalidade);

// The card requests of the sale (every sale's when empty) whose fate is unknown: sent to the
// client, no answer read yet, and the operator has not given up on them. Each holds its sale
// against a second card charge of the same amount.
QList<TransacaoTEF> tefRequisicoesIncertas(const QString& comercioId = {});
// The operator gives up waiting for that request: it no longer holds its sale. Its record stays,
// so that an answer that still comes is read, and entered only while the sale owes it (undone
// otherwise). False when there is no such request.
bool tefDesistirRequisicao(const QString& chave);
// Releases this station's TEF holds with no request behind them (a stop between the hold and
// its record, or between the record's removal and the hold's): how many; -1 on a database
// error. Run with every reading of the pending approvals, at the start first of all.
int tefLiberarCobrancasSemRequisicao();
// What is on its way by card for the sale on this station: the uncertain requests and the
// approvals stored whose entry is not written yet.
double tefEmCurso(const QString& comercioId);

// The entry of a card sale, only while the sale owes it (funcaoDevidoCartao.h); false with the
// reason in erro. Writing it again is a no-op. adiar: the sale could not be read now (held by
// another station, the database away): the approval is neither entered nor to be undone yet.
bool tefRegistrarLancamentos(const TransacaoTEF& t, QString* erro = nullptr, bool* adiar = nullptr);

enum class ResultadoTEF { Aprovado, Negado, Falhou };

class ServicoTEF
{
public:
    ServicoTEF(const ConfiguracaoTEF& c, EventosTEF& eventos);
    ClienteTEF& cliente() { return m_cliente; }

    // ATV; ErroTEF when the client is not running.
    void ativar();
    // A card sale of valor for the sale: CRT, then conclusion. The messages the cashier needs
    // go through the events (mensagem) and erro.
    ResultadoTEF pagar(const PagamentoTEF& pagamento, int modalidade, double valor, QString* erro = nullptr);
    // Only the request: an approved answer becomes a pending transaction (its receipt is
    // handed back in comprovante). Nothing when refused; ErroTEF on the client's failure.
    std::optional<TransacaoTEF> solicitar(const PagamentoTEF& pagamento, int modalidade, double valor,
                                          CamposTEF* resposta = nullptr, QString* mensagem = nullptr);
    // Writes the entry and confirms, or undoes the transaction when its entry cannot be
    // written. False when it stays pending (the client could not be reached) or was undone.
    bool concluir(const TransacaoTEF& t, QString* erro = nullptr);
    // Concludes every pending transaction, after storing the answers the client left for
    // requests in flight (approved: pending; refused: dropped); how many are left pending.
    int confirmarPendentes();
    // Only that storing of the answers left for requests in flight; how many are still
    // waiting for their answer.
    int recuperarEnviadas();
    // The client's administrative menu (needs tefPodeAdministrar). False when refused or
    // failed (erro).
    bool administrativo(QString* erro = nullptr);

private:
    bool imprimirComprovantes(const CamposTEF& resposta, QString* erro);
    CamposTEF requisicaoBase(const QString& cabecalho) const;
    void notificarFim(const TransacaoTEF& t, const QString& cabecalho);

    ConfiguracaoTEF m_cfg;
    EventosTEF& m_eventos;
    ClienteTEF m_cliente;
};
