#pragma once
#include <QString>

// Asks the first top-level window of the program whose title is exactly titulo to close, and
// returns at once; nothing happens when there is none. One window per call.
void funcaoFecharJanelaPeloTitulo(const QString& titulo);
