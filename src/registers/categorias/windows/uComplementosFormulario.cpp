/*
 * Edits an item and one of its prices in one window. The item is the base form's record, and the
 * price is the child record preco, tied to the item by itemid. aoCarregar settles which price is
 * edited and leaves its id in precoid, where the caller can read it once the window closes.
 * validar then checks both amounts before the two records are saved.
 */
#include "registers/categorias/windows/uComplementosFormulario.h"

#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/categorias/funcaoComplementos.h"
#include "registers/direitosCadastros.h"
#include "registers/itens/funcaoItens.h"

#include <QTabWidget>
#include <QVBoxLayout>

TformComplementosFormulario::TformComplementosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formComplementosFormulario"), QStringLiteral("itens"), pai)
    , preco(QStringLiteral("itensprecos"), QStringLiteral("itemid"))
{
    setWindowTitle(QStringLiteral(".:: Cadastro do Item ::."));
    const auto M = FormatoEdicao::Maiusculas;
    // Read once at construction: the category and delivery place options stay those of this
    // company while the window exists.
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    auto* abas = new QTabWidget(this);
    auto* principal = new QWidget(abas);
    auto* l = new QVBoxLayout(principal);
    montarCampos(principal, {
        {.rotulo = "Código de Barras", .coluna = "barras", .nome = "edBarras"},
        {.rotulo = "Nome", .coluna = "nome", .formato = M, .obrigatorio = true, .nome = "edNome",
         .mensagem = "Informe a descrição do item"},
        {.rotulo = "Fabricante (Marca)", .coluna = "fabricante", .formato = M, .nome = "edFabricante"},
        {.rotulo = "Categoria", .coluna = "categoriaid", .nome = "cbCategoria",
         .opcoesConsulta = consultaCategoriasDoItem(kTipoItemComplemento, empresa)},
        {.rotulo = "Status", .coluna = "status", .tipo = TipoCampo::Radios, .opcoes = {{"Ativo", 1}, {"Inativo", 0}}},
        {.rotulo = "Controlar Estoque?", .coluna = "controlarestoque", .tipo = TipoCampo::Radios,
         .opcoes = {{"Sim", 1}, {"Não", 0}}},
        {.rotulo = "Local da Entrega", .coluna = "localid", .nome = "cbLocal", .opcoesConsulta = consultaLocaisEntrega(empresa)},
        {.rotulo = "Controlar Entrega?", .coluna = "controlarentrega", .tipo = TipoCampo::Radios,
         .opcoes = {{"Sim", 1}, {"Não", 0}}},
        {.rotulo = "Estoque Mínimo", .coluna = "minestoque", .formato = FormatoEdicao::Quantidade, .nome = "edMinEstoque"},
    });
    // Passing &preco binds these two fields to the price record; the fields above belong to the
    // item.
    montarCampos(principal, {
        {.rotulo = "Preço de Compra", .coluna = "compra", .formato = FormatoEdicao::Moeda, .nome = "edCompra"},
        {.rotulo = "Preço de Venda", .coluna = "venda", .formato = FormatoEdicao::Moeda, .nome = "edVenda"},
    }, &preco);
    l->addStretch(1);
    abas->addTab(principal, QStringLiteral("Principal"));
    // Registers the price as a child of the form, which is what makes it part of the same save as
    // the item.
    incluirFilho(&preco, QStringLiteral("Erro ao carregar o preço do item:"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());
}

QVariantMap TformComplementosFormulario::valoresNovo() const
{
    return valoresNovoItem(kTipoItemComplemento, {}, lerSessao(&TSessaoGlobal::empresaId));
}

void TformComplementosFormulario::aoCarregar()
{
    // The price edited: the one asked for, else the item's first, else a new one whose id
    // derives from the item's.
    QString erro;
    // An empty id from precoDoComplemento counts as failure, and the short-circuit below then
    // keeps the price from being opened with it. The map holds the starting values of a price that
    // does not exist yet: both amounts 0 and status 1.
    const QSqlDatabase db = formBanco().Banco();
    const QString escolhido = precoDoComplemento(db, id, precoid, &erro);
    if (escolhido.isEmpty() ||
        !preco.registro().abrirParaEdicao(db, escolhido, {{"itemid", id}, {"compra", 0}, {"venda", 0}, {"status", 1}}, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o preço do item:"), erro));
        // Without a price record the window cannot be edited, so it closes, and precoid keeps what
        // the caller gave.
        reject();
        return;
    }
    // Set only after the price has opened, so callers get the id actually edited, also when they
    // passed none.
    precoid = escolhido;
    // The price was opened just now, so the controls are refreshed to show its amounts.
    exibirRegistro();
    controle("nome")->setFocus();
}

bool TformComplementosFormulario::validar()
{
    for (const char* c : {"compra", "venda"})
        if (preco.registro().valor(c).isNull()) preco.registro().definir(c, 0);
    if (preco.registro().valor("compra").toDouble() < 0) {
        mensagens().avisar(QStringLiteral("O preço de compra não pode ser um valor negativo!"));
        return false;
    }
    if (preco.registro().valor("venda").toDouble() < 0) {
        mensagens().avisar(QStringLiteral("O preço de venda não pode ser um valor negativo!"));
        return false;
    }
    return true;
}

// A complement is an item: its record and price are written with the item rights.
QString TformComplementosFormulario::recusaDaGravacao(bool gravado) { return DireitosCadastros().recusaItem(gravado); }
