/*
 * Holds the quick-sale cart in a local SQLite work table and turns its lines into a finished sale
 * in the main database. A scanned code is resolved to a price id, the cart looks that price up in
 * the main database and stores a priced line, and a separate check judges the payment against the
 * total. Writing the sale opens, pays, fills and finishes the document in one transaction, so a
 * refusal at any step leaves no partial sale. Cart and writer both let a scale label's printed
 * total stand in for quantity times price.
 */
#include "sales/balcao/funcaoVendaRapida.h"
#include "finance/pagamentos/funcaoRegraPagamento.h"
#include "schema/tabelas/tabelasTrabalho.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoDocumentoVenda.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "core/erros.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

// Runs one statement and, on failure, puts the step's name above the database's reason; an empty
// etapa passes the reason on alone. On success erro is not touched, so a text already in it stays.
bool executar(QSqlQuery& q, const QString& sql, const QVariantList& valores, const QString& etapa, QString* erro)
{
    QString motivo;
    if (executarSQL(q, sql, valores, &motivo)) return true;
    definirErro(erro, etapa.isEmpty() ? motivo : etapa + QStringLiteral("\r\r") + motivo);
    return false;
}

// Reads by position, so the order here and in kColunas must change together: a column inserted in
// the middle of one would shift every value after it.
LinhaVendaRapida lerLinha(const QSqlQuery& q)
{
    LinhaVendaRapida l;
    l.id = q.value(0).toString();
    l.descricao = q.value(1).toString();
    l.itemid = q.value(2).toString();
    l.precoid = q.value(3).toString();
    l.quantidade = q.value(4).toDouble();
    l.compraunitario = q.value(5).toDouble();
    l.vendaunitario = q.value(6).toDouble();
    l.compratotal = q.value(7).toDouble();
    l.vendatotal = q.value(8).toDouble();
    l.comissao = q.value(9).toDouble();
    l.entrega = q.value(10).toString();
    l.insumobaixa = q.value(11).toInt();
    // NULL means the line did not come from a label. It stays an empty optional rather than 0,
    // because a present value replaces the computed total.
    if (!q.value(12).isNull()) l.totalEtiqueta = q.value(12).toDouble();
    return l;
}

const QString kColunas = QStringLiteral(
    "\"id\", \"descricao\", \"itemid\", \"precoid\", \"quantidade\", \"compraunitario\", \"vendaunitario\", "
    "\"compratotal\", \"vendatotal\", \"comissao\", \"entrega\", \"insumobaixa\", \"totaletiqueta\"");
}

CarrinhoVendaRapida::CarrinhoVendaRapida(const QString& arquivo)
    : m_trabalho(QStringLiteral("vendarapida"), arquivo)
{
}

QSqlDatabase CarrinhoVendaRapida::banco() const { return m_trabalho.banco(); }

bool CarrinhoVendaRapida::abrir(QString* erro)
{
    QString motivo;
    if (m_trabalho.abrir(&motivo)) return true;
    definirErro(erro, QStringLiteral("Erro ao abrir tabela Temporária de Itens:\r\r") + motivo);
    return false;
}

// Drops and creates the table again, so the cart starts empty and with the current column layout
// even when an earlier run left an older table in the work file. The steps are chained with &&, so
// the first failure stops the rest and is the one reported.
bool CarrinhoVendaRapida::recriar(QString* erro)
{
    if (!abrir(erro)) return false;
    QSqlQuery q(banco());
    return executar(q, QStringLiteral("DROP TABLE IF EXISTS \"tempcomerciositens\""), {},
                    QStringLiteral("Erro ao recriar(drop) tabela Temporária de Itens:"), erro) &&
           executar(q,
                    comandoCriarTabelaTrabalho(TabelaTrabalho::ItensVendaRapida),
                    {}, QStringLiteral("Erro ao criar tabela Temporária de Itens:"), erro) &&
           executar(q, QStringLiteral("DELETE FROM \"tempcomerciositens\""), {},
                    QStringLiteral("Erro ao deletar tabela Temporária de Itens:"), erro);
}

