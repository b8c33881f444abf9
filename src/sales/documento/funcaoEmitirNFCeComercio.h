#pragma once
#include "sales/documento/funcaoDocumentoVenda.h"

#include <functional>

// The NFC-e (model 65) of a sale, as the counter issues it: the sale finished by the channel's
// own step (finalizar; empty: a sale that is not open is only issued) and its invoice issued,
// through the one sequence every channel takes (finalizarComNotaFiscal).
ResultadoNotaFiscal emitirNFCeComercio(QWidget* pai, const QString& comercioId, std::function<bool(int modeloNota)> finalizar);
