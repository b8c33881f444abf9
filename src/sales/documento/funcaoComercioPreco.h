#pragma once
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <optional>

// What the sale-line dialog writes when a line is confirmed: the product line (or, for one
// unit sold in fractions, a header line without value), its complement lines with their
// ingredient lines, the ingredient lines of the product and the fraction lines. They are
// written together in one transaction, the product line first, or not at all.
//
// Every line of the set points at the product line: complements and fractions through
// linhaorigemid and agrupamento, so the receipt and the tickets list them right after it
// whatever their inclusion times; ingredient lines through linhaorigemid (to the line they
// were consumed for).

inline constexpr int kTipoLinhaComplemento = 1; // also a fraction of a divided unit
inline constexpr int kTipoLinhaDivisao = 4;     // the header of a divided unit

// A complement the chooser wrote down for the line.
struct ComplementoLinha
{
    QString precoid;
    QString descricao;
    double quantidade = 0; // units chosen × the complement's quantity × the line's quantity
    double compraunitario = 0;
    double vendaunitario = 0;
    bool controlarEntrega = false;
};

// The register's data of several sets' prices (item, price, category) and of their document, read
// in one statement inside the caller's transaction (lerDadosLinhasPreco) by a writer of many sets
// in one transaction (an order): each set then reads nothing of its own.
struct DadosLinhasLidos
{
    QString comercioId;
    QSet<QString> pedidos;                      // the prices asked
    QHash<QString, QVector<QVariant>> linhas;   // the rows found, by price
};
bool lerDadosLinhasPreco(const QSqlDatabase& db, const QString& comercioId, const QStringList& precoIds, DadosLinhasLidos* lidos,
                         QString* erro = nullptr);

struct LinhaPrecoComercio
{
    QString id; // the product (or header) line's id
    QString comercioId;
    QString itemId;
    QString precoId;
    // The item's name as shown (the operator may edit it with the right); empty: the item's.
    QString nomeItem;
    QString observacao; // the observations text, appended to the description
    double quantidade = 1;
    // The unit price typed: the sale price of sales, quotes and productions, the purchase
    // price of the other documents, kept as typed (the totals are worked from it). Empty: the
    // price's own.
    std::optional<double> valorUnitario;
    // The price printed on the scale label the quantity came from: the line's sale total.
    std::optional<double> totalEtiqueta;
    QString animalId;
    QString equipamentoId;
    QList<ComplementoLinha> complementos;
    // The complements wait for production whatever their items say (an order server's complement
    // lines arrive as requested, for the ticket of their own place); false: a complement whose
    // item does not follow its delivery is handed over at once, as the line dialog writes it.
    bool complementosSolicitados = false;
    // The fractions of a divided unit; none: an ordinary line.
    QList<FracaoDivisao> fracoes;
    // The ingredient prices the operator kept in the ingredients tab; empty optional: all of
    // the register.
    std::optional<QStringList> insumosMantidos;
    // Who launched the set and from where: the logged employee and this program unless a
    // server gives its request's.
    QString funcionarioId;
    QString origem = kOrigemLinhaDesktop;
    // The ingredients of the set's prices when the writer read them for all its sets at once
    // (lerIngredientesPrecos); none: read here.
    const IngredientesLidos* ingredientes = nullptr;
    // The set's register data when the writer read them for all its sets at once; none (or of
    // another document, or without this price): read here.
    const DadosLinhasLidos* dados = nullptr;
};

// Writes the whole set through the document's line writer (adicionarLinhasDocumento), with the
// document's totals, in one transaction. ComercioFechado / NaoEncontrado (erro tells why) write
// nothing, nor does Falhou, which rolls every line back. A name or unit price other than the
// register's is an edit of the line's details: SemDireito unless the set's author holds "Editar
// Detalhes dos Itens" (DireitosLinhas).
ResultadoLinha comercioGravarLinhaPreco(const LinhaPrecoComercio& linha, QString* erro = nullptr);
// The same set inside the caller's transaction on db: anything but Gravada means the caller
// rolls back.
ResultadoLinha comercioGravarLinhaPrecoNaTransacao(QSqlDatabase& db, const LinhaPrecoComercio& linha,
                                                   QString* erro = nullptr);
