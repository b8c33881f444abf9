#include "registers/windows/janelasCadastros.h"

#include "core/ganchos.h"
#include "registers/windows/uCategoriasPesquisa.h"
#include "registers/windows/uEmpresasPesquisa.h"
#include "registers/windows/uItensPesquisa.h"

#include <QCheckBox>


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
    // Kept for the whole run: every use presets the same window again, as a picker's caller does.
    menu.registrarJanela(QStringLiteral("TformItensPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget* existente) -> QWidget* {
        auto* janela = qobject_cast<TformItensPesquisa*>(existente);
        if (!janela) janela = formItensPesquisa(pai);
        if (p.value(QStringLiteral("limparFiltros")).toBool()) janela->limparFiltros();
        janela->modoPesquisa = p.value(QStringLiteral("modoPesquisa"), 0).toInt();
        janela->comerciotipo = p.value(QStringLiteral("comerciotipo"), -1).toInt();
        for (QCheckBox* c : {janela->CheckProdutos, janela->CheckServicos, janela->CheckComplementos, janela->CheckInsumos,
                             janela->CheckItensPatrimoniais}) {
            const QString nome = c->objectName();
            if (p.contains(nome + QStringLiteral(".enabled"))) c->setEnabled(p.value(nome + QStringLiteral(".enabled")).toBool());
            if (p.contains(nome)) c->setChecked(p.value(nome).toBool());
        }
        return janela;
    });
}
