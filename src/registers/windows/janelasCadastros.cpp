#include "registers/windows/janelasCadastros.h"

#include "core/ganchos.h"
#include "core/windows/base/camposFormulario.h"
#include "registers/windows/uCategoriasPesquisa.h"
#include "registers/windows/uEmpresasPesquisa.h"
#include "registers/windows/uPessoasPesquisa.h"


void registrarJanelasCadastros()
{
    GanchosMenu& menu = ganchos().menu;
    menu.registrarJanela(QStringLiteral("TformCategoriasPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* janela = new TformCategoriasPesquisa(pai);
        janela->tipodecategoria = p.value(QStringLiteral("tipodecategoria")).toString();
        janela->titulo = p.value(QStringLiteral("titulo")).toString();
        return janela;
    });
    menu.registrarJanela(QStringLiteral("TformEmpresasPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* janela = new TformEmpresasPesquisa(pai);
        janela->ocultarSelecionar = !p.value(QStringLiteral("btnSelecionar"), true).toBool();
        return janela;
    });
    // The person picker of the windows built before the person register.
    ganchos().cadastros.escolherPessoa = [](QWidget* pai) { return escolherNaPesquisa<TformPessoasPesquisa>(pai); };
}
