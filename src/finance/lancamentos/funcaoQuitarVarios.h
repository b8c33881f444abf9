#pragma once
#include "core/data/filtroSQL.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One amount paid by (or to) a person spread over the person's open receivables (operacao
// destino 1: credits) or payables (-1: debits) of every company, earliest due date first,
// equal due dates by earliest issue: one settling entry per entry it reaches, all written in
// one transaction.
//
// Every cent is placed: an amount equal to the open balance settles every entry it covers,
// the last one too however small; an amount above the open balance is refused, since nothing
// would hold its surplus.

inline constexpr int kQuitarReceber = 1;
inline constexpr int kQuitarPagar = -1;

// The operation of the entries a direction settles (2 for 1, -2 for -1).
int operacaoQuitada(int operacaodestino);

// The window's list: the person's open entries with valorquitado, in the allocation order.
ConsultaSQL consultaQuitarVarios(const QString& pessoaId, int operacaodestino);

// The parts of centavos over the open amounts (in cents), in their order: each entry gets
// what is open of it until the amount runs out.
QList<qint64> distribuirPagamento(const QList<qint64>& abertosCentavos, qint64 centavos);

// "50" then "%" on a balance of 80 gives 40: the settlement's percentage rule
// (valorPorPercentual) over the balance.
std::optional<double> valorPercentualSaldo(const QString& texto, double saldodevedor);

// The save checks after the register, in the window's order.
enum class CampoQuitarVarios { Nenhum, Saldo, Valor, Forma, Categoria };
struct FalhaQuitarVarios
{
    CampoQuitarVarios campo = CampoQuitarVarios::Nenhum;
    QString mensagem;
    explicit operator bool() const { return campo != CampoQuitarVarios::Nenhum; }
};
FalhaQuitarVarios validarQuitarVarios(double saldodevedor, const QString& valor, const QString& forma,
                                      const QString& categoria);

struct PedidoQuitarVarios
{
    QString pessoaId;
    int operacaodestino = kQuitarReceber;
    double valor = 0;
    QString formaPagamento;
    QString categoria;
    QString observacao;
    QString caixaId;
};
// Reads the open entries again and writes the settling entries in one transaction, dated by
// the server when they are booked (in the register's session open then). Answers
// the ids written; empty with erro (nothing written) on a refusal or a database error.
QStringList quitarVarios(const PedidoQuitarVarios& pedido, QString* erro = nullptr);
