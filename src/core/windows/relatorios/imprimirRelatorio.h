#pragma once
#include "core/reports/funcaoRelatorio.h"

#include <QString>

class QPrinter;
class QWidget;

// Renders a report (funcaoRelatorio.h) with QTextDocument onto printer pages: the page header
// on top and the page footer at the bottom of every page, the body paginated between them.

// Page size, orientation and margins of the report on the printer.
void configurarPaginaRelatorio(const RelatorioPronto& r, QPrinter* impressora);
// Paints every page; false when the printer could not be opened.
bool desenharRelatorio(const RelatorioPronto& r, QPrinter* impressora);
// Only pages primeira to ultima (counting from 1; ultima 0: to the end).
bool desenharRelatorio(const RelatorioPronto& r, QPrinter* impressora, int primeira, int ultima);
// Number of pages the report takes on that printer.
int contarPaginasRelatorio(const RelatorioPronto& r, QPrinter* impressora);
// The width the body takes laid out across that printer's page, in its pixels: more than the
// page's printable width only when some text cannot wrap (a long word in a narrow column);
// such a body is printed smaller, never cut at the edge.
double larguraCorpoRelatorio(const RelatorioPronto& r, QPrinter* impressora);

// Saves the report as a PDF file. False with a message in Portuguese in erro.
bool salvarRelatorioPDF(const RelatorioPronto& r, const QString& caminho, QString* erro = nullptr);
// Asks for a printer (the print dialog) and prints. False when cancelled or failed.
bool imprimirRelatorio(const RelatorioPronto& r, QWidget* pai);
