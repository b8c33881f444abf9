/*
 * Gives the reused sale window its document id and clears leftovers before running it modally,
 * then stamps that document.
 */
#include "sales/windows/abridoresVendas.h"

#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/windows/uComerciosFormulario.h"

#include "core/windows/base/controlesJanela.h"

TformComerciosFormulario* janelaComercios(QWidget* pai) { return janelaUnica<TformComerciosFormulario>(pai); }

void comercioAbrir(const QString& id)
{
    TformComerciosFormulario* j = janelaComercios();
    j->id = id;
    // The stored type and subtype replace these for an existing document.
    j->tipo = 0;
    j->subtipo = 0;
    // The reused window would otherwise still hold the previous document's values.
    j->comanda.clear();
    j->identificacao.clear();
    j->exec();
    marcarComercioParaEnvio(id);
}
