#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// The list of financial entries of the selected company: the statement of a period, the
// payables and receivables with their settled amounts, and the per-person totals. Every typed
// text and every id reaches the database as a bound value.

// The filters of the list, as its window shows them.
struct FiltroLancamentos
{
    // By due date (vencimento, whole days) or by issue time (emissao, with the two times).
    bool porVencimento = false;
    QDate inicio;
    QDate fim;
    QTime horaInicio = QTime(0, 0, 1);
    QTime horaFim = QTime(23, 59, 59);
    QString empresaId; // empty: every company
    // The operation codes ticked; none: every operation.
    QList<int> operacoes;
    QString caixaid; // the entry's register or the register a transfer left
    QString pessoaid, funcionarioid, contratoid, projetoid, itemid, animalid, comercioid;
    // A service order: the entries booked on it and on its documents (their ids).
    QString osid;
    QStringList osDocumentos;
    // Parts of texts (case and accents ignored); blank: no condition.
    QString categoria, formaPagamento, documento;
    // A part of the description, or of the entry's id.
    QString observacoes;
};

// The operation's name in the lists ('Contas a Receber', 'Desconhecido' ...) as an SQL
// expression over the entries aliased "l".
QString expressaoOperacaoNome();

// The WHERE conditions of the filters over the entries aliased "l" (also what the balance
// sheet receives).
FiltroSQL condicoesLancamentos(const FiltroLancamentos& f);
// Every column of the entries plus operacaonome, caixanome, pessoanome, funcionarionome and
// valorquitado (the sum of the active entries that settle each one), newest issue first.
ConsultaSQL consultaLancamentos(const FiltroLancamentos& f);
// The entries booked on one record (coluna names the entry's link column: "contratoid",
// "projetoid"), with the columns of consultaLancamentos, latest due date first, then latest
// issue: only the active ones, or every status when todosStatus.
ConsultaSQL consultaLancamentosDoVinculo(const QString& coluna, const QString& id, bool todosStatus);
// Every removed entry of every company, newest issue first.
ConsultaSQL consultaLancamentosExcluidos();

// The "Quitação" choice over the loaded rows.
enum class FiltroQuitacao { Nenhum, Todos, Pendente, Quitado };
// Pendente: receivables and payables not settled yet; Quitado: settled ones and every entry
// that is neither; Todos and Nenhum: every row.
bool passaFiltroQuitacao(FiltroQuitacao filtro, int operacao, double valor, double valorQuitado);

// The background of a row ("#D4EDC9"), empty for the grid's own: receivables and payables
// green once settled, blue while pending before their due date, red from it; credits green;
// debits and closings yellow.
QString corLinhaLancamento(int operacao, double valor, double valorQuitado, const QDate& vencimento,
                           const QDate& hoje);

// The money field the printed list totals: "valor" when exactly one of credits, debits,
// receivables and payables is ticked, and neither transfers nor closings; else empty.
QString campoTotalImpressaoLancamentos(const QList<int>& operacoes);

// The quick filters of the list, in menu order: the operations they tick, the "Quitação"
// choice, the period (months and days from today) and whether it runs by due date.
struct FiltroRapidoLancamentos
{
    QString nome;    // the menu item's name
    QString legenda; // its caption
    QList<int> operacoes;
    FiltroQuitacao quitacao;
    int mesesInicio, diasInicio, mesesFim, diasFim;
    bool porVencimento;
    QDate inicio(const QDate& hoje) const { return hoje.addMonths(mesesInicio).addDays(diasInicio); }
    QDate fim(const QDate& hoje) const { return hoje.addMonths(mesesFim).addDays(diasFim); }
};
const QList<FiltroRapidoLancamentos>& filtrosRapidosLancamentos();

// Per-person totals of one operation between two dates of the selected company: receivables
// and payables by due date with what was settled of them (credits settle receivables, debits
// payables) and what is left, credits and debits by issue date. One line per person (by id:
// two customers of the same name and phone stay apart), persons without a name left out,
// ordered by name. Fields: pessoaid, pessoanome, fone1, valortotal and, for receivables and
// payables, valorquitado and saldodevedor.
ConsultaSQL consultaSaldoPorPessoa(int operacao, const QDate& inicio, const QDate& fim, const QString& empresaId);
// "<COMPANY> - Relatório de CONTAS A RECEBER DE 01/03/2024 ATÉ 31/03/2024".
QString tituloSaldoPorPessoa(int operacao, const QString& empresaNome, const QDate& inicio, const QDate& fim);
// The report's columns: titles, fields, widths.
struct ColunaSaldoPorPessoa
{
    QString titulo, campo;
    int largura;
};
QList<ColunaSaldoPorPessoa> colunasSaldoPorPessoa(int operacao);
// The totals line under the rows (report template text with its sums).
QString rodapeSaldoPorPessoa(int operacao);
