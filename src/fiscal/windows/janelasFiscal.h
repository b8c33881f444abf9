#pragma once

// Registers the fiscal windows the main menu opens.
void registrarJanelasFiscal();