// Prices come from the main database at the moment of adding, never from the caller. A product
// already in the cart without a label grows its existing line; otherwise a new line is inserted.
// An unknown price id fails with a message and leaves the cart as it was.
bool CarrinhoVendaRapida::adicionar(const QString& precoId, double quantidade, QString* erro,
                                    const std::optional<double>& totalEtiqueta)
{
    if (!abrir(erro)) return false;
    QSqlQuery p(formBanco().Banco());
    p.setForwardOnly(true);
    if (!executar(p,
                  QStringLiteral("SELECT i.\"nome\", p.\"nome\", i.\"id\", p.\"compra\", p.\"venda\", i.\"comissao\", "
                                 "i.\"insumobaixa\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                                 "WHERE p.\"id\" = ?"),
                  {precoId}, QStringLiteral("Erro ao abir queryTemp de Itens e Preços:"), erro))
        return false;
    if (!p.next()) {
        definirErro(erro, QStringLiteral("Item não localizado."));
        return false;
    }
    // Item name and price name together make the line's text; trimmed() removes the trailing space
    // left when the price has no name.
    const QString descricao = (p.value(0).toString() + QLatin1Char(' ') + p.value(1).toString()).trimmed();
    const QString itemId = p.value(2).toString();
    const double compra = p.value(3).toDouble();
    const double venda = p.value(4).toDouble();
    const double comissao = p.value(5).toDouble();
    const int insumobaixa = p.value(6).toInt();

    QSqlQuery q(banco());
    // A label's line keeps its printed price: nothing is added to it, and it is never merged.
    if (!executar(q,
                  QStringLiteral("SELECT \"id\", \"quantidade\" FROM \"tempcomerciositens\" WHERE \"precoid\" = ? "
                                 "AND \"totaletiqueta\" IS NULL"),
                  {precoId}, QStringLiteral("Erro ao abir queryTemp de Itens e Preços:"), erro))
        return false;
    // Both sides must be free of a label: the query skips stored label lines, and this test keeps
    // a new label from joining a plain line, where its printed total would be lost.
    if (!totalEtiqueta && q.next()) {
        const QString id = q.value(0).toString();
        // The whole line is repriced at the current price, not only the added part. With 2 in the
        // cart at 5.00 and 1 more added after the price went to 6.00, the line becomes 3 at 6.00
        // and totals 18.00, not 16.00.
        const double nova = arredondarQuantidade(q.value(1).toDouble() + quantidade);
        QSqlQuery u(banco());
        return executar(u,
                        QStringLiteral("UPDATE \"tempcomerciositens\" SET \"quantidade\" = ?, \"compraunitario\" = ?, "
                                       "\"vendaunitario\" = ?, \"compratotal\" = ?, \"vendatotal\" = ? WHERE \"id\" = ?"),
                        {nova, compra, venda, compra * nova, venda * nova, id}, QString(), erro);
    }
    const double qtd = arredondarQuantidade(quantidade);
    // Ends the read on the work table before the insert goes through the same connection.
    q.finish();
    QSqlQuery i(banco());
    // The sale total is stored unrounded as price times quantity unless a label was read; then
    // calcularTotaisLinha derives it with the printed total, which is also kept in its own column
    // so that the final write can apply it again. A null there marks a plain line that later
    // additions may join.
    return executar(i,
                    QStringLiteral("INSERT INTO \"tempcomerciositens\" (\"id\", \"descricao\", \"itemid\", \"precoid\", "
                                   "\"tipo\", \"quantidade\", \"compraunitario\", \"vendaunitario\", \"compratotal\", "
                                   "\"vendatotal\", \"comissao\", \"entrega\", \"insumobaixa\", \"totaletiqueta\") "
                                   "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, 'SOLICITADO', ?, ?)"),
                    {novoId(), descricao, itemId, precoId, qtd, compra, venda, compra * qtd,
                     totalEtiqueta ? calcularTotaisLinha(qtd, compra, venda, totalEtiqueta).vendatotal : venda * qtd,
                     comissao, insumobaixa, totalEtiqueta ? QVariant(*totalEtiqueta) : QVariant()},
                    QString(), erro);
}

