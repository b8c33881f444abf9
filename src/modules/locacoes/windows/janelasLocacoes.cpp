/*
 * Registers two factories with the menu hooks, each under its class name, so the menu opens these
 * windows by name. The search ignores its parameters, while the form takes its record id from
 * them.
 */
#include "modules/locacoes/windows/janelasLocacoes.h"

#include "core/ganchos.h"
#include "core/text/codigos/funcaoUUID.h"
#include "modules/locacoes/windows/uLocacoesFormulario.h"
#include "modules/locacoes/windows/uLocacoesPesquisa.h"

void registrarJanelasLocacoes()
{
    ganchosMenu().registrarJanela(QStringLiteral("TformLocacoesPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformLocacoesPesquisa(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformLocacoesFormulario"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformLocacoesFormulario(pai);
                                       // A true novoId generates a fresh id and ignores the id
                                       // parameter. Otherwise id is used, and a missing one gives
                                       // an empty string.
                                       j->id = p.value(QStringLiteral("novoId")).toBool() ? novoId()
                                                                                           : p.value(QStringLiteral("id")).toString();
                                       return j;
                                   });
}
