#pragma once
#include <QString>

class QComboBox;

// Choice lists of combo boxes from the category register and from the categories of the
// financial entries. A list is replaced only when the query gives at least one row, so a box
// keeps the fixed choices it was built with when the register has none. The text typed in an
// editable box (the record's value) stays.

// Active categories of the kind, by name; a database error is swallowed (the box keeps its
// list). For boxes bound to a record's field.
void carregarCategoriasDBComboBox(const QString& tipo, QComboBox* caixa);
// The same for a plain box; an error is told as "Aviso #87:" and its text.
void carregarCategoriasComboBox(const QString& tipo, QComboBox* caixa);
// Distinct categories of the selected company's active financial entries; an error is told.
void carregarCategoriasLancamentos(QComboBox* caixa);
