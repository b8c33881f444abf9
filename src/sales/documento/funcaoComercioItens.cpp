/*
 * Adds, changes and removes the lines of a sale document and keeps ingredient lines, stock
 * movements and totals in step with them. A product line is priced from rows read with the item,
 * built as a column map by montarLinhaComercio and handed to adicionarLinhasDocumento; a removal
 * marks rows instead of deleting them. comercioIncluirLinha, removerLinhaComercio and
 * gravarLinhaSemCadastro open the transaction, and the helpers that take a connection work within
 * it, so a failing step undoes the whole change. previsaoLinhaComercio builds the same map without
 * writing it.
 */
#include "sales/documento/funcaoComercioItens.h"

#include "sales/documento/direitosLinhas.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/records/registroBuffer.h"
#include "core/funcaoLog.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/documento/funcaoComercioTaxaServico.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "schema/tabelas/tiposColunasSchema.h"

#include <QDateTime>
#include <functional>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kLinhas = QStringLiteral("comerciositens");
// The most characters removerLinhaComercio writes into descricao, its own note included.
constexpr int kTamanhoDescricao = 1500;

void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

// The ids a query answers in its first column (read whole before anything is written).
bool lerIds(const QSqlDatabase& db, const QString& sql, const QVariantList& valores, QStringList* ids, QString* erro)
{
    // The ids are appended to what the list already holds; it is not cleared here.
    ConsultaPreparada q(db);
    if (!q.executar(sql, valores, erro)) return false;
    while (q.next()) *ids << q.value(0).toString();
    return true;
}

// A failed write of lines always says so, even when its step gave no reason.
bool gravouItens(bool gravou, QString* erro)
{
    // Wrapped around the transaction, which has filled erro by the time this looks at it: a reason
    // already given is kept, and a blank one is replaced.
    if (!gravou && erro && erro->trimmed().isEmpty())
        *erro = QStringLiteral("Não foi possível gravar os itens da negociação.");
    return gravou;
}

struct Ingrediente
{
    // The id of a price, not of an item: the queries join it to itensprecos, and a consumed line
    // stores it as its precoid.
    QString insumoId;
    double quantidade = 0;
};

// The active ingredients of a price, with active ingredient prices.
bool lerIngredientes(const QSqlDatabase& db, const QString& precoId, QList<Ingrediente>* lista, QString* erro)
{
    ConsultaPreparada q(db);
    // Adding 0 leaves the number as it is but makes the test an expression, which a plain index on
    // status cannot serve in Firebird; the price is then reached through its id.
    if (!q.executar(QStringLiteral("SELECT ii.\"insumoid\", ii.\"quantidade\" FROM \"itensinsumos\" ii "
                                    "JOIN \"itensprecos\" p ON p.\"id\" = ii.\"insumoid\" "
                                    "WHERE ii.\"precoid\" = ? AND ii.\"status\" = 1 AND p.\"status\" + 0 = 1"),
                     {precoId}, erro))
        return false;
    while (q.next()) lista->append({q.value(0).toString(), q.value(1).toDouble()});
    return true;
}
}

QString mensagemComercioFechado()
{
    return QStringLiteral("Você só pode alterar os itens de uma negociação que esteja aberta!\r\r"
                          "Você pode ir no Menu -> Opções -> Reabrir Negociação...");
}

// A document that is not stored and a query that failed both answer kStatusComercioRemovido. A
// caller that tests for an open document therefore refuses in both cases, but cannot tell them
// from a document really removed.
int statusComercio(const QSqlDatabase& db, const QString& comercioId)
{
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}) || !q.next())
        return kStatusComercioRemovido;
    const int status = q.value(0).toInt();
    q.finish();
    return status;
}

// Fills the columns a caller may leave out, so that the map holds them whatever was given: links
// and commission become typed NULLs, and an absent or empty id becomes a new one. A column already
// present keeps its value, even a null one.
QVariantMap camposLinhaComercio(QVariantMap campos)
{
    for (const char* coluna : {"animalid", "equipamentoid", "linhaorigemid"})
        if (!campos.contains(coluna)) campos.insert(coluna, QVariant(QMetaType(QMetaType::QString)));
    if (!campos.contains("comissao")) campos.insert("comissao", QVariant(QMetaType(QMetaType::Double)));
    if (campos.value("id").toString().isEmpty()) campos.insert("id", novoId());
    return campos;
}

bool inserirLinhasComercio(const QSqlDatabase& db, const QList<QVariantMap>& linhas, QString* erro)
{
    return inserirLinhas(db, kLinhas, linhas, erro);
}

