#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QList>
#include <QString>

// A person's trade: the person's documents of one type in a period with the ticked statuses,
// their lines and their entries (both for the whole person; the window shows those of the
// current document), and the lines report of the period.

struct FiltroComerciosPessoa
{
    QString pessoaId;
    int comerciotipo = 0;
    QDate inicio;
    QDate fim;
    QList<int> status; // 0 open, 1 finalised, -1 cancelled; none ticked lists nothing
};

ConsultaSQL consultaComerciosPessoa(const FiltroComerciosPessoa& f);
// Active lines of the person's documents of that type, with funcionarionome.
ConsultaSQL consultaItensPessoa(const QString& pessoaId, int comerciotipo);
// Active entries linked to the person's documents of that type.
ConsultaSQL consultaLancamentosPessoa(const QString& pessoaId, int comerciotipo);
// "Relatório (A4)": lines of the period (no ingredient lines) of documents of the selected
// company (or of none), with pessoanome and funcionarionome, newest change first.
ConsultaSQL consultaRelatorioItensPessoa(const FiltroComerciosPessoa& f);
