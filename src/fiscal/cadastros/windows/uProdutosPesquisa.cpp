/*
 * Reads the active prices and then narrows the loaded rows in memory as the user types, without
 * going back to the database. The three boxes feed aplicarFiltro, which hands the grid's memory
 * filter a test for its rows; btnRecarregar calls filtrar to reload them. The form only picks: the
 * register buttons are hidden, and aoSelecionar leaves the chosen price's id in itemSelecionado.
 */
#include "fiscal/cadastros/windows/uProdutosPesquisa.h"

#include "core/access/tabelaPermissoes.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/windows/base/uGradeConsulta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TformProdutosPesquisa::TformProdutosPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formProdutosPesquisaFiscal"), pai)
{
    setWindowTitle(QStringLiteral(".:: Produtos - Pesquisa - Parametrização Fiscal ::."));
    direitos.pesquisar = textoPermissao(Permissao::CadastrarItens);
    modoFiltro = ModoFiltro::Memoria;
    auto criar = [this](const QString& rotulo, const QString& nome) {
        layoutFiltros()->addWidget(new QLabel(rotulo, painelFiltros()));
        auto* e = new QLineEdit(painelFiltros());
        e->setObjectName(nome);
        // textChanged also comes from setText, so a box filled by code filters too.
        connect(e, &QLineEdit::textChanged, this, &TformProdutosPesquisa::aplicarFiltro);
        layoutFiltros()->addWidget(e, 1);
        return e;
    };
    edCategoria = criar(QStringLiteral("Categoria"), QStringLiteral("edCategoria"));
    edNome = criar(QStringLiteral("Nome"), QStringLiteral("edNome"));
    edPreco = criar(QStringLiteral("Preço"), QStringLiteral("edPreco"));
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    connect(btnFiltrar, &QPushButton::clicked, this, &TformProdutosPesquisa::aplicarFiltro);
    auto* btnRecarregar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnRecarregar->setObjectName(QStringLiteral("btnRecarregar"));
    connect(btnRecarregar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnFiltrar);
    layoutFiltros()->addWidget(btnRecarregar);
    for (QPushButton* b : {btnCadastrar, btnEditar, btnExcluir}) b->hide();
    // Both p.* and i.* bring an id, so rows are keyed by the alias, which is the price's.
    grade()->campoChave = QStringLiteral("precoid");
    grade()->definirColunas({
        {"categorianome", QStringLiteral("Categoria"), 180},
        {"itemnome", QStringLiteral("Nome do Produto"), 280},
        {"nome", QStringLiteral("Preço"), 160},
    });
}

ConsultaSQL TformProdutosPesquisa::consulta()
{
    // The item's status is tested in the join, not in WHERE: a price whose item is inactive keeps
    // its row, with the item's and category's columns null.
    return {QStringLiteral("SELECT p.*, i.*, i.\"nome\" AS \"itemnome\", p.\"id\" AS \"precoid\", c.\"nome\" AS "
                           "\"categorianome\" FROM \"itensprecos\" p LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" AND "
                           "i.\"status\" = 1 LEFT JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" WHERE p.\"status\" = 1 "
                           "ORDER BY i.\"nome\", p.\"nome\""),
            {}};
}

void TformProdutosPesquisa::aplicarFiltro()
{
    ModeloFiltroMemoria* f = grade()->filtroMemoria();
    if (!f) return;
    const QString categoria = ModeloFiltroMemoria::dobrar(edCategoria->text().trimmed());
    const QString nome = ModeloFiltroMemoria::dobrar(edNome->text().trimmed());
    const QString preco = ModeloFiltroMemoria::dobrar(edPreco->text().trimmed());
    // The condition outlives this call, so it holds copies of the texts; the model is held by
    // pointer and must live as long as the condition is used.
    ModeloConsulta* m = modelo();
    // The typed texts are compared as data; they never become part of an expression.
    f->definirCondicao([m, categoria, nome, preco](int linha) {
        // A blank box lets every row through, and the three tests must all hold: with only "uva"
        // typed as the name, a row with itemnome "suco de uva" stays whatever its price name or
        // category.
        auto tem = [&](const char* campo, const QString& t) {
            return t.isEmpty() || ModeloFiltroMemoria::dobrar(m->valor(linha, QLatin1String(campo)).toString()).contains(t);
        };
        return m->valor(linha, QStringLiteral("status")).toInt() == 1 && tem("categorianome", categoria) &&
               tem("itemnome", nome) && tem("nome", preco);
    });
    f->reaplicar();
}

bool TformProdutosPesquisa::aoSelecionar()
{
    itemSelecionado = valorSelecionado(QStringLiteral("precoid")).toString();
    // True only in picker mode, 1; the id is set in either case.
    return modoPesquisa == 1;
}
