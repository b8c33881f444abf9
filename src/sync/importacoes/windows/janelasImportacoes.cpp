/*
 * Gives the menu hooks a factory for each import window, keyed by a string equal to the window's
 * class name.
 */
#include "sync/importacoes/windows/janelasImportacoes.h"

#include "core/ganchos.h"
#include "sync/importacoes/windows/uImportarColagem.h"
#include "sync/importacoes/windows/uImportarListas.h"
#include "sync/importacoes/windows/uImportarXML.h"

namespace {
template <typename Janela>
void registrar(const char* nome)
{
    // The arguments map and the third widget go unused; each call allocates a fresh window and
    // passes pai as its parent.
    ganchosMenu().registrarJanela(QLatin1String(nome), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new Janela(pai);
    });
}
}

void registrarJanelasImportacoes()
{
    registrar<TformImportarXML>("TformImportarXML");
    registrar<TformImportarPessoasEnderecos>("TformImportarPessoasEnderecos");
    registrar<TformImportarItensCompleto>("TformImportarItensCompleto");
    registrar<TformImportarPessoas>("TformImportarPessoas");
    registrar<TformImportarCategoriaItens>("TformImportarCategoriaItens");
    registrar<TformImportarItens>("TformImportarItens");
}
