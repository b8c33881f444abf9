#pragma once
#include "core/records/funcaoExcluirLinha.h"
#include "finance/lancamentos/funcaoLancamentos.h"

// Entries written while other stations work the same register.
//
// gravarLancamento and gravarLancamentos take, inside the write's transaction, the register a
// new entry goes to (for a transfer, the one it leaves; travarCaixa) and require it open
// there, so an entry never lands in a register another station has just closed. With
// EmissaoLancamento::Agora (a payment made now, at the counter or a terminal) the entry's
// emissao is the database server's time, read after the register was taken, and later than
// the register's latest opening or closing: the entry belongs to exactly the period that is
// open when it commits, whatever the station's clock says.
enum class EmissaoLancamento { Informada, Agora };
// The due date of an entry that is not a term one: its day of issue, or (an instalment series
// of credits or debits) the one the entry carries.
enum class VencimentoLancamento { DaOperacao, Proprio };
// These two write what a person typed (the entry form, the prepaid balance form): entries that
// receive for a sale never take more than it owes when they are written (conferirDevidoVenda).
// recusa, when given, receives that refusal apart from a failure of the write (told as it is).
bool gravarLancamento(const QVariantMap& campos, QString* erro, EmissaoLancamento emissao, QString* recusa = nullptr);
bool gravarLancamentos(const QList<QVariantMap>& campos, QString* erro, EmissaoLancamento emissao,
                       QString* recusa = nullptr);

// The same write for a caller that writes the entries in a transaction of its own, with the
// rest of its document (a quick sale with its lines): each entry checked as gravarLancamento
// checks it, the registers taken and required open, with Agora their emissao set (and the due
// date of those that are not term entries), then written, all on db. A conflict with another
// station is left in erro for Transacao; the caller rolls back on false.
bool gravarLancamentos(const QSqlDatabase& db, const QList<QVariantMap>& campos, EmissaoLancamento emissao,
                       QString* erro = nullptr, VencimentoLancamento vencimento = VencimentoLancamento::DaOperacao);

// Cancelling an entry (status -1) or removing a cancelled one (-2), with what goes with it, in
// db's transaction: the change ("TROCO") handed back with a cash payment goes with the
// payment, and the credits that settled a receivable go back to the customer as credit
// ("credito-fiados") when the receivable goes. False with erro.
bool alterarStatusLancamento(const QSqlDatabase& db, const QString& id, int novoStatus, QString* erro = nullptr);
// The removal of an entry from a list, for excluirLinha: the right "Excluir Lançamentos
// Financeiros", the label "Lançamento" and the write above.
OpcoesExcluirLinha opcoesExcluirLancamento(const QString& id, int novoStatus = kStatusLancamentoRemovido,
                                           const QString& verbo = QStringLiteral("excluir"));