namespace {
// The columns montarInsumos needs of each active ingredient (of an active price) of a price.
const QString kSqlIngredientes = QStringLiteral(
    "SELECT ii.\"precoid\", ii.\"insumoid\", ii.\"quantidade\", p.\"compra\", p.\"venda\", i.\"nome\", "
    "i.\"controlarestoque\" FROM \"itensinsumos\" ii "
    "JOIN \"itensprecos\" p ON p.\"id\" = ii.\"insumoid\" "
    "LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
    "WHERE ii.\"status\" = 1 AND p.\"status\" + 0 = 1 AND ii.\"precoid\" ");

// The positions are those of kSqlIngredientes; column 0, the price that owns the ingredient, is
// left to the caller as the key. An ingredient whose item is not found has NULL in column 6, which
// reads as 0, so montarInsumos leaves it out as not kept in stock.
IngredientesLidos::Ingrediente ingredienteDaLinha(const ConsultaPreparada& q)
{
    return {q.value(1).toString(), q.value(5).toString(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(),
            q.value(6).toInt() == 1};
}
}

bool lerIngredientesPrecos(const QSqlDatabase& db, const QStringList& precoIds, IngredientesLidos* lidos, QString* erro)
{
    // The ids go in slices of kValoresPorLista to keep each IN list within that size, so a list of
    // two and a half times that many takes three queries.
    for (qsizetype inicio = 0; inicio < precoIds.size(); inicio += kValoresPorLista) {
        const QStringList parte = precoIds.mid(inicio, kValoresPorLista);
        ConsultaPreparada q(db);
        if (!q.executar(kSqlIngredientes + "IN (" + marcasLista(parte.size()) + ")",
                        QVariantList(parte.cbegin(), parte.cend()), erro))
            return false;
        // Every id asked for gets an entry, even an empty one: montarInsumos then knows a price
        // without ingredients from a price that was not read, and queries again for the latter
        // alone. Since insert replaces the entry, an id repeated in a later slice does not get its
        // ingredients twice.
        for (const QString& id : parte) lidos->precos.insert(id, {});
        while (q.next()) lidos->precos[q.value(0).toString()].append(ingredienteDaLinha(q));
        q.finish();
    }
    return true;
}

// Appends to linhas one line per stock-controlled ingredient of precoId, for quantidade units of
// the product; nothing is written here. The ingredients come from lidos when that price was read
// beforehand, else from a query of its own. linhaOrigemId is the product line they belong to, by
// which comercioAtualizarInsumos finds them later.
bool montarInsumos(const QSqlDatabase& db, const QString& comercioId, const QString& precoId, const QString& funcionarioId,
                   double quantidade, const QString& linhaOrigemId, QList<QVariantMap>* linhas, QString* erro,
                   const QStringList* somente, const IngredientesLidos* lidos)
{
    QList<IngredientesLidos::Ingrediente> ingredientes;
    // Without lidos the iterator is a mere placeholder; the test below looks at lidos first, so it
    // is not used then.
    const auto lido = lidos ? lidos->precos.constFind(precoId) : QHash<QString, QList<IngredientesLidos::Ingrediente>>::const_iterator();
    if (lidos && lido != lidos->precos.cend()) {
        ingredientes = *lido;
    } else {
        ConsultaPreparada q(db);
        if (!q.executar(kSqlIngredientes + "= ?", {precoId}, erro)) return false;
        while (q.next()) ingredientes.append(ingredienteDaLinha(q));
        q.finish();
    }
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // Taken once before the loop, so the ingredient lines of one product line carry the same time.
    const QVariant agora = valorDataHora(db, QDateTime::currentDateTime());
    for (const IngredientesLidos::Ingrediente& g : ingredientes) {
        // Each ingredient on its own: only what the register keeps in stock is consumed.
        if (!g.controlaEstoque) continue;
        // A null somente sets no limit, while an empty list lets no ingredient through.
        if (somente && !somente->contains(g.insumoId)) continue;
        // 0.150 per unit and 3 units sold make 0.450; at a purchase price of 10.00 the line's
        // compratotal is then 4.50. The totals are made from this rounded quantity, the one that
        // is stored.
        const double qtd = arredondarQuantidade(g.quantidade * quantidade);
        linhas->append(camposLinhaComercio({{"id", novoId()},
                                            {"empresaid", empresa},
                                            {"comercioid", comercioId},
                                            {"tipo", kTipoLinhaInsumo},
                                            {"descricao", g.nome},
                                            {"precoid", g.insumoId},
                                            {"quantidade", qtd},
                                            {"compraunitario", g.compra},
                                            {"vendaunitario", g.venda},
                                            {"compratotal", arredondarDinheiro(qtd * g.compra)},
                                            {"vendatotal", arredondarDinheiro(qtd * g.venda)},
                                            {"comissao", 0.0},
                                            {"status", kStatusLinhaAtiva},
                                            {"impresso", 0},
                                            {"funcionarioid", funcionarioId},
                                            {"agrupamento", precoId},
                                            {"linhaorigemid", linhaOrigemId},
                                            {"entrega", kEntregaUsado},
                                            {"origem", kOrigemLinhaDesktop},
                                            {"datainclusao", agora}}));
    }
    return true;
}

void registrarInsumosGravados(const QString& precoId, const QList<QVariantMap>& linhas)
{
    // The diagnostic is written just with the flag at 0; otherwise the function has no effect.
    if (SessaoGlobal.modoProducao.load() != 0) return;
    QStringList diagnostico;
    if (linhas.isEmpty()) diagnostico << QStringLiteral("Nenhum insumo encontrado para o preco #") + precoId;
    for (const QVariantMap& l : linhas)
        diagnostico << QStringLiteral("Insumo #") + l.value("id").toString() + QStringLiteral(" inserido com sucesso!");
    gravarLog(QStringLiteral("queryInsertINSUMO === \r\n") + kSqlIngredientes + QStringLiteral("\r\n") +
                  diagnostico.join(QStringLiteral("\r\n")),
              QStringLiteral("loginsumo"), QStringLiteral("\\"));
}

// Marks the active ingredient lines of one product line as removed, in the caller's transaction.
// They are found by linhaorigemid or, when no line of the document carries that link, by price and
// quantity. The ids are gathered in full before the first update, and finding none is a success.
bool comercioAtualizarInsumos(QSqlDatabase& db, const QString& comercioId, const QString& linhaId, QString* erro)
{
    QStringList ids;
    if (!lerIds(db,
                QStringLiteral("SELECT \"id\" FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"linhaorigemid\" = ? "
                               "AND \"tipo\" = ? AND \"status\" = 1"),
                {comercioId, linhaId, kTipoLinhaInsumo}, &ids, erro))
        return false;
    if (ids.isEmpty()) {
        // Written before lines carried their link: one line per ingredient, matched by its
        // price and the quantity this line consumed, among the unlinked ones.
        QStringList ligadas;
        // This asks for a linked line of whatever type or status. If one exists, even a removed
        // one, the product line was written with links, and the match by quantity must not take
        // ingredients that may belong to another line.
        if (!lerIds(db,
                    QStringLiteral("SELECT FIRST 1 \"id\" FROM \"comerciositens\" WHERE \"comercioid\" = ? "
                                   "AND \"linhaorigemid\" = ?"),
                    {comercioId, linhaId}, &ligadas, erro))
            return false;
        QSqlQuery l(db);
        l.prepare(QStringLiteral("SELECT \"precoid\", \"quantidade\" FROM \"comerciositens\" WHERE \"id\" = ?"));
        if (!executarSQL(l, {linhaId}, erro)) return false;
        if (ligadas.isEmpty() && l.next()) {
            const QString precoId = l.value(0).toString();
            const double quantidade = l.value(1).toDouble();
            l.finish();
            QList<Ingrediente> ingredientes;
            if (!lerIngredientes(db, precoId, &ingredientes, erro)) return false;
            for (const Ingrediente& i : ingredientes) {
                QStringList achada;
                // One line at most is taken per ingredient, so when the same product was sold
                // twice in equal quantity, removing one line leaves the other's ingredients alone.
                // A product line of 2 with 0.150 of an ingredient looks for a quantity of 0.300,
                // rounded the same way as in montarInsumos so that the equality holds.
                if (!lerIds(db,
                            QStringLiteral("SELECT FIRST 1 \"id\" FROM \"comerciositens\" WHERE \"comercioid\" = ? "
                                           "AND \"status\" = 1 AND \"tipo\" = ? AND \"precoid\" = ? AND \"quantidade\" = ? "
                                           "AND (\"linhaorigemid\" IS NULL OR \"linhaorigemid\" = '') ORDER BY \"id\""),
                            {comercioId, kTipoLinhaInsumo, i.insumoId, arredondarQuantidade(i.quantidade * quantidade)},
                            &achada, erro))
                    return false;
                ids << achada;
            }
        }
    }
    for (const QString& id : ids)
        if (!atualizarLinha(db, kLinhas, id, {{"status", kStatusLinhaRemovida}}, erro)) return false;
    return true;
}

namespace {
// The lines of a document whose stock has already moved (a reopened document), the document
// named after this text: its movements then follow every change of its lines.
const QString kLinhasComEstoque = QStringLiteral(
    "FROM \"comerciositens\" l JOIN \"estoques\" e ON e.\"id\" = l.\"id\" WHERE l.\"comercioid\" = ");
}

namespace {
// Movements are redone for a document that is open and has moved stock before; in any other case
// this is a success with nothing done. movido is tested first, which spares the status query for
// the usual document without movements.
bool atualizarEstoqueMovido(QSqlDatabase& db, const QString& comercioId, bool movido, QString* erro)
{
    if (!movido || statusComercio(db, comercioId) != kStatusComercioAberto) return true;
    return processarEstoqueNaTransacao(db, comercioId, kStatusMovimentoAtivo, erro);
}
}

// A stock movement has the same id as the line it belongs to, so one line found in both tables is
// enough to show that this document has moved stock.
bool comercioAtualizarEstoqueLinhas(QSqlDatabase& db, const QString& comercioId, QString* erro)
{
    QStringList movidas;
    if (!lerIds(db, "SELECT FIRST 1 l.\"id\" " + kLinhasComEstoque + "?", {comercioId}, &movidas, erro))
        return false;
    return atualizarEstoqueMovido(db, comercioId, !movidas.isEmpty(), erro);
}

// Does the work of the function above and fetches the service fee rule in the same query, sparing
// the caller a second read. The rule starts from its defaults, so a key with no row keeps its
// default.
bool comercioAtualizarEstoqueLinhas(QSqlDatabase& db, const QString& comercioId, RegraTaxaServico* regra, QString* erro)
{
    *regra = RegraTaxaServico{};
    // The rule's rows marked 0, the first line whose stock moved marked 1.
    const QString sql = "SELECT 0, r.\"chave\", r.\"valor\" FROM (" + consultaRegraTaxaServico() +
                        ") r UNION ALL SELECT 1, CAST(NULL AS VARCHAR(100)), x.\"id\" FROM (SELECT FIRST 1 l.\"id\" " +
                        kLinhasComEstoque + "?) x";
    // The rule's values come first because its subquery comes first in the text; the document's id
    // fills the last ? mark.
    QVariantList valores = valoresRegraTaxaServico();
    valores << comercioId;
    ConsultaPreparada q(db);
    if (!q.executar(sql, valores, erro)) return false;
    bool movido = false;
    // The two halves of the union come as one list told apart by column 0. A row marked 1 counts
    // by being there; the line id it carries is not used.
    while (q.next()) {
        if (q.value(0).toInt() == 1) movido = true;
        else lerLinhaRegraTaxaServico(q.value(1).toString(), q.value(2).toString(), regra);
    }
    q.finish();
    return atualizarEstoqueMovido(db, comercioId, movido, erro);
}

namespace {
struct PrecoLinha
{
    // Filled from columns 6 to 10 of the rows read with the item.
    QString id, nome, barras;
    double compra = 0, venda = 0;
};

// The document, the item and its prices in one statement (the counter writes a line per
// scan): one row per active price of the item, the document's columns NULL when it is not
// stored.
const QString kSqlLinhaProduto = QStringLiteral(
    "SELECT c.\"tipo\", c.\"status\", i.\"nome\", i.\"comissao\", i.\"controlarentrega\", "
    "CASE WHEN EXISTS (SELECT 1 ") + kLinhasComEstoque + QStringLiteral("c.\"id\") THEN 1 ELSE 0 END, "
    "p.\"id\", p.\"nome\", p.\"barras\", p.\"compra\", p.\"venda\", c.\"id\" "
    "FROM \"itens\" i LEFT JOIN \"comercios\" c ON c.\"id\" = ? "
    "LEFT JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" AND p.\"status\" + 0 = 1 "
    "WHERE i.\"id\" = ? ORDER BY p.\"id\"");

// The same columns for a line whose document the caller holds open: the item and its prices
// alone. The document's own row and its lines are what the queued write of the line before is
// changing; read here, they would wait for that write's commit to reach the disk.
const QString kSqlLinhaProdutoSemDocumento = QStringLiteral(
    "SELECT CAST(NULL AS INTEGER), CAST(NULL AS INTEGER), i.\"nome\", i.\"comissao\", i.\"controlarentrega\", 0, "
    "p.\"id\", p.\"nome\", p.\"barras\", p.\"compra\", p.\"venda\", CAST(NULL AS VARCHAR(32)) "
    "FROM \"itens\" i LEFT JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" AND p.\"status\" + 0 = 1 "
    "WHERE i.\"id\" = ? ORDER BY p.\"id\"");

// The line's columns from the rows of kSqlLinhaProduto. Answers Gravada when the line can be
// written; *estoqueMovido tells whether the document's lines already moved stock (a reopened
// document), whose movements then follow the new line.
//
// With tipoNovo, a document not stored yet (its header still on its way to the database) is
// taken as an open one of that type, whose lines never moved stock.
ResultadoLinha montarLinhaDasLinhas(const QSqlDatabase& db, const LinhaProdutoComercio& linha,
                                    const QList<QVector<QVariant>>& linhas, QVariantMap* campos, bool* estoqueMovido,
                                    QString* erro, std::optional<int> tipoNovo)
{
    // Column 11 is the document's id. It is NULL when the left join found no document, and in
    // every row of kSqlLinhaProdutoSemDocumento; tipoNovo decides whether that is acceptable. No
    // row at all means that the item itself is not stored.
    const bool semDocumento = !linhas.isEmpty() && linhas.first().value(11).isNull();
    if (linhas.isEmpty() || (semDocumento && !tipoNovo)) {
        definirErro(erro, QStringLiteral("Negociação ou item não localizado."));
        return ResultadoLinha::NaoEncontrado;
    }
    // The document's and the item's columns repeat on every row, so the first one serves for both;
    // the price columns alone differ from row to row.
    const QVector<QVariant>& primeira = linhas.first();
    const int tipo = semDocumento ? *tipoNovo : primeira.value(0).toInt();
    if (!semDocumento && primeira.value(1).toInt() != kStatusComercioAberto) {
        definirErro(erro, mensagemComercioFechado());
        return ResultadoLinha::ComercioFechado;
    }
    const QString nomeItem = primeira.value(2).toString();
    const double comissaoItem = primeira.value(3).toDouble();
    const bool controlarEntrega = primeira.value(4).toInt() == 1;
    *estoqueMovido = primeira.value(5).toInt() == 1;
    QList<PrecoLinha> precos;
    for (const QVector<QVariant>& l : linhas) {
        if (l.value(6).isNull()) continue; // the item has no active price
        precos.append({l.value(6).toString(), l.value(7).toString(), l.value(8).toString(), l.value(9).toDouble(),
                       l.value(10).toDouble()});
    }
    // A given precoId has to match an active price, with no fallback. Without one, the first price
    // whose barcode starts with the given code is taken, and failing that the first price of the
    // item. With barcodes 789100 and 789200, the code 7892 picks the second price; the code 555,
    // or none, picks the first. The pointer looks into precos, so that list must not grow from
    // here on.
    const PrecoLinha* escolhido = nullptr;
    for (const PrecoLinha& pr : precos)
        if (!linha.precoId.isEmpty() ? pr.id == linha.precoId
                                     : !linha.barras.isEmpty() && pr.barras.startsWith(linha.barras, Qt::CaseInsensitive)) {
            escolhido = &pr;
            break;
        }
    if (!escolhido && linha.precoId.isEmpty() && !precos.isEmpty()) escolhido = &precos.first();
    if (!escolhido) {
        definirErro(erro, QStringLiteral("AVISO: Produto sem preço cadastrado!"));
        return ResultadoLinha::NaoEncontrado;
    }

    ValoresLinhaComercio v;
    v.id = linha.id;
    v.comercioId = linha.comercioId;
    v.precoId = escolhido->id;
    // With a single active price the item's name is enough; with more, the price's name tells them
    // apart, as in "Suco 500ml".
    v.descricao = precos.size() < 2 ? nomeItem : nomeItem + QLatin1Char(' ') + escolhido->nome;
    v.quantidade = linha.quantidade;
    v.compraUnitario = escolhido->compra;
    v.vendaUnitario = escolhido->venda;
    v.totalEtiqueta = linha.totalEtiqueta;
    // The item's percentage is passed on for sales alone; on other document types no percentage is
    // set from the item.
    if (tipo == kTipoComercioVenda) v.comissaoPercentual = comissaoItem;
    v.entrega = controlarEntrega ? kEntregaSolicitado : kEntregaEntregue;
    *campos = montarLinhaComercio(db, v);
    return ResultadoLinha::Gravada;
}

// The same read in the caller's transaction on db.
ResultadoLinha montarLinha(const QSqlDatabase& db, const LinhaProdutoComercio& linha, QVariantMap* campos,
                           bool* estoqueMovido, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The first mark is the document's id, in the join, and the second the item's.
    q.prepare(kSqlLinhaProduto);
    if (!executarSQL(q, {linha.comercioId, linha.itemId}, erro)) return ResultadoLinha::Falhou;
    QList<QVector<QVariant>> linhas;
    while (q.next()) {
        // The twelve columns of the query, 0 to 11, are copied out so that the rows have the shape
        // linhasPreparadas gives. A column added to the query needs this size and the loop's bound
        // changed with it.
        QVector<QVariant> l(12);
        for (int c = 0; c < 12; ++c) l[c] = q.value(c);
        linhas.append(std::move(l));
    }
    q.finish();
    return montarLinhaDasLinhas(db, linha, linhas, campos, estoqueMovido, erro, std::nullopt);
}
}

// Answers an empty text when the quantity is accepted. The lower test looks at the rounded value:
// 0.0004 would be stored as 0.000 and is refused. The upper test takes the value as typed, so an
// infinite one is refused there.
QString recusaQuantidadeLinha(double quantidade)
{
    // Written so that a value that is not a number fails both tests.
    if (!(arredondarQuantidade(quantidade) > 0)) return QStringLiteral("Informe uma quantidade maior que zero.");
    if (!(quantidade <= kQuantidadeMaximaLinha))
        return QStringLiteral("Verifique se digitou a quantidade corretamente, a quantidade máxima é 999999 itens.");
    return {};
}

namespace {
// The refusals of a line's quantity before anything is read; Gravada when it may go on.
ResultadoLinha conferirQuantidade(const LinhaProdutoComercio& linha, QString* erro)
{
    if (const QString recusa = recusaQuantidadeLinha(linha.quantidade); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return ResultadoLinha::QuantidadeInvalida;
    }
    // Beyond the fixed limits, the value has to fit the column as the schema declares it; failing
    // that answers Falhou, not QuantidadeInvalida.
    if (const QString p = problemaValorColuna(kLinhas, QStringLiteral("quantidade"), linha.quantidade,
                                              QStringLiteral("Quantidade"), tipoColunaSchema);
        !p.isEmpty()) {
        definirErro(erro, p);
        return ResultadoLinha::Falhou;
    }
    return ResultadoLinha::Gravada;
}
}

// Builds the line as it would be written, for a caller that holds the document open and writes
// later. The document is not read: tipoNovo gives its type, and its status is not checked here.
ResultadoLinha previsaoLinhaComercio(const LinhaProdutoComercio& linha, int tipoNovo, QVariantMap* campos,
                                     QString* erro)
{
    if (const ResultadoLinha r = conferirQuantidade(linha, erro); r != ResultadoLinha::Gravada) return r;
    QStringList nomes;
    QList<QVector<QVariant>> linhas;
    if (!formBanco().linhasPreparadas(kSqlLinhaProdutoSemDocumento, {linha.itemId}, &nomes, &linhas, erro))
        return ResultadoLinha::Falhou;
    bool estoqueMovido = false;
    // estoqueMovido is dropped because this query answers a fixed 0 for it; whether stock has
    // moved is not known from this read.
    return montarLinhaDasLinhas(formBanco().Banco(), linha, linhas, campos, &estoqueMovido, erro, tipoNovo);
}

// The quantity is checked before the transaction opens, so a mistyped one costs no database work.
// Inside it, the line is read and priced, written, and followed by the stock movements if the
// document had moved stock before.
ResultadoLinha comercioIncluirLinha(const LinhaProdutoComercio& linha, QString* erro)
{
    if (const ResultadoLinha r = conferirQuantidade(linha, erro); r != ResultadoLinha::Gravada) return r;
    // Reads and writes in one transaction: one commit per line at the counter.
    ResultadoLinha r = ResultadoLinha::Falhou;
    QString motivoRecusa;
    const bool gravou = gravouItens(Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(),
        [&](QSqlDatabase& t, QString* motivo) {
            QVariantMap campos;
            bool estoqueMovido = false;
            // Set anew on each run of this body, so after the transaction it tells how the last
            // run ended.
            r = montarLinha(t, linha, &campos, &estoqueMovido, motivo);
            if (r != ResultadoLinha::Gravada) {
                // Kept apart from the transaction's own error, so that the operator gets the
                // refusal exactly as montarLinha worded it.
                motivoRecusa = *motivo;
                return false;
            }
            LinhaDocumento l{campos};
            OpcoesLinhasDocumento o;
            // The read above told whether the document's lines moved stock already.
            o.acompanharEstoqueReaberto = false;
            // The stock is processed after the new line is in place, so that the movements include
            // it.
            return adicionarLinhasDocumento(t, linha.comercioId, {l}, o, motivo) &&
                   (!estoqueMovido || processarEstoqueNaTransacao(t, linha.comercioId, kStatusMovimentoAtivo, motivo));
        },
        erro),
        erro);
    if (gravou) return ResultadoLinha::Gravada;
    // When r is still Gravada here, the line was accepted and the write itself failed: erro
    // already holds that reason, and the answer is Falhou. Any other value is a refusal from the
    // read and is answered as it is.
    if (r != ResultadoLinha::Gravada) {
        definirErro(erro, motivoRecusa);
        return r;
    }
    return ResultadoLinha::Falhou;
}

