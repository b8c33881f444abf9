#pragma once
#include <QString>

class QWidget;

// A main-menu command's window opened from another window (a register behind a picture on a
// record window), with the command's presets and right, modally, and freed afterwards. Kept
// windows of the main menu are not kept here: each opening is a new window.
// Whether the command's window is there (its hook registered).
bool comandoMenuDisponivel(const QString& item);
// False when the window is not there or the right was refused (its message shown).
bool abrirComandoMenu(QWidget* pai, const QString& item);
