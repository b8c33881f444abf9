#pragma once
#include <QString>

// Prints the production tickets of the lines of a document not printed yet (one per
// production place), through the receipt printing (ganchosVendas().imprimirProducaoAutomatica)
// on the GUI thread: a caller on another thread (a server's request) waits for it. Called once
// for each set of new lines written, never per line. Nothing is reported to the caller: a
// failure or a missing printing module is logged (outside production) and the lines stay
// unprinted for the next call.
void impressaoAutomaticaPedido(const QString& comercioId);
