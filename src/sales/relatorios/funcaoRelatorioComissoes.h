#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QString>

// The commission of each employee over a period, three ways: on the credits they booked (the
// company's percentage, stored on each entry), on the lines they launched in finalised sales
// (each item's percentage, stored on the line), and their share of the service fee of those
// sales, in proportion to the value of their lines (a sale without subtotal shares nothing).
//
// The period runs from the first day at 00:00:00 to the last at 23:59:59, bound as date-times.
// With a company, only that company's entries and sales count.

// Per employee: funcionarioid, nome, comissao.
ConsultaSQL consultaComissoesLancamentos(const QDate& inicio, const QDate& fim, const QString& empresaId);
// Per employee: funcionarioid, nome, comissao.
ConsultaSQL consultaComissoesItens(const QDate& inicio, const QDate& fim, const QString& empresaId);
// Per employee: funcionarioid, funcionarionome, servicosporitens; by name.
ConsultaSQL consultaComissoesTaxaServico(const QDate& inicio, const QDate& fim, const QString& empresaId);

// The printed title of a page: "<COMPANY> - COMISSÕES POR ITENS DE 01/03/2025 ATÉ 31/03/2025".
enum class PaginaComissoes { Lancamentos, Itens, TaxasServicos };
QString tituloRelatorioComissoes(PaginaComissoes pagina, const QString& empresaNome, const QDate& inicio,
                                 const QDate& fim);
