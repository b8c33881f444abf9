#pragma once
#include "sales/documento/pagamento/funcaoComercioQuitacao.h"
#include "servers/comum/tokensServidor.h"

#include <httplib.h>

#include <QSqlDatabase>
#include <QString>

// Payments from the web app and the closing of a sale they pay.
//
// POST /set_lancamento: one payment of an open sale, {"id"?, "comercioid", "valor",
// "formadepagamento", "caixaid", "operacao" (1 paid now, 2 on the customer's account),
// "pessoaid" (the customer of an account payment)}; nothing else of the body is read. The row
// is built by the sale engine's payment rules (category, description, issue time of the
// database server, the register required open) with the login's employee, and the sale is
// closed in the same transaction when the payment completes it. Staff only, with "Receber
// Valores A Vista do Móvel" or "Receber Valores A Prazo do Móvel". A payment posted again with
// the id it already has (the phone retried) answers success without a second row. With
// "devido" (what the page showed as still owed) the payment is written only while the tab owes
// that now, its fee as the settings stand: else 409 with what it owes, nothing received.

// A sale closes when it is paid (fecharVendaPagaNaTransacao) with the counter's own tolerance
// (kToleranciaQuitacaoBalcao): ten cents.
using FechamentoZambrel = FechamentoVendaPaga;
// In a transaction of its own, under the sale's lock; the receipt goes to the print queue when
// "Imprimir Cupom ao Finalizar?" is ticked. False with erro on a database error.
bool funcaoComercioFinalizar(const QString& comercioId, FechamentoZambrel* r = nullptr, QString* erro = nullptr);

void usetLancamento(const httplib::Request& req, httplib::Response& res);