// Takes one unit off, and drops the line when no more than one is left, so a quantity never
// reaches zero or below. A line of 2.5 goes to 1.5, then 0.5, then is deleted. Because the
// decrease goes through definirQuantidade, a label line that survives it loses its printed total.
bool CarrinhoVendaRapida::removerUma(const QString& linhaId, QString* erro)
{
    if (!abrir(erro)) return false;
    QSqlQuery q(banco());
    if (!executar(q, QStringLiteral("SELECT \"quantidade\" FROM \"tempcomerciositens\" WHERE \"id\" = ?"), {linhaId},
                  QStringLiteral("Erro ao remover item"), erro))
        return false;
    // A line already gone counts as removed, so a repeated click is no error.
    if (!q.next()) return true;
    const double qtd = q.value(0).toDouble();
    // The second test catches a quantity a hair above 1 from floating-point arithmetic, which
    // would otherwise leave a line of almost nothing.
    if (qtd <= 1 || quantidadeIgual(qtd, 1)) return excluir(linhaId, erro);
    return definirQuantidade(linhaId, qtd - 1, erro);
}

// Totals are recomputed from the unit prices stored in the line, without asking the main database
// for new ones. The label's total is cleared because it was printed for the old quantity; from
// here on the line is a plain one and can be merged with later additions. The quantity is not
// checked for zero or negative values, so callers decide that beforehand, as removerUma does.
bool CarrinhoVendaRapida::definirQuantidade(const QString& linhaId, double quantidade, QString* erro)
{
    if (!abrir(erro)) return false;
    const double qtd = arredondarQuantidade(quantidade);
    QSqlQuery q(banco());
    return executar(q,
                    QStringLiteral("UPDATE \"tempcomerciositens\" SET \"quantidade\" = ?, \"compratotal\" = "
                                   "\"compraunitario\" * ?, \"vendatotal\" = \"vendaunitario\" * ?, "
                                   "\"totaletiqueta\" = NULL WHERE \"id\" = ?"),
                    {qtd, qtd, qtd, linhaId}, QStringLiteral("Erro ao remover item"), erro);
}

bool CarrinhoVendaRapida::excluir(const QString& linhaId, QString* erro)
{
    if (!abrir(erro)) return false;
    QSqlQuery q(banco());
    return executar(q, QStringLiteral("DELETE FROM \"tempcomerciositens\" WHERE \"id\" = ?"), {linhaId},
                    QStringLiteral("Erro ao remover item"), erro);
}

// ok turns true only after the query ran, which lets a caller tell an empty cart from one that
// could not be read: both return an empty list.
QList<LinhaVendaRapida> CarrinhoVendaRapida::linhas(bool* ok, QString* erro) const
{
    QList<LinhaVendaRapida> r;
    if (ok) *ok = false;
    // Opening the work table changes m_trabalho, while reading the cart is const to its callers;
    // the cast bridges the two.
    if (!const_cast<CarrinhoVendaRapida*>(this)->abrir(erro)) return r;
    QSqlQuery q(banco());
    // Insertion order: the ids are random, SQLite's row order is the order of entry.
    if (!executar(q, QStringLiteral("SELECT ") + kColunas + QStringLiteral(" FROM \"tempcomerciositens\" ORDER BY rowid"),
                  {}, QString(), erro))
        return r;
    while (q.next()) r << lerLinha(q);
    if (ok) *ok = true;
    return r;
}

// Sums the stored line totals without rounding. A cart that cannot be read gives 0, the same as an
// empty one; use linhas() with ok where the difference matters.
double CarrinhoVendaRapida::total() const
{
    double t = 0;
    for (const LinhaVendaRapida& l : linhas()) t += l.vendatotal;
    return t;
}

// Keeps the same rowid order as linhas(), so a grid fed by this query lists the lines in the order
// they will be written to the sale.
ConsultaSQL CarrinhoVendaRapida::consulta() const
{
    return {QStringLiteral("SELECT \"id\", \"tipo\", \"descricao\", \"quantidade\", \"vendaunitario\", \"vendatotal\", "
                           "\"entrega\", \"precoid\" FROM \"tempcomerciositens\" ORDER BY rowid"),
            {}};
}

