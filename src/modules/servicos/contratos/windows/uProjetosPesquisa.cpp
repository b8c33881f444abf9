/*
 * Builds the project search window, whose filters feed one query and whose rows open, remove or
 * print projects. The constructor lays out company, period, category, text and status filters, and
 * consulta() gathers them into a FiltroProjetos on each run. The company is the exception: it
 * comes from the session, and the field on screen just shows it. The checked status button matters
 * twice, as it selects the rows to list and decides which status a removal gives them.
 */
#include "modules/servicos/contratos/windows/uProjetosPesquisa.h"

#include "core/windows/base/campos/camposValor.h"
#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/contratos/funcaoProjetos.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/contratos/windows/uProjetosFormulario.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Indexed by the id of the status button, so its order must stay that of the labels given to
// criarStatusFiltro(); kBotaoCancelado is a position in the same order and moves with it.
const int kStatusDoBotao[] = {kProjetoAtivo, kProjetoEncerrado, kProjetoCancelado};
constexpr int kBotaoCancelado = 2;
}

TformProjetosPesquisa::TformProjetosPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formProjetosPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Projetos - Pesquisa ::."));
    // tabela, rotuloRegistro and direitos.excluir are also what excluir() hands to excluirAtual().
    tabela = QStringLiteral("projetos");
    rotuloRegistro = QStringLiteral("Projeto");
    direitos.pesquisar = textoPermissao(Permissao::PesquisarProjetos);
    direitos.excluir = textoPermissao(Permissao::ExcluirProjetos);

    auto* lg = new QGridLayout;
    edEmpresa = new CampoVinculo(QStringLiteral("edEmpresa"), painelFiltros());
    // Filters again whatever exec() answered: the choice isn't read from the picker here, as
    // consulta() takes the company from the session.
    edEmpresa->aoEscolher = [this] {
        TformEmpresasPesquisa e(this);
        e.modoTroca = 1;
        e.exec();
        filtrar();
    };
    lg->addWidget(new QLabel(QStringLiteral("Empresa"), painelFiltros()), 0, 0);
    lg->addWidget(edEmpresa, 1, 0);
    const QDate hoje = QDate::currentDate();
    // The period opens on the last twelve months. addMonths() keeps to a valid day, so 29/02/2024
    // gives 28/02/2023.
    datainicial = new CampoData(hoje.addMonths(-12), painelFiltros());
    datafinal = new CampoData(hoje, painelFiltros());
    int c = 1;
    for (const auto& [d, nome, rotulo] : {std::tuple{datainicial, "datainicial", "Data Inicial"},
                                          std::tuple{datafinal, "datafinal", "Data Final"}}) {
        d->setObjectName(QString::fromLatin1(nome));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        lg->addWidget(new QLabel(QString::fromUtf8(rotulo), painelFiltros()), 0, c);
        // c advances after the label and its field are both placed, so they share a column: the
        // first date takes column 1, the second column 2, and the status group starts at column 3.
        lg->addWidget(d, 1, c++);
    }
    edCategoria = new QLineEdit(painelFiltros());
    edCategoria->setObjectName(QStringLiteral("edCategoria"));
    edCategoria->setPlaceholderText(QStringLiteral("Filtro por Categorias"));
    edNomeDescricao = new QLineEdit(painelFiltros());
    edNomeDescricao->setObjectName(QStringLiteral("edNomeDescricao"));
    edNomeDescricao->setPlaceholderText(QStringLiteral("Filtro por Nome ou Descrição"));
    lg->addWidget(new QLabel(QStringLiteral("Categoria"), painelFiltros()), 2, 0);
    lg->addWidget(edCategoria, 3, 0);
    lg->addWidget(new QLabel(QStringLiteral("Nome ou Descrição"), painelFiltros()), 2, 1, 1, 2);
    lg->addWidget(edNomeDescricao, 3, 1, 1, 2);
    grupoStatus = criarStatusFiltro(painelFiltros(), lg, 0, 3,
                                    {QStringLiteral("Ativo"), QStringLiteral("Encerrado"), QStringLiteral("Cancelado")});
    // idClicked comes from a user's click and not from a button checked by code. The text and date
    // fields have no such connection here; their values are read when a query runs.
    connect(grupoStatus, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    btnFiltrar = criarBotao(QStringLiteral("Filtrar..."), QStringLiteral("btnFiltrar"), painelFiltros());
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    lg->addWidget(btnFiltrar, 3, 3);
    layoutFiltros()->addLayout(lg, 1);
    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));

    grade()->definirColunas({
        {"categoria", QStringLiteral("Categoria"), 120},
        {"nome", QStringLiteral("Nome do Projeto"), 220},
        {"datainicial", QStringLiteral("Data Inicial"), 90},
        {"datafinal", QStringLiteral("Data Final"), 90},
        {"empresanome", QStringLiteral("Nome da Empresa"), 160},
        {"descricao", QStringLiteral("Descrição"), 250},
        {"statusnome", QStringLiteral("Status"), 90, FormatoCampo::Texto},
    });
}

bool TformProjetosPesquisa::aoMostrar()
{
    edNomeDescricao->setFocus();
    return true;
}

// Reads the session afresh on every run, so the title and the company field follow a change of
// company made since the last query.
ConsultaSQL TformProjetosPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Projetos - Pesquisa ::.");
    edEmpresa->setText(empresa);
    FiltroProjetos f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    const int b = grupoStatus->checkedId();
    // checkedId() is -1 while no button is checked; that falls back to entry 0, the active
    // projects, instead of indexing before the array.
    f.status = kStatusDoBotao[b < 0 ? 0 : b];
    f.categoria = edCategoria->text();
    f.texto = edNomeDescricao->text();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    const ConsultaSQL c = consultaProjetos(f);
    gravarLog(c.texto, QStringLiteral("sqlprojetospesquisa"), QStringLiteral("\\"));
    return c;
}

// The argument is ignored, as new and existing projects use the same form. The caller owns it
// through the unique_ptr; destroying it first also detaches it from this window, its Qt parent.
std::unique_ptr<TformFormularioBase> TformProjetosPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformProjetosFormulario>(this);
}

// The new status depends on the checked filter button, not on the row: with id 2 it is
// kProjetoExcluido, with 0, 1 or no button (-1) it is kProjetoCancelado.
void TformProjetosPesquisa::excluir()
{
    // Removing from the cancelled list takes the project off every list.
    excluirAtual(tabela, direitos.excluir, rotuloRegistro,
                 grupoStatus->checkedId() == kBotaoCancelado ? kProjetoExcluido : kProjetoCancelado);
}

QString TformProjetosPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Projetos";
}