// The tests go from the operator's right to the document and then to the line, and each one has
// its own answer. The line stays in the table, marked as removed and with a note of who removed it
// and when added to its description.
ResultadoLinha removerLinhaComercio(const QString& comercioId, const QString& linhaId, QString* erro)
{
    if (const QString recusa = DireitosLinhas().recusaRemocao(); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return ResultadoLinha::SemDireito;
    }
    const QSqlDatabase db = formBanco().Banco();
    const int status = statusComercio(db, comercioId);
    // statusComercio gives this status also for a document that is not stored or could not be
    // read, hence the message that it was not found.
    if (status == kStatusComercioRemovido) {
        definirErro(erro, QStringLiteral("Negociação não localizada."));
        return ResultadoLinha::NaoEncontrado;
    }
    if (status != kStatusComercioAberto) {
        definirErro(erro, mensagemComercioFechado());
        return ResultadoLinha::ComercioFechado;
    }
    QSqlQuery q(db);
    // The line must belong to this document and still be active. One already removed answers
    // NaoEncontrado, so its description does not get a second note.
    q.prepare(QStringLiteral("SELECT \"descricao\" FROM \"comerciositens\" WHERE \"id\" = ? AND \"comercioid\" = ? "
                             "AND \"status\" = 1"));
    if (!executarSQL(q, {linhaId, comercioId}, erro)) return ResultadoLinha::Falhou;
    if (!q.next()) {
        definirErro(erro, QStringLiteral("Item não localizado nesta negociação."));
        return ResultadoLinha::NaoEncontrado;
    }
    // The length of this note decides how much of the old description stays: a note of 70
    // characters leaves room for the first 1430.
    const QString sufixo = QStringLiteral(" | Excluído por ") + lerSessao(&TSessaoGlobal::usuarioNome) +
                           QStringLiteral(" às ") +
                           localeBR().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                           QStringLiteral(" no Desktop");
    // The note of who removed it always fits: the description gives way.
    const QString descricao = q.value(0).toString().left(qMax(0, kTamanhoDescricao - int(sufixo.size()))) + sufixo;
    q.finish();
    const bool gravou = gravouItens(Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(),
        [&](QSqlDatabase& t, QString* motivo) {
            // The ingredient lines and the line itself are marked first, then the stock of a
            // reopened document is processed and the totals are made, so both work on the lines
            // that remain. The first step to fail stops the chain.
            return comercioAtualizarInsumos(t, comercioId, linhaId, motivo) &&
                   atualizarLinha(t, kLinhas, linhaId, {{"status", kStatusLinhaRemovida}, {"descricao", descricao}},
                                  motivo) &&
                   comercioAtualizarEstoqueLinhas(t, comercioId, motivo) && gravarTotaisComercio(t, comercioId, {}, motivo);
        },
        erro),
        erro);
    return gravou ? ResultadoLinha::Gravada : ResultadoLinha::Falhou;
}

