#pragma once

// The rental windows in the main menu: the search and a new rental.
void registrarJanelasLocacoes();
