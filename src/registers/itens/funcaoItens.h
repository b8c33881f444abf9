#pragma once
#include "core/data/filtroSQL.h"
#include "core/records/registroDetalhe.h"
#include "core/reports/funcaoRelatorio.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// An item ("itens") sells through its priced variants ("itensprecos"); sale lines, stock,
// ingredients ("itensinsumos") and complement groups ("complementos") point to a price. The
// item record window edits the item with all of them and writes them together: CadastroItem
// holds the item row and every row hanging on it in record buffers, and its save posts the
// lot in one transaction. Opening an item writes nothing.

// Kinds of item ("itens"."tipo"); 2 is not used.
inline constexpr int kTipoItemProduto = 0;
inline constexpr int kTipoItemComplemento = 1;
inline constexpr int kTipoItemInsumo = 3;
inline constexpr int kTipoItemServico = 4;
inline constexpr int kTipoItemPatrimonial = 5;

// A removed ingredient or an unlinked group offered to a price.
inline constexpr int kStatusVinculoRemovido = -1;

// The kind of category ("categorias"."tipo") of an item of that kind, and its picker's title.
QString tipoCategoriaDoItem(int tipo);
QString tituloCategoriaDoItem(int tipo);

// Tabs of the record window besides "Principal": a stored item shows prices, ingredients,
// stock and fiscal data, complements only for products, finance only for assets; a service has
// neither ingredients, stock nor finance. A new item shows none until its first save.
struct AbasItem
{
    bool precos = false, complementos = false, insumos = false, estoque = false, financeiro = false, fiscal = false;
};
AbasItem abasDoItem(int tipo, bool gravado);

// The name as stored: without double or single quotes, without accents when tirarAcentos,
// without blanks at both ends.
QString limparNomeItem(const QString& nome, bool tirarAcentos);

// Columns of a new item of that kind (and category, when not empty) in the company.
QVariantMap valoresNovoItem(int tipo, const QString& categoriaId, const QString& empresaId);

// A price (or, with quantidade, a quantity) box as typed: empty or below 0 reads as 0; a text
// the typed readers refuse (no number, too large, a signed zero) gives no value.
std::optional<double> lerValorCaixa(const QString& texto, bool quantidade = false);

// The active categories of the item's kind of the company and the shared ones, value id and
// text nome, ordered by nome.
ConsultaSQL consultaCategoriasDoItem(int tipo, const QString& empresaId);
// The company's active delivery places (value id, text nome); shared places are not offered.
ConsultaSQL consultaLocaisEntrega(const QString& empresaId);

// Active stock movements of the price, with its property's name as "imovelnome" (a movement
// of a property that does not exist is left out), newest first. An inactive price lists none.
ConsultaSQL consultaMovimentosDoPreco(const QString& precoId);
// Financial entries of the item (status above 0) with "operacaonome", "valorquitado" (the
// active entries that settle it) and "pessoanome".
ConsultaSQL consultaLancamentosDoItem(const QString& itemId);
// The active members of a group of complements whose price and item are active too, with the
// item's name as "itemnome" and the price's sale price as "venda", by item name.
ConsultaSQL consultaComplementosDoGrupo(const QString& grupoId);

// The active variants of the item (value id, text nome), by name.
ConsultaSQL consultaVariacoesDoItem(const QString& itemId);
// The item a price belongs to, with its name; nullopt when the price does not exist (erro
// says so when the read failed).
struct ItemDoPreco
{
    QString id;
    QString nome;
};
std::optional<ItemDoPreco> itemDoPreco(const QSqlDatabase& db, const QString& precoId, QString* erro = nullptr);

// A movement removed from the stock tab: a count cannot be (a new count corrects it).
enum class RemocaoMovimento { Removido, Contagem, NaoEncontrado, Falhou };
RemocaoMovimento removerMovimentoEstoque(const QSqlDatabase& db, const QString& movimentoId, QString* erro = nullptr);

// An ingredient of the current price as its tab lists it.
struct LinhaInsumo
{
    QString id;
    QString insumoId; // the ingredient's price
    double quantidade = 0;
    QString nomeItem;
    QString nomePreco;
    double custo = 0;      // the ingredient price's purchase price times the quantity
    double porcentagem = 0; // share of the variant's ingredient cost
};

// The ingredient rows for the report of the "Insumos" tab: the fields quantidade, nomeitem,
// nomepreco, compra (the cost, shown as money, summed by the report) and porcentagemcusto.
class FonteInsumos final : public FonteRelatorio
{
public:
    explicit FonteInsumos(QList<LinhaInsumo> linhas) : m_linhas(std::move(linhas)) {}
    int linhas() const override { return static_cast<int>(m_linhas.size()); }
    bool temCampo(const QString& campo) const override;
    QString texto(int linha, const QString& campo) const override;
    QVariant valor(int linha, const QString& campo) const override;

private:
    QList<LinhaInsumo> m_linhas;
};

// A group of complements offered to a price.
struct LinhaGrupo
{
    QString vinculoId;
    QString grupoId;
    int ordem = 0;
    QString nome;
    QString descricao;
};

enum class VinculoGrupo { Vinculado, JaAssociado, Falhou };

