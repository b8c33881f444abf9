#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Item rentals (locacoes): an item lent or rented to a person by an employee, when it left,
// when it is due and when it came back, with the amounts agreed and received typed by hand
// (no sale, stock movement or entry comes of it).

inline constexpr int kLocacaoPendente = 0;
inline constexpr int kLocacaoDevolvida = 1;
inline constexpr int kLocacaoCancelada = -1;
inline constexpr int kLocacaoRemovida = -2;

// A new rental: the company and employee of the session, the person and item preset, left now.
QVariantMap valoresNovaLocacao(const QString& empresaId, const QString& usuarioId, const QString& pessoaId,
                               const QString& itemId, const QDateTime& agora);

enum class CampoLocacao { Nenhum, Pessoa, Item, Funcionario, DataLocacao, DataDevolucao };
struct RecusaLocacao
{
    QString mensagem;
    CampoLocacao campo = CampoLocacao::Nenhum;
    bool recusada() const { return campo != CampoLocacao::Nenhum; }
};
// The save's checks in their order, over the row's columns.
RecusaLocacao validarLocacao(const QVariantMap& campos);

enum class PrazoLocacao { Todos, Atrasados, NoPrazo };
enum class PagamentoLocacao { Todos, EmDebito, Pagos };
struct FiltroLocacoes
{
    QDate inicio, fim;          // of the moment of the rental, whole days
    QString empresaId;          // its own and the shared rentals; empty: every company's
    QString pessoaId, itemId;
    int status = kLocacaoPendente;
    PrazoLocacao prazo = PrazoLocacao::Todos;
    PagamentoLocacao pagamento = PagamentoLocacao::Todos;
    QDate hoje;                 // the database's date, for the due-date choice
};
// pessoanome, funcionarionome, itemnome and every column of the rentals, newest first.
//
// Due date: both choices compare the expected return, a moment, with the start of hoje:
// overdue before it, on time after it. Only a return expected at the very start of hoje is
// neither; one expected later today is on time.
ConsultaSQL consultaLocacoes(const FiltroLocacoes& f);

// The status "Excluir" gives a rental while the list shows rentals of that status: a pending
// or returned one is cancelled, a cancelled one is removed from every list.
int statusExclusaoLocacao(int statusListado);
