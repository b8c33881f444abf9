#pragma once
#include <QString>

#include <functional>

// The longest text a column keeps, for the record windows' fields. The column list lives in
// the schema library, above core; the program gives core its lookup at start-up
// (registrarTamanhoColunasSchema), so no window copies a size as a constant.

// (table, column) -> characters of a text column; 0 for a column without a limit of its own
// (numbers, dates, unknown names).
using FonteTamanhoColunas = std::function<int(const QString& tabela, const QString& coluna)>;

void definirFonteTamanhoColunas(FonteTamanhoColunas fonte);
// 0 when no lookup was given or the column has no text size.
int tamanhoColuna(const QString& tabela, const QString& coluna);
