#include "registers/windows/janelasCadastros.h"

#include "core/ganchos.h"
#include "registers/windows/uCategoriasPesquisa.h"
#include "registers/windows/uEmpresasPesquisa.h"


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
}
