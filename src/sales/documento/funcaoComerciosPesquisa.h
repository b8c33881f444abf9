#pragma once
#include "core/data/filtroSQL.h"
#include "sales/documento/funcaoComercioStatus.h"

#include <QDate>
#include <QString>

// The list of sale documents of one type over a period (sales, purchases, quotes, purchase
// requests, stock issues, productions) and the removal of a cancelled document from it. Every
// typed text and every id reaches the database as a bound value.

// The fiscal-invoice choice of the list.
enum class FiltroNotaFiscal { Todos, ComNota, SemNota };

struct FiltroComercios
{
    int tipo = 0;
    QDate inicio;
    QDate fim;
    QString empresaId; // empty: every company
    QString imovelId;
    // The status radio (0, 1 or -1); ignored while a code is searched, which finds every status.
    int status = 0;
    QString codigo; // part of the identification, tab or invoice number; the invoice key; the id's start
    QString pessoaid, entregadorid, funcionarioid;
    int entregaStatus = -1; // 0..3; -1: any
    int entregaTipo = -1;   // 0..2; -1: any
    FiltroNotaFiscal notaFiscal = FiltroNotaFiscal::Todos;
};

// The columns of the documents (all but the notes and delivery contacts) plus pessoanome,
// entregadornome, funcionarionome, statusnome,
// entregastatusnome and entregatiponome; removed documents never; newest closing first on the
// finalised list, else oldest opening first.
ConsultaSQL consultaComercios(const FiltroComercios& f);

// The printed list's footer: the row count and the sums of the money columns, right-aligned.
QString rodapeRelatorioComercios();

// Removes a cancelled document from the cancelled list (status -2), after the right "Cancelar
// Negociação" and the user's "yes". Its stock movements and entries are voided with it, in the
// same transaction, so nothing of a removed document still counts in stock or cash.
ResultadoComercio removerComercioCancelado(const QString& id);
