#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <optional>

// Settling a receivable or a payable. The term entry itself never changes: each payment is a
// new credit (of a receivable) or debit (of a payable) whose quitacaoid points to it, written
// through gravarLancamento, and the entry counts as settled once the active payments reach its
// value (funcaoLancamentos.h).
//
// A payment may be partial; the next one is offered the rest. A payment beyond what is still
// open is refused: the surplus would vanish into a settled entry instead of being kept as the
// customer's credit. Each payment carries the share of the entry's commission that its amount
// pays, and the payment that closes the entry carries whatever commission is left, so the
// payments of one entry add up to its commission exactly once.

inline constexpr const char* kPermissaoQuitarReceber = "Quitar Contas a Receber";
inline constexpr const char* kPermissaoQuitarPagar = "Quitar Contas a Pagar";

// Whether the entry may be settled now, checked in this order: a receivable or payable, the
// user's right for its kind (refused with the shared refusal message when mostrarMensagem),
// not settled yet.
enum class VerificacaoQuitacao { Permitida, NaoAPrazo, SemPermissao, JaQuitada, Erro };
struct ResultadoVerificacaoQuitacao
{
    VerificacaoQuitacao resultado = VerificacaoQuitacao::Erro;
    QString mensagem; // what the user is told (empty when allowed or already told)
};
ResultadoVerificacaoQuitacao verificarQuitacao(const QString& id, int operacao, double valor, bool mostrarMensagem);

// The open entry as the settlement window shows it: the entry's row, what its payments add up
// to, what is still open.
struct TermoQuitacao
{
    QVariantMap lancamento;
    double quitadoAntes = 0;
    double comissaoAntes = 0; // commission already carried by its payments
    double restante = 0;
};
// The active entry of that id; nothing (with the reason in erro) when there is none.
std::optional<TermoQuitacao> carregarTermoQuitacao(const QString& id, QString* erro = nullptr);
// The same read on db, inside a transaction of the caller.
std::optional<TermoQuitacao> carregarTermoQuitacao(const QSqlDatabase& db, const QString& id, QString* erro);

// Settling term entries, in the caller's transaction on db: takes the row of the person whose
// entries are settled (of the entry itself when it has no person), so that the settlements of
// one person on any station and register decide one after the other, each on what the last
// one left open (tomarLinha: waited for a bounded time, a conflict runs the transaction again).
bool tomarContasDaPessoa(const QSqlDatabase& db, const QString& pessoaId, const QString& lancamentoId,
                         QString* erro = nullptr);

// "25" followed by "%" on an entry of 80,00 gives 20: the typed percentage of the entry's
// value, to the cent. Nothing when the text is not a number.
std::optional<double> valorPorPercentual(double valorLancamento, const QString& texto);

// The commission a payment of valor carries (see above).
double comissaoDaQuitacao(const TermoQuitacao& termo, double valor);

// Writes the payment of valor of the entry on the register, with that payment form; answers
// the new entry's id, empty with a message for the user in erro when refused or not written.
QString gravarQuitacao(const QString& lancamentoId, double valor, const QString& formaPagamento,
                       const QString& caixaid, QString* erro = nullptr);