class CadastroItem
{
public:
    CadastroItem();
    // The item row lives in a buffer of the caller's (a record window's own).
    explicit CadastroItem(RegistroBuffer& item);
    CadastroItem(const CadastroItem&) = delete;
    CadastroItem& operator=(const CadastroItem&) = delete;

    // Reads the item with its prices, the ingredients and the group links of the prices; a
    // missing item starts as a new one with valoresNovoItem. False on a database error.
    bool abrir(const QSqlDatabase& db, const QString& id, int tipo, const QString& categoriaId,
               const QString& empresaId, QString* erro = nullptr);
    // The rows hanging on the item, its buffer being open already.
    bool abrirDetalhes(const QSqlDatabase& db, QString* erro = nullptr);
    RegistroBuffer& item() { return *m_item; }
    const RegistroBuffer& item() const { return *m_item; }
    QString id() const { return m_item->id(); }
    // The item has been stored (its first save happened).
    bool gravado() const;

    // Prices listed: the active ones, or all with inativos, ordered by name.
    QList<RegistroBuffer*> precos(bool inativos) const;
    RegistroBuffer* preco(const QString& precoId) const;
    // A new price of the item to edit before guardarPreco: new id, active; the other columns
    // get the table's defaults when it is stored.
    RegistroBuffer novoPreco(const QSqlDatabase& db) const;
    // The rule of the price dialog; empty when the price may be kept. Empty prices become 0
    // and the barcode is trimmed. descricaoEmBranco: the price may go without a name.
    static QString validarPreco(RegistroBuffer& preco, bool descricaoEmBranco);
    // Keeps the edited price (new or existing) for the save.
    void guardarPreco(const RegistroBuffer& preco);
    // A price added or changed since the last save (kept only here until the item is saved).
    bool precosPendentes() const;

    // The price's active ingredients, with cost and share.
    QList<LinhaInsumo> insumos(const QString& precoId) const;
    // The sum of the costs of the price's active ingredients.
    double custoInsumos(const QString& precoId) const;
    // A price with ingredients carries their cost as its purchase price: set on the price's
    // buffer (stored with the next save) when the cost is above 0. Answers the cost.
    double aplicarCustoInsumos(const QString& precoId);
    // A new ingredient of the price, or a change of one of its ingredients: the ingredient
    // price and its quantity. Empty answer when kept; else the message ("Você deve escolher
    // 1 preço/variação.", "Informe um valor maior que zero.").
    QString guardarInsumo(const QSqlDatabase& db, const QString& insumoId, const QString& precoId,
                          const QString& insumoPrecoId, double quantidade);
    void removerInsumo(const QString& insumoId);
    // The rule of an ingredient: empty when it may be kept, else the message.
    static QString validarInsumo(const QString& insumoPrecoId, double quantidade);

    // Groups of complements offered to the price (active links of active groups), by the
    // group's order and name.
    QList<LinhaGrupo> grupos(const QString& precoId) const;
    // Offers the group to the price: reuses a link that was unlinked before.
    VinculoGrupo vincularGrupo(const QSqlDatabase& db, const QString& precoId, const QString& grupoId,
                               QString* erro = nullptr);
    void desvincularGrupo(const QString& vinculoId);
    // The group's name, text, order and status read again (after its record was edited).
    bool atualizarGrupo(const QSqlDatabase& db, const QString& grupoId, QString* erro = nullptr);

    // "Qtd. Atual": the balance of the only listed price (0 for one not stored yet),
    // "VARIADOS" with several, "0" with none.
    QString textoQuantidade(bool inativos) const;
    static QString textoVariados() { return QStringLiteral("VARIADOS"); }

    struct Resultado
    {
        bool ok = false;
        QString mensagem;    // a refused check, for the user
        QString erro;        // the database's text of a failed save
    };
    // The save of the record window: checks type and name, and the right (a stored item
    // "Editar Itens", a new one "Cadastrar Itens": refused in mensagem); reads the price boxes; gives an item
    // without a listed price its first price (barcode of the item, the boxes' values, name one
    // blank); copies barcode and boxes into the only listed price; posts the item, its prices,
    // ingredients and group links in one transaction (all or nothing, buffers kept on failure);
    // then records the initial count of every listed price at the property. Counting stock is
    // the right "Alterar Estoque": without it the item is saved uncounted, and a quantity typed
    // for a new item is refused with the standard message.
    Resultado gravar(const QSqlDatabase& db, const QString& compraTexto, const QString& vendaTexto,
                     const QString& quantidadeTexto, const QString& imovelId, bool inativos);

private:
    struct Insumo
    {
        std::unique_ptr<RegistroFilho> linha;
        QString nomeItem, nomePreco;
        double compra = 0;
    };
    struct Grupo
    {
        std::unique_ptr<RegistroFilho> linha;
        QString nome, descricao;
        int ordem = 0;
        int statusGrupo = 1;
    };
    bool lerInsumos(const QSqlDatabase& db, QString* erro);
    bool lerGrupos(const QSqlDatabase& db, QString* erro);
    bool detalhesInsumo(const QSqlDatabase& db, Insumo& i, QString* erro) const;
    QList<RegistroFilho*> filhos() const;

    RegistroBuffer m_itemProprio;
    RegistroBuffer* m_item;
    std::vector<std::unique_ptr<RegistroFilho>> m_precos;
    std::vector<Insumo> m_insumos;
    std::vector<Grupo> m_grupos;
};
