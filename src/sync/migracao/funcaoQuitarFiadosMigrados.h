#pragma once
#include <QDateTime>
#include <QString>

#include <functional>

// After a migration a customer's credit-sale records are loose payments and debts of the same
// person. This tool spreads each loose migrated payment over that person's open receivables,
// oldest first (what is left becomes the customer's credit), and marks the payment processed
// (status -12) so that no later run applies it again.
//
// Only the migrated credit-sale payments are loose payments here: a credit entry of the
// "VENDAS A PRAZO" category without a document, a part number or a settled entry, as the
// migration writes them. Payments of ordinary sales are never touched.
//
// Works on this thread's main connection and refuses to run while a migration runs.

inline constexpr int kStatusPagamentoProcessado = -12;

// Every active person, by name. False with erro at the first failure; what was processed before
// stays processed.
bool quitarFiadosTodos(const std::function<void(const QString&)>& log, QString* erro = nullptr);
// The loose payments of one person, oldest first.
bool quitarFiadosPagamentos(const QString& pessoaId, const std::function<void(const QString&)>& log,
                            QString* erro = nullptr);
// One payment: cancels what an earlier run made from it, settles, marks it processed.
bool quitarFiadoPagamento(const QString& pessoaId, const QString& pagamentoId, const QDateTime& emissao, double valor,
                          const std::function<void(const QString&)>& log, QString* erro = nullptr);
