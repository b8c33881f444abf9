#pragma once
#include "finance/caixas/funcaoCaixas.h"

#include <QSqlDatabase>

// A register changed by several stations at once: its row is taken inside the transaction
// that changes its money or its state, and a state is changed only from the one read there.

// Inside a transaction of db: the register's row, taken for the rest of the transaction, so
// that no payment, opening or closing of it by another station commits in between: a payment
// and a closing of one register never interleave, they follow in commit order. Another
// station holding the row, or having changed it since the transaction began, fails with a
// conflict (erroConflitoConcorrente): the caller runs its transaction again. Nothing when the
// register does not exist (erro empty) or on an error (erro set).
std::optional<DadosCaixa> travarCaixa(const QSqlDatabase& db, const QString& caixaId, QString* erro = nullptr);

// The register's latest active opening or closing up to agora on db (inside db's transaction
// when one is open); nothing when it has none; erro set on a database error.
std::optional<OperacaoCaixa> caixaUltimaOperacaoLancamento(const QSqlDatabase& db, const QString& caixaId,
                                                           const QDateTime& agora, QString* erro = nullptr);
// Whether the latest opening or closing allows the change: closing (abrir false) needs an
// opening as the latest entry; opening needs anything but an opening.
bool operacaoCaixaPermitida(const std::optional<OperacaoCaixa>& ultima, bool abrir);

// A repair of the register's status: sets it, with the register's row taken, only while the
// stored one is still statusAtual (what the caller read) and the latest opening or closing,
// read again there, calls for novoStatus, so a repair never undoes another station's opening
// or closing. False otherwise.
bool caixaAlterarStatus(const QString& caixaId, int novoStatus, int statusAtual);

// The message of a register that is closed (or removed) when money is booked to it.
QString mensagemCaixaNaoRecebe(const DadosCaixa& caixa);
// The rule for booking money to a register as it was read (carregarCaixa, travarCaixa, with
// that read's error in erroLeitura): it exists and is open. motivo holds the user's message
// otherwise (the read's error when there was one).
bool caixaRecebeLancamentos(const std::optional<DadosCaixa>& caixa, const QString& erroLeitura, QString* motivo);

// Removing a register ("Excluir" in the list): asks the right "Cadastrar Caixas" (its denial
// told) and a confirmation, then marks it removed (status -1) while it is still closed. An
// open register is never removed: it holds money and may be somebody's working register. A
// register that changed meanwhile is not touched. True when it was removed.
bool excluirCaixa(const QString& caixaId);
