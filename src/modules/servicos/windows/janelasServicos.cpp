/*
 * Registers one factory per window name, so that other parts can open these windows without
 * knowing their classes. A factory runs at opening time, not at registration: it creates the
 * window under the given parent, copies the presets the window understands into its fields and
 * returns it unshown. The caller then runs it and decides how long it lives. The third argument is
 * unused by all the factories here.
 */
#include "modules/servicos/windows/janelasServicos.h"

#include "core/ganchos.h"
#include "core/records/statusRegistro.h"
#include "core/text/codigos/funcaoUUID.h"
#include "modules/servicos/agenda/windows/uAgendaPesquisa.h"
#include "modules/servicos/atendimentos/windows/uChamadosFormulario.h"
#include "modules/servicos/atendimentos/windows/uChamadosPesquisa.h"
#include "modules/servicos/contratos/windows/uContratosPesquisa.h"
#include "modules/servicos/atendimentos/windows/uHorariosPesquisa.h"
#include "modules/servicos/os/windows/uOsPesquisa.h"
#include "modules/servicos/contratos/windows/uProjetosPesquisa.h"
#include "modules/servicos/tarefas/windows/uTarefasPesquisa.h"

void registrarJanelasServicos()
{
    // Takes no presets, like the task, service order, ticket search and appointment factories:
    // whatever the caller passes in the map is ignored.
    ganchosMenu().registrarJanela(QStringLiteral("TformHorariosPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformHorariosPesquisa(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformTarefasPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformTarefasPesquisa(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformOsPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformOsPesquisa(pai);
                                   });
    // Also the pickers of the entry form and the entry templates ("modoPesquisa": 1).
    ganchosMenu().registrarJanela(QStringLiteral("TformContratosPesquisa"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformContratosPesquisa(pai);
                                       // Without the preset the window opens in the register mode.
                                       // The field is set before the window is returned, so it is
                                       // in place when the caller runs it.
                                       j->modoPesquisa = p.value(QStringLiteral("modoPesquisa"), kModoPesquisaCadastro).toInt();
                                       return j;
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformProjetosPesquisa"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformProjetosPesquisa(pai);
                                       // Same rule as for contracts: a picker has to pass
                                       // modoPesquisa itself, otherwise it gets the register mode.
                                       j->modoPesquisa = p.value(QStringLiteral("modoPesquisa"), kModoPesquisaCadastro).toInt();
                                       return j;
                                   });
    // "Abrir Chamado..." opens a new ticket.
    ganchosMenu().registrarJanela(QStringLiteral("TformChamadosFormulario"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformChamadosFormulario(pai);
                                       // A true novoId wins over any id in the map and gives the
                                       // ticket a fresh id. Otherwise the given id is used, so
                                       // {"id": "A1"} opens on A1, and a map with neither key
                                       // leaves the id empty.
                                       j->id = p.value(QStringLiteral("novoId")).toBool()
                                                   ? novoId()
                                                   : p.value(QStringLiteral("id")).toString();
                                       return j;
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformChamadosPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformChamadosPesquisa(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformAgendaPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformAgendaPesquisa(pai);
                                   });
}
