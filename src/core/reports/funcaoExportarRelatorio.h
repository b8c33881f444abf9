#pragma once
#include "core/ganchos.h"
#include "core/reports/funcaoRelatorio.h"

#include <QList>
#include <QString>
#include <QStringList>

// The other formats a report is saved in besides PDF. Each file is written whole or not at all.

// The rows of a report as a table: the titles of its printed columns, then one row of the
// shown texts per line.
QList<QStringList> tabelaRelatorio(const FonteRelatorio& fonte, const QList<ColunaRelatorio>& colunas);
// The report as one HTML page: its style, header, rows and footer (page numbers left out).
bool salvarRelatorioHTML(const RelatorioPronto& r, const QString& caminho, QString* erro = nullptr);
// The table as text: one line per row ending in CR LF, cells separated by tabs; a tab or a line
// break inside a cell becomes a blank.
bool salvarTabelaTexto(const QList<QStringList>& linhas, const QString& caminho, QString* erro = nullptr);

// The spreadsheet (.xlsx) writer, which lives above core: filled at start-up by the registers'
// windows; empty, the preview offers no spreadsheet. Writes one sheet with the rows (the first
// holds the titles); false with the reason in erro.
using GravarPlanilha = Gancho<bool(const QString& caminho, const QString& planilha, const QList<QStringList>& linhas,
                                   QString* erro)>;
GravarPlanilha& gravadorPlanilhaRelatorio();
