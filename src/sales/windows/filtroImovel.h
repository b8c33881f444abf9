#pragma once
#include <QString>

class QAction;
class QWidget;

// The property filter of the sales searches and reports: a menu action that opens the property
// switcher and then names the chosen property on itself.

// The action's caption while no property is chosen.
inline constexpr const char* kLegendaFiltroImovel = "Filtro por Imóvel...";

// Opens the switcher; answers the chosen property's id (empty: none) and shows on acao
// "Imóvel: <name>", or kLegendaFiltroImovel when none was chosen.
QString escolherImovelDoFiltro(QWidget* pai, QAction* acao);
