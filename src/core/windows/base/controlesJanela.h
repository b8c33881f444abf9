#pragma once
#include <QList>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Controls that dialogs build the same way.

// A button with its objectName (empty: none) and caption. It is never auto-default: Enter acts
// on the focused control only (TformDialogoBase), so it clicks on Enter only with the focus.
QPushButton* botaoJanela(QWidget* pai, const QString& nome, const QString& legenda);
// A line of controls pushed to the right: a stretch, then the controls in order.
QHBoxLayout* linhaBotoesDireita(const QList<QWidget*>& controles);
// A read-only edit that shows a value of the window (its objectName nome).
QLineEdit* campoSomenteLeitura(QWidget* pai, const QString& nome);

// Mouse behaviours a window gives one of its controls without an event filter of its own. On a
// memo or a grid the clicks are watched on its viewport, where they land.

// A click on the control (any button, on its release) runs acao; the control does not see it.
void aoClicar(QWidget* controle, std::function<void()> acao);
// A double click on the control runs acao (it opens a picker, a folder, a file); the control
// still gets the double click afterwards (a line edit selects a word) unless engolir.
void aoDuploClique(QWidget* controle, std::function<void()> acao, bool engolir = false);
// A read-only edit or memo, shown for reading, that the user may still correct or annotate: a
// double click (with umClique, a single press too) makes it editable.
void liberarEdicaoAoClicar(QWidget* controle, bool umClique = false);
