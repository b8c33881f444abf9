/*
 * Searches the animals of the session's company and shows them in a grid, from which a record is
 * opened, edited or removed. Each filter control, as well as a change of company, ends in filtrar;
 * consulta then reads the controls and the session afresh and turns them into a FiltroAnimais. The
 * radio groups are read by button id, so the order of their labels is tied to the conversions made
 * in consulta.
 */
#include "modules/fazenda/windows/uAnimaisPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/categoriasCombo.h"
#include "modules/fazenda/funcaoAnimais.h"
#include "modules/fazenda/windows/grupoRadios.h"
#include "modules/fazenda/windows/uAnimaisFormulario.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

namespace {
// Indexed by the button id of grupoStatus, so the order must match the labels given to that group:
// button 1, "Vendido", gives kAnimalVendido. A new status needs its entry in both places.
const int kStatusDoBotao[] = {kAnimalAtivo, kAnimalVendido, kAnimalAbatido, kAnimalDesaparecido};
}

TformAnimaisPesquisa::TformAnimaisPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formAnimaisPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Animais - Pesquisa ::."));
    tabela = QStringLiteral("animais");
    rotuloRegistro = QStringLiteral("Animal");
    // Only the search and removal rights are handed over here; the right to edit is checked in
    // editar.
    direitos.pesquisar = textoPermissao(Permissao::PesquisarAnimais);
    direitos.excluir = textoPermissao(Permissao::ExcluirAnimais);

    QWidget* p = painelFiltros();
    auto* lg = new QGridLayout;
    TipoLote = grupoRadios(p, QStringLiteral("Tipo de Cadastro"),
                           {QStringLiteral("Todos"), QStringLiteral("Individual"), QStringLiteral("Lote Genérico"),
                            QStringLiteral("Grupo de Animais")},
                           Todos, QStringLiteral("TipoLote"));
    grupoSexo = grupoRadios(p, QStringLiteral("Sexo"),
                            {QStringLiteral("Todos"), QStringLiteral("Macho"), QStringLiteral("Fêmea")}, -1,
                            QStringLiteral("grupoSexo"));
    grupoStatus = grupoRadios(p, QStringLiteral("Status"),
                              {QStringLiteral("Ativo"), QStringLiteral("Vendido"), QStringLiteral("Abatido"),
                               QStringLiteral("Desaparecido")},
                              0, QStringLiteral("grupoStatus"));
    cbEspecie = new QComboBox(p);
    cbEspecie->setObjectName(QStringLiteral("cbEspecie"));
    cbEspecie->setEditable(true);
    // The blank entry lets the user go back to an empty species after choosing one.
    cbEspecie->addItem(QString());
    cbEspecie->addItems(especiesPadrao());
    cbRaca = new QComboBox(p);
    cbRaca->setObjectName(QStringLiteral("cbRaca"));
    cbRaca->setEditable(true);
    edPesquisaTexto = new QLineEdit(p);
    edPesquisaTexto->setObjectName(QStringLiteral("edPesquisaTexto"));
    edPesquisaTexto->setPlaceholderText(QStringLiteral("Digite termos da sua busca..."));
    btnPesquisar = criarBotao(QStringLiteral("Pesquisar..."), QStringLiteral("btnPesquisar"), p);
    lg->addWidget(caixaDoGrupo(TipoLote), 0, 0, 1, 2);
    lg->addWidget(caixaDoGrupo(grupoSexo), 0, 2);
    lg->addWidget(caixaDoGrupo(grupoStatus), 0, 3, 1, 2);
    lg->addWidget(new QLabel(QStringLiteral("Espécie"), p), 1, 0);
    lg->addWidget(cbEspecie, 2, 0);
    lg->addWidget(new QLabel(QStringLiteral("Raça"), p), 1, 1);
    lg->addWidget(cbRaca, 2, 1);
    lg->addWidget(new QLabel(QStringLiteral("Pesquisa por Nome ou Código"), p), 1, 2, 1, 2);
    lg->addWidget(edPesquisaTexto, 2, 2, 1, 2);
    lg->addWidget(btnPesquisar, 2, 4);
    layoutFiltros()->addLayout(lg, 1);
    btnFechar->setText(QStringLiteral("Fechar Janela"));
    // idClicked answers to clicks only. A button checked by code, as definirTipoLote does, starts
    // no search.
    for (QButtonGroup* g : {TipoLote, grupoSexo, grupoStatus})
        connect(g, &QButtonGroup::idClicked, this, [this] { filtrar(); });
    // This signal follows the index, whether the user or the code changes it. Text being typed
    // into these editable combos does not move the index by itself; it is read at the next search.
    for (QComboBox* c : {cbEspecie, cbRaca})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { filtrar(); });
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });
    connect(edPesquisaTexto, &QLineEdit::returnPressed, this, [this] { filtrar(); });

    auto* menu = new QMenuBar(this);
    QMenu* config = menu->addMenu(QStringLiteral("Configurações"));
    QAction* trocar = config->addAction(QStringLiteral("Trocar Empresa..."));
    trocar->setObjectName(QStringLiteral("TrocarEmpresa"));
    // The search runs again however the dialog ends. As consulta reads the company from the
    // session each time, a change made there reaches both the title and the rows.
    connect(trocar, &QAction::triggered, this, [this] {
        TformEmpresasPesquisa e(this);
        e.modoTroca = 1;
        e.exec();
        filtrar();
    });
    if (layout()) layout()->setMenuBar(menu);

    grade()->definirColunas({
        {"especie", QStringLiteral("Espécie"), 100},
        {"raca", QStringLiteral("Raça"), 100},
        {"codigo", QStringLiteral("Código"), 80},
        {"nome", QStringLiteral("Nome"), 200},
        {"tipolotenome", QStringLiteral("Tipo de Lote"), 90, FormatoCampo::Texto},
        {"nascimento", QStringLiteral("Nascimento"), 90},
        {"maenome", QStringLiteral("Nome da Mãe"), 150},
        {"painome", QStringLiteral("Nome do Pai"), 150},
        {"statusnome", QStringLiteral("Status"), 90, FormatoCampo::Texto},
    });
}

