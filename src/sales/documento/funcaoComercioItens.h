#pragma once
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <optional>

struct RegraTaxaServico;

// The lines of a sale document ("comerciositens"): a product line and the ingredient lines it
// consumes, removal, and the details editor's arithmetic. A line and what it brings along are
// written in one transaction with the document's totals, so a document never holds half of a
// line nor a total apart from its lines.
//
// An ingredient-consumption line (tipo 3) carries in linhaorigemid the line it was written for;
// removing that line cancels exactly those, whatever their quantities. Ingredient lines written
// without the link (by an older program) are still matched the old way: same ingredient price
// and quantity, one per ingredient.
//
// Lines of a closed document (finalised or cancelled) are never added, removed or edited here;
// a reopened document is open again, and its stock movements follow its lines.

inline constexpr int kTipoLinhaProduto = 0;
inline constexpr int kStatusLinhaAtiva = 1;
inline constexpr int kStatusLinhaRemovida = -1;

// The refusal for a line change on a closed document.
QString mensagemComercioFechado();

struct IngredientesLidos;

// The ingredients montarInsumos builds for each of several prices, read in one statement inside
// the caller's transaction: a writer of many lines in one transaction (an order) reads them once
// instead of once per line. A price missing from precos is read by montarInsumos itself.
struct IngredientesLidos
{
    struct Ingrediente
    {
        QString insumoId, nome;
        double quantidade = 0, compra = 0, venda = 0;
        bool controlaEstoque = false;
    };
    QHash<QString, QList<Ingrediente>> precos; // every price asked, with or without ingredients
};
bool lerIngredientesPrecos(const QSqlDatabase& db, const QStringList& precoIds, IngredientesLidos* lidos, QString* erro = nullptr);

// The ingredient-consumption lines of precoId, appended to linhas (ready for
// inserirLinhasComercio) without writing them: one per active ingredient (of an active price),
// for each ingredient whose item controls stock: quantity = ingredient quantity × quantidade
// rounded to 3 places, the ingredient's prices, "USADO", agrupamento = precoId and
// linhaorigemid = the line it belongs to. With somente, only the ingredient prices listed there
// (those the operator kept). Whether a line is built depends on its own ingredient only, never
// on the order the register answers in. With lidos, the ingredients come from there (read
// beforehand for every price of an order). After they are written, registrarInsumosGravados
// notes them. Only the document's line writer (adicionarLinhasDocumento) writes them, with
// the totals.
bool montarInsumos(const QSqlDatabase& db, const QString& comercioId, const QString& precoId, const QString& funcionarioId,
                   double quantidade, const QString& linhaOrigemId, QList<QVariantMap>* linhas, QString* erro = nullptr,
                   const QStringList* somente = nullptr, const IngredientesLidos* lidos = nullptr);
void registrarInsumosGravados(const QString& precoId, const QList<QVariantMap>& linhas);

// A line of a document as it is inserted: the columns only some lines fill (animal, equipment,
// the line of origin, the commission) go empty on the others, so that every line of an order
// goes through one prepared statement; a new id when campos has none.
QVariantMap camposLinhaComercio(QVariantMap campos);

// Inserts lines built with camposLinhaComercio inside the caller's transaction, stamped, in as
// few statements as the server takes (inserirLinhas). False with erro; the caller rolls back.
bool inserirLinhasComercio(const QSqlDatabase& db, const QList<QVariantMap>& linhas, QString* erro = nullptr);

// Cancels (status -1, stamped), inside the caller's transaction, the active ingredient lines of
// the document written for the line. False (erro set) on a database error.
bool comercioAtualizarInsumos(QSqlDatabase& db, const QString& comercioId, const QString& linhaId,
                              QString* erro = nullptr);

// A reopened document keeps its stock movements active: after its lines changed, its
// movements are written again from them (removed lines cancel theirs). A document that never
// moved stock is left alone. Inside the caller's transaction.
bool comercioAtualizarEstoqueLinhas(QSqlDatabase& db, const QString& comercioId, QString* erro = nullptr);
// The same, with the service fee's rule as it stands now (lerRegraTaxaServico) read in the same
// statement for the totals the caller stores next: an order's writer asks the server once.
bool comercioAtualizarEstoqueLinhas(QSqlDatabase& db, const QString& comercioId, RegraTaxaServico* regra, QString* erro);

// A line's way to the customer: a line of an item whose production is followed waits as
// requested until it is handed over; any other is handed over at once; an ingredient line is
// consumed.
inline const QString kEntregaSolicitado = QStringLiteral("SOLICITADO");
inline const QString kEntregaEntregue = QStringLiteral("ENTREGUE");
inline const QString kEntregaUsado = QStringLiteral("USADO");
// The lines this program launches say so.
inline const QString kOrigemLinhaDesktop = QStringLiteral("DESKTOP");

