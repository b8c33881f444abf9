#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QDateEdit;
class QGridLayout;
class QWidget;

// The filter boxes of the farm, rental and gatehouse searches.

// A titled box of radios, one per text, ids in that order; marcado < 0 leaves none ticked
// (a choice that starts open). The box is the group's parent widget.
QButtonGroup* grupoRadios(QWidget* pai, const QString& titulo, const QStringList& textos, int marcado,
                          const QString& nome = QString());
// The box that holds the group's radios, for the caller's layout.
QWidget* caixaDoGrupo(QButtonGroup* grupo);

// The period of a search: "datainicial" and "datafinal" with their captions in row 0 and the
// edits in row 1 of the grid, from coluna on; a date picked in a calendar runs aoEscolher.
struct DatasFiltro
{
    QDateEdit* inicial;
    QDateEdit* final;
};
DatasFiltro criarDatasFiltro(QWidget* pai, QGridLayout* grade, int coluna, const QDate& inicial, const QDate& final,
                             const std::function<void()>& aoEscolher = {});
