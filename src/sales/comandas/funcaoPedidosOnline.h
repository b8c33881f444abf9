#pragma once
#include "core/data/filtroSQL.h"
#include "core/data/statusComercio.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// Orders that reached the database from outside the counter (the order pages, QR-code tabs,
// employees' phones, other workstations) wait with status 10 until a workstation accepts
// them (an ordinary open sale, 0) or refuses them (cancelled, -1).

// The waiting orders of every company, newest first, with "pessoanome".
ConsultaSQL consultaPedidosAguardando();

enum class DecisaoPedido {
    Gravada,   // the order took the new status here
    JaDecidido, // another workstation accepted, refused or removed it first: nothing changed
    Falhou,    // database error (erro)
};
// Accepts (novoStatus 0) or refuses (-1) a waiting order. The change is one conditional
// update, so of two workstations deciding at once exactly one gets Gravada. empresaId, when
// given, receives the order's company.
// An accepted order for a tab that already has an open sale is added to that sale (its lines
// move there, its totals follow, and the emptied order is kept cancelled with a note saying
// where it went); otherwise it becomes the open sale. vendaAceita receives the sale that holds
// its lines now, whose new lines are the ones to print. A refusal keeps its reason in "obs".
// Everything in one transaction.
DecisaoPedido decidirPedidoOnline(const QSqlDatabase& db, const QString& comercioId, int novoStatus,
                                  QString* empresaId = nullptr, QString* erro = nullptr, const QString& motivo = {},
                                  QString* vendaAceita = nullptr);

// The open sales of those companies with a line waiting for its production ticket (the lines
// the ticket of new lines prints, linhasProducaoNovasSQL), one id each, the oldest first.
// False on a database error.
bool comerciosComProducaoPendente(const QSqlDatabase& db, const QStringList& empresas, QStringList* ids,
                                  QString* erro = nullptr);

// Prints the production tickets of every sale comerciosComProducaoPendente lists, through
// ganchosVendas().imprimirProducaoAutomatica, telling each step to registrar (the monitor's
// log; lines without the time). modoDev adds the "nothing to print" line. False when a sale
// could not be printed or the list could not be read.
bool imprimirProducaoPendente(const QSqlDatabase& db, const QStringList& empresas, bool modoDev,
                              const std::function<void(const QString&)>& registrar);

// The seconds of the receive interval typed in the monitor: at least 5, and at least 60 in
// production mode.
int intervaloRecebimentoSegundos(int digitado, bool producao);
