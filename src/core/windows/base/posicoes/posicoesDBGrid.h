#pragma once
#include <QString>

class QMenu;
class QTableView;
class QWidget;

// Grid layouts of a window over a ModeloConsulta: column order, titles, widths and visibility,
// kept per program version in configs (see funcaoPosicoes.h). A missing, corrupt or
// unwritable file leaves the grid as designed; nothing here stops a window from closing.

// Column widths of the model's design, for a grid just given its model.
void aplicarLarguras(QTableView* grade);

// On close. False when the layout could not be written (nothing is shown).
bool salvarColunasDBGrid(QTableView* grade, QWidget* janela);
// On show. False when there was no usable layout.
bool carregarColunasDBGrid(QTableView* grade, QWidget* janela);

// Title click: sorts the rows in memory by the column's field, ascending, then descending on
// the next click of the same title, and moves to the first row. A closed or empty grid is
// left alone.
void ordenarDBGrid(QTableView* grade, int coluna);

// Fills the title menu of a grid with one ticked item per column and applies the shown and
// hidden columns stored for it. Columns whose field occurs in obrigatorios ("emissao, valor")
// cannot be hidden. Clicking an item shows or hides its column in this grid only and stores
// the choice.
void montarMenuColunas(QTableView* grade, QMenu* menu, const QString& obrigatorios);
// Stores the shown/hidden state of every column of the grid.
void salvarColunasVisiveis(QTableView* grade);
// Gives the grid a title menu (right click on the titles) built by montarMenuColunas.
QMenu* oferecerMenuColunas(QTableView* grade, const QString& obrigatorios);
