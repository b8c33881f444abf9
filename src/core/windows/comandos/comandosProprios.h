#pragma once

class QWidget;

// Registers, in the main menu's table, the commands of the core that do work of their own
// (offline copy, local clean-ups, order-tab server, help pages) and the permission editor.
// Commands whose windows other modules build are registered by those modules.
// janela: the main window, parent of the save dialog.
void registrarComandosProprios(QWidget* janela);
