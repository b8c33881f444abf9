/*
 * Lists the properties of the session's company, narrowed by owner, status and text, and in
 * switcher mode turns a pick into the program's selected property. The company box, the owner box,
 * the Enter key and the filter button all end in filtrarETrocar, which reloads the grid and, with
 * modoTroca at 1, picks a lone row. A switcher's pick goes through aoSelecionar, which checks the
 * right before it changes the selected property. The session's company and proprietarioid are the
 * state behind the query; the boxes only show them.
 */
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/records/ganchosCadastros.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/imoveis/funcaoImoveis.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisFormulario.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

TformImoveisPesquisa::TformImoveisPesquisa(QWidget* pai) : TformPesquisaBase(QStringLiteral("formImoveisPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Imóveis - Lista ::."));
    tituloCadastro = QStringLiteral("Imóveis");
    tabela = QStringLiteral("imoveis");
    rotuloRegistro = QStringLiteral("Imóvel");
    direitos.pesquisar = textoPermissao(Permissao::PesquisarImoveis);
    direitos.cadastrar = textoPermissao(Permissao::CadastrarImoveis);
    direitos.excluir = textoPermissao(Permissao::ExcluirImoveis);

    PesquisaCampo empresa;
    empresa.tabela = QStringLiteral("empresas");
    // The id is copied out before the local company window is destroyed at the end of the lambda.
    empresa.escolher = [](QWidget* janela) {
        TformEmpresasPesquisa empresas(janela);
        empresas.modoTroca = 1;
        empresas.exec();
        return empresas.itemSelecionado;
    };
    edEmpresa = new CampoPesquisa(empresa, painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    // The pick already switched the program's company; the list follows it.
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this] { filtrarETrocar(); });

    PesquisaCampo dono;
    dono.tabela = QStringLiteral("pessoas");
    dono.textoVazio = QStringLiteral("* Todos *");
    dono.escolher = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };
    edProprietario = new CampoPesquisa(dono, painelFiltros());
    edProprietario->setObjectName(QStringLiteral("edProprietario"));
    connect(edProprietario, &CampoPesquisa::idEscolhido, this, [this](const QString& id) {
        // Stored before the reload because consulta reads this member, not the box.
        proprietarioid = id;
        filtrarETrocar();
    });

    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Empresa:"), painelFiltros()));
    layoutFiltros()->addWidget(edEmpresa, 1);
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Proprietário:"), painelFiltros()));
    layoutFiltros()->addWidget(edProprietario, 1);
    criarFiltroTexto(QStringLiteral("Sua busca..."), 2);
    connect(edPesquisa, &QLineEdit::textChanged, this, [this](const QString& t) {
        // setText emits textChanged again, but that second pass finds the text already in capitals
        // and stops: "casa" becomes "CASA", and "CASA" changes nothing.
        if (t != t.toUpper()) edPesquisa->setText(t.toUpper());
    });
    connect(edPesquisa, &QLineEdit::returnPressed, this, &TformImoveisPesquisa::filtrarETrocar);
    criarFiltroStatus();
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, &TformImoveisPesquisa::filtrarETrocar);
    layoutFiltros()->addWidget(btnFiltrar);

    grade()->definirColunas({
        {"nome", QStringLiteral("Nome"), 250},
        {"zona", QStringLiteral("Localização"), 100},
        {"proprietarionome", QStringLiteral("Proprietário"), 200},
        {"valor", QStringLiteral("Valor Estimado"), 110, FormatoCampo::Moeda, Qt::AlignRight | Qt::AlignVCenter},
        {"descricao", QStringLiteral("Descrição"), 300},
    });
}

void TformImoveisPesquisa::definirModo()
{
    // The switcher picks like the picker.
    if (modoTroca == 1) modoPesquisa = kModoPesquisaSelecao;
}

ConsultaSQL TformImoveisPesquisa::consulta()
{
    // Both boxes are set again from the values the query uses, so they keep matching the rows when
    // the company or proprietarioid was changed outside them.
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    edProprietario->definirId(proprietarioid);
    FiltroImoveis f;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.proprietarioId = proprietarioid;
    f.status = statusFiltrado();
    f.texto = textoPesquisa();
    return consultaImoveis(f);
}

void TformImoveisPesquisa::showEvent(QShowEvent* e)
{
    TformPesquisaBase::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window. It must not start another automatic pick.
    if (e->spontaneous()) return;
    // After the base's right check and first load; the pick closes the window, so it waits
    // until the window's own loop runs.
    if (modoTroca == 1 && modelo()->linhas() == 1)
        QTimer::singleShot(0, this, [this] {
            // Both conditions are tested again because the window may have closed or its list
            // changed before the timer fires. With this as the timer's context, a destroyed window
            // drops the call.
            if (isVisible() && modelo()->linhas() == 1) selecionar();
        });
}

void TformImoveisPesquisa::filtrarETrocar()
{
    // The row count is read right after this call, so the new rows have to be in the model when
    // filtrar returns.
    filtrar();
    if (modoTroca == 1 && modelo()->linhas() == 1) selecionar();
}

bool TformImoveisPesquisa::aoSelecionar()
{
    if (modoTroca != 1) return true;
    // The switch changes what every sale and stock screen uses: never without the right.
    if (!verificarPermissao(direitos.pesquisar, true)) return false;
    // Id and name both come from the grid's current row, so the row must still be current here.
    selecionarImovel(idAtual(), valorSelecionado("nome").toString());
    return true;
}

std::unique_ptr<TformFormularioBase> TformImoveisPesquisa::criarFormulario(bool)
{
    // The form has this window as its Qt parent and a unique_ptr as its owner. Deleting it through
    // the pointer first takes it off the parent's child list, so the pointer must go before this
    // window does.
    return std::make_unique<TformImoveisFormulario>(this);
}

QString trocarImovel(QWidget* pai)
{
    // The selected property is changed in aoSelecionar during the pick, so a caller needs the
    // returned id only to know what was picked.
    return escolherNaPesquisa<TformImoveisPesquisa>(pai, [](TformImoveisPesquisa& p) { p.modoTroca = 1; });
}
