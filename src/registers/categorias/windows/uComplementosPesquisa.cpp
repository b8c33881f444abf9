/*
 * Lists items with one row per price, filtered by kind, text and the session's company, and works
 * both as a picker and as a register. Rows are keyed by precoid although the table is itens, so
 * done turns the picked item into a price id and keeps the item in itemItemID. New and edit both
 * pass through abrirComplemento, which reloads the list and may answer the picker with the
 * complement just created.
 */
#include "registers/categorias/windows/uComplementosPesquisa.h"

#include "core/access/tabelaPermissoes.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/categorias/funcaoComplementos.h"
#include "registers/itens/funcaoItens.h"
#include "registers/categorias/windows/uComplementosFormulario.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TformComplementosPesquisa::TformComplementosPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formComplementosPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Itens - Pesquisa ::."));
    tabela = QStringLiteral("itens");
    tituloCadastro = QStringLiteral("Itens");
    direitos.pesquisar = textoPermissao(Permissao::PesquisarItens);
    criarFiltroTexto(QStringLiteral("Digite termos da sua busca..."), 2)->setToolTip(QStringLiteral("Pesquisa por Nome ou Código"));
    // Builds one kind filter. It listens to clicked, which Qt emits for the user's action and not
    // for setChecked, so an opener can preset the boxes without starting a query for each change.
    const auto caixa = [this](const char* nome, const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), painelFiltros());
        c->setObjectName(QString::fromLatin1(nome));
        layoutFiltros()->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { filtrar(); });
        return c;
    };
    CheckComplementos = caixa("CheckComplementos", "Complementos");
    CheckServicos = caixa("CheckServicos", "Serviços");
    CheckInsumos = caixa("CheckInsumos", "Insumos");
    CheckItensPatrimoniais = caixa("CheckItensPatrimoniais", "Itens Patrimoniais");
    CheckProdutos = caixa("CheckProdutos", "Produtos");
    CheckComplementos->setChecked(true);
    lbTotal = new QLabel(QStringLiteral("Total: 0"), painelFiltros());
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    layoutFiltros()->addWidget(lbTotal);
    // Enter picks the only row listed; with more it does nothing.
    connect(edPesquisa, &QLineEdit::returnPressed, this, &TformComplementosPesquisa::aoEnter);
    // The total is refreshed on the grid's reload signal, so it follows a reload whatever caused
    // it.
    connect(grade(), &TGradeConsulta::recarregada, this,
            [this] { lbTotal->setText("Total: " + QString::number(modelo()->linhas())); });

    grade()->definirColunas({
        {"categorianome", QStringLiteral("Categoria"), 250},
        {"itemnome", QStringLiteral("Nome"), 250},
        {"preconome", QStringLiteral("Variação"), 100},
        {"compra", QStringLiteral("Compra"), 99, FormatoCampo::MoedaRegional},
        {"venda", QStringLiteral("Venda"), 99, FormatoCampo::MoedaRegional},
        {"barras", QStringLiteral("Cód. Barras"), 92},
        {"unidade", QStringLiteral("Unidade"), 63},
        {"localnome", QStringLiteral("Local de Entrega"), 121},
    });
    // The item id cannot identify a row: an item with two prices fills two rows with the same
    // itemid and different precoid values.
    grade()->campoChave = QStringLiteral("precoid");
}

bool TformComplementosPesquisa::aoMostrar()
{
    // Forgets the item of an earlier pick, so that a window shown again and cancelled does not
    // hand back the old one.
    itemItemID.clear();
    return true;
}

ConsultaSQL TformComplementosPesquisa::consulta()
{
    FiltroPrecos f;
    const std::pair<QCheckBox*, int> caixas[] = {{CheckProdutos, kTipoItemProduto},
                                                 {CheckComplementos, kTipoItemComplemento},
                                                 {CheckServicos, kTipoItemServico},
                                                 {CheckInsumos, kTipoItemInsumo},
                                                 {CheckItensPatrimoniais, kTipoItemPatrimonial}};
    // Adds the kind of each ticked box: with products and complements ticked, f.tipos holds two
    // kinds; with none ticked it stays empty.
    for (const auto& [caixa, tipo] : caixas)
        if (caixa->isChecked()) f.tipos << tipo;
    f.texto = textoPesquisa();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    return consultaPrecos(f);
}

void TformComplementosPesquisa::aoEnter()
{
    // The remaining rows are fetched before counting, so a count of 1 means a single result and
    // not just the first row loaded.
    modelo()->buscarTodas();
    if (modelo()->linhas() == 1) selecionar();
}

// Both ids are read from the current row before the base closes the window, so they are ready when
// exec returns. A cancelled window, or one without a pick, goes to the base unchanged.
void TformComplementosPesquisa::done(int resultado)
{
    // The base picks the row's "id", the item; the picker answers the price.
    if (resultado == QDialog::Accepted && !itemSelecionado.isEmpty()) {
        itemItemID = valorSelecionado(QStringLiteral("itemid")).toString();
        itemSelecionado = valorSelecionado(QStringLiteral("precoid")).toString();
    }
    TformPesquisaBase::done(resultado);
}

void TformComplementosPesquisa::cadastrar() { abrirComplemento(true); }

void TformComplementosPesquisa::editar()
{
    // Editing reads its ids from the current row, so an empty list does nothing.
    if (temLinhas()) abrirComplemento(false);
}

// The right is checked before anything opens, for new and edited complements alike. A new one gets
// its item id here and leaves precoid empty, which makes the record window choose the price id; an
// edited one passes the price of the current row.
void TformComplementosPesquisa::abrirComplemento(bool novo)
{
    if (!podeCadastrar()) return;
    TformComplementosFormulario f(this);
    f.id = novo ? novoId() : valorSelecionado(QStringLiteral("itemid")).toString();
    if (!novo) f.precoid = valorSelecionado(QStringLiteral("precoid")).toString();
    // f outlives exec on purpose: its aoCarregar has filled precoid, which the reload and the
    // automatic pick below depend on.
    const bool salvo = f.exec() == QDialog::Accepted;
    // The rows are keyed by price: the list lands on the complement's.
    filtrar(f.precoid);
    // A complement just created is the picker's answer when the filters list it.
    if (novo && salvo && modoPesquisa == kModoPesquisaSelecao && temLinhas() && !f.precoid.isEmpty() &&
        valorSelecionado(QStringLiteral("precoid")).toString() == f.precoid)
        selecionar();
}

void TformComplementosPesquisa::excluir()
{
    // The item and all its prices leave the list.
    excluirAtual(QStringLiteral("itens"), textoPermissao(Permissao::ExcluirItens), QStringLiteral("Item"), -1,
                 QStringLiteral("excluir"), 1);
}
