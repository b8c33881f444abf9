#include "modules/servicos/windows/janelasServicos.h"

#include "core/ganchos.h"
#include "modules/servicos/windows/uOsPesquisa.h"
#include "modules/servicos/windows/uTarefasPesquisa.h"

void registrarJanelasServicos()
{
    ganchos().menu.registrarJanela(QStringLiteral("TformTarefasPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformTarefasPesquisa(pai);
                                   });
    ganchos().menu.registrarJanela(QStringLiteral("TformOsPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformOsPesquisa(pai);
                                   });
}
