#pragma once
#include <QStringList>

class TformInicial;

// The program's file names: its usual one and the one it runs under, when it was renamed.
QStringList nomesDoPrograma();

// Wires the windows of the upper modules to the main window: the start-up's steps, the
// connection's dialogs and every window and action the menu's commands run.
void ligarJanelas(TformInicial& inicial);
