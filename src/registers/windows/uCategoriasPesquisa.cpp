/*
 * Lists the categories of one kind for the company selected in the session, and serves as a picker
 * when modoPesquisa is 1. The caller sets tipodecategoria and titulo before showing it; the title
 * also ends up in the caption, the report heading and the names of the rights. The filters are not
 * stored anywhere: consulta() reads the boxes and the session anew whenever it is called. Adding
 * and editing run the category form modally and then filter again with the id of that record.
 */
#include "registers/windows/uCategoriasPesquisa.h"

#include "core/funcaoPermissoes.h"
#include "core/funcaoUUID.h"
#include "core/mensagens.h"
#include "core/modeloConsulta.h"
#include "core/uVariaveisGlobais.h"
#include "registers/funcaoCategorias.h"
#include "registers/windows/uCategoriasFormulario.h"
#include "registers/windows/uEmpresasPesquisa.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TformCategoriasPesquisa::TformCategoriasPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formCategoriasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Categorias - Pesquisa ::."));

    edEmpresa = new QLineEdit(painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    edEmpresa->setReadOnly(true);
    edEmpresa->setToolTip(QStringLiteral("Duplo clique para trocar a empresa"));
    edEmpresa->installEventFilter(this);
    edPesquisa = new QLineEdit(painelFiltros());
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setPlaceholderText(QStringLiteral("Pesquisa..."));

    grupoStatus = new QGroupBox(QStringLiteral("Status"), painelFiltros());
    grupoStatus->setObjectName(QStringLiteral("Status"));
    rbAtivo = new QRadioButton(QStringLiteral("Ativo"), grupoStatus);
    rbInativo = new QRadioButton(QStringLiteral("Inativo"), grupoStatus);
    rbAtivo->setChecked(true);
    auto* layoutStatus = new QHBoxLayout(grupoStatus);
    layoutStatus->addWidget(rbAtivo);
    layoutStatus->addWidget(rbInativo);
    auto* status = new QButtonGroup(this);
    status->addButton(rbAtivo, 1);
    status->addButton(rbInativo, 0);
    // A change of choice emits this signal twice, once for the button going off and once for the
    // one going on; marcado lets only the second through. The visibility test keeps a change made
    // before the window is shown from running a query.
    connect(status, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado && isVisible()) filtrar();
    });

    auto* btnPesquisar = new QPushButton(QStringLiteral("Pesquisar..."), painelFiltros());
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    // The lambda drops the bool that clicked carries, so that filtrar runs with its default
    // argument.
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });

    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Empresa:"), painelFiltros()));
    layoutFiltros()->addWidget(edEmpresa, 1);
    layoutFiltros()->addWidget(edPesquisa, 2);
    layoutFiltros()->addWidget(grupoStatus);
    layoutFiltros()->addWidget(btnPesquisar);

    // These names must be columns of the categories query, which must also return "tipo", since
    // editar reads it from the row.
    modelo()->definirColunas({
        {"nome", QStringLiteral("Nome"), 250},
        {"descricao", QStringLiteral("Descrição"), 400},
        {"statusnome", QStringLiteral("Status"), 90, FormatoCampo::Texto},
    });
}

// A missing title or kind only brings a warning and the window still opens; only the failed check
// of the right "Pesquisar " plus titulo makes this return false.
bool TformCategoriasPesquisa::aoMostrar()
{
    if (titulo.isEmpty()) mensagens().avisar(QStringLiteral("Alerta: Título não informado"));
    if (tipodecategoria.isEmpty()) mensagens().avisar(QStringLiteral("Alerta: Tipo não informado"));
    if (!exigirPermissao("Pesquisar " + titulo, true, this)) return false;
    // A picker lists active rows only.
    if (modoPesquisa == 1) {
        // Hiding the box alone would not be enough: the choice is also set back to Ativo, because
        // consulta() reads the button whether it is visible or not.
        grupoStatus->hide();
        rbAtivo->setChecked(true);
    }
    return true;
}

// Besides building the query it refreshes the caption and the company box, so both follow a change
// of the session's company at the next filtering.
ConsultaSQL TformCategoriasPesquisa::consulta()
{
    const QString empresaNome = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresaNome + ": " + titulo + " - Pesquisa ::.");
    edEmpresa->setText(empresaNome);
    FiltroCategorias f;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.tipo = tipodecategoria;
    f.status = rbInativo->isChecked() ? 0 : 1;
    f.texto = edPesquisa->text();
    return consultaCategorias(f);
}

// The id is created before the form opens, so it is still known afterwards for filtrar. If the
// form is cancelled, no row carries that id.
void TformCategoriasPesquisa::cadastrar()
{
    TformCategoriasFormulario f(this);
    f.id = novoId();
    f.tipodecategoria = tipodecategoria;
    f.titulo = titulo;
    f.exec();
    filtrar(f.id);
}

void TformCategoriasPesquisa::editar()
{
    // With an empty list there is no current row from which to take an id or a kind.
    if (!temLinhas()) return;
    TformCategoriasFormulario f(this);
    f.id = idAtual();
    // The row's own kind, so a row listed without a kind filter opens with its own tabs.
    f.tipodecategoria = valorSelecionado("tipo").toString();
    f.titulo = titulo;
    f.exec();
    filtrar(f.id);
}

// The right checked is "Excluir " plus titulo. The last argument depends on the list in view: -2
// for the inactive rows, 0 for the active ones.
void TformCategoriasPesquisa::excluir()
{
    excluirAtual(QStringLiteral("categorias"), "Excluir " + titulo, QString(), rbInativo->isChecked() ? -2 : 0);
}

// Upper case is applied to the joined text, so the company name is changed as well.
QString TformCategoriasPesquisa::tituloRelatorio() const
{
    return (lerSessao(&TSessaoGlobal::empresaNome) + " - Relatório de " + titulo).toUpper();
}

bool TformCategoriasPesquisa::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == edEmpresa && e->type() == QEvent::MouseButtonDblClick) {
        // Picking a company here switches the selected company of the whole program.
        TformEmpresasPesquisa empresas(this);
        empresas.modoTroca = 1;
        empresas.exec();
        // Runs even if no other company was picked. consulta() reads the session again, which
        // brings the new company's name and rows into view.
        filtrar();
        return true;
    }
    return TformPesquisaBase::eventFilter(alvo, e);
}
