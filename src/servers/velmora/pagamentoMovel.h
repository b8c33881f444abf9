#pragma once
#include "servers/velmora/paginaMovel.h"

#include <httplib.h>

#include <QString>

// Payment of a tab from the waiters' pages.
//
// GET /pagamento?id=<sale>: the open sale of the selected company with its lines and their
// production state, its totals, what was received, and for a user holding "Receber Valores
// A Vista do Móvel" the form that records a payment. A closed, cancelled or other company's
// sale answers "Esta negociação já foi finalizada!".
//
// POST /pagamentoconfirmar (fields "caixaid", "id", "f", "v", the form token and the entry's
// id "lid", each read by name): one entry of the sale, written through the entry rules (the
// register taken and required open in the write's transaction), and the sale closed in the
// same transaction when the payment completes it (fecharVendaPagaNaTransacao, five cents of
// tolerance, the remainder booked as the sale's rounding). Nothing is written unless the sale
// is open and of the selected company, the register is open, of the company and one the user
// is linked to (the administrator may use any), the form is one the page offers ("PRAZO"
// only with "Receber Valores A Prazo do Móvel") and the amount is above zero; the waiter is
// told why. The payment runs under the tab's lock, so it never closes a sale while an order
// for it is being written. A form sent twice (the phone's back button) books once.

// The register choice of the form: the open registers the user is linked to (every open
// register of the company for the administrator); the only one preselected.
QString movelGerarHTMLCaixaSelect(const UsuarioMovel& usuario);

QString movelPaginaPagamento(const QString& comercioId, const UsuarioMovel& usuario);

QString movelConfirmarPagamento(const httplib::Request& req, const UsuarioMovel& usuario, const QString& enderecoCliente);
