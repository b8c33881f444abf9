#pragma once

// The gatehouse search in the main menu.
void registrarJanelasPortaria();
