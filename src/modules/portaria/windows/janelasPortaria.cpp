/*
 * Registers with the menu hooks a factory that builds the gatehouse search under its class name
 * and uses only the parent widget.
 */
#include "modules/portaria/windows/janelasPortaria.h"

#include "core/ganchos.h"
#include "modules/portaria/windows/uPortariaPesquisa.h"

void registrarJanelasPortaria()
{
    ganchosMenu().registrarJanela(QStringLiteral("TformPortariaPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformPortariaPesquisa(pai);
                                   });
}
