/*
 * Lists the groups of one kind for the company selected in the session and opens the group form on
 * them. The caller sets tipo and titulo before showing the window: aoMostrar derives the names of
 * the rights from the title, consulta filters by the kind, and criarFormulario hands both on to
 * the form. Changes in the company field and Enter in the search text lead to filtrar.
 */
#include "registers/categorias/windows/uGruposPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/categorias/funcaoGrupos.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/categorias/windows/uGruposFormulario.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TformGruposPesquisa::TformGruposPesquisa(QWidget* pai) : TformPesquisaBase(QStringLiteral("formGruposPesquisa"), pai)
{
    tabela = QStringLiteral("grupos");
    rotuloRegistro = QStringLiteral("Grupo");

    PesquisaCampo empresa;
    empresa.tabela = QStringLiteral("empresas");
    empresa.escolher = [](QWidget* janela) {
        TformEmpresasPesquisa empresas(janela);
        empresas.modoTroca = 1;
        empresas.exec();
        return empresas.itemSelecionado;
    };
    edEmpresa = new CampoPesquisa(empresa, painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Empresa:"), painelFiltros()));
    layoutFiltros()->addWidget(edEmpresa, 1);
    criarFiltroTexto(QStringLiteral("Pesquisar..."), 2);
    connect(edPesquisa, &QLineEdit::returnPressed, this, [this] { filtrar(); });
    criarFiltroStatus();

    grade()->definirColunas({
        {"nome", QStringLiteral("Nome do Grupo"), 250},
        {"descricao", QStringLiteral("Descrição do Grupo"), 400},
        {"statusnome", QStringLiteral("Status"), 90, FormatoCampo::Texto},
    });
}

bool TformGruposPesquisa::aoMostrar()
{
    if (titulo.isEmpty()) mensagens().avisar(QStringLiteral("AVISO: Título não Informado"));
    tituloCadastro = titulo;
    // The rights are looked up by text, so titulo must match their wording. "Grupos de Pessoas"
    // gives "Cadastrar Grupos de Pessoas", the same text TformGruposFormulario::permissao builds
    // for the form.
    direitos.pesquisar = "Pesquisar " + titulo;
    direitos.cadastrar = "Cadastrar " + titulo;
    direitos.excluir = "Excluir " + titulo;
    return true;
}

ConsultaSQL TformGruposPesquisa::consulta()
{
    // The session is the source of the company for both the field and the filter. Setting the
    // field on each query keeps what it shows in step with the rows listed.
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    FiltroGrupos f;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.tipo = tipo;
    f.status = statusFiltrado();
    f.texto = textoPesquisa();
    return consultaGrupos(f);
}

void TformGruposPesquisa::editar()
{
    // An empty list ends here, before the right is checked, so the user is not bothered about a
    // permission when there is nothing to edit.
    if (!temLinhas()) return;
    if (!verificarPermissao(Permissao::EditarRegistrosAcesso, true)) return;
    TformPesquisaBase::editar();
}

QString TformGruposPesquisa::tituloRelatorio() const
{
    return (lerSessao(&TSessaoGlobal::empresaNome) + " - Relatório de Grupos").toUpper();
}

std::unique_ptr<TformFormularioBase> TformGruposPesquisa::criarFormulario(bool)
{
    // The form starts with tipo 0 and an empty title, so both must be copied before it is shown;
    // its permission text depends on the title. New and existing groups get the same form, hence
    // the unused parameter.
    auto f = std::make_unique<TformGruposFormulario>(this);
    f->tipo = tipo;
    f->titulo = titulo;
    return f;
}
