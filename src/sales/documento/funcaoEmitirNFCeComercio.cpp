/*
 * Issues a sale's NFC-e by filling a FinalizacaoComNota and handing it to finalizarComNotaFiscal,
 * whose result it returns.
 */
#include "sales/documento/funcaoEmitirNFCeComercio.h"

ResultadoNotaFiscal emitirNFCeComercio(QWidget* pai, const QString& comercioId, std::function<bool(int modeloNota)> finalizar)
{
    FinalizacaoComNota f;
    f.modelo = kModeloNFCe;
    f.finalizar = std::move(finalizar);
    return finalizarComNotaFiscal(pai, comercioId, f);
}