void TformAnimaisPesquisa::definirTipoLote(int botao, bool travar)
{
    // An id without a button leaves the present choice as it is, but the lock below still applies.
    // The lock disables the whole box, so the preset button stays visible and cannot be changed by
    // hand.
    if (QAbstractButton* b = TipoLote->button(botao)) b->setChecked(true);
    caixaDoGrupo(TipoLote)->setEnabled(!travar);
}

bool TformAnimaisPesquisa::aoMostrar()
{
    carregarCategoriasComboBox(QStringLiteral("especies"), cbEspecie);
    carregarCategoriasComboBox(QStringLiteral("racas"), cbRaca);
    edPesquisaTexto->setFocus();
    return true;
}

// Builds the query from the present state of the controls; a criterion not chosen stays unset in
// the filter. It also renews the window title, because the company may have changed since the last
// search.
ConsultaSQL TformAnimaisPesquisa::consulta()
{
    setWindowTitle(".:: " + lerSessao(&TSessaoGlobal::empresaNome) + ": Animais - Pesquisa ::.");
    FiltroAnimais f;
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    const int tipo = TipoLote->checkedId();
    if (tipo > Todos) f.tipolote = tipo - 1;
    f.especie = cbEspecie->currentText();
    f.raca = cbRaca->currentText();
    if (grupoSexo->checkedId() == 1) f.sexo = kSexoMacho;
    if (grupoSexo->checkedId() == 2) f.sexo = kSexoFemea;
    // The test for s >= 0 also guards the array: with no button checked the id is -1, which is no
    // valid index.
    if (const int s = grupoStatus->checkedId(); s >= 0) f.status = kStatusDoBotao[s];
    f.texto = edPesquisaTexto->text();
    const ConsultaSQL c = consultaAnimais(f);
    // Only the text of the query goes to the log; the bound values are not passed along.
    gravarLog(c.texto, QStringLiteral("animais_sql"), QStringLiteral("\\"));
    return c;
}

std::unique_ptr<TformFormularioBase> TformAnimaisPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformAnimaisFormulario>(this);
}

void TformAnimaisPesquisa::editar()
{
    // With no rows there is nothing to edit, so this returns without a message and before the
    // permission is checked.
    if (!temLinhas()) return;
    if (!verificarPermissao(Permissao::EditarAnimais)) return;
    TformPesquisaBase::editar();
}

void TformAnimaisPesquisa::excluir()
{
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, kAnimalRemovido);
}

QString TformAnimaisPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Animais";
}