// The set's lines as the document's line writer takes them, appended to linhas and not written,
// with the same reads and refusals: for a writer of several sets that writes them (and the
// totals) at once (an order). Nothing is appended unless Gravada. An order's name and price of
// a unit shared between flavours are the register's prices by its rule, never typed: no right
// of the line's details is asked here.
ResultadoLinha montarLinhasPreco(const QSqlDatabase& db, const LinhaPrecoComercio& linha, QList<LinhaDocumento>* linhas,
                                 QString* erro = nullptr);

// The rows comercioGravarLinhaPreco would write for the set and a sale screen shows (the
// product or header line first, then its complements and fractions; the ingredient lines
// left out), read on this thread's main connection with the statement kept prepared and
// built without writing anything, with the same refusals: for a screen that shows the set at
// once and has it written elsewhere. A document not stored yet (its header queued before the
// set) is taken as an open one of type tipoNovo.
ResultadoLinha previsaoLinhaPreco(const LinhaPrecoComercio& linha, int tipoNovo, QList<QVariantMap>* linhas,
                                  QString* erro = nullptr);

// Whether the item's ingredients are consumed on this document type: insumobaixa 1 on
// productions, 0 on sales and purchases.
bool consomeInsumos(int insumobaixa, int comercioTipo);

// The description of a fraction: the part's name without the category's common word.
QString descricaoFracao(const QString& descricao, const QString& meionome);

// The observation list of a category: its text split at "*" (every piece kept, blanks too).
QStringList quebraAsterisco(const QString& texto);
// The check boxes a category's obs text gives: ",", "#", ".", "|" and line breaks also
// separate; blank pieces dropped, each trimmed.
QStringList opcoesObservacao(const QString& obs);

// A purchase sets the price's purchase price to what was paid, stamped, inside the caller's
// transaction, when the author (a person id; empty: the logged user) holds "Editar Itens", as
// the invoice import asks for the same change; without it false with the refusal in erro. A
// missing price changes nothing. The line is written whatever this answers: a price that could
// not be updated never costs the purchase its line.
bool comercioAtualizaPrecoCompra(const QSqlDatabase& db, const QString& precoId, double compra, QString* erro = nullptr,
                                 const QString& autor = QString());

// What the line dialog shows of an item.
struct PrecoItemLinha
{
    QString id, nome, barras;
    double compra = 0, venda = 0;
    bool complementos = false; // the price or the item's category has an active complement link
};
struct ItemLinhaPreco
{
    bool encontrado = false;
    QString nome, unidade, barras, categoriaId;
    double comissao = 0;
    int insumobaixa = 0;
    QString obs;     // the category's observation list
    int meiominimo = 0; // the category's: a division is offered from 2
    QList<PrecoItemLinha> precos; // active prices, by name
};
// The dialog reads what it shows on this thread's main connection with its statements kept
// prepared (on the main thread in the kept read transaction): every commit before the read is
// seen, and the opening of the dialog costs no prepare nor a transaction of its own.
// False with erro on a database error.
bool carregarItemLinha(const QString& itemId, ItemLinhaPreco* item, QString* erro = nullptr);
// The price the code matches (its barcode contains it, case ignored), else the first; -1 when
// there is none.
int precoInicialLinha(const QList<PrecoItemLinha>& precos, const QString& barras);

// The ingredients of the price in the work table insumostemp of the line dialog's work file,
// refilled on every load (the table made at the first); the operator may take rows out before
// confirming.
struct InsumoTemp
{
    QString id;
    double quantidade = 0;
    QString insumoid;
    QString insumonome;
};
bool carregarInsumosTemp(const QSqlDatabase& trabalho, const QString& precoId, QString* erro = nullptr);
// The price's ingredients as the register holds them, read as carregarInsumosTemp reads them
// (no work-table id yet).
bool lerInsumosDoPreco(const QString& precoId, QList<InsumoTemp>* insumos, QString* erro = nullptr);
// The work table itself, when missing (its first commit waits for the disk).
bool criarInsumosTemp(const QSqlDatabase& trabalho, QString* erro = nullptr);
QList<InsumoTemp> lerInsumosTemp(const QSqlDatabase& trabalho);
bool removerInsumoTemp(const QSqlDatabase& trabalho, const QString& id, QString* erro = nullptr);
