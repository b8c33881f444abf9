#pragma once
#include "core/data/filtroSQL.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The financial entry ("lancamentos"): one row per movement of money, for the whole system.
// Every sale payment, purchase, terminal payment, register opening or closing, prepaid credit,
// instalment and manual entry is a row of this one shape.
//
// What an operation means (its code in "operacao"): the direction of the money comes from the
// code, never from the sign of "valor", which is therefore never negative.
//    1  credit: money received into caixaid
//   -1  debit: money paid out of caixaid
//    0  transfer: money moved from caixaorigemid to caixaid
//    2  receivable due on vencimento, settled by credits that point to it (quitacaoid)
//   -2  payable due on vencimento, settled by debits that point to it
//    3  a register's opening or closing; valor is the cash counted
//    6  a customer's prepaid credit
// Entry templates are stored in the same table with the code plus 10.
//
// What counts in a register's balance (see funcaoCaixasFechamento.h): its credits and debits
// that are not removed (status >= 0) add and subtract; transfers count only once confirmed
// (status 1), into caixaid and out of caixaorigemid; a prepaid recharge counts as a credit,
// while spending or adjusting a prepaid balance ("CONSUMO DE SALDO", "AJUSTE DE SALDO") moves
// no money; receivables, payables, openings and closings never move a register's money.
//
// What a settlement is: the settled amount of a term entry is the sum of valor of the active
// entries (status 1) whose quitacaoid is its id; the entry is open while that sum is below its
// valor. "credito-fiados" in quitacaoid marks the surplus of a payment larger than the open
// receivables.

inline constexpr int kOperacaoCredito = 1;
inline constexpr int kOperacaoDebito = -1;
inline constexpr int kOperacaoTransferencia = 0;
inline constexpr int kOperacaoReceber = 2;
inline constexpr int kOperacaoPagar = -2;
inline constexpr int kOperacaoFechamento = 3;
inline constexpr int kOperacaoRecargaSaldo = 6;
// A new entry whose caller chose no operation.
inline constexpr int kOperacaoNenhuma = -404;
// Templates: operation + 10.
inline constexpr int kDeslocamentoModelo = 10;

inline constexpr int kStatusLancamentoAtivo = 1;
inline constexpr int kStatusLancamentoPendente = 0; // an automatic transfer not yet confirmed
inline constexpr int kStatusLancamentoRemovido = -1;

inline constexpr const char* kQuitacaoCreditoFiados = "credito-fiados";

// The rights of the entries.
inline constexpr const char* kPermissaoCadastrarLancamentos = "Cadastrar Lançamentos Financeiros";
inline constexpr const char* kPermissaoEditarLancamentos = "Editar Lançamentos Financeiros";
inline constexpr const char* kPermissaoExcluirLancamentos = "Excluir Lançamentos Financeiros";

// The operations a person may choose in the entry form, in its order.
QList<int> operacoesDoFormulario();
// "Crédito", "Débito", "Transferência", "Conta a Receber", "Conta a Pagar"; empty for others.
QString rotuloOperacaoFormulario(int operacao);
// The list's names: 'Contas a Receber', 'Fechamento', 'Desconhecido' ...
QString rotuloOperacaoLista(int operacao);
// Receivables and payables carry a due date of their own.
bool operacaoAPrazo(int operacao);
bool ehModeloLancamento(int operacao);

// The payment forms offered when the shop registered none.
QStringList formasPagamentoPadrao();

// The columns of an existing entry that change money: without "Editar Lançamentos
// Financeiros" none of them may change. The direction and the payment form count too: they
// move the amount to another side or another group of the register's cash.
QStringList camposProtegidosLancamento();
// Which of those differ between the stored row and the edited one (money to the cent, dates
// to the second, texts trimmed).
QStringList camposProtegidosAlterados(const QVariantMap& gravado, const QVariantMap& editado);

// The save checks of a manual entry, in the form's order. Each failure names the field to
// focus; the register and the employee are asked for by the window before it gives up.
enum class CampoLancamento { Nenhum, Operacao, Caixa, Emissao, Vencimento, Funcionario, Categoria, Valor,
                             FormaPagamento, Descricao };
struct FalhaLancamento
{
    CampoLancamento campo = CampoLancamento::Nenhum;
    QString mensagem;
    explicit operator bool() const { return campo != CampoLancamento::Nenhum; }
};
FalhaLancamento validarLancamento(const QVariantMap& campos);

// The row as it is stored: category and payment form trimmed and upper-cased, the due date of
// anything but a receivable or payable equal to the issue date, money rounded.
QVariantMap normalizarLancamento(QVariantMap campos);

// The entry by id (any status); nothing when it does not exist or cannot be read.
std::optional<QVariantMap> carregarLancamento(const QString& id, QString* erro = nullptr);
// The same read on db (inside a transaction of the caller).
std::optional<QVariantMap> carregarLancamento(const QSqlDatabase& db, const QString& id, QString* erro);

// The checks of gravarLancamento, for a window that posts the row itself.
bool podeGravarLancamento(const QVariantMap& campos, QString* erro = nullptr);

// Writes a manual entry after validarLancamento: insert for a new id, update for an existing
// one; stamped. On an existing entry, a change of a protected column without the right is
// refused, and so is a change to an opening or closing or to a removed entry. New entries and
// entries moved to another register are refused unless the register can take them (an open
// register for credits, debits and term entries; for transfers the source must be open).
// False with the reason in erro (a message for the user).
bool gravarLancamento(const QVariantMap& campos, QString* erro = nullptr);
// Entries that make one document (a payment and the change handed back): each checked as
// gravarLancamento checks it, then all written in one transaction. On any failure none is
// written (erro holds the reason).
bool gravarLancamentos(const QList<QVariantMap>& campos, QString* erro = nullptr);

// The settling entries of a term entry: the active rows pointing to it, with the employee's
// name as funcionarionome, newest first.
ConsultaSQL consultaQuitacoes(const QString& lancamentoId);
// Settled amount of the entry (the sum above); nothing on a database error.
std::optional<double> valorQuitado(const QString& lancamentoId, QString* erro = nullptr);
// Settled: the settled amount reaches the entry's value.
bool lancamentoQuitado(double valor, double quitado);
