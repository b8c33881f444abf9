#pragma once
#include "core/data/filtroSQL.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The review of one opening or closing: the entry, the automatic transfers it put into the
// register's general register, and their confirmation by a person linked to that general
// register (or the administrator). A transfer counts in balances only once confirmed.

struct FechamentoRevisao
{
    QString id;
    QString caixaId;
    QString caixaNome;
    QString caixaGeralId;
    QString caixaGeralNome;
    QString funcionarioNome;
    QString categoria;
    QString descricao; // the closing report as stored
    double valor = 0;
    QDateTime emissao;
};
std::optional<FechamentoRevisao> carregarFechamentoRevisao(const QString& fechamentoId, QString* erro = nullptr);

// The end of the transfer window of an entry at dataAbertura: one second after the register's
// first closing from that moment on, or now while it is still open.
QDateTime obterDataUltimoFechamento(const QString& caixaId, const QDateTime& dataAbertura);

// The transfers of the reviewed entry: those into the general register from this register
// (an opening's period holds no other register's transfers), not removed, from one second
// before the entry to the end above; unconfirmed first, then by payment form.
ConsultaSQL consultaTransferenciasFechamento(const FechamentoRevisao& f);

// Whether the logged employee may change what this closing put into its general register (a
// link to that register); false with "Você não tem permissões para modificar o caixa geral."
bool podeAlterarCaixaGeral(const FechamentoRevisao& f, QString* erro = nullptr);

// Confirms the given transfers (all of them when ids is empty) in one transaction, after the
// link check with the general register; answers how many were confirmed, -1 when refused or
// failed (erro holds the user's message).
int confirmarTransferenciasFechamento(const FechamentoRevisao& f, const QStringList& ids, QString* erro = nullptr);

// "Considerar Saldo Conferido" / "Considerar Saldo Real": a change of how closings move cash, so
// it needs the right to register cash registers. False with the message when refused.
bool alterarSaldoConferido(bool conferido, QString* erro = nullptr);
