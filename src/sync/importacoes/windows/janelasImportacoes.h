#pragma once

// Registers the import windows in ganchosMenu() under the names the menu's commands (and the
// item list's "Importar Lista Itens (Excel)...") open.
void registrarJanelasImportacoes();
