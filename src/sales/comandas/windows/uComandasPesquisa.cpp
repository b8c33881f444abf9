/*
 * Lists the cards of the session's company, both as the register where cards are maintained and,
 * in selection mode, as a narrow picker. Typing a number and pressing Enter reloads the list and
 * goes straight to the card when exactly one row is left. The base search window runs the list and
 * its commands; this class supplies the query, the edit form and the filters. Generating a range
 * goes through a modal dialog, after which the list is read again.
 */
#include "sales/comandas/windows/uComandasPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "sales/comandas/funcaoComandas.h"
#include "sales/comandas/windows/uComandasFormulario.h"
#include "sales/comandas/windows/uComandasGerar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TformComandasPesquisa::TformComandasPesquisa(QWidget* pai) : TformPesquisaBase(QStringLiteral("formComandasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Comandas - Pesquisa ::."));
    tituloCadastro = QStringLiteral("Comandas");
    tabela = QStringLiteral("comandas");
    rotuloRegistro = QStringLiteral("Comanda");
    direitos.cadastrar = textoPermissao(Permissao::CadastrarComandas);
    direitos.excluir = textoPermissao(Permissao::ExcluirComandas);

    criarFiltroTexto(QStringLiteral("N° da Comanda"), 1);
    edPesquisa->setAlignment(Qt::AlignCenter);
    // Drops every connection of the Enter signal, including one made while the filter was created.
    // It must come after criarFiltroTexto and before the connect below, or Enter would run a
    // second handler or lose confirmarNumero.
    disconnect(edPesquisa, &QLineEdit::returnPressed, nullptr, nullptr);
    connect(edPesquisa, &QLineEdit::returnPressed, this, &TformComandasPesquisa::confirmarNumero);
    manterEventosProprios(edPesquisa, EventoCampo::Enter);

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
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Empresa"), painelFiltros()));
    layoutFiltros()->addWidget(edEmpresa, 1);
    btnGerarVarias = new QPushButton(QStringLiteral("Gerar Várias"), painelFiltros());
    btnGerarVarias->setObjectName(QStringLiteral("btnGerarVarias"));
    connect(btnGerarVarias, &QPushButton::clicked, this, [this] { gerarVarias(); });
    layoutFiltros()->addWidget(btnGerarVarias);
    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar..."), painelFiltros());
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnPesquisar);

    grade()->definirColunas({
        {"numero", QStringLiteral("Número"), 90, FormatoCampo::Padrao, Qt::AlignCenter},
        {"nome", QStringLiteral("Nome"), 220},
    });
    atalho(QKeySequence(Qt::Key_F4), [this] { abrirOuSelecionar(); });
    atalho(QKeySequence(Qt::Key_F5), [this] { abrirOuSelecionar(); });
}

void TformComandasPesquisa::definirModo()
{
    // The picker is a narrow list with the number box: the register's commands are hidden.
    const bool picker = modoPesquisa == kModoPesquisaSelecao;
    for (QWidget* w : std::initializer_list<QWidget*>{edEmpresa, btnGerarVarias, btnPesquisar, btnCadastrar, btnEditar})
        w->setVisible(!picker);
    // The captions are local to the constructor, so they are found again as children of the filter
    // panel. This hides every label there, including the number box's own if it has one.
    for (QLabel* l : painelFiltros()->findChildren<QLabel*>()) l->setVisible(!picker);
    if (picker) resize(350, height());
}

bool TformComandasPesquisa::aoMostrar() { return true; }

void TformComandasPesquisa::showEvent(QShowEvent* e)
{
    TformPesquisaBase::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Returning here keeps the offer below from coming up again and the focus from
    // moving.
    if (e->spontaneous()) return;
    // The offer depends on the list being empty and on the permission, not on the mode, so the
    // picker can make it too. If the user cancels the dialog and the list stays empty, the next
    // ordinary show offers it again.
    if (!temLinhas() && verificarPermissao(Permissao::CadastrarComandas, false)) {
        mensagens().informar(QStringLiteral(
            "Ainda não há comandas cadastradas, gere as comandas que vai utilizar, por exemplo de 1 até 20."));
        gerarVarias(QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("000"));
    }
    edPesquisa->setFocus();
}

ConsultaSQL TformComandasPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // The session decides the company: its id is written into the field and used in the query. The
    // field therefore mirrors the session each time the query is built, and its own value is never
    // read here.
    edEmpresa->definirId(empresa);
    return consultaComandas(empresa, textoPesquisa());
}

std::unique_ptr<TformFormularioBase> TformComandasPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformComandasFormulario>(this);
}

void TformComandasPesquisa::teclaF3() { edPesquisa->setFocus(); }

void TformComandasPesquisa::excluir()
{
    if (!temLinhas()) return;
    // The removed status goes along with the table and the permission, so the base command knows
    // which status stands for a deleted card.
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, kStatusComandaRemovida);
}

void TformComandasPesquisa::gerarVarias(const QString& inicial, const QString& final, const QString& formato)
{
    TformComandasGerar g(this);
    g.edInicial->setText(inicial);
    g.edFinal->setText(final);
    g.edFormato->setText(formato);
    // The dialog's result is not looked at: the list is read again even after a cancel, which
    // costs one query and changes nothing.
    g.exec();
    filtrar();
}

void TformComandasPesquisa::confirmarNumero()
{
    filtrar();
    // The count is read right after filtrar, so the rows must already be loaded when it returns.
    // If typing 12 leaves one row, that card is opened or selected; with none or several, the text
    // is selected so that the next number typed replaces it.
    if (modelo()->linhas() == 1) {
        abrirOuSelecionar();
        return;
    }
    edPesquisa->selectAll();
}
