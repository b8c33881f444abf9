#pragma once
#include <QString>

class QWidget;

// A search window that an upper module registered under its name (ganchosMenu()), opened as a
// picker: picker mode on, shown modally and freed. The picked id, empty when none was picked
// or nobody registered the window.
QString escolherNaJanelaRegistrada(QWidget* pai, const QString& nome);
// Whether the window is there to pick from (its box stays disabled otherwise).
bool janelaEscolhaRegistrada(const QString& nome);
