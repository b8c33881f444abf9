/*
 * Ties the window name to a factory: each opening builds a new search under the given parent and
 * ignores the presets.
 */
#include "modules/servicos/windows/janelasHorarios.h"

#include "core/ganchos.h"
#include "modules/servicos/windows/uHorariosPesquisa.h"

void registrarJanelasHorarios()
{
    ganchos().menu.registrarJanela(QStringLiteral("TformHorariosPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformHorariosPesquisa(pai);
                                   });
}
