#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

// A customer's prepaid balance. Recharges are entries of operacao 6 ("RECARGA DE SALDO"), the
// money the customer hands over, received on the register in its payment form like any credit.
// Spending the balance is an entry of operacao 1 "CONSUMO DE SALDO" (it pays a sale, so the
// sale counts it as paid), but no money moves: a register's balance leaves it out, so the
// recharge is counted once, when the money came in. An adjustment ("AJUSTE DE SALDO") corrects
// the balance, up (operacao 6) or down (operacao 1), and moves no money either.
//
// Balance = recharges and adjustments up - consumptions and adjustments down, of every
// company; the customer may spend the balance plus the person's limite.

inline constexpr const char* kCategoriaRecargaSaldo = "RECARGA DE SALDO";
inline constexpr const char* kCategoriaConsumoSaldo = "CONSUMO DE SALDO";
inline constexpr const char* kCategoriaAjusteSaldo = "AJUSTE DE SALDO";

enum class TfuncaoForm { tpIndefinido, tpRecarregar, tpConsumir, tpAlterar };

struct SaldoPessoa
{
    double saldoPessoaTotal = 0;
    double saldoPessoaUsado = 0;
    double saldoPessoaLimite = 0;
    double saldoPessoaRestante() const;
    // What the customer may still spend.
    double disponivel() const;
};
// The figures of the period: from inicio as given to the end of fim's day. Zeros on an error.
SaldoPessoa saldoCalcularPessoa(const QString& pessoaId, const QDateTime& inicio, const QDate& fim);

// The payment form and its details of the person's latest recharge (empty when none).
struct UltimaRecarga
{
    QString ultimaRecargaForma;
    QString ultimaRecargaDetalhe;
    QString ultimaRecargaCnpj;
};
UltimaRecarga saldoUltimaRecarga(const QString& pessoaId);

// The category a mode writes.
QString categoriaDoModo(TfuncaoForm modo);
// "Saldo Restante" of the form while amount is typed.
double saldoRestanteDoModo(TfuncaoForm modo, const SaldoPessoa& s, double valor);

// The description of a consumption that pays a sale: a heading with the sale's id and its
// lines, cut to 2499 characters.
QString saldoDescricaoComercio(const QString& comercioId);

// The balance form's checks, in its order.
enum class CampoSaldo { Nenhum, Valor, FormaPagamento, Descricao };
struct FalhaSaldo
{
    CampoSaldo campo = CampoSaldo::Nenhum;
    QString mensagem;
    explicit operator bool() const { return campo != CampoSaldo::Nenhum; }
};
struct EntradaSaldo
{
    TfuncaoForm modo = TfuncaoForm::tpIndefinido;
    QString valor;
    QString formaPagamento;
    QString descricao;
    double valorMaximo = 1000000;
};
FalhaSaldo validarSaldoPessoa(const EntradaSaldo& e, const SaldoPessoa& s);

// The row of the balance form, written whole (an existing lancamentoid is updated, which needs
// the right to edit entries when its amount changes). False with erro.
struct PedidoSaldo
{
    EntradaSaldo entrada;
    QString pessoaId;
    QString lancamentoId; // empty: a new one
    QString caixaId;
    int operacao = 6;
    QString comercioId;
    UltimaRecarga ultimaRecarga;
};
bool gravarSaldoPessoa(const PedidoSaldo& p, QString* erro = nullptr);

// The report's entries of the period: consumptions and/or recharges (both or neither: both).
ConsultaSQL consultaSaldoLancamentos(const QString& pessoaId, const QDateTime& inicio, const QDate& fim,
                                     bool recargas, bool consumos);
// The lines of the person's sales (open or finalised) added in the period.
ConsultaSQL consultaSaldoItens(const QString& pessoaId, const QDateTime& inicio, const QDate& fim);
// The person's oldest open sale of the selected company; empty when none.
QString comercioAbertoPessoa(const QString& pessoaId);
