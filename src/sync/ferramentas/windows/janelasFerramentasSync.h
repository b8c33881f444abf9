#pragma once

// The windows and actions in ganchosMenu() under the names the menu, the operations list and
// the start-up open.
void registrarJanelasFerramentasSync();
