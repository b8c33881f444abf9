#pragma once
#include "core/data/filtroSQL.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The order-tab service screen's data: the open sales of the selected company (tab, counter
// and queue-number sales alike: status 0, tipo 0) and the commands that start, open or cancel
// them. Online orders still waiting (status 10) are not open sales.

enum class OrdemComandas { Comanda, Abertura };

// The card list: the open sales of the company with the columns the cards and the filter use
// (id, comanda, identificacao, abertura, fechamento, total) plus
// "tempo" (the opening), "comercioid", "pessoanome", "funcionarionome" (the active person's
// name), "comandabarras" (the barcode of the company's active card of that number) and
// "naoimpresso": 1 as soon as a ticket of the sale failed or is held by a printer that does not
// answer (the moment the waiter's phone is told), or when a line a waiter's phone sent (Zambrel,
// Velmora) still waits for its production ticket kSegundosProducaoNaoImpressa after it was
// written (no server printed it: the kitchen did not get it); lines typed here wait for the
// user to send them to production and mark nothing.
inline constexpr int kSegundosProducaoNaoImpressa = 60;
ConsultaSQL consultaComandasAbertas(const QString& empresaId, OrdemComandas ordem);

// The first open sale on that tab number, empty when there is none, or on a database error
// (its text in erro). qualquerTipo: the first open document of any kind on the tab (the
// self-service station adds to whatever is open there).
QString comercioAbertoNaComanda(const QSqlDatabase& db, const QString& empresaId, int comanda, QString* erro = nullptr,
                                bool qualquerTipo = false);

// The tab number after the highest one of the company's open sales; 1 without one.
int proximaComanda(const QSqlDatabase& db, const QString& empresaId);

// An open sale on every active card of the company that has none yet, in one transaction.
// Answers how many were started, -1 on a database error (erro set, nothing written).
int iniciarTodasComandas(const QSqlDatabase& db, const QString& empresaId, const QString& funcionarioId,
                         const QString& imovelId, QString* erro = nullptr);

// Cancels the sales with these ids together with their financial entries and stock
// movements, all in one transaction: none of them is cancelled when one fails. Only those
// still open on their row taken in that transaction are cancelled; each one left (finished,
// invoiced or cancelled by another station since the ids were read, or gone) goes into mantidas
// with its tab and why, for the caller to tell.
bool cancelarComerciosComLancamentos(const QSqlDatabase& db, const QStringList& ids, QString* erro = nullptr,
                                     QStringList* mantidas = nullptr);

// What became of a sale that should leave no record ("Venda Sem Registro...").
enum class ResultadoSemRegistro {
    Descartada, // the sale window kept nothing
    Cancelada,  // the sale, its entries and its stock movements are cancelled
    Mantida,    // finalised, paid or invoiced in the window: kept as it is (motivo says why)
    Falhou,     // a database error (motivo)
};
// Takes back the sale the window left: cancels it with its entries and stock movements, unless
// it was finalised, has active payments or an invoice, which are never silently undone.
ResultadoSemRegistro encerrarVendaSemRegistro(const QSqlDatabase& db, const QString& comercioId, QString* motivo = nullptr);
