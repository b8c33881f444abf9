/*
 * Turns a window name into a picked id: the registered creator builds the window in picker mode,
 * and the shared pick routine runs it.
 */
#include "core/windows/comandos/escolherRegistrada.h"

#include "core/ganchos.h"
#include "core/records/statusRegistro.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uPesquisaBase.h"

#include <memory>

QString escolherNaJanelaRegistrada(QWidget* pai, const QString& nome)
{
    const GanchosMenu::CriarJanela criar = ganchosMenu().janela(nome);
    if (!criar) return {};
    std::unique_ptr<QWidget> janela(criar(pai, {{QStringLiteral("modoPesquisa"), kModoPesquisaSelecao}}, nullptr));
    // A registered window of another type gives an empty id, and the unique_ptr still frees it.
    auto* pesquisa = qobject_cast<TformPesquisaBase*>(janela.get());
    if (!pesquisa) return {};
    return escolherNaPesquisa<TformPesquisaBase>(*pesquisa);
}

bool janelaEscolhaRegistrada(const QString& nome) { return static_cast<bool>(ganchosMenu().janela(nome)); }