// Answers the first reason to refuse the sale, or an empty string when it may go on. The order
// decides which message the user sees: missing amount, amount too low, empty cart, then the
// payment rule. It writes nothing, and gravarVendaRapida applies the payment rule again by itself.
QString recusaVendaRapida(const VendaRapida& v, double total, int linhas)
{
    if (!v.recebido) return QStringLiteral("O valor recebido não foi informado");
    // Positive when money is missing: a total of 20.00 with 15.00 received gives 5.00. Rounding
    // first keeps binary residue in the sum from counting as a shortfall.
    const double falta = arredondarDinheiro(total - *v.recebido);
    if (!dentroDaTolerancia(falta, kToleranciaQuitacaoBalcao))
        return QStringLiteral("O valor recebido deve ser igual ou maior que o valor da venda.");
    if (linhas == 0)
        return QStringLiteral("Nenhum item adicionado! Dê dois cliques no item para adicioná-lo ao pedido...");
    // Only cash goes above the total (its change handed back); a receivable is the total.
    const QString forma = v.formaPagamento.trimmed();
    // Totals of zero or less skip the payment rule, as there is nothing to collect. The same
    // condition guards the write, so both accept the same cases.
    if (forma != QLatin1String("RECEBER") && total > 0 && !dinheiroZero(total))
        if (const std::optional<QString> r = decidirPagamento(forma, *v.recebido, total).recusa) return *r;
    return {};
}

