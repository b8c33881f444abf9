#pragma once
#include <QString>

class QWidget;
class TformComerciosFormulario;

// How the windows of the sales open the sale document window, without the sales' registration.
// The window is made once and kept for the life of the program; every opener (the menu, the
// order-tab and delivery screens, the sales search and reports) shows the same instance.
TformComerciosFormulario* janelaComercios(QWidget* pai = nullptr);

// Opens an existing document in the kept window (modal), then stamps it so what happened in the
// window goes to the cloud with the next upload.
void comercioAbrir(const QString& id);
