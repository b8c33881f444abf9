/*
 * Plugs the farm module into two hook tables. The menu gets a factory for each search window under
 * a class name, and the sales module gets a function that runs the animal search and hands back an
 * id with a label.
 */
#include "modules/fazenda/windows/janelasFazenda.h"

#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/statusRegistro.h"
#include "modules/fazenda/windows/uAnimaisPesquisa.h"
#include "modules/fazenda/windows/uIncubacoesPesquisa.h"

void registrarJanelasFazenda()
{
    // "Animais...", "Lote de Animais..." and "Grupo de Animais..." (TipoLote preset), and the
    // picker of the entry form ("modoPesquisa": 1).
    ganchosMenu().registrarJanela(QStringLiteral("TformAnimaisPesquisa"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       // pai becomes the Qt parent and so deletes the window with
                                       // itself.
                                       auto* j = new TformAnimaisPesquisa(pai);
                                       j->modoPesquisa = p.value(QStringLiteral("modoPesquisa"), kModoPesquisaCadastro).toInt();
                                       // An entry without TipoLote lists all the kinds.
                                       j->definirTipoLote(p.value(QStringLiteral("TipoLote"), TformAnimaisPesquisa::Todos).toInt());
                                       return j;
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformIncubacoesPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformIncubacoesPesquisa(pai);
                                   });
    // texto may be null when the caller wants just the id. An animal named MIMOSA with codigo 12
    // reads "MIMOSA #12"; with no choice, both id and text are empty.
    ganchosVendas().escolherAnimal = [](QWidget* pai, QString* texto) {
        const QString id = escolherNaPesquisa<TformAnimaisPesquisa>(pai);
        if (texto)
            *texto = id.isEmpty() ? QString()
                                  : obterNomeID(QStringLiteral("animais"), QStringLiteral("nome"), id, QString()) + " #" +
                                        obterNomeID(QStringLiteral("animais"), QStringLiteral("codigo"), id, QString());
        return id;
    };
}