// 0.3456 becomes 0.346, which at 10.00 makes a sale total of 3.46; with a label total of 3.45 the
// line keeps 3.45, the amount printed for the customer. The purchase total comes from the quantity
// in both cases.
TotaisLinha calcularTotaisLinha(double quantidade, double compraunitario, double vendaunitario,
                                const std::optional<double>& totalEtiqueta)
{
    const double q = arredondarQuantidade(quantidade);
    return {arredondarDinheiro(compraunitario * q),
            totalEtiqueta ? arredondarDinheiro(*totalEtiqueta) : arredondarDinheiro(q * vendaunitario)};
}

// Turns the values of a product line into its columns without writing anything. Totals and
// commission are made here from the same rounded figures that are stored: 5 percent on a
// vendatotal of 40.00 gives 2.00, with a label total as the base when there is one.
QVariantMap montarLinhaComercio(const QSqlDatabase& db, const ValoresLinhaComercio& v)
{
    const double qtd = arredondarQuantidade(v.quantidade);
    const TotaisLinha totais = calcularTotaisLinha(qtd, v.compraUnitario, v.vendaUnitario, v.totalEtiqueta);
    // Without an employee the line goes to the user of the session.
    const QString funcionario = v.funcionarioId.isEmpty() ? lerSessao(&TSessaoGlobal::usuarioId) : v.funcionarioId;
    QVariantMap c{{"id", v.id.isEmpty() ? novoId() : v.id},
                  {"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
                  {"comercioid", v.comercioId},
                  {"tipo", kTipoLinhaProduto},
                  {"descricao", v.descricao},
                  {"precoid", v.precoId},
                  {"quantidade", qtd},
                  {"compraunitario", v.compraUnitario},
                  {"vendaunitario", v.vendaUnitario},
                  {"compratotal", totais.compratotal},
                  {"vendatotal", totais.vendatotal},
                  {"entrega", v.entrega},
                  {"status", kStatusLinhaAtiva},
                  {"impresso", 0},
                  {"funcionarioid", funcionario},
                  {"agrupamento", QString()},
                  {"origem", v.origem},
                  {"datainclusao", valorDataHora(db, v.inclusao.isValid() ? v.inclusao : QDateTime::currentDateTime())}};
    // A line without commission leaves the column empty; an amount typed by hand is kept as typed.
    if (v.comissaoValor) c.insert("comissao", arredondarDinheiro(*v.comissaoValor));
    else if (v.comissaoPercentual > 0)
        c.insert("comissao", arredondarDinheiro(totais.vendatotal * v.comissaoPercentual / 100));
    // Put in last, so a column given in outras replaces the one computed above.
    for (auto i = v.outras.cbegin(); i != v.outras.cend(); ++i) c.insert(i.key(), i.value());
    return c;
}

namespace {
// The columns a line without register takes from what is typed; the rest are fixed when it
// is created.
const QStringList kValoresSemCadastro{"descricao",   "quantidade", "compraunitario", "vendaunitario",
                                      "compratotal", "vendatotal", "comissao"};
}

// Builds a whole line first, so that type, status, origin and employee come out as in any other
// line, then takes out what does not belong in the blank one. What remains are the fixed columns a
// new buffer starts with.
QVariantMap novaLinhaSemCadastro(const QString& comercioId)
{
    ValoresLinhaComercio v;
    v.comercioId = comercioId;
    QVariantMap c = montarLinhaComercio(formBanco().Banco(), v);
    // The id made here is dropped; gravarLinhaSemCadastro takes the one of the buffer when it
    // writes the line.
    for (const char* coluna : {"id", "precoid", "datainclusao", "agrupamento"}) c.remove(QString::fromLatin1(coluna));
    for (const QString& coluna : kValoresSemCadastro) c.remove(coluna);
    return c;
}

// Writes a line typed by hand, new or changed, from the buffer the caller edits. The typed values
// go through montarLinhaComercio for the totals, then back into the buffer, and from there into
// the database if the document is still open.
ResultadoLinha gravarLinhaSemCadastro(RegistroBuffer& linha, const QString& descricao, std::optional<double> quantidade,
                                      double compraUnitario, double vendaUnitario, double comissao, QString* erro)
{
    DireitosLinhas direitos;
    // The buffer's state decides two things: which right is asked for, and whether the line goes
    // through the document's line writer or is saved by the buffer itself.
    const bool nova = linha.estado() == RegistroBuffer::Estado::Inserindo;
    if (const QString recusa = nova ? direitos.recusaSemCadastro() : direitos.recusaDetalhes(); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return ResultadoLinha::SemDireito;
    }
    ValoresLinhaComercio v;
    v.descricao = descricao;
    v.quantidade = quantidade.value_or(0);
    // Rounded before the totals are made, so that a total can be worked out again from the prices
    // stored on the line.
    v.compraUnitario = arredondarDinheiro(compraUnitario);
    v.vendaUnitario = arredondarDinheiro(vendaUnitario);
    // Given in every case, so a commission of 0 is stored as 0 here, not left empty as on a line
    // without commission.
    v.comissaoValor = comissao;
    const QVariantMap c = montarLinhaComercio(formBanco().Banco(), v);
    // The buffer takes the values before the transaction starts, and so also when the line is then
    // refused.
    for (const QString& coluna : kValoresSemCadastro) linha.definir(coluna, c.value(coluna));
    // A missing quantity counted as 0 for the totals; the column itself goes back to NULL, which
    // keeps it distinct from a typed 0.
    if (!quantidade) linha.definir("quantidade", QVariant());
    const QString comercioId = linha.valor("comercioid").toString();
    bool fechado = false;
    const bool gravou = gravouItens(Transacao{.tentativas = 1, .ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(),
        [&](QSqlDatabase& t, QString* motivo) {
            fechado = false;
            // A finished or cancelled document keeps the lines its total, payment and invoice
            // were made of: held as it stands until the line is written.
            ConsultaPreparada q(t);
            // WITH LOCK is added for Firebird alone, where it keeps other transactions from
            // changing the document's row until this one ends.
            const QString sql = QStringLiteral("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?") +
                                (ehFirebird(t) ? QStringLiteral(" WITH LOCK") : QString());
            if (!q.executar(sql, {comercioId}, motivo)) return false;
            const bool achou = q.next();
            // Through the Qt driver another station's hold is met at the fetch: not a closed sale.
            if (!achou && q.q().lastError().isValid()) {
                definirErro(motivo, textoErroBanco(t, q.q().lastError()));
                return false;
            }
            // A document that was not found counts as not open and gets the same message.
            const bool aberto = achou && q.value(0).toInt() == kStatusComercioAberto;
            q.finish();
            if (!aberto) {
                // Remembered outside the transaction, whose plain false does not tell a closed
                // document from a failed write.
                fechado = true;
                definirErro(motivo, mensagemComercioFechado());
                return false;
            }
            if (nova) {
                // A new line goes through the document's line writer, without ingredients.
                LinhaDocumento nova;
                // NULL columns are left out of the new line, except quantidade, whose absence is
                // passed on as an explicit NULL. The id comes from the buffer, so the buffer and
                // the stored line name the same row.
                for (const QString& coluna : linha.campos())
                    if (!linha.valor(coluna).isNull() || coluna == QLatin1String("quantidade"))
                        nova.campos.insert(coluna, linha.valor(coluna));
                nova.campos.insert("id", linha.id());
                nova.comInsumos = false;
                return adicionarLinhasDocumento(t, comercioId, {nova}, {}, motivo);
            }
            // For a changed line the steps are taken one by one: the buffer's row first, then the
            // stock of a reopened document, then the totals, both of which need the new values in
            // place.
            return linha.gravar(t, motivo) && comercioAtualizarEstoqueLinhas(t, comercioId, motivo) &&
                   gravarTotaisComercio(t, comercioId, {}, motivo);
        },
        erro),
        erro);
    if (gravou) return ResultadoLinha::Gravada;
    return fechado ? ResultadoLinha::ComercioFechado : ResultadoLinha::Falhou;
}