// Writes the whole sale from the lines given, recomputing the total instead of taking one from the
// caller. Its steps run in order inside one transaction: open the document, book the payment, add
// the lines, finish. The payment and the lines refer to v.comercioId, so the caller must have set
// that id beforehand.
bool gravarVendaRapida(const VendaRapida& v, const QList<LinhaVendaRapida>& linhas, QString* erro)
{
    // The sale's total is the sum of the totals its lines store.
    double soma = 0;
    // Uses the same function as the cart's label lines, so a printed total counts as printed. The
    // vendatotal held in the cart is not read here.
    for (const LinhaVendaRapida& l : linhas)
        soma += calcularTotaisLinha(l.quantidade, l.compraunitario, l.vendaunitario, l.totalEtiqueta).vendatotal;
    const double total = arredondarDinheiro(soma);
    const QString funcionario = lerSessao(&TSessaoGlobal::usuarioId);
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    const QString codigo = codigoPedido(v.comercioId);

    QSqlDatabase db = formBanco().Banco();
    // Taken once, outside the steps, so the lines carry one inclusion time even when the
    // transaction has to run again.
    const QDateTime agora = agoraDoBanco();
    // May be run more than once, so it builds its document, payment and line list anew on each
    // pass; anything accumulated outside it would be doubled by a retry.
    const auto passos = [&](QString* motivo) {
        // Opened, paid, lined and finished through the one checked finish, in one go.
        AberturaDocumento a;
        a.id = v.comercioId;
        a.origem = kOrigemDocumentoVendaRapida;
        a.identificacao = QString::fromLatin1(kIdentificacaoVendaRapida);
        a.pessoaId = v.pessoaId;
        a.empresaId = empresa;
        a.funcionarioId = funcionario;
        // The caller's opening time wins when it gave one; otherwise the database clock is used,
        // not the workstation's.
        a.abertura = v.abertura.isValid() ? v.abertura : agora;
        a.outras = {{"numero", QString()}, {"senha", QString()}, {"entregastatus", 0}, {"totalpessoas", 1}};
        if (abrirDocumento(db, a, motivo).isEmpty()) return false;

        // The entry is what came in: cash handed over above the total goes back as change, and
        // the cents short of it within the tolerance are booked by the finish as the sale's
        // discount, so the register never expects money it did not receive.
        const QString forma = v.formaPagamento.trimmed();
        PagamentoComercio p;
        p.comercioid = v.comercioId;
        p.pessoaid = v.pessoaId;
        // RECEBER books a receivable instead of a credit. It also skips the payment decision
        // below, so its entry stays at the full total.
        p.operacao = forma == QLatin1String("RECEBER") ? kOperacaoReceber : kOperacaoCredito;
        p.categoria = QStringLiteral("VENDAS ") + forma;
        p.formadepagamento = forma;
        p.documento = codigo;
        p.descricao = QStringLiteral("Referente à venda de itens na tela de vendas rápida. Pedido #") + codigo;
        p.caixaid = v.caixaId;
        // Without a stated amount the sale counts as paid exactly: a total of 37.50 is taken as
        // 37.50 received.
        const double recebido = v.recebido.value_or(total);
        p.valor = total;
        if (forma != QLatin1String("RECEBER") && total > 0 && !dinheiroZero(total)) {
            // The one rule of every payment: cash above the total is the total with its change,
            // any other form above it is refused and nothing is written.
            const DecisaoPagamento d = decidirPagamento(forma, recebido, total);
            if (d.recusa) {
                *motivo = *d.recusa;
                return false;
            }
            p.valor = d.valor;
            p.notas = d.notas;
        }
        // Goes through the same connection as the rest, so the entry is undone if adding the lines
        // or finishing fails later.
        if (!gravarLancamentos(db, linhasPagamento(p), EmissaoLancamento::Agora, motivo)) return false;

        QList<LinhaDocumento> escritas;
        for (const LinhaVendaRapida& l : linhas) {
            ValoresLinhaComercio valores;
            valores.comercioId = v.comercioId;
            valores.precoId = l.precoid;
            valores.descricao = l.descricao;
            valores.quantidade = l.quantidade;
            // Unit prices are rounded to money here, while the cart keeps them as read from the
            // price table.
            valores.compraUnitario = arredondarDinheiro(l.compraunitario);
            valores.vendaUnitario = arredondarDinheiro(l.vendaunitario);
            // Hands the printed total on with the line; without it the stored line would fall back
            // to quantity times price and could differ by cents from the total already booked as
            // payment.
            valores.totalEtiqueta = l.totalEtiqueta;
            valores.comissaoPercentual = l.comissao;
            valores.funcionarioId = funcionario;
            valores.inclusao = agora;
            LinhaDocumento linha;
            linha.campos = montarLinhaComercio(db, valores);
            // Any value other than 1 has the line written with its inputs.
            linha.comInsumos = l.insumobaixa != 1;
            escritas << linha;
        }
        // The finish makes the stock pass of the finished sale.
        OpcoesLinhasDocumento o;
        o.funcionarioId = funcionario;
        o.acompanharEstoqueReaberto = false;
        if (!adicionarLinhasDocumento(db, v.comercioId, escritas, o, motivo)) return false;
        // Uses the same tolerance as recusaVendaRapida, so an amount short by cents that passed
        // the check is not turned down at the finish.
        ConferenciaFinalizar c;
        c.tolerancia = kToleranciaQuitacaoBalcao;
        c.abaterFalta = true;
        c.exigirImovel = false;
        ResultadoComercio r = ResultadoComercio::Falhou;
        // Two ways to fail: the call itself, which leaves its own reason in motivo, and a call
        // that ran but did not conclude the sale, which gets the text below. Both return false,
        // which undoes the opening, the payment and the lines too.
        if (!finalizarComercioConferido(db, v.comercioId, c, &r, motivo)) return false;
        if (r != ResultadoComercio::Concluido) {
            *motivo = QStringLiteral("A venda não pôde ser finalizada: confira os itens e o valor recebido.");
            return false;
        }
        return true;
    };
    // Another station holding the register (a payment, a closing) runs it again from the start.
    return Transacao{}.executar(db, [&](QSqlDatabase&, QString* motivo) { return passos(motivo); }, erro);
}

// Lists the active payment forms by name. The fixed list stands in both when none is registered
// and when the query fails, so the screen always has a form to choose.
QStringList formasPagamentoVendaRapida()
{
    QStringList formas;
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"nome\" FROM \"categorias\" WHERE \"status\" = 1 AND \"tipo\" = ? ORDER BY \"nome\""));
    q.addBindValue(QStringLiteral("formasdepagamentos"));
    if (q.exec())
        while (q.next()) formas << q.value(0).toString();
    if (formas.isEmpty())
        formas = {QString::fromLatin1(kFormaDinheiro),
                  QString::fromUtf8(kFormaCartaoCredito),
                  QString::fromUtf8(kFormaCartaoDebito),
                  QString::fromLatin1(kFormaPix),
                  QStringLiteral("TRANSFERÊNCIA BANCÁRIA"),
                  QStringLiteral("CARNÊ"),
                  QStringLiteral("BOLETO"),
                  QStringLiteral("CHEQUE"),
                  QStringLiteral("VALE")};
    return formas;
}

