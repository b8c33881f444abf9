/*
 * Fills the menu's table of window factories and a few shared hooks, so that callers can open
 * register windows by name or through a hook. A factory gets a parent, a map of presets and
 * perhaps an existing window, and hands back a window that it has preset but not shown. Presets
 * are read by text key, with a default where the key is absent. The item window is the one factory
 * here that takes up an existing window again; the others build a new one on every call.
 */
#include "registers/windows/janelasCadastros.h"

#include "core/ganchos.h"
#include "core/records/ganchosCadastros.h"
#include "registers/categorias/ganchosCategorias.h"
#include "core/reports/funcaoExportarRelatorio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/itens/planilhaXlsx.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/categorias/windows/uComplementosPesquisa.h"
#include "registers/categorias/windows/uComplementosVinculo.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/estoque/windows/uEstoquesPesquisa.h"
#include "registers/categorias/windows/uGruposPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/imoveis/windows/uOcupacoesTarifasPesquisa.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "registers/itens/windows/uItensPesquisa.h"

#include <QCheckBox>

#include <QPushButton>

#include <algorithm>

namespace {
// A window the menu opens without presets.
template <typename Janela>
GanchosMenu::CriarJanela semPredefinicoes()
{
    // The preset map and the existing window are ignored, so Janela needs no more than a
    // constructor that takes the parent.
    return [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new Janela(pai); };
}

// The hooks of the category window filled with the complement picker and the link window.
void registrarJanelasComplementos()
{
    // The picker's result goes straight back to whoever calls the hook; nothing is stored here.
    ganchosCategorias().escolherComplemento = [](QWidget* pai) { return escolherNaPesquisa<TformComplementosPesquisa>(pai); };
    // The three ids are set before exec(), which blocks until the dialog closes. The caller may
    // therefore reload its list as soon as the hook returns. The dialog lives on the stack and is
    // gone by then, so no pointer to it may be kept.
    ganchosCategorias().abrirVinculoComplemento = [](QWidget* pai, const QString& vinculoId, const QString& categoriaId,
                                              const QString& precoId) {
        TformComplementosVinculo v(pai);
        v.id = vinculoId;
        v.categoriaid = categoriaId;
        v.precoid = precoId;
        v.exec();
    };
}
}

// None of the lambdas registered here captures anything, so they can be called long after this
// function has returned. Keep it so: a captured local reference such as menu would dangle.
void registrarJanelasCadastros()
{
    registrarJanelasComplementos();
    // Held by reference: registering into a copy would leave the shared table empty.
    GanchosMenu& menu = ganchosMenu();
    menu.registrarJanela(QStringLiteral("TformCategoriasPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* janela = new TformCategoriasPesquisa(pai);
        // Both presets fall back to an empty string, which the window reports with a warning when
        // it is shown. The title is more than a caption: the window builds the names of the rights
        // it checks from it.
        janela->tipodecategoria = p.value(QStringLiteral("tipodecategoria")).toString();
        janela->titulo = p.value(QStringLiteral("titulo")).toString();
        return janela;
    });
    menu.registrarJanela(QStringLiteral("TformEmpresasPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* janela = new TformEmpresasPesquisa(pai);
        // The preset says whether the button is shown, the field whether it is hidden, hence the
        // negation. Without the key the value is true and ocultarSelecionar becomes false, so the
        // button is not hidden.
        janela->ocultarSelecionar = !p.value(QStringLiteral("btnSelecionar"), true).toBool();
        return janela;
    });
    menu.registrarJanela(QStringLiteral("TformImoveisPesquisa"), semPredefinicoes<TformImoveisPesquisa>());
    menu.registrarJanela(QStringLiteral("TformOcupacoesTarifasPesquisa"), semPredefinicoes<TformOcupacoesTarifasPesquisa>());
    // "Tipo" is the place of the use box: Todos, Entrega, Locação.
    menu.registrarJanela(QStringLiteral("TformComodosPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* janela = new TformComodosPesquisa(pai);
        // Without the key the window keeps the use it starts with. A number outside the range is
        // pulled to its nearest end before the cast, so 5 becomes 2 and -1 becomes 0, and text
        // that is no number counts as 0.
        if (p.contains(QStringLiteral("Tipo")))
            janela->definirUso(static_cast<UsoComodo>(std::clamp(p.value(QStringLiteral("Tipo")).toInt(), 0, 2)));
        janela->btnGerarVarios->setVisible(p.value(QStringLiteral("btnGerar"), true).toBool());
        return janela;
    });
    menu.registrarJanela(QStringLiteral("TformPessoasPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* janela = new TformPessoasPesquisa(pai);
        // A missing key gives 0, the ordinary list of people; 1 opens the credit-sale accounts.
        janela->modoFiados = p.value(QStringLiteral("modoFiados"), 0).toInt();
        return janela;
    });
    menu.registrarJanela(QStringLiteral("TformGruposPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* janela = new TformGruposPesquisa(pai);
        janela->tipo = p.value(QStringLiteral("tipo"), 0).toInt();
        janela->titulo = p.value(QStringLiteral("titulo")).toString();
        return janela;
    });
    // The stock of the program's selected property; the window shows its name on show.
    menu.registrarJanela(QStringLiteral("TformEstoquesPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* janela = new TformEstoquesPesquisa(pai);
        // The property is read when the window is created. Without the preset imovelid keeps the
        // value the window gave it.
        if (p.value(QStringLiteral("imovelDaSessao")).toBool()) janela->imovelid = lerSessao(&TSessaoGlobal::imovelId);
        return janela;
    });

    // The person fields of the groups, properties and functions pick in the person register.
    ganchosCadastros().escolherPessoa = [](QWidget* pai) { return escolherNaPesquisa<TformPessoasPesquisa>(pai); };
    // The report preview's spreadsheet.
    gravadorPlanilhaRelatorio() = [](const QString& caminho, const QString& planilha, const QList<QStringList>& linhas,
                                     QString* erro) { return gravarPlanilhaXlsx(caminho, planilha, linhas, erro); };
    // Kept for the whole run: every use presets the same window again, as a picker's caller does.
    menu.registrarJanela(QStringLiteral("TformItensPesquisa"), [](QWidget* pai, const QVariantMap& p, QWidget* existente) -> QWidget* {
        // The cast gives null both for no window and for a window of another class; in either case
        // formItensPesquisa supplies one.
        auto* janela = qobject_cast<TformItensPesquisa*>(existente);
        if (!janela) janela = formItensPesquisa(pai);
        // Clearing comes before the presets, so that the values set below have the last word.
        if (p.value(QStringLiteral("limparFiltros")).toBool()) janela->limparFiltros();
        // These two are written on every call, even without a key, so that the mode of the
        // previous use does not carry over into this one.
        janela->modoPesquisa = p.value(QStringLiteral("modoPesquisa"), 0).toInt();
        janela->comerciotipo = p.value(QStringLiteral("comerciotipo"), -1).toInt();
        for (QCheckBox* c : {janela->CheckProdutos, janela->CheckServicos, janela->CheckComplementos, janela->CheckInsumos,
                             janela->CheckItensPatrimoniais}) {
            // The box's object name is the key: the name alone sets the tick, the name with
            // ".enabled" sets whether the user may change it. A box without keys keeps its state.
            // A disabled box can still be ticked from code, so a caller can fix a choice and lock
            // it.
            const QString nome = c->objectName();
            if (p.contains(nome + QStringLiteral(".enabled"))) c->setEnabled(p.value(nome + QStringLiteral(".enabled")).toBool());
            if (p.contains(nome)) c->setChecked(p.value(nome).toBool());
        }
        return janela;
    });
}
