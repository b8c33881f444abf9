#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Stock is a log of movements per price ("estoques"). The balance of a price is its last count
// plus the entries and minus the exits since that count, all over one scope, and only active
// rows (status 1) count. The database keeps that balance per price and company as movements
// are written (schema/funcaoSaldosEstoque.h); the counter reads it from there.
//
// Every movement written or rewritten is stamped (dataupdate, sincronizado = 0), so a
// cancellation travels to the cloud like any other change.
//
// When two active counts of the same scope share the latest instant, the one with the greatest
// id is the count; the other is ignored. The stock position list applies the same rule.
//
// These routines run on the calling thread's main connection (formBanco().Banco()), so the
// servers call them from their worker threads as the desktop program does from its GUI thread.

inline constexpr int kOperacaoEntrada = 1;
inline constexpr int kOperacaoSaida = -1;
inline constexpr int kOperacaoContagem = 0;

inline constexpr int kStatusMovimentoAtivo = 1;
inline constexpr int kStatusMovimentoCancelado = -1;

// Where nothing was counted, the balance starts at this instant.
QDateTime inicioSemContagem();

// One movement.
struct MovimentoEstoque
{
    QString id;        // empty: a new movement
    QString empresaId; // empty: the selected company
    QString imovelId;  // "*": the selected property
    QString precoId;
    int operacao = kOperacaoEntrada;
    double quantidade = 0; // stored rounded to 3 places; positive, the sign comes from operacao
    double valor = 0;
    QString descricao;
    int status = kStatusMovimentoAtivo;
};

// Writes the movement under its id: inserts it, or overwrites the row that has that id. The
// time is now (local), the employee the logged one. False with the database's text in erro;
// nothing is shown.
bool gravarMovimentoEstoque(const QSqlDatabase& db, const MovimentoEstoque& m, QString* erro = nullptr);

// The same for the selected company, telling the user when it fails. An empty id asks for a
// new movement; imovelid "*" stands for the selected property.
bool movimentarEstoque(const QString& id, const QString& precoid, int operacao, double quantidade, double valor,
                       const QString& descricao, const QString& imovelid, int status);

// Turns the lines of a sale document into movements: one per stock-controlled line, under the
// line's id, in the document's company and property; active lines get the given status, the
// others keep their own. Quotes and purchase requests move nothing. The whole document is
// written in one transaction: on any failure nothing of it is written, the user is told and
// the answer is false (erro holds the reason). A document that does not exist is told too.
bool processarEstoque(const QString& comercioid, int status, QString* erro = nullptr);
// The same writes inside the caller's open transaction on db, for a status change that must be
// stored together with its stock pass. Tells the user nothing: on false (erro holds the
// reason) the caller rolls the whole transaction back.
bool processarEstoqueNaTransacao(QSqlDatabase& db, const QString& comercioid, int status, QString* erro = nullptr);

// The current balance of the price in the selected company (its rows and those without a
// company), over every property; 0 when the price's item is inactive, of another company or
// missing. Read from the kept balances (a few rows by key) when the database keeps them and
// they can answer, else summed as recontarSaldoEstoque does; kept prepared on the thread's
// connection. It reads the committed movements (a caller writing movements in a transaction
// asks after the commit). No value on a database error.
std::optional<double> obterSaldoEstoque(const QString& precoid, QString* erro = nullptr);
// The same balance summed from the movements since the last count, whatever is kept.
std::optional<double> recontarSaldoEstoque(const QString& precoid, QString* erro = nullptr);

// The server's plan of the balance query, to check that it walks the stock index.
QString planoSaldoEstoque(QString* erro = nullptr);

// The regional text of a quantity, as the descriptions of the movements write it ("2,5").
QString textoQuantidadeEstoque(double quantidade);
