#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// What a column keeps, for the record windows' fields and the routines that write rows: the
// longest text, and the range of a number. The column list lives in the schema library, above
// core; the program gives core its lookups at start-up (registrarTamanhoColunasSchema), so no
// window copies a size or a range as a constant.

// (table, column) -> characters of a text column; 0 for a column without a limit of its own
// (numbers, dates, unknown names).
using FonteTamanhoColunas = std::function<int(const QString& tabela, const QString& coluna)>;

void definirFonteTamanhoColunas(FonteTamanhoColunas fonte);
// 0 when no lookup was given or the column has no text size.
int tamanhoColuna(const QString& tabela, const QString& coluna);

// (table, column) -> the column's type as the schema writes it ("decimal(15,2)",
// "integer DEFAULT 0"); empty for an unknown name.
using FonteTiposColunas = std::function<QString(const QString& tabela, const QString& coluna)>;

void definirFonteTiposColunas(FonteTiposColunas fonte);
// Empty when no lookup was given or the column is unknown.
QString tipoColuna(const QString& tabela, const QString& coluna);

// Whether a value fits the number column of that type, checked before it is written: a
// decimal(p,s) keeps, once rounded to its s places, less than 10^(p-s) either way; smallint,
// integer and bigint their binary range. The value must be a finite number, or a text that is
// one written with a point ("12.5"); any other text is refused rather than stored as 0.
// NULL and columns of other types always fit. Empty when the value fits, else a message for
// the user that names rotulo.
QString problemaValorTipo(const QString& tipo, const QVariant& valor, const QString& rotulo);
// The same for a column of the program's tables (the type from tipos, or from the lookup
// given at start-up); rotulo empty names the column.
QString problemaValorColuna(const QString& tabela, const QString& coluna, const QVariant& valor,
                            const QString& rotulo = {}, const FonteTiposColunas& tipos = {});
// The first problem among the values of a row about to be written to the table; empty when
// every value fits.
QString problemaValoresLinha(const QString& tabela, const QVariantMap& campos, const FonteTiposColunas& tipos = {});

// A date a person means for a document or an entry: from 1900 to 2100 (a year typed with two
// digits too few or too many lands outside).
bool dataNaFaixa(const QDate& data);
