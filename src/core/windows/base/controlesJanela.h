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

// A double click on the control runs acao and is taken (a read-only box that opens its picker,
// a label that unlocks its field). With quando, only while it answers true; otherwise the
// control gets the double click as usual.
void aoClicarDuasVezes(QWidget* controle, std::function<void()> acao, std::function<bool()> quando = {});
// A click on the control (the button released over it) runs acao and is taken: a label that
// tells or reloads something.
void aoClicar(QWidget* controle, std::function<void()> acao);
