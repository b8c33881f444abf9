/*
 * Fills the menu's window registry and the financial picker hook with functions that supply the
 * sales search and its report windows. Each runs only when its window is asked for, and the menu
 * ones return the window without showing it. Menu and picker share one search window, so neither
 * may count on the fields the other left in it; the report windows are made anew each time.
 */
#include "core/ganchos.h"
#include "core/windows/base/camposFormulario.h"
#include "sales/documento/windows/uComerciosPesquisa.h"
#include "sales/relatorios/windows/uComerciosRelatorios.h"
#include "sales/relatorios/windows/uItensMaisNegociados.h"
#include "sales/relatorios/windows/uItensNegociados.h"

#include <QVariantMap>

void registrarJanelasPesquisaVendas()
{
    // Every opener of the sales search shows the one kept window with its presets.
    ganchos().menu.registrarJanela(QStringLiteral("TformComerciosPesquisa"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       TformComerciosPesquisa* j = janelaComerciosPesquisa(pai);
                                       j->modoPesquisa = 0;
                                       // An absent titulo or tipo leaves what the kept window had,
                                       // while an absent status falls back to 0.
                                       if (p.contains(QStringLiteral("titulo")))
                                           j->titulo = p.value(QStringLiteral("titulo")).toString();
                                       if (p.contains(QStringLiteral("tipo"))) j->tipo = p.value(QStringLiteral("tipo")).toInt();
                                       j->statusAoMostrar = p.value(QStringLiteral("status"), 0).toInt();
                                       return j;
                                   });
    // The sale picker of the financial entry form: the previous type stays.
    ganchos().financeiro.escolherComercio = [](QWidget* pai) {
        TformComerciosPesquisa* j = janelaComerciosPesquisa(pai);
        const QString id = escolherNaPesquisa<TformComerciosPesquisa>(*j, [](TformComerciosPesquisa& p) {
            p.titulo = QStringLiteral("Negociações");
            p.statusAoMostrar = 0;
        });
        // The window outlives the pick, so its mode goes back to the 0 that the menu uses.
        j->modoPesquisa = 0;
        return id;
    };
    ganchos().menu.registrarJanela(QStringLiteral("TformItensNegociados"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformItensNegociados(pai);
                                       // Here tipo is text, not the number the search takes; when
                                       // absent it becomes an empty string.
                                       j->tipo = p.value(QStringLiteral("tipo")).toString();
                                       return j;
                                   });
    ganchos().menu.registrarJanela(QStringLiteral("TformItensMaisNegociados"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformItensMaisNegociados(pai);
                                   });
    ganchos().menu.registrarJanela(QStringLiteral("TformComerciosRelatorios"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformComerciosRelatorios(pai);
                                       j->tipo = p.value(QStringLiteral("tipo")).toString();
                                       return j;
                                   });
}
