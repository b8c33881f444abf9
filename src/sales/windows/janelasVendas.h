#pragma once
#include <QString>

class QWidget;
class TformComerciosFormulario;

// The sale document window is made once and kept for the life of the program; every opener
// (the menu, the order-tab and delivery screens, comercioAbrir) shows the same instance.
TformComerciosFormulario* janelaComercios(QWidget* pai = nullptr);

// Opens an existing document in the kept window (modal), then stamps it so what happened in the
// window goes to the cloud with the next upload.
void comercioAbrir(const QString& id);

// Registers the sale windows in ganchos().menu with the presets of the menu's commands.
void registrarJanelasVendas();
