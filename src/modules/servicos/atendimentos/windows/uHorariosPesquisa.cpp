/*
 * Sets up the search of schedule boards on top of the shared search window: the constructor
 * supplies the table, rights, filters and columns. aoMostrar may narrow the listing to one
 * employee, and consulta gathers that restriction and the filter values into a FiltroQuadros for
 * consultaQuadros. From the current row, control goes to TformHorarios to view the board or to
 * TformHorariosQuadros to edit it.
 */
#include "modules/servicos/atendimentos/windows/uHorariosPesquisa.h"

#include "core/windows/base/campos/camposValor.h"
#include "core/access/tabelaPermissoes.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/atendimentos/funcaoHorarios.h"
#include "modules/servicos/atendimentos/funcaoHorariosQuadros.h"
#include "modules/servicos/atendimentos/windows/uHorarios.h"
#include "modules/servicos/atendimentos/windows/uHorariosQuadros.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TformHorariosPesquisa::TformHorariosPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formHorariosPesquisa"), pai)
{
    tabela = QStringLiteral("horariosquadros");
    tituloCadastro = QStringLiteral("Quadro de Horários Fixos");
    rotuloRegistro = QStringLiteral("Horário");
    // Creating and deleting share one right, while listing has its own.
    direitos.pesquisar = textoPermissao(Permissao::ConsultarQuadroHorarios);
    direitos.cadastrar = textoPermissao(Permissao::CadastrarQuadroHorarios);
    direitos.excluir = textoPermissao(Permissao::CadastrarQuadroHorarios);
    // aoMostrar asks for this same right through temDireito, so the two places must keep naming
    // the same one.
    direitosAoMostrar = {textoPermissao(Permissao::ConsultarQuadroHorariosTodos)};

    edEmpresa = new QLineEdit(painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    edEmpresa->setReadOnly(true);
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Empresa:"), painelFiltros()));
    layoutFiltros()->addWidget(edEmpresa, 1);
    criarFiltroStatus();
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Buscar por.."), painelFiltros()));
    QLineEdit* texto = criarFiltroTexto(QStringLiteral("Sua busca..."), 2);
    texto->setToolTip(QStringLiteral("Sua busca..."));
    // textEdited fires for typing but not for setText, so the handler does not call itself.
    // setText also moves the cursor to the end, which is why it runs only when a letter really
    // changed: typing a digit mid-text leaves the cursor in place.
    connect(texto, &QLineEdit::textEdited, this, [texto](const QString& t) {
        if (t != t.toUpper()) texto->setText(t.toUpper());
    });
    edDataReferencia = new CampoData(QDate::currentDate(), painelFiltros());
    edDataReferencia->setObjectName(QStringLiteral("edDataReferencia"));
    // calendarWidget() returns null while the popup is off, so this must come before the
    // connection to the calendar below.
    edDataReferencia->setCalendarPopup(true);
    edDataReferencia->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // A day picked in the drop-down searches at once; typing waits for "Pesquisar...".
    connect(edDataReferencia->calendarWidget(), &QCalendarWidget::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Data Referência"), painelFiltros()));
    layoutFiltros()->addWidget(edDataReferencia);
    auto* btnPesquisar = new QPushButton(QStringLiteral("Pesquisar..."), painelFiltros());
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnPesquisar);

    btnAbrir = new QPushButton(QStringLiteral("Abrir"), this);
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    connect(btnAbrir, &QPushButton::clicked, this, &TformHorariosPesquisa::abrir);
    // Relies on the base window's layout: the third item beside btnCadastrar's panel contents must
    // exist and hold a horizontal button row. If it holds another kind of layout the cast gives
    // null and btnAbrir is placed in no layout.
    if (auto* botoes = qobject_cast<QHBoxLayout*>(btnCadastrar->parentWidget()->layout()->itemAt(2)->layout()))
        botoes->insertWidget(0, btnAbrir);
    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));
    // A double click opens the board, as "Abrir" does; "Editar" edits it.
    disconnect(grade(), &QTableView::doubleClicked, this, nullptr);
    // The disconnect above names no slot and so drops every double-click link from the grid to
    // this window; connecting before it would lose this one too.
    connect(grade(), &QTableView::doubleClicked, this, &TformHorariosPesquisa::abrir);

    grade()->definirColunas({
        {"datainicial", QStringLiteral("Data Inicial"), 100, FormatoCampo::Padrao, Qt::AlignCenter},
        {"nome", QStringLiteral("Nome do Quadro de Horário"), 250},
        {"descricao", QStringLiteral("Descrição"), 350},
        {"datafinal", QStringLiteral("Data Final"), 100, FormatoCampo::Padrao, Qt::AlignCenter},
    });
}

bool TformHorariosPesquisa::aoMostrar()
{
    // Without the wider right, the logged-in user's id replaces whatever the opener had set; with
    // it, funcionarioid is left as it was.
    if (!temDireito(textoPermissao(Permissao::ConsultarQuadroHorariosTodos)))
        funcionarioid = lerSessao(&TSessaoGlobal::usuarioId);
    return true;
}

ConsultaSQL TformHorariosPesquisa::consulta()
{
    // The company name and id are both read from the session at each query, so the name shown and
    // the boards listed follow the same selection.
    edEmpresa->setText(lerSessao(&TSessaoGlobal::empresaNome));
    FiltroQuadros f;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.status = statusFiltrado();
    f.texto = textoPesquisa();
    f.referencia = edDataReferencia->date();
    f.funcionarioId = funcionarioid;
    return consultaQuadros(f);
}

// The flag is ignored because new and existing boards use the same form. The caller owns the
// result; this window is also its Qt parent, so the form must be destroyed first, which detaches
// it from the parent.
std::unique_ptr<TformFormularioBase> TformHorariosPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformHorariosQuadros>(this);
}

void TformHorariosPesquisa::excluir()
{
    // The board's slots stay as they are: without their board no list reaches them.
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, kStatusHorarioExcluido);
}

QString TformHorariosPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Quadro de Horários";
}

void TformHorariosPesquisa::abrir()
{
    // With no rows there is no current board to take an id or name from.
    if (!temLinhas()) return;
    // The view lives on the stack and exec() blocks until it closes, so the id and both texts have
    // to be set before that call.
    TformHorarios h(this);
    h.quadroid = idAtual();
    h.edQuadro->setText(valorSelecionado(QStringLiteral("nome")).toString());
    h.lbDescricao->setText(valorSelecionado(QStringLiteral("descricao")).toString());
    h.exec();
}