// Categories without a company, whether the field is empty or NULL, are shared and appear together
// with those of the session's company.
ConsultaSQL consultaCategoriasVendaRapida()
{
    return {QStringLiteral("SELECT \"id\", \"nome\", \"ordem\" FROM \"categorias\" WHERE (\"empresaid\" = ? OR "
                           "\"empresaid\" = '' OR \"empresaid\" IS NULL) AND \"status\" = 1 AND \"tipo\" = ? "
                           "ORDER BY \"ordem\", \"nome\""),
            {lerSessao(&TSessaoGlobal::empresaId), QStringLiteral("produtos")}};
}

// Both the item and its price must be active. An item with several active prices gives one row for
// each, and the row's id is the price id that adicionar() expects.
ConsultaSQL consultaProdutosVendaRapida(const QString& categoriaId)
{
    return {QStringLiteral("SELECT p.\"id\", i.\"nome\" AS \"nome\", p.\"nome\" AS \"preconome\", p.\"venda\" "
                           "FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                           "WHERE i.\"status\" = 1 AND p.\"status\" = 1 AND i.\"categoriaid\" = ? "
                           "ORDER BY i.\"nome\", p.\"nome\""),
            {categoriaId}};
}

// Three outcomes: a price id when found; empty with ok true when nothing has that code; empty with
// ok false and erro filled when the code or the lookup failed. The outputs are reset first, so
// nothing stays from an earlier scan. quantidade stays 0 unless a label gave one, so the caller
// supplies the quantity for an ordinary barcode.
QString precoPorCodigoVendaRapida(const QString& codigo, double* quantidade, bool* ok, QString* erro,
                                  std::optional<double>* totalEtiqueta)
{
    if (quantidade) *quantidade = 0;
    if (totalEtiqueta) totalEtiqueta->reset();
    if (ok) *ok = true;
    QString precoEtiqueta;
    try {
        // Leaves its result in the shared reading that etiquetaBalanca() returns, so it must run
        // before that reading is looked at.
        balancaEtiquetaInterpretar(codigo);
    } catch (const ErroConversao& x) {
        if (ok) *ok = false;
        definirErro(erro, x.mensagem());
        return {};
    }
    EtiquetaBalanca& etiqueta = etiquetaBalanca();
    // A label carries a product code of its own; its price id is resolved first and passed on to
    // the general lookup, which gets an empty one for ordinary codes.
    if (etiqueta.etiquetaLida) precoEtiqueta = balancaEtiquetaBuscarPreco(etiqueta.etiquetaCodigo);
    bool certo = true;
    const ItemPorCodigo item = itemPorCodigo(codigo, precoEtiqueta, &certo, erro);
    if (!certo) {
        if (ok) *ok = false;
        return {};
    }
    if (!item.encontrado()) return {};
    // Quantity and printed total are taken only after an item was found, and both come from the
    // same reading, so they belong to the returned price.
    if (const std::optional<LinhaEtiqueta> lida = balancaEtiquetaConsumir()) {
        if (quantidade) *quantidade = lida->quantidade;
        if (totalEtiqueta) *totalEtiqueta = lida->total;
    }
    return item.precoDaLinha;
}

// Accepts a register only if it belongs to the session's company, has a status of zero or more and
// is not of tipo '4'. COALESCE matters here: a NULL tipo compared with '4' would yield NULL and
// exclude the register. A failed query also answers false, so a register that cannot be confirmed
// is not used.
bool caixaValidoVendaRapida(const QString& caixaId)
{
    if (caixaId.trimmed().isEmpty()) return false;
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"caixas\" WHERE \"id\" = ? AND \"status\" >= 0 AND "
                             "COALESCE(\"tipo\", '') <> '4' AND \"empresaid\" = ?"));
    q.addBindValue(caixaId);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}