// What a product line is built from, whoever launches it: the line dialog, the scan, the
// self-service station, the quick sale, the item without register and the order servers.
struct ValoresLinhaComercio
{
    QString id; // empty: a new id
    QString comercioId;
    QString precoId; // empty for an item without register
    QString descricao;
    double quantidade = 1;
    double compraUnitario = 0;
    double vendaUnitario = 0;
    // The price printed on the scale label the line was read from: the line's sale total.
    std::optional<double> totalEtiqueta;
    double comissaoPercentual = 0; // of the line's sale total
    // An amount typed by hand, in place of the percentage.
    std::optional<double> comissaoValor;
    QString entrega = kEntregaEntregue;
    QString funcionarioId; // empty: the logged employee
    QString origem = kOrigemLinhaDesktop;
    QDateTime inclusao; // not valid: now
    QVariantMap outras; // the columns only some launchers fill (animal, equipment, room...)
};

// The row of a product line: tipo product, the selected company, active, not printed, no
// group, the quantity rounded to 3 places, the totals of calcularTotaisLinha and the
// commission rounded once (none without a percentage or an amount). It only builds: the caller writes the row (and its ingredient
// lines) in its document's transaction.
QVariantMap montarLinhaComercio(const QSqlDatabase& db, const ValoresLinhaComercio& v);

// A product line as the line dialog writes it.
struct LinhaProdutoComercio
{
    QString id; // the new line's id
    QString comercioId;
    QString itemId;
    // The price sold; empty: the item's active price whose barcode starts with barras (case
    // ignored), else its first active price.
    QString precoId;
    QString barras;
    double quantidade = 1;
    // The price printed on the scale label the line was read from: the line's sale total.
    std::optional<double> totalEtiqueta;
};

enum class ResultadoLinha {
    Gravada,
    QuantidadeInvalida, // not above 0 or above the counter's limit (nothing written)
    ComercioFechado, // the document is not open (nothing written)
    NaoEncontrado,   // document, line, item or price missing (nothing written)
    SemDireito,      // the author lacks the write's right (DireitosLinhas; erro: the refusal; nothing written)
    Falhou,          // database error (nothing written)
};

// The most one line may hold: the counter refuses more, whoever asks.
inline constexpr double kQuantidadeMaximaLinha = 999999;

// Why a line of that quantity is refused (0 or less, or above the limit); empty when it may be
// written. A line never takes stock back: returns have their own documents.
QString recusaQuantidadeLinha(double quantidade);

// Writes the product line and its ingredient lines, with the document's totals, in one
// transaction (adicionarLinhasDocumento). The line carries the price's purchase and sale
// prices (the document's type decides which total counts); the
// description is the item's name, with the price's name when the item has more than one; a
// sale line carries the item's commission.
ResultadoLinha comercioIncluirLinha(const LinhaProdutoComercio& linha, QString* erro = nullptr);

// The row comercioIncluirLinha would write for the line, read (on this thread's main
// connection, the statement kept prepared) and built without writing anything, with the same
// refusals of the item and its prices: for a screen that shows the line at once and has its
// write committed elsewhere, after the writes queued before it. The document is the caller's
// to hold open, and is taken as an open one of type tipoNovo without reading it (its row and
// lines are what those writes are changing); the write refuses a document closed meanwhile.
ResultadoLinha previsaoLinhaComercio(const LinhaProdutoComercio& linha, int tipoNovo, QVariantMap* campos,
                                     QString* erro = nullptr);

// Removes an active line of an open document: its ingredient lines cancelled, the line
// status -1 with " | Excluído por <employee> às <date time> no Desktop" added to its
// description, the stock movements of a reopened document written again and the document's
// totals stored, in one transaction. Needs "Remover Item Adicionado" (DireitosLinhas).
ResultadoLinha removerLinhaComercio(const QString& comercioId, const QString& linhaId, QString* erro = nullptr);

// The document's status (kStatusComercioAberto: open); kStatusComercioRemovido when it does not
// exist or could not be read, as for a removed one.
int statusComercio(const QSqlDatabase& db, const QString& comercioId);

// The totals of a line from its quantity (rounded to 3 places first) and unit prices. A line
// read from a scale's price label sells for the label's price (totalEtiqueta), not for its
// weight rounded to the gram times the price per kilo.
struct TotaisLinha
{
    double compratotal = 0;
    double vendatotal = 0;
};
TotaisLinha calcularTotaisLinha(double quantidade, double compraunitario, double vendaunitario,
                                const std::optional<double>& totalEtiqueta = std::nullopt);

// The columns of a new line without register (free text): those montarLinhaComercio fixes
// (tipo 0, the document, the logged employee, the selected company, "ENTREGUE", active), with
// no values yet.
QVariantMap novaLinhaSemCadastro(const QString& comercioId);

class RegistroBuffer;
// Writes the line without register the buffer edits, with the values typed (no quantity:
// none stored), the totals and the commission as montarLinhaComercio builds them; with it, for
// a reopened document, its stock movements, and the document's totals, in one transaction (a
// new line through adicionarLinhasDocumento). A new line needs "Adicionar Item Sem Cadastro", a
// stored one "Editar Detalhes dos Itens" (DireitosLinhas). Anything but Gravada (erro set) wrote
// nothing.
ResultadoLinha gravarLinhaSemCadastro(RegistroBuffer& linha, const QString& descricao, std::optional<double> quantidade,
                            double compraUnitario, double vendaUnitario, double comissao, QString* erro = nullptr);
