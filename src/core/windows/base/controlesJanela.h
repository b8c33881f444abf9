#pragma once
#include <QList>
#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// Controls that dialogs build the same way.

// A button with its objectName (empty: none) and caption. It is never auto-default: Enter acts
// on the focused control only (TformDialogoBase), so it clicks on Enter only with the focus.
QPushButton* botaoJanela(QWidget* pai, const QString& nome, const QString& legenda);
// A line of controls pushed to the right: a stretch, then the controls in order.
QHBoxLayout* linhaBotoesDireita(const QList<QWidget*>& controles);
// A read-only edit that shows a value of the window (its objectName nome).
QLineEdit* campoSomenteLeitura(QWidget* pai, const QString& nome);
// A page of abas with a box layout, added as it is made.
QWidget* novaPagina(QTabWidget* abas, const QString& titulo);
