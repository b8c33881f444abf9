#pragma once
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

// The small read-only tables of the line dialog and the half-and-half window: whole rows
// selected one at a time, no row numbers, the last column stretched.
QTableWidget* gradeSomenteLeitura(const QString& nome, const QStringList& titulos, QWidget* pai);

// Writes one row's texts, a cell each, from the first column.
void preencherLinhaGrade(QTableWidget* grade, int linha, const QStringList& textos);

// Money text for a cell or box; a value that cannot be shown leaves it empty.
QString moedaOuVazio(double valor);
