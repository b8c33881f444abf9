/*
 * Lists the categories of one kind for the session's company and opens the record window for a new
 * or selected one. The opener sets tipodecategoria and titulo before showing, and aoMostrar
 * derives the caption and the rights from titulo. consulta and filtroSemPausa share filtroAtual,
 * so the list uses the same criteria whether it is run on demand or while typing. The company
 * comes from the session at query time; the box only displays it.
 */
#include "registers/categorias/windows/uCategoriasPesquisa.h"

#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/categorias/funcaoCategorias.h"
#include "registers/categorias/windows/uCategoriasFormulario.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TformCategoriasPesquisa::TformCategoriasPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formCategoriasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Categorias - Pesquisa ::."));
    tabela = QStringLiteral("categorias");

    PesquisaCampo empresa;
    empresa.tabela = QStringLiteral("empresas");
    // The returned id serves the box alone; filtroAtual does not read it.
    empresa.escolher = [](QWidget* janela) {
        TformEmpresasPesquisa empresas(janela);
        empresas.modoTroca = 1;
        empresas.exec();
        return empresas.itemSelecionado;
    };
    edEmpresa = new CampoPesquisa(empresa, painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    edEmpresa->setToolTip(QStringLiteral("Duplo clique para trocar a empresa"));
    // The pick already switched the program's company; the list follows it.
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Empresa:"), painelFiltros()));
    layoutFiltros()->addWidget(edEmpresa, 1);
    criarFiltroTexto(QStringLiteral("Pesquisa..."), 2);
    criarFiltroStatus();
    auto* btnPesquisar = new QPushButton(QStringLiteral("Pesquisar..."), painelFiltros());
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnPesquisar);

    grade()->definirColunas({
        {"nome", QStringLiteral("Nome"), 250},
        {"descricao", QStringLiteral("Descrição"), 400},
        {"statusnome", QStringLiteral("Status"), 90, FormatoCampo::Texto},
    });
}

// A missing title or kind only warns, and the window still opens. The rights are matched by text:
// with titulo "Produtos" they become "Pesquisar Produtos", "Cadastrar Produtos" and "Excluir
// Produtos", so a changed title also changes the rights asked for.
bool TformCategoriasPesquisa::aoMostrar()
{
    if (titulo.isEmpty()) mensagens().avisar(QStringLiteral("Alerta: Título não informado"));
    if (tipodecategoria.isEmpty()) mensagens().avisar(QStringLiteral("Alerta: Tipo não informado"));
    tituloCadastro = titulo;
    direitos.pesquisar = "Pesquisar " + titulo;
    direitos.cadastrar = "Cadastrar " + titulo;
    direitos.excluir = "Excluir " + titulo;
    return true;
}

FiltroCategorias TformCategoriasPesquisa::filtroAtual() const
{
    FiltroCategorias f;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.tipo = tipodecategoria;
    f.status = statusFiltrado();
    f.texto = textoPesquisa();
    return f;
}

ConsultaSQL TformCategoriasPesquisa::consulta()
{
    // Brings the box in line with the session before the filter is read, so the company shown is
    // the one being listed.
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    return consultaCategorias(filtroAtual());
}

std::function<TformPesquisaBase::FiltroSemPausa()> TformCategoriasPesquisa::filtroSemPausa()
{
    // The company box already shows the session's company while the text is typed.
    return filtroSemPausaDe(filtroAtual(), &custoConsultaCategorias, &consultaCategorias);
}

std::unique_ptr<TformFormularioBase> TformCategoriasPesquisa::criarFormulario(bool novo)
{
    auto f = std::make_unique<TformCategoriasFormulario>(this);
    // An edited row opens with its own kind's tabs, also when listed without a kind filter.
    f->tipodecategoria = novo ? tipodecategoria : valorSelecionado("tipo").toString();
    // The record window builds its own right as "Cadastrar " + titulo, so it needs the same title
    // to ask for the same right as this list.
    f->titulo = titulo;
    return f;
}
