#include "sales/documento/funcaoEmitirNFCeComercio.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/uBanco.h"
#include "core/ganchos.h"
#include "core/mensagens.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"

bool emitirNFCeComercio(QWidget* pai, const QString& comercioId)
{
    const auto emitir = ganchos().vendas.emitirNotaFiscal.funcao();
    if (!emitir) {
        mensagens().avisar(QStringLiteral("Os documentos fiscais não estão disponíveis nesta instalação."));
        return false;
    }
    const QSqlDatabase db = formBanco().Banco();
    const int status = statusComercio(db, comercioId);
    if (status == -2) {
        mensagens().erro(QStringLiteral("Erro: \rNegociação: ") + comercioId + QStringLiteral(" não localizada!"));
        return false;
    }
    const bool emitida = emitir(pai, comercioId, kModeloNFCe);
    atualizarLinha(db, QStringLiteral("comercios"), comercioId, {}); // stamped for the upload; errors do not matter here
    return emitida;
}
