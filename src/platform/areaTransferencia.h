#pragma once
#include <QString>

// Clipboard text of the desktop session (needs a GUI application object).
void copiarTextoAreaTransferencia(const QString& texto);
QString lerTextoAreaTransferencia();
